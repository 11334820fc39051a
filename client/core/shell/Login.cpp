/*
 * Asks for department, user and password and brings the client into its logged-in state.
 * FormCreate copies the accounts and preselects the last user; OK checks the password and goes on
 * to failed, which imposes a wait, or to succeeded. With a ReloginHost, succeeded first replaces
 * the whole data layer, then sets the login state, opens the user's data sets and marks the client
 * with Tag 1. The form holds a reference to the caller's pointer, so the caller sees the
 * replacement. While code fills the boxes, m_filling keeps their change handlers silent.
 */
#include "Login.h"

#include "ClientShellLog.h"
#include "ClientDialogs.h"
#include "ClientError.h"
#include "ClientPasswordCheck.h"
#include "CoreHooks.h"
#include "DM_Client.h"
#include "DM_Server.h"
#include "DM_Tools.h"
#include "DM_User.h"
#include "KestrelApplication.h"
#include "LocalDataService.h"

#include <AccountPassword.h>
#include <DataSet.h>

#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using kestrel::DataSet;

namespace {
// kSection serves both as the window's object name and as the settings section. LoadLastUser reads
// the two keys that rememberUser writes, so they must stay the same for both.
const QString kSection = QStringLiteral("LoginForm");
const QString kUserNameKey = QStringLiteral("UserName");
const QString kDepartmentKey = QStringLiteral("DepartmentName");
const QString kAccountsSet = QStringLiteral("pmx_Right_UserRight");
const QString kDepartmentsSet = QStringLiteral("pmx_User_Department");

// Makes an SQL string literal by doubling the quotes inside: O'Brien becomes 'O''Brien'.
QString quoted(const QString& text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

// Shows one "*" for every character of a password.
class StarPasswordStyle : public QProxyStyle
{
public:
    // The constructor of QProxyStyle takes a base style, not an owner, so the parent is set
    // afterwards.
    explicit StarPasswordStyle(QObject* owner) : QProxyStyle() { setParent(owner); }
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter) {
            return '*';
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QPushButton* button(const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    // Enter belongs to the password box alone; the dialog's default button would press OK
    // a second time, or while it waits.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}
} // namespace

// The controls must exist before FormCreate, which fills them. The timer is single-shot, so each
// failure has to start its own wait.
TLoginForm::TLoginForm(std::unique_ptr<TDM_ClientForm>& client, ReloginHost* host, QWidget* parent)
    : TT_RootForm(parent), m_client(client), m_host(host), m_accounts(new DataSet(this))
{
    setObjectName(kSection);
    setWindowTitle(QStringLiteral("用户登录"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    m_accounts->setObjectName(QStringLiteral("Accounts"));
    m_wait.setSingleShot(true);
    connect(&m_wait, &QTimer::timeout, this, &TLoginForm::waitOver);
    buildControls();
    FormCreate();
}

TLoginForm::~TLoginForm() = default;

void TLoginForm::buildControls()
{
    welcomeLabel = new QLabel(this);
    QFont big = welcomeLabel->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    welcomeLabel->setFont(big);
    welcomeLabel->setAlignment(Qt::AlignCenter);

    suiComboBox1 = new QComboBox(this);
    suiComboBox1->setObjectName(QStringLiteral("suiComboBox1"));
    suiComboBox1->setEditable(true);
    suiComboBox1->setInsertPolicy(QComboBox::NoInsert);
    suiComboBox2 = new QComboBox(this);
    suiComboBox2->setObjectName(QStringLiteral("suiComboBox2"));
    suiComboBox2->setEditable(true);
    suiComboBox2->setInsertPolicy(QComboBox::NoInsert);
    suiEdit1 = new QLineEdit(this);
    suiEdit1->setObjectName(QStringLiteral("suiEdit1"));
    // Owned by the window and created after the box, so it outlives the box.
    suiEdit1->setStyle(new StarPasswordStyle(this));
    suiEdit1->setEchoMode(QLineEdit::Password);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("部门"), this), 0, 0);
    grid->addWidget(suiComboBox1, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("用户名"), this), 1, 0);
    grid->addWidget(suiComboBox2, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("密码"), this), 2, 0);
    grid->addWidget(suiEdit1, 2, 1);
    grid->setColumnStretch(1, 1);

    suiButton3 = button(QStringLiteral("修改密码"), this);
    suiButton3->setObjectName(QStringLiteral("suiButton3"));
    // Hidden until suiComboBox2Change finds the typed department and user among the known ones.
    suiButton3->hide();
    suiButton1 = button(QStringLiteral("确 定"), this);
    suiButton1->setObjectName(QStringLiteral("suiButton1"));
    suiButton2 = button(QStringLiteral("取 消"), this);
    suiButton2->setObjectName(QStringLiteral("suiButton2"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(suiButton3);
    buttons->addStretch(1);
    buttons->addWidget(suiButton1);
    buttons->addWidget(suiButton2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(welcomeLabel);
    layout->addSpacing(8);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    setMinimumWidth(340);

    // currentTextChanged comes for typed text, picked entries and changes made by code alike; the
    // flag singles out the last kind.
    connect(suiComboBox1, &QComboBox::currentTextChanged, this, [this] {
        if (!m_filling) {
            suiComboBox1Change();
        }
    });
    connect(suiComboBox2, &QComboBox::currentTextChanged, this, [this] {
        if (!m_filling) {
            suiComboBox2Change();
        }
    });
    // A disabled OK button does not stop Enter in the box, so the wait after a failure is tested
    // here too.
    connect(suiEdit1, &QLineEdit::returnPressed, this, [this] {
        if (suiButton1->isEnabled()) {
            suiButton1Click();
        }
    });
    connect(suiButton1, &QPushButton::clicked, this,
            [this] { KestrelApplication::guard([this] { suiButton1Click(); }); });
    connect(suiButton2, &QPushButton::clicked, this, &TLoginForm::suiButton2Click);
    connect(suiButton3, &QPushButton::clicked, this,
            [this] { KestrelApplication::guard([this] { suiButton3Click(); }); });
}

void TLoginForm::FormShow()
{
    TT_RootForm::FormShow();
    // A returning user finds department and name filled in and types the password first.
    if (suiComboBox1->currentText().isEmpty()) {
        suiComboBox1->setFocus();
    } else if (suiComboBox2->currentText().isEmpty()) {
        suiComboBox2->setFocus();
    } else {
        suiEdit1->setFocus();
    }
}

// Null while there is no client or no base data; callers test for that.
DataSet* TLoginForm::departments() const
{
    TDM_UserForm* base = m_client ? m_client->baseData() : nullptr;
    return base ? base->addDataSet(kDepartmentsSet) : nullptr;
}

// The form works on its own copy of the accounts, which does not depend on the life of the
// client's modules when rebuildClient replaces them. Without an open source the copy is closed, so
// no old rows remain.
void TLoginForm::fillAccounts()
{
    TDM_UserForm* base = m_client ? m_client->baseData() : nullptr;
    const DataSet* source = base ? base->dataSet(kAccountsSet) : nullptr;
    if (source && source->isActive()) {
        m_accounts->copyFrom(*source, false);
    } else {
        m_accounts->close();
    }
}

// Runs once from the constructor and again after rebuildClient, so it must start from any state:
// the boxes are refilled and the failure count returns to 0.
void TLoginForm::FormCreate()
{
    fillAccounts();
    DataSet* depts = departments();
    if (depts && !depts->isActive()) {
        try {
            // A failure here is shown but does not end the login window; the department list then
            // stays empty.
            m_client->OpenNamedQuery(*depts, kDepartmentsSet);
        } catch (...) {
            KestrelApplication::showException(std::current_exception());
        }
    }
    m_filling = true;
    suiComboBox1->clear();
    if (depts && depts->isActive()) {
        const int name = depts->fieldIndex(u"User_Department_Name");
        // A missing name field gives a negative index, and the loop then adds nothing.
        for (int row = 0; name >= 0 && row < depts->recordCount(); ++row) {
            suiComboBox1->addItem(depts->textAt(row, name));
        }
    }
    m_filling = false;
    LoadLastUser();
    FailureCount = 0;
    welcomeLabel->setText(QStringLiteral("欢迎使用") +
                          (m_client ? m_client->SystemTitle : QString()));
}

// The department goes first, because its change handler empties the user box. The handlers are
// called by hand, since m_filling holds back the signals. Without stored values, 系统管理员 in 系统维护部 is
// preselected.
void TLoginForm::LoadLastUser()
{
    const IniFile& settings = m_client->UserSettings;
    const QString user = settings.readString(kSection, kUserNameKey, QStringLiteral("系统管理员"));
    const QString department =
        settings.readString(kSection, kDepartmentKey, QStringLiteral("系统维护部"));
    m_filling = true;
    suiComboBox1->setCurrentText(department);
    m_filling = false;
    suiComboBox1Change();
    m_filling = true;
    suiComboBox2->setCurrentText(user);
    m_filling = false;
    suiComboBox2Change();
}

void TLoginForm::suiComboBox1Change()
{
    DataSet* depts = departments();
    // A row of -1 stands for an unknown department, also while its name is only half typed; the
    // user list then stays empty.
    const int row = depts ? LoginRules::FindDepartment(*depts, suiComboBox1->currentText()) : -1;
    m_filling = true;
    suiComboBox2->clear();
    if (row >= 0) {
        const QString id = depts->textAt(row, depts->indexOf(u"User_Department_ID"));
        suiComboBox2->addItems(LoginRules::UsersOfDepartment(*m_accounts, id));
    }
    m_filling = false;
    // What remains of this call is the cleared password, because the button it may show is hidden
    // again below.
    if (row >= 0) {
        suiComboBox2Change();
    }
    m_filling = true;
    // Adding entries to an empty combo box makes the first one current. Resetting index and text
    // leaves the name blank, so no user is selected merely by changing the department.
    suiComboBox2->setCurrentIndex(-1);
    suiComboBox2->setEditText(QString());
    m_filling = false;
    suiButton3->hide();
}

void TLoginForm::suiComboBox2Change()
{
    DataSet* depts = departments();
    const bool known =
        depts && LoginRules::FindDepartment(*depts, suiComboBox1->currentText()) >= 0 &&
        LoginRules::FindAccount(*m_accounts, suiComboBox2->currentText(), false) >= 0;
    // Without a password dialog in this build there is nothing to offer.
    suiButton3->setVisible(known && bool(CoreHooks::changePassword));
    // A password typed for one name is not kept for the next.
    suiEdit1->clear();
}

void TLoginForm::suiButton3Click()
{
    const int row = LoginRules::FindAccount(*m_accounts, suiComboBox2->currentText(), false);
    if (row < 0 || !CoreHooks::changePassword) {
        return;
    }
    const QString userId = m_accounts->textAt(row, m_accounts->indexOf(u"User_Sale_Man_ID"));
    CoreHooks::changePassword(*m_client, userId, 0, this);
    // The dialog works on the client's data, not on the form's copy, so the copy is taken again.
    fillAccounts();
    suiEdit1->setFocus();
}

void TLoginForm::suiButton2Click()
{
    reject();
}

// Turns the outcome of the check into the form's own result. The message is written only for
// Failed, so the caller must pass a valid pointer but may read it only in that case.
TLoginForm::PasswordCheck TLoginForm::CheckPassword(TDM_ClientForm& client, const QString& userName,
                                                    const QString& userId, const QString& password,
                                                    QString* message)
{
    const ClientPasswordCheck check = ClientPasswordCheck::run(client, userName, userId, password);
    switch (check.outcome) {
    case ClientPasswordCheck::Outcome::Ok:
        return PasswordCheck::Ok;
    case ClientPasswordCheck::Outcome::Failed:
        *message = check.local ? QStringLiteral("校验密码时读取数据库失败：") + check.message
                               : check.message;
        return PasswordCheck::Failed;
    case ClientPasswordCheck::Outcome::Refused:
        break;
    }
    // Only a refusal by the server is logged; a local one returns without a log entry.
    if (!check.local) {
        // The server's reason stays in the log: the user learns no more than that the name
        // or the password was wrong.
        qCInfo(lcClientShell).noquote() << "login refused by the server:" << check.message;
    }
    return PasswordCheck::Refused;
}

// An unknown name and a wrong password both end in failed(), with the same text and the same wait.
// A check that could not be carried out is reported with its own message and neither counts as a
// failure nor starts a wait.
void TLoginForm::suiButton1Click()
{
    // The button is disabled during the wait, so this also turns away calls that do not come from
    // a click.
    if (!suiButton1->isEnabled() || !m_client) {
        return;
    }
    const QString userName = suiComboBox2->currentText();
    const int row = LoginRules::FindAccount(*m_accounts, userName, true);
    PasswordCheck check = PasswordCheck::Refused;
    if (row >= 0) {
        const QString userId = m_accounts->textAt(row, m_accounts->indexOf(u"User_Sale_Man_ID"));
        QString message;
        check = CheckPassword(*m_client, userName, userId, suiEdit1->text(), &message);
        if (check == PasswordCheck::Failed) {
            suiEdit1->clear();
            ClientDialogs::ErrorDialog(message);
            return;
        }
    }
    // The box is emptied before the result is acted on, so the password does not stay in it
    // through the following dialogs or a rebuild.
    suiEdit1->clear();
    if (check != PasswordCheck::Ok) {
        failed();
        return;
    }
    // On false, succeeded() has already rejected the dialog or started a new wait, so nothing is
    // left to do here.
    if (succeeded()) {
        accept();
    }
}

// Also called from succeeded() when the account has vanished. The message box is modal, so the
// wait begins only after the user has closed it.
void TLoginForm::failed()
{
    ++FailureCount;
    ClientDialogs::ErrorDialog(LoginRules::FailureText());
    // The count already includes this failure: the first one asks for the delay of 1, the second
    // for that of 2.
    const int wait = LoginRules::FailureDelayMs(FailureCount, Delays);
    suiButton1->setEnabled(false);
    m_wait.start(wait);
    suiEdit1->clear();
    suiEdit1->setFocus();
    emit loginFailed(FailureCount, wait);
}

// Only the button comes back. The failure count stays, so the next failure is reckoned from it.
void TLoginForm::waitOver()
{
    suiButton1->setEnabled(true);
}

// Needs a host. The order matters: the host stops before its client goes away, the data service is
// handed over before the old client is destroyed, and the old client is gone before the new one
// creates its modules.
void TLoginForm::rebuildClient()
{
    m_host->StopForRelogin();
    // From here until the new client is assigned, m_client is null, so an exception in between
    // leaves the caller without a client.
    std::unique_ptr<TDM_ClientForm> old = std::move(m_client);
    const QString programDir = old->ProgramDir;
    auto fresh = std::make_unique<TDM_ClientForm>();
    // The connection and its client ID outlive the old data modules.
    fresh->ClientID = old->ClientID;
    fresh->OnlineUserList = old->OnlineUserList;
    fresh->TakeOverDataService(old->ReleaseDataService());
    // The service has been released by now; destroying the old client earlier would lose the
    // running connection.
    old.reset();
    m_client = std::move(fresh);
    // The new client is already in place when this throws, so succeeded() can still mark it with
    // Tag 2.
    if (!m_client->DataModuleCreate(programDir)) {
        throw ClientError(QStringLiteral("重新登录时初始化数据失败！"));
    }
    // Boxes and account copy still come from the old data layer and are filled again from the new
    // one.
    FormCreate();
}

// Returns true only when the login is complete. Each path that returns false has already dealt
// with the dialog, by reject() or by failed().
bool TLoginForm::succeeded()
{
    // Read before the rebuild, because FormCreate puts the remembered user back into the box.
    const QString userName = suiComboBox2->currentText();
    if (m_host) {
        try {
            rebuildClient();
        } catch (...) {
            // The data layer is gone: nobody can log in on it any more. The main window
            // learns it from the result and the client's tag (2).
            KestrelApplication::showException(std::current_exception());
            // Null when the rebuild failed between giving up the old client and installing the new
            // one.
            if (m_client) {
                m_client->Tag = 2;
            }
            reject();
            return false;
        }
    }
    // Bound only after the rebuild; a reference taken earlier would point to the destroyed client.
    TDM_ClientForm& client = *m_client;
    // Row numbers from the password check no longer hold, since the copy may have been filled
    // again, so the account is looked up once more.
    const int row = LoginRules::FindAccount(*m_accounts, userName, true);
    if (row < 0) {
        // The account went away while the data layer was rebuilt.
        failed();
        return false;
    }
    auto text = [&](QStringView field) {
        return m_accounts->textAt(row, m_accounts->indexOf(field));
    };
    const QString userId = text(u"User_Sale_Man_ID");
    const QString departmentName = text(u"User_Department_Name");

    // The rights group comes from the module's own account rows.
    QString rightGroupId;
    // Tells a missing account row from a group ID that is merely empty. Without a row, the login
    // goes on with an empty group and openAccountSets is skipped.
    bool groupFound = false;
    if (TDM_UserForm* base = client.baseData()) {
        if (DataSet* rights = base->dataSet(kAccountsSet)) {
            const int own = LoginRules::FindAccountById(*rights, userId);
            if (own >= 0) {
                rightGroupId = rights->textAt(own, rights->indexOf(u"Right_Module_ID"));
                groupFound = true;
            }
        }
    }
    client.SetLoginState(userId, userName, text(u"User_Sale_Man_Sex"), text(u"User_Department_ID"),
                         rightGroupId);
    if (DataSet* users = client.baseData()->addDataSet(QStringLiteral("pmx_User_Sale_Man"));
        !users->isActive()) {
        client.OpenNamedQuery(*users, users->objectName());
    }
    // Without the tools module, the mail settings and the node and fax sets are left out, and the
    // login still succeeds.
    auto* tools = qobject_cast<TDM_ToolsForm*>(client.module(QStringLiteral("DM_ToolsForm")));
    if (tools) {
        tools->OpenMailConfig(userId);
    }
    if (groupFound && tools) {
        openAccountSets(rightGroupId);
    }
    if (m_host) {
        // The host starts again only when the login state and the data sets of the new client are
        // in place.
        m_host->RestartAfterRelogin(&client);
    }
    FailureCount = 0;
    findRecycleAccount();
    // Run() accepts the login only with this value. It is set after the steps that can throw, so
    // an exception in one of them does not leave a client marked as logged in.
    client.Tag = 1;
    // The boxes show the previous user again since the rebuild: the name typed is the one.
    rememberUser(userName, departmentName);
    return true;
}

// The caller must have made sure that the tools module exists. Two sets are opened without
// parameters; the other two get the rights group as a quoted literal, so group 7 is passed as '7'.
void TLoginForm::openAccountSets(const QString& rightGroupId)
{
    TDM_UserForm* tools = m_client->module(QStringLiteral("DM_ToolsForm"));
    const struct
    {
        const char* dataSet;
        const char* query;
        bool forGroup;
    } sets[] = {{"Node_UserDataSet", "pmx_GetNode_User", false},
                {"Fax_UserDataSet", "pmx_GetFax_User", false},
                {"Node_InfoDataSet", "pmx_GetNode_Info", true},
                {"Fax_InfoDataSet", "pmx_GetFax_Info", true}};
    for (const auto& set : sets) {
        DataSet* dataSet = tools->addDataSet(QLatin1String(set.dataSet));
        if (set.forGroup) {
            m_client->OpenNamedQueryWithParams(*dataSet, QLatin1String(set.query),
                                               QStringLiteral("&Right_Module_ID"),
                                               {quoted(rightGroupId)});
        } else {
            m_client->OpenNamedQuery(*dataSet, QLatin1String(set.query));
        }
    }
}

// The login does not depend on this account: when it is missing, the user is warned and the ID is
// cleared, so that no earlier value stays in use.
void TLoginForm::findRecycleAccount()
{
    const int row = LoginRules::FindAccount(*m_accounts, LoginRules::RecycleAccountName(), true);
    if (row < 0) {
        m_client->RecycleUserID.clear();
        ClientDialogs::WarnDialog(LoginRules::RecycleMissingText());
        return;
    }
    m_client->RecycleUserID = m_accounts->textAt(row, m_accounts->indexOf(u"User_Sale_Man_ID"));
}

void TLoginForm::rememberUser(const QString& userName, const QString& departmentName)
{
    // Read afresh: other holders of the file (grid layouts, the style) write to it too.
    IniFile& settings = m_client->UserSettings;
    QString error;
    // Loading comes before the two setValue calls so that they land on the current content. A load
    // error does not stop the save, whose own result decides about the warning.
    settings.load(&error);
    settings.setValue(kSection, kUserNameKey, userName);
    settings.setValue(kSection, kDepartmentKey, departmentName);
    if (!settings.save(&error)) {
        // Only the preselection of the next start is lost; the login stands.
        qCWarning(lcClientShell).noquote() << "last user not remembered:" << error;
    }
}

// Returns true only for an accepted dialog whose client carries Tag 1. The client is tested again
// after exec(), because a failed rebuild can leave the caller's pointer null.
bool TLoginForm::Run(std::unique_ptr<TDM_ClientForm>& client, ReloginHost* host, QWidget* parent)
{
    if (!client) {
        return false;
    }
    TLoginForm form(client, host, parent);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // The size must be settled first, since centring subtracts the middle of the form's own
        // rectangle.
        form.adjustSize();
        form.move(screen->availableGeometry().center() - form.rect().center());
    }
    const bool accepted = form.exec() == QDialog::Accepted;
    return accepted && client && client->Tag == 1;
}
