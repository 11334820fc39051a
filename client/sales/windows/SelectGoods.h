#pragma once

#include "T_Set.h"

#include <DataSet.h>

class QComboBox;
class QLabel;
class QLineEdit;
class TDM_ClientForm;
class TDM_GoodsForm;
class TLQDBGrid;

// The product picker: one product (item kind 0) or one competitor product (1) of the rows
// its opener hands over, narrowed by a name fragment and a product type. After OK with a
// choice Picked is true and SourceData stands on the chosen row.
class TSelectGoodsForm : public TT_SetForm
{
    Q_OBJECT

public:
    TSelectGoodsForm(TDM_ClientForm* client, QWidget* parent = nullptr);

    kestrel::DataSet* SourceData = nullptr;
    int ItemKind = -1;
    bool Picked = false;

    kestrel::DataSet& ClientDataSet1() { return m_rows; }
    QLineEdit* nameBox() const { return m_name; }
    QComboBox* typeBox() const { return m_type; }
    TLQDBGrid* productGrid() const { return m_productGrid; }
    TLQDBGrid* competitorGrid() const { return m_competitorGrid; }

    void suiEdit1Change();

protected:
    void FormShow() override;
    bool CheckData() override;
    void SaveData() override;

private:
    QString keyField() const;
    QString nameField() const;
    TLQDBGrid* shownGrid() const;

    TDM_ClientForm* m_client;
    TDM_GoodsForm* m_goods;
    kestrel::DataSet m_rows;
    QLabel* m_nameLabel = nullptr;
    QLineEdit* m_name = nullptr;
    QComboBox* m_type = nullptr;
    TLQDBGrid* m_productGrid = nullptr;
    TLQDBGrid* m_competitorGrid = nullptr;
    bool m_started = false;
};
