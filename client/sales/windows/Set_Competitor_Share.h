#pragma once

#include "T_Set.h"

#include <DataSet.h>

class CompetitorData;
class QComboBox;
class TLQDBGrid;

// Chooses the users a competitor is shared with; OK replaces the stored share rows.
class TSet_Competitor_ShareForm : public TT_SetForm
{
    Q_OBJECT

public:
    TSet_Competitor_ShareForm(CompetitorData& data, QWidget* parent = nullptr);

    QString CompetitorID;
    bool Saved = false;

    kestrel::DataSet& availableUsers() { return m_available; }
    kestrel::DataSet& sharedUsers() { return m_shared; }
    QComboBox* departmentBox() const { return m_department; }
    TLQDBGrid* availableGrid() const { return m_availableGrid; }
    TLQDBGrid* sharedGrid() const { return m_sharedGrid; }

    void suiComboBox1Change(); // department filter
    void suiButton3Click();    // ">": the selected available users
    void suiButton4Click();    // ">>": every available user shown
    void suiButton5Click();    // "<": the selected shared users go
    void suiButton6Click();    // "<<": no shared user

protected:
    void FormShow() override;
    void SaveData() override;
    void CancelData() override;

private:
    void share(const QList<int>& rows);
    static QList<int> selectedRows(const TLQDBGrid* grid);

    CompetitorData& m_data;
    kestrel::DataSet m_available;
    kestrel::DataSet m_shared;
    QComboBox* m_department = nullptr;
    TLQDBGrid* m_availableGrid = nullptr;
    TLQDBGrid* m_sharedGrid = nullptr;
    bool m_started = false;
};
