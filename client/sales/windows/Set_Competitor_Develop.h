/*
 * Declares the dialog for a competitor's development note, which handles its writer list and date
 * box itself.
 */
#pragma once

#include "CompetitorDetailForm.h"

class QComboBox;
class TLQDateEdit;

// A note on a competitor's development.
class TSet_Competitor_DevelopForm : public TCompetitorDetailForm
{
    Q_OBJECT

public:
    TSet_Competitor_DevelopForm(CompetitorData& data, QWidget* parent = nullptr);

    QComboBox* writerChoice() const { return m_writer; }
    TLQDateEdit* dateEdit() const { return m_date; }

protected:
    void rowLoaded() override;
    bool CheckData() override;
    // Without this step a newly chosen writer would not reach the row.
    void beforeStore() override;

private:
    QComboBox* m_writer = nullptr;
    TLQDateEdit* m_date = nullptr;
};
