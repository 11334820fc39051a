/*
 * Shows the headers of one POP3 mailbox in a tree and deletes chosen messages over a single
 * session that stays open as long as the window. Start connects, lists the messages and fetches a
 * header for each; afterwards a timer sends NOOP so that the idle connection is kept. DELE merely
 * marks a message, and the QUIT sent by FormClose carries the marks out, so closing the window is
 * the commit. The session reports failure by Pop3Error, which is caught here and turned into a
 * dialog.
 */
#include "MailNetManager.h"

#include "MailProgress.h"
#include "MailRules.h"
#include "MimeMailReader.h"

#include <ClientDialogs.h>
#include <MimeWords.h>

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Column 0 carries the POP3 message number under this role; deletion uses it rather than the row's
// position, which shifts as rows go.
constexpr int kNumberRole = Qt::UserRole;
}

TMailNetManagerForm::TMailNetManagerForm(const Pop3Account& account, const QString& address,
                                         QWidget* parent)
    : TT_SetForm(parent), m_session(std::make_unique<Pop3Session>(account)), m_address(address),
      m_list(new QTreeWidget(contentPanel()))
{
    setObjectName(QStringLiteral("MailNetManagerForm"));
    setWindowTitle(QStringLiteral("远程管理"));
    ActionCode = 1;
    bottomPanel()->hide();
    okButton()->setEnabled(false);
    cancelButton()->setEnabled(false);
    m_list->setHeaderLabels({QStringLiteral("发件人"), QStringLiteral("主题"),
                             QStringLiteral("时间"), QStringLiteral("大小")});
    for (const auto& [column, width] : {std::pair{0, 120}, {1, 250}, {2, 120}, {3, 100}})
        m_list->setColumnWidth(column, width);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* menu = new QMenu(this);
    menu->addAction(QStringLiteral("删除"), this, &TMailNetManagerForm::DeleteSelected);
    // The requested point is in viewport coordinates, so it is mapped through the viewport and not
    // the tree, whose header would shift the menu.
    connect(m_list, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& at) { menu->popup(m_list->viewport()->mapToGlobal(at)); });
    (new QVBoxLayout(contentPanel()))->addWidget(m_list);
    m_keepAlive.setInterval(kKeepAliveMs);
    connect(&m_keepAlive, &QTimer::timeout, this, &TMailNetManagerForm::keepAliveTick);
    resize(640, 420);
}

TMailNetManagerForm::~TMailNetManagerForm()
{
    // Ends the session of a form destroyed without being closed; after a normal close m_closed
    // makes this a no-op.
    FormClose();
}

bool TMailNetManagerForm::Start()
{
    TMailProgressForm progress;
    progress.cancelButton->hide();
    progress.accountLabel->setText(m_address);
    progress.setStep(QStringLiteral("正在连接......"));
    progress.show();
    try {
        m_session->connect();
        const QMap<int, qint64> sizes = m_session->list();
        const int count = int(sizes.size());
        int n = 0;
        for (auto it = sizes.cbegin(); it != sizes.cend(); ++it) {
            progress.setStep(QStringLiteral("共%1封，正在收取第%2封...").arg(count).arg(++n));
            const ReceivedMail header = MimeMailReader::read(m_session->top(it.key()) + "\r\n");
            auto* row = new QTreeWidgetItem(
                m_list, {MailRules::extractMailName(header.from).trimmed(), header.subject,
                         header.date, QString::number(it.value())});
            row->setData(0, kNumberRole, it.key());
        }
    } catch (const Pop3Error& e) {
        ClientDialogs::ErrorDialog(e.text());
        return false;
    }
    m_keepAlive.start();
    return true;
}

void TMailNetManagerForm::keepAliveTick()
{
    try {
        m_session->noop();
    } catch (const Pop3Error& e) {
        // Stopped before the dialog, whose event loop could otherwise let further ticks fail and
        // pile up more dialogs.
        m_keepAlive.stop();
        ClientDialogs::ErrorDialog(e.text());
    }
}

void TMailNetManagerForm::DeleteSelected()
{
    const QList<QTreeWidgetItem*> rows = m_list->selectedItems();
    // The rows stay until each DELE has passed. POP3 numbers do not move within a session, so the
    // remaining rows keep valid numbers.
    try {
        for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = m_list->topLevelItem(i);
            if (row->isSelected())
                m_session->dele(row->data(0, kNumberRole).toInt());
        }
    } catch (const Pop3Error& e) {
        ClientDialogs::ErrorDialog(e.text());
        return;
    }
    qDeleteAll(rows);
}

void TMailNetManagerForm::FormClose()
{
    if (m_closed)
        return;
    // Set before QUIT and its possible dialog, so that a second call meanwhile returns at once.
    m_closed = true;
    m_keepAlive.stop();
    // QUIT carries out the deletions: a failure there means they may not have happened.
    try {
        m_session->quit();
    } catch (const Pop3Error& e) {
        ClientDialogs::ErrorDialog(QStringLiteral("退出时发生错误，错误信息如下：\n") + e.text());
    }
    TT_SetForm::FormClose();
}
