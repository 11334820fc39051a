/*
 * Composes a mail from header fields, an HTML body, attachments and an optional mass list, and
 * stores or sends it. ShowMailSend is the way in: it builds the window, sets sender and
 * recipients, then loads either a fresh page with the signature or a stored mail to edit, answer
 * or forward. The widgets hold the text until draft gathers it for SaveMail or Send. MailID,
 * IsNewMail and MailConfigID say which mail is meant, whether it is yet to be stored and which
 * account it uses, so they must change together with the content.
 */
#include "MailSend.h"

#include "MailAccounts.h"
#include "MailComposeRules.h"
#include "MailEditCommands.h"
#include "MailEditor.h"
#include "MailManager.h"
#include "MailMusic.h"
#include "MailPages.h"
#include "MailQuotes.h"
#include "MailRules.h"
#include "MailTable.h"
#include "SendMailForm.h"
#include "Set_MailList.h"

#include <ClientDialogs.h>
#include <ClientError.h>
#include <DM_Client.h>
#include <DM_Tools.h>
#include <DataSet.h>
#include <SystemImageList.h>
#include <TextChecks.h>

#include <QActionGroup>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

using kestrel::DataSet;

namespace {
// ShowMailSend keeps its one composer here. The window deletes itself on close and the QPointer
// then turns null, so the next call builds a new one.
QPointer<TMailSendForm> g_composer;

// Each listed attachment carries its file path and the id of its stored copy; a file just added
// has an empty id.
constexpr int kPathRole = Qt::UserRole;
constexpr int kStoredRole = Qt::UserRole + 1;

// Throws instead of returning null, because the constructor dereferences the result while it is
// still initialising members.
TDM_ToolsForm* toolsOf(TDM_ClientForm& client)
{
    auto* tools = client.findAreaModule<TDM_ToolsForm>(QStringLiteral("DM_ToolsForm"));
    if (!tools)
        throw ClientError(QStringLiteral("没有工具数据模块"));
    return tools;
}

// Takes the date from the client's ClockTime and writes it as, for example, 2024-03-05, the form
// handed to the store and to sending.
QString today(TDM_ClientForm& client)
{
    return client.ClockTime().date().toString(QStringLiteral("yyyy-MM-dd"));
}

// The wanted field of the first row of set whose key field holds key; empty when none.
QString lookup(const DataSet& set, QStringView keyField, const QString& key, QStringView wanted)
{
    const int keyIndex = set.indexOf(keyField);
    // The set is tested for being active before its rows are counted, so a closed set gives an
    // empty string as well.
    for (int row = 0; set.isActive() && row < set.recordCount(); ++row) {
        if (set.textAt(row, keyIndex) == key)
            return set.textAt(row, set.indexOf(wanted));
    }
    return QString();
}

// The position is the priority value: 0 is the highest, 4 the lowest. SetPriority limits its value
// to this range, so a change in the number of names must be made there too.
const QStringList& priorityNames()
{
    static const QStringList names{QStringLiteral("最高优先级"), QStringLiteral("高优先级"),
                                   QStringLiteral("一般优先级"), QStringLiteral("低优先级"),
                                   QStringLiteral("最低优先级")};
    return names;
}
} // namespace

// Members are initialised in the order of their declaration, so m_tools and m_cipher must stay
// declared before m_accounts, which is built from what they point to.
TMailSendForm::TMailSendForm(TDM_ClientForm& client, QWidget* parent)
    : TT_MDIForm(parent), m_client(client), m_tools(toolsOf(client)),
      m_cipher(TMailManagerForm::CipherFor(client)),
      m_accounts(std::make_unique<MailAccounts>(client, *m_tools, *m_cipher)),
      m_store(client, *m_tools), m_pages(std::make_unique<MailPages>(client))
{
    setObjectName(QStringLiteral("MailSendForm"));
    setWindowTitle(QStringLiteral("写邮件"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Opened before anything else is built, since the account menu and the lookups of name,
    // signature and configuration read these sets.
    m_accounts->open();
    auto* layout = new QVBoxLayout(this);
    buildToolBars(layout);
    layout->addWidget(buildHeader());
    buildFormatBar(layout);
    m_editor = new MailEditor(this);
    m_attachments = new QListWidget(this);
    m_attachments->setMaximumHeight(70);
    m_attachments->setFlow(QListView::LeftToRight);
    kestrel::AttachSystemImageList(m_attachments);
    m_attachments->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* remove = new QAction(QStringLiteral("删除"), m_attachments);
    connect(remove, &QAction::triggered, this, [this] {
        // Deleting the item takes it out of the list, and with no current item the delete does
        // nothing. The list is then hidden if that was its last entry.
        delete m_attachments->currentItem();
        showAttachments();
    });
    m_attachments->addAction(remove);
    m_attachments->hide();
    auto* body = new QHBoxLayout;
    body->addWidget(m_editor, 1);
    body->addWidget(buildMassPanel());
    layout->addLayout(body, 1);
    layout->addWidget(m_attachments);
    // The paragraph box is filled after the first page that loads, and the count keeps later loads
    // from adding the formats again. Index -1 leaves it without a choice, as nothing has been
    // applied yet.
    connect(m_editor, &MailEditor::loaded, this, [this](bool ok) {
        if (!ok || m_paragraph->count() > 0)
            return;
        for (const MailEditCommands::BlockFormat& format : MailEditCommands::blockFormats())
            m_paragraph->addItem(format.name, format.tag);
        m_paragraph->setCurrentIndex(-1);
    });
    // These come last because they touch the menu actions, m_to and the mass panel, which the
    // build methods above create.
    SetMassMode(false);
    SetPriority(MailComposeRules::kNormalPriority);
    resize(820, 640);
}

// Defaulted here, where MailAccounts and MailPages are complete types, as unique_ptr needs in
// order to delete them.
TMailSendForm::~TMailSendForm() = default;

TMailSendForm* TMailSendForm::current()
{
    return g_composer;
}

// Mode 0 writes a new mail and takes configOrMailId as an account configuration; otherwise it is
// the id of a stored mail, which mode 1 opens for editing, 2 answers and 3 forwards.
TMailSendForm* TMailSendForm::ShowMailSend(TDM_ClientForm& client, QWidget* parent, int mode,
                                           const QString& senderEMail,
                                           const QString& configOrMailId, const QString& recipients)
{
    // A composer already open is brought to the front with its text untouched, and the arguments
    // of this call are not used.
    if (g_composer) {
        TT_MDIForm::BringToFront(g_composer);
        return g_composer;
    }
    g_composer = new TMailSendForm(client, parent);
    g_composer->FillSenderMenu(senderEMail);
    // Must run before the body is made: the new page and the quoted pages both use the SenderEMail
    // set here.
    g_composer->SetAddresses(mode == 0, senderEMail, configOrMailId, recipients);
    if (mode == 0)
        g_composer->NewMailBody(configOrMailId);
    else
        g_composer->LoadStoredMail(configOrMailId, mode);
    TT_MDIForm::ShowInMainWindow(g_composer);
    return g_composer;
}

void TMailSendForm::buildToolBars(QVBoxLayout* layout)
{
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto button = [&](const QString& text, const QString& hint, auto slot) {
        QAction* action = bar->addAction(text);
        action->setToolTip(hint.isEmpty() ? text : hint);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    button(QStringLiteral("发送"), QStringLiteral("立即发送"), [this] { Send(); });
    button(QStringLiteral("保存"), QStringLiteral("发送到发件箱"), [this] { Save(); });
    button(QStringLiteral("附件"), QString(), [this] {
        const QString path =
            QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("All (*.*)"));
        if (!path.isEmpty())
            AddAttachment(path);
    });
    button(QStringLiteral("检查地址"), QString(), [this] { checkAddress(); });

    auto* menus = new QMenuBar(this);
    m_accountMenu = menus->addMenu(QStringLiteral("更改帐户"));
    // A fixed number of entries is made up front, hidden and without text; FillSenderMenu later
    // gives them addresses. Accounts beyond kAccountEntries get no entry.
    for (int i = 0; i < kAccountEntries; ++i) {
        QAction* action = m_accountMenu->addAction(QString());
        action->setCheckable(true);
        action->setVisible(false);
        // The text is read at the click, not captured now, because the address is not yet known
        // when the entry is made.
        connect(action, &QAction::triggered, this,
                [this, action] { ChooseAccount(action->text()); });
        m_accountActions.append(action);
    }
    QMenu* priority = menus->addMenu(QStringLiteral("优先级"));
    m_priorityGroup = new QActionGroup(this);
    for (int i = 0; i < priorityNames().size(); ++i) {
        QAction* action = priority->addAction(priorityNames().at(i));
        action->setCheckable(true);
        action->setData(i);
        m_priorityGroup->addAction(action);
        connect(action, &QAction::triggered, this, [this, i] { SetPriority(i); });
    }
    QMenu* how = menus->addMenu(QStringLiteral("发送方式"));
    auto* howGroup = new QActionGroup(this);
    m_single = how->addAction(QStringLiteral("单邮件发送"));
    m_mass = how->addAction(QStringLiteral("群发"));
    // The group is exclusive, so checking one entry clears the other. SetMassMode checks an entry
    // itself without a loop, since setChecked does not emit triggered.
    for (QAction* action : {m_single, m_mass}) {
        action->setCheckable(true);
        howGroup->addAction(action);
        connect(action, &QAction::triggered, this,
                [this, action] { SetMassMode(action == m_mass); });
    }
    QMenu* head = menus->addMenu(QStringLiteral("邮件头"));
    const QStringList rows{QStringLiteral("发送者地址"), QStringLiteral("回复地址"),
                           QStringLiteral("暗送")};
    // The order must match the rows that buildHeader appends to m_hiddenRows: sender, reply, blind
    // copy. The menu is built before those rows exist, hence the size test in the handler.
    for (int i = 0; i < rows.size(); ++i) {
        QAction* action = head->addAction(rows.at(i));
        action->setCheckable(true);
        connect(action, &QAction::toggled, this, [this, i](bool on) {
            if (i < m_hiddenRows.size())
                m_hiddenRows.at(i)->setVisible(on);
        });
    }
    layout->setMenuBar(menus);
    layout->addWidget(bar);
}

QWidget* TMailSendForm::buildHeader()
{
    auto* header = new QWidget(this);
    auto* form = new QVBoxLayout(header);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(2);
    // Builds one captioned line in a widget of its own, so that hiding the widget hides caption
    // and field together. The field is returned through edit, the line as the result.
    const auto row = [&](const QString& label, QLineEdit** edit) {
        auto* line = new QWidget(header);
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        auto* caption = new QLabel(label, line);
        caption->setMinimumWidth(60);
        *edit = new QLineEdit(line);
        h->addWidget(caption);
        h->addWidget(*edit, 1);
        form->addWidget(line);
        return line;
    };
    m_hiddenRows.append(row(QStringLiteral("发送人："), &m_from));
    m_hiddenRows.append(row(QStringLiteral("回复："), &m_reply));
    row(QStringLiteral("收件人："), &m_to);
    row(QStringLiteral("抄送："), &m_cc);
    m_hiddenRows.append(row(QStringLiteral("暗送："), &m_bcc));
    row(QStringLiteral("主题："), &m_subject);
    for (QWidget* hidden : std::as_const(m_hiddenRows))
        hidden->hide();
    return header;
}

void TMailSendForm::buildFormatBar(QVBoxLayout* layout)
{
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* font = new QComboBox(bar);
    font->addItems(QFontDatabase::families());
    // The usual body font is offered even where it is not installed (the reader's may be).
    if (font->findText(QStringLiteral("宋体")) < 0)
        font->insertItem(0, QStringLiteral("宋体"));
    font->setCurrentText(QStringLiteral("宋体"));
    // The signal comes from a choice by the user, not from setCurrentText above. That matters
    // because m_editor is created after this bar; the handler reads it through this when it runs.
    connect(font, &QComboBox::textActivated, this, [this](const QString& name) {
        m_editor->execCommand(QStringLiteral("fontName"), name);
    });
    auto* size = new QComboBox(bar);
    size->addItems({QStringLiteral("8"), QStringLiteral("10"), QStringLiteral("12"),
                    QStringLiteral("14"), QStringLiteral("18"), QStringLiteral("24"),
                    QStringLiteral("36")});
    size->setCurrentIndex(1);
    // The index, not the number shown, is passed on: choosing 14 sends 3. The list above must
    // therefore keep the order that fontSizeArgument expects.
    connect(size, &QComboBox::activated, this, [this](int index) {
        m_editor->execCommand(QStringLiteral("fontSize"),
                              MailEditCommands::fontSizeArgument(index));
    });
    // Left empty here; the handler for the editor's loaded signal fills it, with the tag of each
    // format as item data.
    m_paragraph = new QComboBox(bar);
    connect(m_paragraph, &QComboBox::activated, this, [this](int index) {
        m_editor->execCommand(QStringLiteral("formatBlock"),
                              m_paragraph->itemData(index).toString());
    });
    bar->addWidget(font);
    bar->addWidget(size);
    bar->addWidget(m_paragraph);
    // The name is captured by value, because the action outlives this call and the string passed
    // in.
    const auto command = [&](const QString& text, const QString& name) {
        connect(bar->addAction(text), &QAction::triggered, this,
                [this, name] { m_editor->execCommand(name); });
    };
    command(QStringLiteral("粗体"), QStringLiteral("bold"));
    command(QStringLiteral("斜体"), QStringLiteral("italic"));
    command(QStringLiteral("加下划线"), QStringLiteral("underline"));
    connect(bar->addAction(QStringLiteral("字体颜色")), &QAction::triggered, this,
            [this] { chooseColour(QStringLiteral("foreColor")); });
    connect(bar->addAction(QStringLiteral("字体背景颜色")), &QAction::triggered, this,
            [this] { chooseColour(QStringLiteral("hiliteColor")); });
    command(QStringLiteral("左对齐"), QStringLiteral("justifyLeft"));
    command(QStringLiteral("居中"), QStringLiteral("justifyCenter"));
    command(QStringLiteral("右对齐"), QStringLiteral("justifyRight"));
    command(QStringLiteral("数字格式"), QStringLiteral("insertOrderedList"));
    command(QStringLiteral("项目符号格式"), QStringLiteral("insertUnorderedList"));
    connect(bar->addAction(QStringLiteral("创建超链接")), &QAction::triggered, this, [this] {
        bool ok = false;
        const QString url =
            QInputDialog::getText(this, QStringLiteral("超链接"), QStringLiteral("URL："),
                                  QLineEdit::Normal, QStringLiteral("http://"), &ok);
        if (ok && !url.trimmed().isEmpty())
            m_editor->execCommand(QStringLiteral("createLink"), url.trimmed());
    });
    connect(bar->addAction(QStringLiteral("插入图片")), &QAction::triggered, this, [this] {
        const QString path = QFileDialog::getOpenFileName(
            this, QString(), QString(),
            QStringLiteral("图片 (*.png *.jpg *.jpeg *.gif *.bmp);;All (*.*)"));
        // The path is turned into a file URL, as the page takes an address for the picture and not
        // a plain path.
        if (!path.isEmpty())
            m_editor->execCommand(QStringLiteral("insertImage"),
                                  QUrl::fromLocalFile(path).toString());
    });
    connect(bar->addAction(QStringLiteral("插入表格")), &QAction::triggered, this, [this] {
        TMailTableForm dialog(this);
        if (dialog.exec() == QDialog::Accepted)
            InsertTable(dialog.TableHtml());
    });
    connect(bar->addAction(QStringLiteral("背景颜色")), &QAction::triggered, this, [this] {
        const QColor colour = QColorDialog::getColor(Qt::white, this);
        // A cancelled colour dialog returns an invalid colour, which leaves the body as it was.
        if (colour.isValid())
            m_editor->run(MailEditCommands::bodyAttribute(QStringLiteral("bgColor"),
                                                          MailEditCommands::colourDigits(colour)));
    });
    connect(bar->addAction(QStringLiteral("插入背景")), &QAction::triggered, this, [this] {
        const QString path =
            QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("All (*.*)"));
        if (!path.isEmpty())
            m_editor->run(MailEditCommands::bodyAttribute(QStringLiteral("background"), path));
    });
    connect(bar->addAction(QStringLiteral("插入横线")), &QAction::triggered, this,
            [this] { m_editor->execCommand(QStringLiteral("insertHorizontalRule")); });
    connect(bar->addAction(QStringLiteral("插入背景音乐")), &QAction::triggered, this, [this] {
        TMailMusicForm dialog(this);
        if (dialog.exec() == QDialog::Accepted)
            InsertBackgroundSound(dialog.MusicFile, dialog.LoopCount);
    });
    layout->addWidget(bar);
}

QWidget* TMailSendForm::buildMassPanel()
{
    m_massPanel = new QWidget(this);
    m_massPanel->setMaximumWidth(220);
    auto* layout = new QVBoxLayout(m_massPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("群发列表"), m_massPanel));
    m_massList = new QPlainTextEdit(m_massPanel);
    layout->addWidget(m_massList, 1);
    auto* buttons = new QHBoxLayout;
    const auto button = [&](const QString& text, auto slot) {
        auto* b = new QPushButton(text, m_massPanel);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    button(QStringLiteral("编辑"), [this] { editList(); });
    button(QStringLiteral("导入"), [this] { importList(); });
    button(QStringLiteral("导出"), [this] { exportList(); });
    layout->addLayout(buttons);
    return m_massPanel;
}

// Entry i shows row i of the sending accounts. With two accounts the first two entries get
// addresses and the others are hidden and cleared; a set that is not active counts as no rows. The
// entry of the current sender is checked.
void TMailSendForm::FillSenderMenu(const QString& senderEMail)
{
    const DataSet& sends = m_accounts->sendConfigs();
    const int addressField = sends.indexOf(u"Mail_SendConfig_EMail");
    const int rows = sends.isActive() ? sends.recordCount() : 0;
    for (int i = 0; i < kAccountEntries; ++i) {
        QAction* action = m_accountActions.at(i);
        const bool used = i < rows;
        action->setVisible(used);
        action->setText(used ? sends.textAt(i, addressField) : QString());
        action->setChecked(used && action->text() == senderEMail);
    }
    // The first account becomes the menu's default entry, whichever one is checked as sender.
    if (rows > 0)
        m_accountMenu->setDefaultAction(m_accountActions.first());
}

void TMailSendForm::SetAddresses(bool isNew, const QString& senderEMail,
                                 const QString& configOrMailId, const QString& recipients)
{
    // splitRecipients decides between the two ways of sending: several lines for the mass list, or
    // one line for the recipient field. The mode is set explicitly in both cases, so it does not
    // depend on what was set before.
    const MailComposeRules::Recipients split = MailComposeRules::splitRecipients(recipients);
    if (split.mass) {
        SetMassMode(true);
        m_massList->setPlainText(split.massList.join(QLatin1Char('\n')));
    } else {
        SetMassMode(false);
        m_to->setText(split.recipientLine);
    }
    SenderEMail = senderEMail;
    m_from->setText(senderEMail);
    if (isNew) {
        MailConfigID = configOrMailId;
    } else {
        // The id is that of a mail here, so the account is read from the stored mail. When it
        // cannot be loaded, MailConfigID keeps its value.
        MailDraft stored;
        QString date;
        if (m_store.load(configOrMailId, &stored, &date))
            MailConfigID = stored.configId;
    }
    updateCaption();
}

void TMailSendForm::updateCaption()
{
    setWindowTitle(SenderEMail.isEmpty() ? QStringLiteral("写邮件")
                                         : QStringLiteral("写邮件 - ") + SenderEMail);
}

// Changes sender and configuration together, so that Send looks up the account that matches the
// address shown. The body is not touched: a signature already in it stays. An address found in no
// row leaves MailConfigID empty.
void TMailSendForm::ChooseAccount(const QString& address)
{
    // Unused entries have empty text, so visibility is tested too; otherwise an empty address
    // would check them.
    for (QAction* action : std::as_const(m_accountActions))
        action->setChecked(action->isVisible() && action->text() == address);
    SenderEMail = address;
    m_from->setText(address);
    MailConfigID =
        lookup(m_accounts->sendConfigs(), u"Mail_SendConfig_EMail", address, u"Mail_Config_ID");
    updateCaption();
}

void TMailSendForm::SetPriority(int priority)
{
    // Values outside the range are moved to its nearest end, 7 to 4 and -1 to 0, so the index into
    // the menu entries below is valid.
    Priority = qBound(0, priority, 4);
    const QList<QAction*> actions = m_priorityGroup->actions();
    actions.at(Priority)->setChecked(true);
}

// Switches between the recipient field and the mass panel. The disabled field keeps its text,
// which is back in use when the mode returns, but draft leaves it out meanwhile.
void TMailSendForm::SetMassMode(bool mass)
{
    (mass ? m_mass : m_single)->setChecked(true);
    m_massPanel->setVisible(mass);
    m_to->setEnabled(!mass);
    // The field is given the button colour as its base to look inactive; the application's palette
    // supplies the normal base on the way back.
    QPalette palette = m_to->palette();
    palette.setColor(QPalette::Base, mass ? palette.color(QPalette::Button)
                                          : QApplication::palette().color(QPalette::Base));
    m_to->setPalette(palette);
}

bool TMailSendForm::massMode() const
{
    return m_mass->isChecked();
}

// The folder is noted with the page because draft hands both to the store, the folder being where
// the pictures of the body are. An empty page name leaves the editor with what it shows.
void TMailSendForm::loadPage(const QString& page, const QString& pictureFolder)
{
    m_pictureFolder = pictureFolder;
    if (!page.isEmpty())
        m_editor->loadPage(page);
}

void TMailSendForm::NewMailBody(const QString& configId)
{
    IsNewMail = true;
    // The id is made before the page, which is written under it. The same id later names the mail
    // in the store.
    MailID = TDM_ClientForm::NewGuid();
    // The signature is the memo of the account's configuration; with an unknown configuration both
    // lookups give empty text and the page is made from that.
    const QString signature =
        lookup(m_accounts->configs(), u"Mail_Config_ID", configId, u"Mail_Config_Memo");
    const QString accountName =
        lookup(m_accounts->sendConfigs(), u"Mail_Config_ID", configId, u"Mail_SendConfig_Name");
    const QString page = MailComposeRules::newMailPage(MailComposeRules::newBodyLines(
        signature, accountName, SenderEMail, m_client.ClockTime().date()));
    const QString path = m_pages->writePage(MailID, QStringLiteral("send.html"), page);
    loadPage(path, QFileInfo(path).absolutePath());
}

// Fills the form from a stored mail, for editing (1), answering (2) or forwarding (3). A mail that
// cannot be loaded leaves the form as it is. Save also calls this in mode 1 to open what it has
// just stored.
void TMailSendForm::LoadStoredMail(const QString& mailId, int mode)
{
    MailDraft stored;
    QString date;
    if (!m_store.load(mailId, &stored, &date))
        return;
    // An empty stored list does not switch the mode, which stays as SetAddresses or the user set
    // it.
    if (!stored.massList.isEmpty()) {
        SetMassMode(true);
        m_massList->setPlainText(stored.massList);
    }
    // Initialised by position, so the order must follow the fields of MailQuotes::Source. Answers
    // and forwards set accountName and sender further down; mode 1 does not use the quote at all.
    MailQuotes::Source source{stored.html,
                              stored.from,
                              stored.to,
                              date,
                              QString(),
                              m_from->text(),
                              m_client.ClockTime().date()};
    if (mode == 1) {
        m_to->setText(stored.to);
        m_from->setText(MailRules::extractMailAddress(stored.from));
        m_subject->setText(stored.subject);
        m_cc->setText(stored.cc);
        m_reply->setText(stored.reply);
        m_bcc->setText(stored.bcc);
        // Editing keeps the id and clears IsNewMail, so the next save goes to this same mail.
        MailID = mailId;
        IsNewMail = false;
    } else {
        // An answer goes to the address taken from the original sender, while a forward leaves the
        // recipient field alone. The subject "Plan" becomes "Re:Plan" or "Fw:Plan".
        if (mode == 2)
            m_to->setText(MailRules::extractMailAddress(stored.from));
        m_from->setText(SenderEMail);
        m_subject->setText((mode == 2 ? QStringLiteral("Re:") : QStringLiteral("Fw:")) +
                           stored.subject);
        // A fresh id makes the answer or forward a mail of its own, so saving it does not go to
        // the original.
        MailID = TDM_ClientForm::NewGuid();
        IsNewMail = true;
        source.accountName = lookup(m_accounts->sendConfigs(), u"Mail_Config_ID", stored.configId,
                                    u"Mail_SendConfig_Name");
        source.sender = SenderEMail;
    }
    // The stored mail's page is written with its pictures in a folder of its own; the
    // answer and forward pages go beside it, so that their pictures show as well.
    const QString storedPage = m_pages->freshPageOf(mailId);
    // Mode 1 shows this page itself; answer and forward replace it with the quoting page written
    // under the same mail id.
    QString page = storedPage;
    if (mode == 2 || mode == 3) {
        page = m_pages->writePage(
            mailId, mode == 2 ? QStringLiteral("reply.html") : QStringLiteral("forward.html"),
            mode == 2 ? MailQuotes::replyPage(source) : MailQuotes::forwardPage(source));
    }
    // The folder is taken from the stored page in each mode, because the quoted pictures lie
    // there.
    loadPage(page, QFileInfo(storedPage).absolutePath());
    // Save loads into a form that already lists attachments, so without clearing they would appear
    // twice. The stored ones are listed for answers and forwards too.
    m_attachments->clear();
    for (const MailDraft::Attachment& a : std::as_const(stored.attachments))
        addListed(a);
    showAttachments();
}

// The name serves for the icon and, when there is no path, for the tooltip, since an attachment
// from the store may come without a path. Path and stored id go into the item for draft to read
// back.
void TMailSendForm::addListed(const MailDraft::Attachment& attachment)
{
    auto* item = new QListWidgetItem(attachment.name, m_attachments);
    item->setIcon(
        kestrel::SystemImageList::instance().icon(kestrel::GetFileIconIndex(attachment.name)));
    item->setData(kPathRole, attachment.path);
    item->setData(kStoredRole, attachment.storedId);
    item->setToolTip(attachment.path.isEmpty() ? attachment.name : attachment.path);
}

void TMailSendForm::AddAttachment(const QString& path)
{
    // The parts are name, path and stored id: "C:/docs/plan.pdf" is listed as "plan.pdf" with its
    // full path. The empty id marks a file that is not stored yet.
    addListed({QFileInfo(path).fileName(), path, QString()});
    showAttachments();
}

void TMailSendForm::showAttachments()
{
    m_attachments->setVisible(m_attachments->count() > 0);
}

// Takes a snapshot of the form for the store and for sending, without changing anything in it.
// Name, path and stored id of the attachments are read from the list items, where addListed put
// them.
MailDraft TMailSendForm::draft(int folder)
{
    MailDraft d;
    d.mailId = MailID;
    d.isNew = IsNewMail;
    d.configId = MailConfigID;
    d.folder = folder;
    d.subject = m_subject->text();
    d.from = m_from->text();
    // A mail goes either to the recipient line or to the mass list. The one not in use is passed
    // as empty, though its text is still in the form.
    d.to = m_to->isEnabled() ? m_to->text() : QString();
    d.cc = m_cc->text();
    d.bcc = m_bcc->text();
    d.reply = m_reply->text();
    d.massList = massMode() ? m_massList->toPlainText() : QString();
    d.priority = Priority;
    d.html = m_editor->source();
    d.pictureFolder = m_pictureFolder;
    for (int i = 0; i < m_attachments->count(); ++i) {
        const QListWidgetItem* item = m_attachments->item(i);
        d.attachments.append(
            {item->text(), item->data(kPathRole).toString(), item->data(kStoredRole).toString()});
    }
    return d;
}

bool TMailSendForm::SaveMail(int folder)
{
    QString error;
    if (!m_store.save(draft(folder), today(m_client), &error)) {
        ClientDialogs::ErrorDialog(error);
        return false;
    }
    // Cleared after a successful save, so that the next one is treated as a change to a stored
    // mail. After a failure the flag stays, and a retry is handled as before.
    IsNewMail = false;
    return true;
}

void TMailSendForm::Save()
{
    if (m_to->text().isEmpty()) {
        ClientDialogs::WarnDialog(QStringLiteral("请先输入收件人地址！"));
        return;
    }
    if (m_subject->text().isEmpty()) {
        ClientDialogs::WarnDialog(QStringLiteral("请先输入主题！"));
        return;
    }
    // The mail is opened again from the store after saving, so the list takes over the stored
    // attachments with their ids, and the editor and picture folder move to the stored page.
    // Further changes then start from what was saved.
    if (SaveMail(MailRules::Outbox))
        LoadStoredMail(MailID, 1);
}

void TMailSendForm::Send()
{
    SmtpAccount account;
    QString error;
    // The account is looked up first; when that fails, the mail is neither stored nor sent and the
    // form stays open as it was.
    if (!m_accounts->smtpAccount(MailConfigID, &account, &error)) {
        ClientDialogs::ErrorDialog(error);
        return;
    }
    bool stored = false;
    const QString resend = TSet_SendMailForm::SendStoredMail(
        this, m_store, draft(MailRules::Outbox), m_editor->plainText(), massMode(), account,
        today(m_client), &stored);
    IsNewMail = !stored;
    // Text returned by the send form is put into the mass list with mass mode on, ready for
    // another Send. An empty result leaves recipients and mode alone.
    if (!resend.isEmpty()) {
        SetMassMode(true);
        m_massList->setPlainText(resend);
    }
}

void TMailSendForm::InsertTable(const QString& tableHtml)
{
    m_editor->run(MailEditCommands::insertHtml(tableHtml));
}

void TMailSendForm::InsertBackgroundSound(const QString& file, const QString& loop)
{
    m_editor->run(MailEditCommands::backgroundSound(file, loop));
}

void TMailSendForm::checkAddress()
{
    // The whole line is tested as one address, and the other address fields are not looked at.
    const QString text = m_to->text();
    if (kestrel::IsValidEmail(text))
        ClientDialogs::MessageDialog(QStringLiteral("地址正确！"));
    else
        ClientDialogs::MessageDialog(QStringLiteral("\"%1\"不是有效的E-Mail地址！").arg(text));
}

// The caller names the editing command, so text colour and text background share this dialog.
// Cancelling gives an invalid colour and runs nothing.
void TMailSendForm::chooseColour(const QString& command)
{
    const QColor colour = QColorDialog::getColor(Qt::black, this);
    if (colour.isValid())
        m_editor->execCommand(command, MailEditCommands::colourArgument(colour));
}

void TMailSendForm::editList()
{
    TSet_MailListForm dialog(QStringLiteral("编辑群发列表"), QString(), this);
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    dialog.exec();
    // The dialog's own saved flag decides, not the result of exec. A saved text replaces the whole
    // list; otherwise the list stays.
    if (dialog.saved())
        m_massList->setPlainText(dialog.savedText());
}

void TMailSendForm::importList()
{
    const QString path =
        QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("文本文件(*.txt)"));
    QFile file(path);
    // A cancelled dialog gives an empty path; that and a file that cannot be opened leave the list
    // unchanged.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    // Replaces the list instead of adding to it. The file is read as UTF-8, the encoding
    // exportList writes, and text mode turns Windows line ends into plain ones.
    m_massList->setPlainText(QString::fromUtf8(file.readAll()));
}

void TMailSendForm::exportList()
{
    const QString path =
        QFileDialog::getSaveFileName(this, QString(), QString(), QStringLiteral("文本文件(*.txt)"));
    if (path.isEmpty())
        return;
    // The name is given the list's extension when it has none yet.
    QFile file(path.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive)
                   ? path
                   : path + QStringLiteral(".txt"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        ClientDialogs::ErrorDialog(QStringLiteral("无法写入文件“%1”。").arg(file.fileName()));
        return;
    }
    // Written as UTF-8 so that importList reads the same text back; text mode gives the file the
    // platform's line ends.
    file.write(m_massList->toPlainText().toUtf8());
}
