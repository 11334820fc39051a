/*
 * Declares the dialog for a competitor's branch, which ties its lookups whenever a row is loaded.
 */
#pragma once

#include "CompetitorDetailForm.h"

// A branch of a competitor.
class TSet_Competitor_OrganForm : public TCompetitorDetailForm
{
    Q_OBJECT

public:
    TSet_Competitor_OrganForm(CompetitorData& data, QWidget* parent = nullptr);

protected:
    void rowLoaded() override { bindLookups(); }
    bool CheckData() override;
};
