/*
 * Shows a service's send log in a read-only grid with a toolbar above and a total below. The
 * constructor opens the account data and connects the grid; a derived constructor then supplies
 * the column titles and its own actions. ShowStatus redraws the record count and the total, and
 * RefreshData reopens the data before calling it.
 */
#include "ServiceLogWindow.h"

#include "DM_Client.h"
#include "Filter.h"
#include "LQDBGrid.h"

#include <DataSet.h>
#include <EditorView.h>

#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

ServiceLogWindow::ServiceLogWindow(TDM_ClientForm* client, ServiceAccounts::Kind kind,
                                   QWidget* parent)
    : TT_MDIForm(parent), m_accounts(*client, kind)
{
    auto* layout = new QVBoxLayout(this);
    m_toolBar = new QToolBar(this);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(m_toolBar);
    m_grid = new TLQDBGrid(this);
    m_grid->setObjectName(QStringLiteral("LQDBGrid1"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_grid, 1);
    m_sum = new QLabel(this);
    m_sum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(m_sum);
    // The log has to be open before the grid gets its view of it.
    m_accounts.openIfClosed();
    m_grid->setDataSet(EditorView::windowView(m_accounts.log(), this));
}

void ServiceLogWindow::setColumnTitles(const QString& list, const QString& content,
                                       const QString& count)
{
    // Set before showSum, which puts this title in front of the total. Until a derived window
    // calls this method, the sum label stays empty.
    m_countTitle = count;
    m_grid->setColumns({{QStringLiteral("Node_UserName"), QStringLiteral("发送用户"), 80},
                        {QStringLiteral("Node_MobileList"), list, 220},
                        {QStringLiteral("Node_Content"), content, 260},
                        {QStringLiteral("Node_Date"), QStringLiteral("发送日期"), 130},
                        {QStringLiteral("Node_Count"), count, 70}});
    showSum();
}

bool ServiceLogWindow::userHolds(const QString& rightClass)
{
    TDM_ClientForm& client = m_accounts.client();
    // Asks for the user currently logged in to the client, so a derived constructor can use it to
    // hide actions.
    return client.UserHasRight(client.CurrentUserID, rightClass, 2, 0);
}

QString ServiceLogWindow::sumText() const
{
    return m_countTitle + QStringLiteral("合计：") + QString::number(m_accounts.logCountSum());
}

void ServiceLogWindow::showSum()
{
    m_sum->setText(sumText());
}

void ServiceLogWindow::FormShow()
{
    TT_MDIForm::FormShow();
    // Without a find dialog there is nothing to set up. Otherwise searching starts on this grid,
    // in the number list column.
    if (FindDialog) {
        FindDialog->Grid = m_grid;
        FindDialog->FieldName = QStringLiteral("Node_MobileList");
    }
}

void ServiceLogWindow::ShowStatus()
{
    const kestrel::DataSet* rows = m_grid->dataSet();
    // With no open data set the status is cleared and the sum label keeps its last text.
    if (!rows || !rows->isActive()) {
        ClearStatus();
        return;
    }
    ShowRecordCount(rows->recordCount());
    showSum();
}

void ServiceLogWindow::RefreshData()
{
    // Both the log and the accounts are reopened, and only then is the status redrawn, so that it
    // shows the fresh rows.
    m_accounts.client().ReopenDataSet(*m_accounts.log());
    m_accounts.client().ReopenDataSet(*m_accounts.accounts());
    ShowStatus();
}
