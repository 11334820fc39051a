/*
 * Declares the market activity dialog, which adds two date boxes to the shared detail form and
 * overrides its binding and checking steps.
 */
#pragma once

#include "CompetitorDetailForm.h"

class TLQDateEdit;

// A market activity of a competitor.
class TSet_Competitor_ActivityForm : public TCompetitorDetailForm
{
    Q_OBJECT

public:
    TSet_Competitor_ActivityForm(CompetitorData& data, QWidget* parent = nullptr);

    TLQDateEdit* beginDate() const { return m_begin; }
    TLQDateEdit* endDate() const { return m_end; }

protected:
    void rowLoaded() override;
    bool CheckData() override;

private:
    // Created in the constructor, bound in rowLoaded.
    TLQDateEdit* m_begin = nullptr;
    TLQDateEdit* m_end = nullptr;
};
