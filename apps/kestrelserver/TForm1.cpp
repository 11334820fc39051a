/*
 * Shows the server's connections, telephony log and status, and passes the user's commands on.
 * Each list signal carries a row index, and the tree keeps its rows at the same indexes as
 * ConnectionList, so a handler can go straight from one to the other. Disconnecting is left to
 * ServerCore, and leaving the program only emits exitRequested for the owner to act on. The
 * constructor makes the widgets first; telephony, relay status and the backup action are attached
 * afterwards and write into those widgets.
 */
#include "TForm1.h"

#include <BackupScheduler.h>
#include <ConnectionList.h>
#include <RelayProtocol.h>
#include <ServerCore.h>
#include <ServerTelephonyHost.h>

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kestrel {

// Keeps references to the core and its connection list, so both must outlive the window. The
// status label is filled once by hand, because statusChanged brings only later changes.
TForm1::TForm1(ServerCore& core, QWidget* parent)
    : QMainWindow(parent), m_core(core), m_list(core.connections())
{
    setWindowTitle(QStringLiteral("应用服务器"));
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    auto* top = new QWidget(central);
    auto* topLayout = new QHBoxLayout(top);
    topLayout->addWidget(new QLabel(top));
    m_label2 = new QLabel(top);
    topLayout->addWidget(m_label2, 1);
    topLayout->addWidget(new QLabel(top));
    layout->addWidget(top);
    buildList();
    // Stretch 3 here against 1 for the memo shares out the spare height: of 400 spare pixels the
    // list gets about 300.
    layout->addWidget(m_listView, 3);
    m_memo = new QPlainTextEdit(central);
    m_memo->setReadOnly(true);
    layout->addWidget(m_memo, 1);
    setCentralWidget(central);
    m_status = new QLabel(m_list.statusText(), this);
    m_status->setMinimumWidth(150);
    statusBar()->addWidget(m_status);
    connect(&m_core, &ServerCore::statusChanged, m_status, &QLabel::setText);
    buildTray();
    resize(760, 480);
}

// Connect before the telephony starts, or its first log lines and status texts are not shown. The
// status goes to the same label as showRelayStatus(), so the later text of the two stands there.
void TForm1::attachTelephony(ServerTelephonyHost& host)
{
    connect(&host, &ServerTelephonyHost::logLine, m_memo, &QPlainTextEdit::appendPlainText);
    connect(&host, &ServerTelephonyHost::statusChanged, m_label2,
            [this](const QString& text, bool error) {
                // The empty style sheet takes the red away again once a status without error
                // follows.
                m_label2->setStyleSheet(error ? QStringLiteral("color: red;") : QString());
                m_label2->setText(text);
            });
}

// The tree starts empty and gets its rows through the ConnectionList signals connected at the end.
void TForm1::buildList()
{
    m_listView = new QTreeWidget(this);
    m_listView->setRootIsDecorated(false);
    m_listView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_listView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listView->setHeaderLabels({QStringLiteral("用户名称"), QStringLiteral("客户端IP地址"),
                                 QStringLiteral("登陆时间"), QStringLiteral("状态"),
                                 QStringLiteral("分机"), QStringLiteral("用户ID")});
    const int widths[] = {120, 120, 150, 120};
    for (int i = 0; i < 4; ++i)
        m_listView->setColumnWidth(i, widths[i]);
    // Extension and user ID stay in the tree as hidden columns, so fillItem() still writes all
    // six; only the four visible ones get a width.
    m_listView->setColumnHidden(4, true);
    m_listView->setColumnHidden(5, true);
    // With this policy the tree builds its context menu from the actions added to it below.
    m_listView->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* selected = new QAction(QStringLiteral("断开选中的用户"), m_listView);
    auto* all = new QAction(QStringLiteral("断开所有用户"), m_listView);
    connect(selected, &QAction::triggered, this, &TForm1::disconnectSelected);
    connect(all, &QAction::triggered, this, &TForm1::disconnectAll);
    m_listView->addActions({selected, all});

    connect(&m_list, &ConnectionList::rowAdded, this, &TForm1::rowAdded);
    connect(&m_list, &ConnectionList::rowChanged, this, &TForm1::rowChanged);
    connect(&m_list, &ConnectionList::rowRemoved, this, &TForm1::rowRemoved);
    connect(&m_list, &ConnectionList::cleared, m_listView, &QTreeWidget::clear);
}

void TForm1::buildTray()
{
    m_trayMenu = new QMenu(this);
    m_trayMenu->addAction(QStringLiteral("显示"), this, &TForm1::showFromTray);
    m_trayMenu->addAction(QStringLiteral("退出"), this, &TForm1::exitClicked);
    m_tray = new QSystemTrayIcon(style()->standardIcon(QStyle::SP_ComputerIcon), this);
    m_tray->setToolTip(QApplication::applicationName());
    m_tray->setContextMenu(m_trayMenu);
    connect(m_tray, &QSystemTrayIcon::activated, this, &TForm1::trayActivated);
    m_tray->show();
}

// The column order must match the header labels in buildList(). The client ID is stored as data on
// column 0, where disconnectSelected() reads it back.
static void fillItem(QTreeWidgetItem* item, const ConnectionList::Row& row)
{
    item->setText(0, row.userName);
    item->setText(1, row.address);
    item->setText(2, ConnectionList::timeText(row.time));
    item->setText(3, row.status);
    item->setText(4, row.extension);
    item->setText(5, row.userId);
    item->setData(0, Qt::UserRole, row.clientId);
}

// Inserting at the given index, not at the end, keeps tree and list in step; rowChanged() and
// rowRemoved() rely on that.
void TForm1::rowAdded(int index)
{
    auto* item = new QTreeWidgetItem;
    fillItem(item, m_list.rows()[index]);
    m_listView->insertTopLevelItem(index, item);
}

void TForm1::rowChanged(int index)
{
    if (QTreeWidgetItem* item = m_listView->topLevelItem(index))
        fillItem(item, m_list.rows()[index]);
}

void TForm1::rowRemoved(int index)
{
    // takeTopLevelItem() hands over ownership, so the item is deleted here. For an index out of
    // range it gives null, and the delete does nothing.
    delete m_listView->takeTopLevelItem(index);
}

// Collects the IDs before calling the core, so rows that vanish during the disconnecting cannot
// disturb the loop over the selection.
void TForm1::disconnectSelected()
{
    QList<int> ids;
    for (QTreeWidgetItem* item : m_listView->selectedItems())
        ids.append(item->data(0, Qt::UserRole).toInt());
    m_core.disconnectSelected(ids);
}

void TForm1::disconnectAll()
{
    m_core.disconnectAll();
}

void TForm1::exitClicked()
{
    if (needsExitQuestion(m_list.count())) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("询问"),
                        QStringLiteral("目前还有用户在使用应用服务器，确实要退出吗？"),
                        QMessageBox::Yes | QMessageBox::No, this);
        // Enter keeps the server running. Any answer but Yes, including closing the box, returns
        // without the signal.
        box.setDefaultButton(QMessageBox::No);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
        box.button(QMessageBox::No)->setText(QStringLiteral("否"));
        if (box.exec() != QMessageBox::Yes)
            return;
    }
    emit exitRequested();
}

// Puts the action before the first entry, so after buildTray() the menu reads backup, show, exit.
// With an empty menu the null position would append it.
void TForm1::addBackupAction(BackupScheduler* backup)
{
    auto* action = new QAction(BackupScheduler::MenuText(), m_trayMenu);
    connect(action, &QAction::triggered, backup, &BackupScheduler::backupNow);
    const QList<QAction*> actions = m_trayMenu->actions();
    m_trayMenu->insertAction(actions.isEmpty() ? nullptr : actions.first(), action);
}

void TForm1::showRelayStatus(int status)
{
    m_label2->setText(RelayProtocol::RelayStatusText(status));
}

void TForm1::showFromTray()
{
    showNormal();
    raise();
    activateWindow();
}

void TForm1::trayActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::DoubleClick)
        showFromTray();
}

// Refuses the close and hides the window instead, so the server goes on; ending it goes through
// exitClicked().
void TForm1::closeEvent(QCloseEvent* event)
{
    event->ignore();
    hide();
}

void TForm1::changeEvent(QEvent* event)
{
    // State changes also come on restoring and maximising, hence the isMinimized() test. The hide
    // is queued so that it runs after this event has been handled, not in the middle of it.
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        QMetaObject::invokeMethod(this, &QWidget::hide, Qt::QueuedConnection);
    QMainWindow::changeEvent(event);
}

} // namespace kestrel
