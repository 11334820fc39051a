/*
 * Declares the dialog for a competitor's product, which keeps the unit list and the main-product
 * box itself and copies both to the row in beforeStore.
 */
#pragma once

#include "CompetitorDetailForm.h"

class QCheckBox;
class QComboBox;

// A product of a competitor.
class TSet_Competitor_ProductForm : public TCompetitorDetailForm
{
    Q_OBJECT

public:
    TSet_Competitor_ProductForm(CompetitorData& data, QWidget* parent = nullptr);

    QComboBox* unitChoice() const { return m_unit; }
    QCheckBox* mainBox() const { return m_main; }

protected:
    void rowLoaded() override;
    bool CheckData() override;
    void beforeStore() override;

private:
    QComboBox* m_unit = nullptr;
    QCheckBox* m_main = nullptr;
};
