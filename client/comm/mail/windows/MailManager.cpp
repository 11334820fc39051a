/*
 * Shows the mail accounts with their folders in a tree, the chosen folder's mails in a list, and
 * the chosen mail's page and attachments below it. The current tree node drives the rest: account
 * and folder are read back from it, the list is filled from the mail box, and a selection in the
 * list fills the preview and starts the timer that marks a mail read. After a delete, move or
 * receive, the list and the folder counts are rebuilt from the mail box. A receive runs on its own
 * thread while the window is disabled, and its end signal brings control back here.
 */
#include "MailManager.h"

#include "CommLog.h"
#include "MailAccounts.h"
#include "MailBrowser.h"
#include "MailCipherKey.h"
#include "MailConfig.h"
#include "MailMove.h"
#include "MailNetManager.h"
#include "MailNewUser.h"
#include "MailPages.h"
#include "MailProgress.h"
#include "MailProxyConfig.h"
#include "MailRules.h"
#include "MailView.h"
#include "NoticePopup.h"
#include "ThreadMailReceive.h"

#include <AreaOpeners.h>
#include <ClientDialogs.h>
#include <ClientError.h>
#include <DM_Client.h>
#include <DM_Tools.h>
#include <DataSet.h>
#include <OpenerBinding.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

using kestrel::DataSet;

namespace {
// Holds the mail's key in the mail list and the attachment's id in the attachment list; the read
// flag below is used in the mail list alone.
constexpr int kKeyRole = Qt::UserRole;
constexpr int kReadRole = Qt::UserRole + 1;

// Used while the members are being initialised, so a missing tools module ends the construction
// with an exception before any widget is made.
TDM_ToolsForm* toolsOf(TDM_ClientForm* client)
{
    auto* tools = client->findAreaModule<TDM_ToolsForm>(QStringLiteral("DM_ToolsForm"));
    if (!tools)
        throw ClientError(QStringLiteral("没有工具数据模块"));
    return tools;
}

void setBold(QTreeWidgetItem* item, bool bold)
{
    // The font is kept per column, so each one has to be changed.
    for (int column = 0; column < item->columnCount(); ++column) {
        QFont font = item->font(column);
        font.setBold(bold);
        item->setFont(column, font);
    }
}
} // namespace

std::shared_ptr<const MailPasswordCipher> TMailManagerForm::CipherFor(TDM_ClientForm& client)
{
    // A cipher set through the Cipher hook takes precedence; the usual one comes from the client's
    // key.
    if (!Cipher)
        return MailCipherKey::cipher(client);
    // The test's cipher lives as long as the test: no owner here.
    return std::shared_ptr<const MailPasswordCipher>(std::shared_ptr<void>(), &Cipher());
}

// The account store is handed references to the tools module and the cipher, so both members must
// be initialised before it. Members are initialised in the order the class declares them, whatever
// the order written here.
TMailManagerForm::TMailManagerForm(TDM_ClientForm* client, QWidget* parent)
    : TT_MDIForm(parent), m_client(client), m_tools(toolsOf(client)), m_cipher(CipherFor(*client)),
      m_accounts(std::make_unique<MailAccounts>(*client, *m_tools, *m_cipher)),
      m_box(*client, *m_tools), m_store(*client, *m_tools),
      m_pages(std::make_unique<MailPages>(*client)), m_tree(new QTreeWidget(this)),
      m_list(new QTreeWidget(this)), m_preview(new MailBrowser(this)),
      m_attachments(new QListWidget(this))
{
    setObjectName(QStringLiteral("MailManagerForm"));
    setWindowTitle(QStringLiteral("邮件管理"));
    auto* layout = new QVBoxLayout(this);
    buildToolBar(layout);

    auto* side = new QGroupBox(QStringLiteral("邮箱列表"), this);
    (new QVBoxLayout(side))->addWidget(m_tree);
    m_tree->setHeaderHidden(true);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setHeaderLabels({QStringLiteral("发件人"), QStringLiteral("主题"),
                             QStringLiteral("时间"), QStringLiteral("大小")});
    for (const auto& [column, width] : {std::pair{0, 120}, {1, 250}, {2, 120}, {3, 100}})
        m_list->setColumnWidth(column, width);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_attachments->setContextMenuPolicy(Qt::CustomContextMenu);
    m_attachments->setMaximumWidth(180);
    m_attachments->hide();

    auto* bottom = new QWidget(this);
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->addWidget(m_preview, 1);
    bottomLayout->addWidget(m_attachments);
    auto* right = new QSplitter(Qt::Vertical, this);
    right->addWidget(m_list);
    right->addWidget(bottom);
    bottom->setMinimumHeight(240);
    auto* split = new QSplitter(this);
    split->addWidget(side);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);
    buildMenus();

    // The timer is started by a selection and not restarted by the next one, so the mail marked
    // read is the one selected when it fires. It repeats until MarkSelectedRead finds a selection
    // and stops it, or the window is closed.
    m_readTimer.setInterval(kReadAfterMs);
    connect(&m_readTimer, &QTimer::timeout, this, &TMailManagerForm::MarkSelectedRead);
    // A click refreshes the list even when the node is already current; the second connection
    // covers the keyboard and changes made by the code.
    connect(m_tree, &QTreeWidget::itemClicked, this, [this] { ShowFolder(); });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { ShowFolder(); });
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] {
        // ShowFolder clears and refills the list with this flag off, so that the changes it causes
        // neither load a preview nor start the timer.
        if (!m_listFilled)
            return;
        const QStringList ids = selectedMailIds();
        // With several mails selected the topmost one is shown, since the ids come in list order.
        showMail(ids.isEmpty() ? QString() : ids.first());
        if (!m_readTimer.isActive())
            m_readTimer.start();
    });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // A mail in the outbox goes back to the composer, with mode 1 and its own id; mails of
        // other folders open in the viewer.
        if (selectedFolder() == MailRules::Outbox) {
            if (AreaOpeners::sendMail)
                AreaOpeners::sendMail(1, SenderAddressOfNode(), item->data(0, kKeyRole).toString(),
                                      QString());
            return;
        }
        OpenViewer(item->data(0, kKeyRole).toString());
    });
    resize(900, 600);
    LoadMailData();
}

TMailManagerForm::~TMailManagerForm()
{
    // The viewer works on this window's mail box.
    delete m_viewer.data();
    // A receive still running ends here, and its end no longer reaches this window: the
    // thread is waited for and deleted here, never left to a later deleteLater.
    m_closing = true;
    if (ThreadMailReceive* thread = m_receive.data()) {
        disconnect(thread, nullptr, this, nullptr);
        // Cancelling comes before the wait, so that the loop below need not last for the whole
        // transfer. A plain wait without a limit could block for good, with each thread waiting
        // for the other.
        thread->Cancel();
        // The thread may wait for the main thread to store a mail: serve it until it ends.
        while (!thread->wait(50))
            QCoreApplication::processEvents();
        delete thread;
    }
    if (m_progress)
        m_progress->close();
}

void TMailManagerForm::buildToolBar(QVBoxLayout* layout)
{
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_receiveMenu = new QMenu(this);
    // The entries are made once and reused: FillReceiveMenu changes their text and visibility. The
    // text is read when the entry is triggered, so it has to be the bare address; the number is
    // just a filler.
    for (int i = 0; i < kReceiveItems; ++i) {
        QAction* item = m_receiveMenu->addAction(QString::number(i + 1));
        connect(item, &QAction::triggered, this, [this, item] { ReceiveFrom(item->text()); });
        m_receiveItems.append(item);
    }
    QAction* receive =
        bar->addAction(QStringLiteral("  收取 "), this, &TMailManagerForm::ReceiveSelectedAccount);
    receive->setMenu(m_receiveMenu);
    // The button exists once the action is on the bar. Its main part receives for the selected
    // account, and its arrow opens the menu of addresses.
    m_receiveButton = qobject_cast<QToolButton*>(bar->widgetForAction(receive));
    if (m_receiveButton)
        m_receiveButton->setPopupMode(QToolButton::MenuButtonPopup);
    // Adds a button that opens the composer in the given mode: 0 writes a new mail and passes the
    // account id, while 1, 2 and 3 pass the first selected mail's id and do nothing without a
    // selection. The mode is captured by value, as the inner function runs long after this one has
    // returned.
    const auto composer = [&](const QString& text, int mode) {
        QAction* action = bar->addAction(text);
        OpenerBinding::bind(action, AreaOpeners::sendMail, [this, mode] {
            const QStringList ids = selectedMailIds();
            if (mode == 0)
                AreaOpeners::sendMail(0, SenderAddressOfNode(), selectedAccount(), QString());
            else if (!ids.isEmpty())
                AreaOpeners::sendMail(mode, SenderAddressOfNode(), ids.first(), QString());
            CountAllFolders();
        });
        m_composerActions.append(action);
    };
    composer(QStringLiteral(" 发送 "), 1);
    composer(QStringLiteral(" 撰写 "), 0);
    composer(QStringLiteral("回复"), 2);
    composer(QStringLiteral("转发"), 3);
    // DeleteSelectedMails leaves the display alone, so the list and the counts are refreshed here.
    bar->addAction(QStringLiteral("删除"), this, [this] {
        DeleteSelectedMails();
        ShowFolder();
        CountAllFolders();
    });
    auto* settings = new QMenu(this);
    settings->addAction(QStringLiteral("新建帐号"), this, &TMailManagerForm::NewAccount);
    QAction* edit =
        settings->addAction(QStringLiteral("编辑帐号"), this, &TMailManagerForm::EditAccount);
    settings->setDefaultAction(edit);
    settings->addAction(QStringLiteral("删除帐号"), this, &TMailManagerForm::DeleteAccount);
    settings->addAction(QStringLiteral("设置代理服务器"), this, &TMailManagerForm::ProxySettings);
    // The button itself edits the account, just as the menu's default entry does.
    QAction* set = bar->addAction(QStringLiteral(" 设置"), this, &TMailManagerForm::EditAccount);
    set->setMenu(settings);
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(set)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    bar->addAction(QStringLiteral("远程管理"), this, &TMailManagerForm::RemoteManage);
    layout->addWidget(bar);
}

void TMailManagerForm::buildMenus()
{
    m_accountMenu = new QMenu(this);
    m_accountMenu->addAction(QStringLiteral("新建帐号"), this, &TMailManagerForm::NewAccount);
    m_accountMenu->addSeparator();
    m_accountMenu->addAction(QStringLiteral("收取邮件"), this,
                             &TMailManagerForm::ReceiveSelectedAccount);
    QAction* send = m_accountMenu->addAction(QStringLiteral("发送邮件"));
    OpenerBinding::bind(send, AreaOpeners::sendMail, [this] {
        const QStringList ids = selectedMailIds();
        if (!ids.isEmpty())
            AreaOpeners::sendMail(1, SenderAddressOfNode(), ids.first(), QString());
    });
    m_accountMenu->addSeparator();
    m_accountMenu->addAction(QStringLiteral("属性"), this, &TMailManagerForm::EditAccount);

    m_folderMenu = new QMenu(this);
    m_folderMenu->addAction(QStringLiteral("新建帐号"), this, &TMailManagerForm::NewAccount);
    m_folderSeparator = m_folderMenu->addSeparator();
    m_emptyTrash =
        m_folderMenu->addAction(QStringLiteral("清空垃圾箱"), this, &TMailManagerForm::EmptyTrash);

    m_mailMenu = new QMenu(this);
    // The numbers are the composer modes of the tool bar: 2 replies, 3 forwards, 1 sends again.
    for (const auto& [text, mode] : {std::pair{QStringLiteral("回复邮件"), 2},
                                     {QStringLiteral("转发邮件"), 3},
                                     {QStringLiteral("再次发送"), 1}}) {
        QAction* action = m_mailMenu->addAction(text);
        // The init-capture copies the mode; a structured binding cannot be captured by its plain
        // name in C++17.
        OpenerBinding::bind(action, AreaOpeners::sendMail, [this, mode = mode] {
            const QStringList ids = selectedMailIds();
            if (!ids.isEmpty())
                AreaOpeners::sendMail(mode, SenderAddressOfNode(), ids.first(), QString());
        });
    }
    m_mailMenu->addSeparator();
    m_mailMenu->addAction(QStringLiteral("转移到..."), this, &TMailManagerForm::MoveSelectedMails);

    m_attachmentMenu = new QMenu(this);
    m_attachmentMenu->addAction(QStringLiteral("打开"), this, &TMailManagerForm::OpenAttachment);
    m_attachmentMenu->addAction(QStringLiteral("另存为..."), this,
                                &TMailManagerForm::SaveAttachmentAs);
    m_attachmentMenu->addAction(QStringLiteral("删除"), this, &TMailManagerForm::DeleteAttachment);

    connect(m_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QTreeWidgetItem* node = m_tree->itemAt(at);
        if (!node)
            return;
        // The menu entries work on the current node, so the node under the pointer has to become
        // current before the menu opens. This also shows its folder in the list.
        m_tree->setCurrentItem(node);
        if (!node->parent()) {
            m_accountMenu->popup(m_tree->viewport()->mapToGlobal(at));
            return;
        }
        // The node's text may carry counts, so the folder is found through folderOfLabel and not
        // by comparing names.
        const bool trash = MailRules::folderOfLabel(node->text(0)) == MailRules::Trash;
        m_folderSeparator->setVisible(trash);
        m_emptyTrash->setVisible(trash);
        m_folderMenu->popup(m_tree->viewport()->mapToGlobal(at));
    });
    connect(m_list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_mailMenu->popup(m_list->viewport()->mapToGlobal(at)); });
    connect(m_attachments, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The entries act on one attachment, so an empty spot opens no menu.
        if (m_attachments->itemAt(at))
            m_attachmentMenu->popup(m_attachments->viewport()->mapToGlobal(at));
    });
}

// The RunDialog hook, when set, stands in for the modal loop and supplies its result.
int TMailManagerForm::runDialog(QDialog* dialog)
{
    return RunDialog ? RunDialog(dialog) : dialog->exec();
}

// Runs at the start and again after accounts were added, edited or deleted. The order matters: the
// tree is built from the opened accounts, and the counts need both the tree nodes and the opened
// mail box. The first account node becomes current, which is no folder, so the mail list is not
// refilled by this.
void TMailManagerForm::LoadMailData()
{
    m_accounts->open();
    m_box.open();
    BuildAccountTree(m_tree, true);
    CountAllFolders();
    FillReceiveMenu();
}

// Also fills the tree of the move dialog, so that its nodes have the same shape and can be
// resolved to accounts in the same way.
void TMailManagerForm::BuildAccountTree(QTreeWidget* tree, bool counted) const
{
    tree->clear();
    const DataSet& configs = m_accounts->configs();
    for (int row = 0; row < configs.recordCount(); ++row) {
        auto* account =
            new QTreeWidgetItem(tree, {configs.textAt(row, configs.indexOf(u"Mail_Config_Name"))});
        // Relies on the folder numbers running without a gap from Inbox to Trash.
        for (int folder = MailRules::Inbox; folder <= MailRules::Trash; ++folder)
            new QTreeWidgetItem(account, {MailRules::folderName(folder)});
    }
    tree->expandAll();
    if (tree->topLevelItemCount() > 0)
        tree->setCurrentItem(tree->topLevelItem(0));
    (void)counted;
}

// Rewrites a folder node's label with its unread and total counts. A null or account node is left
// alone. The label is also the only record of which folder the node stands for, so what
// folderLabel writes must stay readable for folderOfLabel, or the next count would no longer find
// the folder.
void TMailManagerForm::CountFolder(QTreeWidgetItem* node)
{
    if (!node || !node->parent())
        return;
    const int folder = MailRules::folderOfLabel(node->text(0));
    const QString accountId = m_tools->GetMailConfigId(node);
    if (folder == MailRules::NoFolder || accountId.isEmpty())
        return;
    const MailBox::Count count = m_box.count(accountId, folder);
    node->setText(0, MailRules::folderLabel(folder, count.unread, count.total));
}

void TMailManagerForm::CountAllFolders()
{
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* account = m_tree->topLevelItem(i);
        for (int j = 0; j < account->childCount(); ++j)
            CountFolder(account->child(j));
    }
}

void TMailManagerForm::FillReceiveMenu()
{
    // Back to hidden fillers first, so that no address of a deleted account stays behind.
    for (QAction* item : std::as_const(m_receiveItems)) {
        item->setVisible(false);
        item->setText(QString::number(m_receiveItems.indexOf(item) + 1));
    }
    const DataSet& sends = m_accounts->sendConfigs();
    const DataSet& configs = m_accounts->configs();
    int k = 0;
    // Row and entry advance together, also past a row whose account is not found. With three rows
    // of which the second has no account, entries 0 and 2 show addresses and entry 1 stays hidden.
    // Rows beyond kReceiveItems get no entry.
    for (int row = 0; row < sends.recordCount() && k < kReceiveItems; ++row, ++k) {
        const QString accountId = sends.textAt(row, sends.indexOf(u"Mail_Config_ID"));
        if (configs.findRow({QStringLiteral("Mail_Config_ID")}, {accountId}) < 0)
            continue;
        m_receiveItems[k]->setText(sends.textAt(row, sends.indexOf(u"Mail_SendConfig_EMail")));
        m_receiveItems[k]->setVisible(true);
    }
    m_receiveMenu->setDefaultAction(m_receiveItems.first()->isVisible() ? m_receiveItems.first()
                                                                        : nullptr);
}

QString TMailManagerForm::selectedAccount() const
{
    return m_tools->GetMailConfigId(m_tree->currentItem());
}

int TMailManagerForm::selectedFolder() const
{
    const QTreeWidgetItem* node = m_tree->currentItem();
    // No node, or an account node at the top level, gives NoFolder.
    return node && node->parent() ? MailRules::folderOfLabel(node->text(0)) : MailRules::NoFolder;
}

// Walks the list from top to bottom, so the ids come in display order and not in the order of
// clicking; callers that take the first one get the topmost mail.
QStringList TMailManagerForm::selectedMailIds() const
{
    QStringList ids;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        if (m_list->topLevelItem(i)->isSelected())
            ids.append(m_list->topLevelItem(i)->data(0, kKeyRole).toString());
    }
    return ids;
}

QString TMailManagerForm::SenderAddressOfNode() const
{
    return m_accounts->addressOf(selectedAccount());
}

// Refills the mail list for the current folder and empties the preview. On an account node it
// returns at once and leaves the list as it was.
void TMailManagerForm::ShowFolder()
{
    const int folder = selectedFolder();
    const QString accountId = selectedAccount();
    if (folder == MailRules::NoFolder || accountId.isEmpty())
        return;
    // In the outbox and the sent folder the other party is the recipient, so the first column
    // shows the "to" text there and the sender elsewhere.
    const bool byRecipient = folder == MailRules::Outbox || folder == MailRules::Sent;
    m_list->headerItem()->setText(0, folder == MailRules::Inbox   ? QStringLiteral("发件人")
                                     : folder == MailRules::Trash ? QStringLiteral("作者")
                                                                  : QStringLiteral("收件人"));
    m_listFilled = false;
    m_list->clear();
    QFont unreadFont = m_list->font();
    unreadFont.setBold(true);
    // The rows are gathered first and inserted in one step, instead of updating the view for every
    // mail.
    QList<QTreeWidgetItem*> items;
    for (const MailBox::Row& row : m_box.rows(accountId, folder)) {
        auto* item =
            new QTreeWidgetItem({MailRules::extractMailName(byRecipient ? row.to : row.from),
                                 row.subject, row.date, QString::number(row.size)});
        item->setData(0, kKeyRole, row.key);
        item->setData(0, kReadRole, row.read);
        if (!row.read) {
            for (int column = 0; column < item->columnCount(); ++column)
                item->setFont(column, unreadFont);
        }
        items.append(item);
    }
    m_list->addTopLevelItems(items);
    m_listFilled = true;
    ShowStatus();
    // The refilled list has no selection, so the former mail must not stay in the preview.
    clearPreview();
}

void TMailManagerForm::ShowStatus()
{
    // Counts the flags kept in the list's rows and does not ask the mail box, so it fits what is
    // on display. Five rows with two unread give "共5,未读2".
    int unread = 0;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        if (!m_list->topLevelItem(i)->data(0, kReadRole).toBool())
            ++unread;
    }
    showStatusText(QStringLiteral("共%1,未读%2").arg(m_list->topLevelItemCount()).arg(unread));
}

void TMailManagerForm::clearPreview()
{
    m_preview->clear();
    m_attachments->clear();
    m_attachments->hide();
}

// Shows a mail's page and attachments, or nothing for an empty id. The old content goes first, so
// a mail without a page shows a blank preview instead of the former mail.
void TMailManagerForm::showMail(const QString& mailId)
{
    clearPreview();
    if (mailId.isEmpty())
        return;
    const QString page = m_pages->pageOf(mailId);
    if (!page.isEmpty())
        m_preview->showPage(page);
    for (const MailBox::Attachment& a : m_box.attachments(mailId)) {
        auto* item = new QListWidgetItem(a.name, m_attachments);
        item->setData(kKeyRole, a.id);
    }
    m_attachments->setVisible(m_attachments->count() > 0);
}

// Called by the timer. With no selection it returns before the stop at the end, so the timer keeps
// ticking until a mail is selected.
void TMailManagerForm::MarkSelectedRead()
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return;
    QTreeWidgetItem* item = selected.first();
    // The flag and the bold font change only after the mail box has accepted the mark; if it
    // fails, the mail still shows as unread.
    if (!item->data(0, kReadRole).toBool() && m_box.markRead(item->data(0, kKeyRole).toString())) {
        item->setData(0, kReadRole, true);
        setBold(item, false);
        ShowStatus();
    }
    CountFolder(m_tree->currentItem());
    m_readTimer.stop();
}

// Removes the selected mails from the mail box but not from the list; the callers refresh the
// display afterwards.
void TMailManagerForm::DeleteSelectedMails()
{
    const QStringList ids = selectedMailIds();
    if (!m_tree->currentItem() || ids.isEmpty())
        return;
    m_box.remove(ids);
}

void TMailManagerForm::EmptyTrash()
{
    // The folder is tested first, so the question is not asked outside the trash.
    if (selectedFolder() != MailRules::Trash ||
        !ClientDialogs::QuestionDialog(QStringLiteral("此操作不可恢复，确实要清空吗？")))
        return;
    // Emptying means deleting every row on display, which is why the trash has to be the folder
    // shown.
    m_list->selectAll();
    DeleteSelectedMails();
    ShowFolder();
    CountAllFolders();
}

void TMailManagerForm::MoveSelectedMails()
{
    // The ids are taken before the dialog opens, so the move works on the mails selected at that
    // moment.
    const QStringList ids = selectedMailIds();
    if (ids.isEmpty())
        return;
    TMailMoveForm move(m_box, ids, this);
    BuildAccountTree(move.tree(), false);
    // Lets the dialog turn a node of its own tree into an account id by the same lookup this
    // window uses.
    move.accountOfNode = [this](const QTreeWidgetItem* node) {
        return m_tools->GetMailConfigId(node);
    };
    runDialog(&move);
    ShowFolder();
    CountAllFolders();
}

void TMailManagerForm::ReceiveSelectedAccount()
{
    const QString address = SenderAddressOfNode();
    // Looks for the receive entry showing the account's address and triggers it, so both ways of
    // receiving go through ReceiveFrom. Hidden entries are passed over, since their text is a
    // number.
    for (QAction* item : std::as_const(m_receiveItems)) {
        if (item->isVisible() && !address.isEmpty() && item->text() == address) {
            item->trigger();
            break;
        }
    }
    CountAllFolders();
}

void TMailManagerForm::ReceiveFrom(const QString& address)
{
    // One receive at a time: the pointer is set below and cleared when the thread has ended.
    if (m_receive)
        return;
    const DataSet& receives = m_accounts->receiveConfigs();
    // The menu text comes from the send row's address, and here it is looked up among the receive
    // rows. An account is thus found when both rows hold the same address.
    const int row = receives.findRow({QStringLiteral("Mail_ReceiveConfig_EMail")}, {address});
    if (row < 0)
        return;
    const QString accountId = receives.textAt(row, receives.indexOf(u"Mail_Config_ID"));
    Pop3Account account;
    QString error;
    if (!m_accounts->pop3Account(accountId, &account, &error)) {
        ClientDialogs::ErrorDialog(error);
        return;
    }
    account.trustedCertificates = TrustedCertificates;
    QString saveDate;
    // The server's date is preferred; when it cannot be had, the local date serves, so that the
    // receive goes on.
    try {
        saveDate = m_client->GetServerTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    } catch (...) {
        saveDate = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    }
    auto* thread = new ThreadMailReceive(
        address, accountId, account, m_accounts->keepsCopy(accountId), saveDate, &m_store, this);
    m_receive = thread;
    auto* progress = new TMailProgressForm;
    // The progress window deletes itself when closed, by the end of the receive or by this
    // window's destructor.
    progress->setAttribute(Qt::WA_DeleteOnClose);
    progress->accountLabel->setText(address);
    progress->OnCancel = [thread] { thread->Cancel(); };
    connect(thread, &ThreadMailReceive::stepChanged, progress, &TMailProgressForm::setStep);
    connect(thread, &ThreadMailReceive::transferProgress, progress,
            &TMailProgressForm::setProgress);
    m_progress = progress;
    connect(thread, &ThreadMailReceive::receiveEnded, this,
            [this, thread, progress](const MailReceiveResult& result) {
                // An end already on its way when the window began to close is the
                // destructor's to settle.
                if (m_closing)
                    return;
                // The signal may arrive while the thread is still finishing its run, so it is
                // waited for before anything lets go of it.
                thread->wait();
                progress->close();
                // Over now, whenever the thread object itself goes: the next receive may
                // start at once.
                m_receive = nullptr;
                thread->deleteLater();
                receiveEnded(result);
            });
    // Stays disabled until receiveEnded, so no account or mail can be changed from this window
    // meanwhile.
    setEnabled(false);
    progress->show();
    // Started last, when all connections are in place, so that no step or end signal is missed.
    thread->start();
}

void TMailManagerForm::receiveEnded(const MailReceiveResult& result)
{
    // Enabled before the messages below, so that the window is usable again whatever the outcome.
    setEnabled(true);
    ShowFolder();
    CountAllFolders();
    // An error is reported even if the receive was cancelled; a cancel without an error ends
    // silently. The signal comes last, after an error dialog has been closed.
    if (!result.error.isEmpty())
        ClientDialogs::ErrorDialog(result.error);
    else if (!result.cancelled)
        NoticePopup::showNotice(result.notice());
    emit receiveFinished(result);
}

void TMailManagerForm::NewAccount()
{
    TMailNewUserForm wizard(*m_accounts, this);
    runDialog(&wizard);
    // Reloaded whatever way the wizard ended.
    LoadMailData();
}

void TMailManagerForm::EditAccount()
{
    const QString accountId = selectedAccount();
    if (accountId.isEmpty())
        return;
    TMailConfigForm dialog(*m_accounts, accountId, this);
    // When a row is missing, the dialog's constructor has already shown the message, so it is not
    // run. The reload follows in both cases.
    if (dialog.Located())
        runDialog(&dialog);
    LoadMailData();
}

void TMailManagerForm::DeleteAccount()
{
    const QString accountId = selectedAccount();
    // The question is asked only when an account is selected.
    if (accountId.isEmpty() ||
        !ClientDialogs::QuestionDialog(QStringLiteral("确实要删除该帐户吗？")))
        return;
    m_accounts->remove(accountId);
    LoadMailData();
}

void TMailManagerForm::ProxySettings()
{
    TMailProxyConfigForm dialog(*m_accounts, this);
    runDialog(&dialog);
}

void TMailManagerForm::RemoteManage()
{
    const QString accountId = selectedAccount();
    if (accountId.isEmpty())
        return;
    Pop3Account account;
    QString error;
    if (!m_accounts->pop3Account(accountId, &account, &error)) {
        ClientDialogs::ErrorDialog(error);
        return;
    }
    account.trustedCertificates = TrustedCertificates;
    TMailNetManagerForm view(account, m_accounts->addressOf(accountId), this);
    // Started before the dialog runs, because a modal loop returns only when the view is closed.
    view.Start();
    runDialog(&view);
}

// Gives the listed name without any folder part, since the callers build a path from it. An id
// that is not in the list gets the default name.
QString TMailManagerForm::attachmentNameOf(const QString& attachmentId) const
{
    for (int i = 0; i < m_attachments->count(); ++i) {
        if (m_attachments->item(i)->data(kKeyRole).toString() == attachmentId)
            return MailRules::bareFileName(m_attachments->item(i)->text());
    }
    return MailRules::defaultAttachmentName();
}

void TMailManagerForm::OpenAttachment()
{
    const QListWidgetItem* item = m_attachments->currentItem();
    if (!item)
        return;
    const QString id = item->data(kKeyRole).toString();
    const QByteArray content = m_box.attachmentContent(id);
    QDir folder(m_pages->root());
    // Attachments are opened from copies in a subfolder of the page root. Opening another one with
    // the same name overwrites the earlier copy.
    folder.mkpath(QStringLiteral("open"));
    QFile file(folder.filePath(QStringLiteral("open/") + attachmentNameOf(id)));
    if (!file.open(QIODevice::WriteOnly)) {
        ClientDialogs::ErrorDialog(file.errorString());
        return;
    }
    file.write(content);
    // Closed before the hand-over, so that the other program finds the complete content on disk.
    file.close();
    QDesktopServices::openUrl(QUrl::fromLocalFile(file.fileName()));
}

void TMailManagerForm::SaveAttachmentAs()
{
    const QListWidgetItem* item = m_attachments->currentItem();
    if (!item)
        return;
    const QString id = item->data(kKeyRole).toString();
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("另存为..."), attachmentNameOf(id));
    // Empty when the user cancelled the file dialog.
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        ClientDialogs::ErrorDialog(file.errorString());
        return;
    }
    file.write(m_box.attachmentContent(id));
}

void TMailManagerForm::DeleteAttachment()
{
    QListWidgetItem* item = m_attachments->currentItem();
    if (!item || !ClientDialogs::QuestionDialog(QStringLiteral("确实要删除该附件吗？")))
        return;
    // Deleting the item also takes it out of the list widget. It is kept when the mail box could
    // not remove the attachment, and the pane hides once the last one is gone.
    if (m_box.removeAttachment(item->data(kKeyRole).toString()))
        delete item;
    m_attachments->setVisible(m_attachments->count() > 0);
}

// Opens a mail in the viewer together with the ids of the whole list in display order. The ids are
// set before the mail is shown. The viewer gets this window's parent and not the window itself, so
// it would not be deleted along with the window; m_viewer keeps it for the destructor.
void TMailManagerForm::OpenViewer(const QString& mailId)
{
    QStringList ids;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        ids.append(m_list->topLevelItem(i)->data(0, kKeyRole).toString());
    TMailViewForm* viewer =
        TMailViewForm::ShowViewer(*m_client, m_box, *m_accounts, parentWidget());
    m_viewer = viewer;
    viewer->MailIDs = ids;
    viewer->ShowMail(mailId);
    // Changes made in the viewer reach the mail box directly, so the list and the counts are read
    // again.
    connect(viewer, &TMailViewForm::mailsChanged, this, [this] {
        ShowFolder();
        CountAllFolders();
    });
}

void TMailManagerForm::Find()
{
    // The main window's find has no list of records to search here.
}

void TMailManagerForm::FormActivate()
{
    TT_MDIForm::FormActivate();
    // The folder may have changed while another window was active, so the list is read afresh,
    // which also drops the selection.
    ShowFolder();
}

void TMailManagerForm::FormClose()
{
    // The flag goes off before the timer stops, so that a selection change during closing cannot
    // start it again. The next ShowFolder on a folder turns the flag back on.
    m_listFilled = false;
    m_readTimer.stop();
    TT_MDIForm::FormClose();
}
