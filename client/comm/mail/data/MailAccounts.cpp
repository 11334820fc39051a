/*
 * Holds the current user's mail settings as rows in named data sets of the tools module and turns
 * them into connection values for sending and receiving. An account is one row in each of three
 * sets, joined by Mail_Config_ID; the proxy is a single row beside them. open() has to run first.
 * Editing then starts with appendNew() or locate(), which leave the three rows current and
 * editable, and ends with save() or cancel(), which work on whatever rows are current. The
 * connection getters look rows up by account key instead, so they need no preceding locate().
 */
#include "MailAccounts.h"

#include "MailAccountRules.h"
#include "MailRules.h"

#include <ClientError.h>
#include <DM_Client.h>
#include <DM_User.h>
#include <DataSet.h>

using kestrel::DataSet;

namespace {
const QString kConfigKey = QStringLiteral("Mail_Config_ID");
const QString kUserKey = QStringLiteral("User_Sale_Man_ID");

// Calls edit() only from Browse, so a row that appendNew() has just inserted, or that locate()
// already put into edit, keeps its state and the values entered so far.
void editCurrent(DataSet& set)
{
    if (set.state() == DataSet::State::Browse)
        set.edit();
}
} // namespace

// Keeps references only, so the client, the tools module and the cipher must outlive this object.
MailAccounts::MailAccounts(TDM_ClientForm& client, TDM_UserForm& tools,
                           const MailPasswordCipher& cipher)
    : m_client(client), m_tools(tools), m_cipher(cipher)
{
}

// Looks the set up by name on each call and keeps no pointer. Code such as configs().append()
// followed by configs().setValue() relies on getting the same set both times.
DataSet& MailAccounts::set(const QString& name) const
{
    return *m_tools.addDataSet(name);
}

DataSet& MailAccounts::configs() const
{
    return set(QStringLiteral("pmx_MailConfig"));
}

DataSet& MailAccounts::sendConfigs() const
{
    return set(QStringLiteral("pmx_Mail_SendConfig"));
}

DataSet& MailAccounts::receiveConfigs() const
{
    return set(QStringLiteral("pmx_Mail_ReceiveConfig"));
}

DataSet& MailAccounts::proxies() const
{
    return set(QStringLiteral("pmx_Mail_ProxyConfig"));
}

// The set's object name doubles as the name of the query that fills it. Sets already open are
// skipped, so calling this again does not reload them or disturb edits in progress.
void MailAccounts::open()
{
    for (DataSet* s : {&configs(), &sendConfigs(), &receiveConfigs(), &proxies()}) {
        if (!s->isActive())
            m_client.OpenNamedQuery(*s, s->objectName(), kUserKey, {m_client.CurrentUserID});
    }
}

// The three rows share one account key, while the send and receive rows also get a key of their
// own. Nothing goes to the server here: the rows wait in the sets until save() sends them or
// cancel() drops them.
QString MailAccounts::appendNew()
{
    const QString accountId = TDM_ClientForm::NewGuid();
    configs().append();
    configs().setValue(kConfigKey, accountId);
    configs().setValue(kUserKey, m_client.CurrentUserID);
    sendConfigs().append();
    sendConfigs().setValue(u"Mail_SendConfig_ID", TDM_ClientForm::NewGuid());
    sendConfigs().setValue(kConfigKey, accountId);
    sendConfigs().setValue(u"Mail_SendConfig_Port", 25);
    // Any value other than 0 makes smtpAccount() set authenticate, so a new account logs in to its
    // SMTP server.
    sendConfigs().setValue(u"Mail_SendConfig_LoginType", 1);
    receiveConfigs().append();
    receiveConfigs().setValue(u"Mail_ReceiveConfig_ID", TDM_ClientForm::NewGuid());
    receiveConfigs().setValue(kConfigKey, accountId);
    receiveConfigs().setValue(u"Mail_ReceiveConfig_Port", 110);
    receiveConfigs().setValue(u"Mail_ReceiveConfigKeepBackup", 1);
    return accountId;
}

// Stops at the first set without the account. If only the receive row is missing, the result is
// "Mail_ReceiveConfig" and the other two rows are already in edit.
QString MailAccounts::locate(const QString& accountId)
{
    const QList<std::pair<DataSet*, QString>> sets{
        {&configs(), QStringLiteral("Mail_Config")},
        {&sendConfigs(), QStringLiteral("Mail_SendConfig")},
        {&receiveConfigs(), QStringLiteral("Mail_ReceiveConfig")}};
    for (const auto& [s, table] : sets) {
        // A row hidden by a filter would not be found. The filter stays off afterwards, so that
        // the located row remains the current one for save().
        s->setFiltered(false);
        if (!s->locate(kConfigKey, accountId))
            return table;
        editCurrent(*s);
    }
    return QString();
}

// The account's own key goes along with the user and name, so that an account being edited does
// not clash with its own unchanged name.
bool MailAccounts::nameTaken(const QString& accountId, const QString& name) const
{
    return m_client.CheckExists(kConfigKey, accountId, QStringLiteral("Mail_Config"),
                                QStringLiteral("User_Sale_Man_ID,Mail_Config_Name"),
                                {m_client.CurrentUserID, name}) > 0;
}

// Writes to the current row of each account set, so appendNew() or locate() must have come before.
// error must not be null: it is assigned on success too, then with an empty text.
bool MailAccounts::save(const QString& address, const QString& pop3Account, const QString& password,
                        QString* error)
{
    QString stored;
    // Encrypting comes before the first change to a set, so a failure here leaves the rows as they
    // were.
    if (!m_cipher.encrypt(password, &stored, error))
        return false;
    for (DataSet* s : {&configs(), &sendConfigs(), &receiveConfigs()})
        editCurrent(*s);
    // The name is stored without surrounding blanks: " Office " becomes "Office".
    configs().setValue(u"Mail_Config_Name", configs().text(u"Mail_Config_Name").trimmed());
    sendConfigs().setValue(u"Mail_SendConfig_EMail", address);
    receiveConfigs().setValue(u"Mail_ReceiveConfig_EMail", address);
    sendConfigs().setValue(u"Mail_SendConfig_Account", pop3Account);
    receiveConfigs().setValue(u"Mail_ReceiveConfig_Account", pop3Account);
    sendConfigs().setValue(u"Mail_SendConfig_Password", stored);
    receiveConfigs().setValue(u"Mail_ReceiveConfig_Password", stored);
    // Quiet: the dialog reports the reason itself, once.
    *error = m_client.ApplyUpdatesQuiet(
        QStringLiteral("Mail_Config,Mail_SendConfig,Mail_ReceiveConfig"),
        QStringLiteral("Mail_Config_ID,Mail_SendConfig_ID,Mail_ReceiveConfig_ID"),
        {&configs(), &sendConfigs(), &receiveConfigs()});
    return error->isEmpty();
}

void MailAccounts::cancel()
{
    for (DataSet* s : {&configs(), &sendConfigs(), &receiveConfigs()})
        s->cancelUpdates();
}

// Drops the reason of a failure, so a password that cannot be decrypted looks the same as an empty
// one. Code that has to tell them apart calls the cipher directly, as smtpAccount() and
// pop3Account() do.
QString MailAccounts::decrypted(const QString& stored) const
{
    QString plain;
    QString error;
    return m_cipher.decrypt(stored, &plain, &error) ? plain : QString();
}

// Reading the receive row is enough, since save() writes the same encrypted text to the send row.
QString MailAccounts::currentPassword() const
{
    return decrypted(receiveConfigs().text(u"Mail_ReceiveConfig_Password"));
}

// Works in two stages: one update call for the server, then a clean-up of the sets in memory. In
// the call, table, key and set belong together by position: the deleted mails drive
// Mail_AttachmentInfo and Mail_ReceiveInfo, and the one deleted account row drives the four tables
// keyed by Mail_Config_ID.
bool MailAccounts::remove(const QString& accountId)
{
    DataSet& accounts = configs();
    accounts.setFiltered(false);
    if (!accounts.locate(kConfigKey, accountId))
        return false;
    accounts.deleteRecord();
    // The account's mails by their keys, read here since the list set carries no contents.
    DataSet mails;
    m_client.OpenNamedQuery(mails, QStringLiteral("pmx_Mail_ReceiveInfo"),
                            QStringLiteral("User_Sale_Man_ID,Mail_Config_ID"),
                            {m_client.CurrentUserID, accountId});
    mails.first();
    // Empties only this temporary set. What counts is its change log, which afterwards holds one
    // deletion per mail for the update call.
    while (!mails.isEmpty())
        mails.deleteRecord();
    // The rows below the account first: the server finds whose they are through it.
    const bool removed = m_client.ApplyUpdates(
        QStringLiteral("Mail_AttachmentInfo,Mail_ReceiveInfo,Mail_DeletedUidl,Mail_ReceiveConfig,"
                       "Mail_SendConfig,Mail_Config"),
        QStringLiteral("Mail_ReceiveInfo_ID,Mail_Config_ID,Mail_Config_ID,Mail_Config_ID,"
                       "Mail_Config_ID,Mail_Config_ID"),
        {&mails, &accounts, &accounts, &accounts, &accounts, &accounts});
    if (!removed) {
        // Brings the account row back. The send, receive and mail list sets have not been touched
        // yet, which is why their clean-up waits until the server has agreed.
        accounts.cancelUpdates();
        return false;
    }
    for (DataSet* s : {&sendConfigs(), &receiveConfigs()}) {
        s->setFiltered(false);
        const bool logging = s->logChanges();
        // The server has already deleted these rows. With logging on, the deletions would enter
        // the change log and be sent again with the next update of the set.
        s->setLogChanges(false);
        while (s->locate(kConfigKey, accountId))
            s->deleteRecord();
        s->setLogChanges(logging);
    }
    // Asks for an existing set instead of adding one: if the mail list was never created or is
    // closed, there is nothing to clean up.
    if (DataSet* list = m_tools.dataSet(QStringLiteral("pmx_Mail_ReceiveInfo"));
        list && list->isActive()) {
        const bool filtered = list->isFiltered();
        list->setFiltered(false);
        const bool logging = list->logChanges();
        list->setLogChanges(false);
        while (list->locate(kConfigKey, accountId))
            list->deleteRecord();
        list->setLogChanges(logging);
        // The mail list gets its filter state back, once the account's rows are gone and logging
        // is restored.
        list->setFiltered(filtered);
    }
    return true;
}

void MailAccounts::editProxy()
{
    DataSet& proxy = proxies();
    if (proxy.isEmpty()) {
        proxy.append();
        proxy.setValue(u"Mail_ProxyConfig_ID", TDM_ClientForm::NewGuid());
        proxy.setValue(kUserKey, m_client.CurrentUserID);
        // A new row starts as unused, so saving it unchanged takes the deleting branch of
        // saveProxy() and leaves no proxy row behind.
        proxy.setValue(u"Mail_ProxyConfig_Authentication", MailAccountRules::unusedText());
        proxy.setValue(u"Mail_ProxyConfig_Port", 1080);
        proxy.setValue(u"Mail_ProxyConfig_Version", QStringLiteral("Socket5"));
    } else {
        // Edits the first row, the same one proxyOf() reads as row 0.
        proxy.first();
        proxy.edit();
    }
}

// The authentication text decides between two outcomes: anything but the "used" text deletes the
// row, otherwise it is stored with its password. Both end in the same update call. Needs the
// current row that editProxy() set up.
bool MailAccounts::saveProxy(const QString& password, QString* error)
{
    DataSet& proxy = proxies();
    if (proxy.text(u"Mail_ProxyConfig_Authentication") != MailAccountRules::usedText()) {
        // Ends the pending insert or edit first, so that the deletion applies to a settled row.
        proxy.checkBrowseMode();
        proxy.deleteRecord();
    } else {
        QString stored;
        // An empty password skips the cipher and is stored as empty text, which also clears one
        // saved earlier.
        if (!password.isEmpty() && !m_cipher.encrypt(password, &stored, error))
            return false;
        editCurrent(proxy);
        proxy.setValue(u"Mail_ProxyConfig_Password", stored);
    }
    *error = m_client.ApplyUpdatesQuiet(QStringLiteral("Mail_ProxyConfig"),
                                        QStringLiteral("Mail_ProxyConfig_ID"), {&proxy});
    return error->isEmpty();
}

void MailAccounts::cancelProxy()
{
    proxies().cancelUpdates();
}

QString MailAccounts::currentProxyPassword() const
{
    return decrypted(proxies().text(u"Mail_ProxyConfig_Password"));
}

// An account without a receive row counts as keeping its copy, so missing settings do not lead to
// mails being deleted from the server. With a row, 0 means no copy is kept and any other number
// means one is.
bool MailAccounts::keepsCopy(const QString& accountId) const
{
    const int row = receiveConfigs().findRow({kConfigKey}, {accountId});
    return row < 0 ||
           receiveConfigs()
                   .valueAt(row, receiveConfigs().indexOf(u"Mail_ReceiveConfigKeepBackup"))
                   .toInt() != 0;
}

QString MailAccounts::addressOf(const QString& accountId) const
{
    const int row = receiveConfigs().findRow({kConfigKey}, {accountId});
    return row < 0 ? QString()
                   : receiveConfigs().textAt(row,
                                             receiveConfigs().indexOf(u"Mail_ReceiveConfig_EMail"));
}

QString MailAccounts::noSendingAccountText()
{
    return QStringLiteral("没有发现有任何的邮件帐户，邮件现在无法发送。请先新增邮件帐户！");
}

// Fills account step by step, so after a false result it may be partly filled and must not be
// used.
bool MailAccounts::smtpAccount(const QString& accountId, SmtpAccount* account, QString* error) const
{
    const DataSet& send = sendConfigs();
    const int row = send.findRow({kConfigKey}, {accountId});
    if (row < 0) {
        *error = noSendingAccountText();
        return false;
    }
    const auto text = [&](const DataSet& s, int r, const char16_t* field) {
        return s.textAt(r, s.indexOf(QStringView(field)));
    };
    account->host = text(send, row, u"Mail_SendConfig_Host");
    // Text that is not a number gives port 0, with no error reported here.
    account->port = text(send, row, u"Mail_SendConfig_Port").toInt();
    account->user = text(send, row, u"Mail_SendConfig_Account");
    account->authenticate = text(send, row, u"Mail_SendConfig_LoginType").toInt() != 0;
    if (!m_cipher.decrypt(text(send, row, u"Mail_SendConfig_Password"), &account->password, error))
        return false;
    return proxyOf(account, error);
}

// Serves both account types through their common base. A closed or empty proxy set is no error:
// the result is true with Proxy::None, a direct connection.
bool MailAccounts::proxyOf(MailEndpoint* account, QString* error) const
{
    const auto text = [&](const DataSet& s, int r, const char16_t* field) {
        return s.textAt(r, s.indexOf(QStringView(field)));
    };
    const DataSet& proxy = proxies();
    // Set before the check, so that a structure used before does not keep its old proxy kind.
    account->proxy = MailEndpoint::Proxy::None;
    if (proxy.isActive() && !proxy.isEmpty()) {
        account->proxy = MailEndpoint::proxyOfVersion(text(proxy, 0, u"Mail_ProxyConfig_Version"));
        account->proxyHost = text(proxy, 0, u"Mail_ProxyConfig_Host");
        account->proxyPort = text(proxy, 0, u"Mail_ProxyConfig_Port").toInt();
        account->proxyUser = text(proxy, 0, u"Mail_ProxyConfig_User");
        if (!m_cipher.decrypt(text(proxy, 0, u"Mail_ProxyConfig_Password"), &account->proxyPassword,
                              error))
            return false;
    }
    return true;
}

// The receiving counterpart of smtpAccount(), with the same rule: account is complete only when
// the result is true. The message for a missing row names the table.
bool MailAccounts::pop3Account(const QString& accountId, Pop3Account* account, QString* error) const
{
    const DataSet& receive = receiveConfigs();
    const int row = receive.findRow({kConfigKey}, {accountId});
    if (row < 0) {
        *error = QStringLiteral("Mail_ReceiveConfig无法定位！");
        return false;
    }
    const auto text = [&](const DataSet& s, int r, const char16_t* field) {
        return s.textAt(r, s.indexOf(QStringView(field)));
    };
    account->host = text(receive, row, u"Mail_ReceiveConfig_Host");
    account->port = text(receive, row, u"Mail_ReceiveConfig_Port").toInt();
    account->user = text(receive, row, u"Mail_ReceiveConfig_Account");
    if (!m_cipher.decrypt(text(receive, row, u"Mail_ReceiveConfig_Password"), &account->password,
                          error))
        return false;
    return proxyOf(account, error);
}
