#pragma once

#include "ServiceAccounts.h"
#include "T_MDI.h"

class QLabel;
class QToolBar;
class TLQDBGrid;

// The list window of a service's send log (SMS or fax): its toolbar, the log grid and
// the count's sum below it.
class ServiceLogWindow : public TT_MDIForm
{
    Q_OBJECT

public:
    ServiceLogWindow(TDM_ClientForm* client, ServiceAccounts::Kind kind, QWidget* parent);

    ServiceAccounts& accounts() { return m_accounts; }
    TLQDBGrid* logGrid() const { return m_grid; }
    QToolBar* toolBar() const { return m_toolBar; }
    QString sumText() const;

    void ShowStatus() override;
    void RefreshData() override;

protected:
    void FormShow() override;
    // The grid's titles of the list, the content and the count columns.
    void setColumnTitles(const QString& list, const QString& content, const QString& count);
    bool userHolds(const QString& rightClass);
    void showSum();

private:
    ServiceAccounts m_accounts;
    QToolBar* m_toolBar = nullptr;
    TLQDBGrid* m_grid = nullptr;
    QLabel* m_sum = nullptr;
    QString m_countTitle;
};
