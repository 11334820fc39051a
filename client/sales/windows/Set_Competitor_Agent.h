#pragma once

#include "CompetitorDetailForm.h"

#include <DataSet.h>

class QCheckBox;
class QComboBox;
class QMenu;
class QTabWidget;
class TLQDBGrid;

// An agent of a competitor with the area it is in charge of and the competitor's products
// it carries (its brands); the agent and its brand changes are saved together.
class TSet_Competitor_AgentForm : public TCompetitorDetailForm
{
    Q_OBJECT

public:
    TSet_Competitor_AgentForm(CompetitorData& data, QWidget* parent = nullptr);

    QTabWidget* pages() const { return m_pages; }
    QComboBox* countryBox() const { return m_country; }
    QComboBox* provinceBox() const { return m_province; }
    QComboBox* cityBox() const { return m_city; }
    TLQDBGrid* brandGrid() const { return m_brands; }
    QCheckBox* generalAgentBox() const { return m_general; }

    void suiComboBox1Change(); // country
    void suiComboBox2Change(); // province
    void suiComboBox3Change(); // city
    void N1Click();            // add a brand
    void N2Click();            // remove the current brand

protected:
    void rowLoaded() override;
    bool CheckData() override;
    void SaveData() override;
    void CancelData() override;
    void beforeStore() override;

private:
    QWidget* basicPage();
    QWidget* detailPage();
    QWidget* brandPage();
    void selectText(QComboBox* box, const QString& text);
    QString agentId() const;

    QTabWidget* m_pages = nullptr;
    QComboBox* m_country = nullptr;
    QComboBox* m_province = nullptr;
    QComboBox* m_city = nullptr;
    TLQDBGrid* m_brands = nullptr;
    QMenu* m_brandMenu = nullptr;
    QCheckBox* m_general = nullptr;
    kestrel::DataSet m_areas; // the dialog's own copy of the area list
};
