/*
 * Reads and writes the single account row of one service kind, and its send log. The kind picks
 * the data sets, the queries and the type text, while both kinds are stored in the same two server
 * tables. An edit runs through beginEdit, sameNames and save: beginEdit remembers the stored name
 * that sameNames needs to leave the edited row out. The password travels apart from the row, as an
 * encrypted change of its own.
 */
#include "ServiceAccounts.h"

#include "ClientError.h"
#include "DM_Client.h"
#include "DM_Tools.h"
#include "MailCipherKey.h"
#include "SmsDataHelpers.h"

#include <DataDelta.h>
#include <DataSet.h>
#include <QueryValue.h>

using kestrel::DataDelta;
using kestrel::DataField;
using kestrel::DataSet;
using kestrel::FieldChange;
using kestrel::FieldKind;

namespace {
const QString kTable = QStringLiteral("Node_Users");
const QString kKey = QStringLiteral("Node_User");
const QString kLogTable = QStringLiteral("Node_Info");
const QString kLogKey = QStringLiteral("Node_ID");

// The password alone, written into the saved account's row by its name, under the user's
// own cipher, so it never crosses the wire in the clear; the server stores it again under
// the installation's key, where its relays open it.
DataDelta passwordDelta(TDM_ClientForm& client, const QString& account, const QString& password)
{
    QString stored;
    QString error;
    if (!MailCipherKey::cipher(client)->encrypt(password, &stored, &error))
        throw ClientError(error);
    DataDelta delta({DataField(kKey, FieldKind::Text, 100),
                     DataField(QStringLiteral("Node_Password"), FieldKind::Text, 255)});
    // The name is marked unchanged and serves only to find the row. The old password is passed as
    // null, because the client does not know it.
    delta.addModified({account, QVariant()}, {FieldChange::Unchanged, FieldChange::SetValue},
                      {account, stored});
    return delta;
}
} // namespace

ServiceAccounts::ServiceAccounts(TDM_ClientForm& client, Kind kind)
    : m_client(client), m_kind(kind),
      m_tools(client.findAreaModule<TDM_ToolsForm>(QStringLiteral("DM_ToolsForm")))
{
    if (!m_tools)
        throw ClientError(QStringLiteral("工具数据模块不存在！"));
}

QString ServiceAccounts::typeName() const
{
    // Written to Node_Type of account and log rows, which tells the two kinds apart in the tables
    // they share.
    return m_kind == Kind::Sms ? QStringLiteral("Node") : QStringLiteral("Fax");
}

DataSet* ServiceAccounts::accounts() const
{
    return m_tools->dataSet(m_kind == Kind::Sms ? QStringLiteral("Node_UserDataSet")
                                                : QStringLiteral("Fax_UserDataSet"));
}

DataSet* ServiceAccounts::log() const
{
    return m_tools->dataSet(m_kind == Kind::Sms ? QStringLiteral("Node_InfoDataSet")
                                                : QStringLiteral("Fax_InfoDataSet"));
}

void ServiceAccounts::openIfClosed()
{
    const bool sms = m_kind == Kind::Sms;
    if (!accounts()->isActive())
        m_client.OpenNamedQuery(*accounts(), sms ? QStringLiteral("pmx_GetNode_User")
                                                 : QStringLiteral("pmx_GetFax_User"));
    if (!log()->isActive())
        m_client.OpenNamedQueryWithParams(
            *log(), sms ? QStringLiteral("pmx_GetNode_Info") : QStringLiteral("pmx_GetFax_Info"),
            QStringLiteral("&Right_Module_ID"),
            {kestrel::QueryValue::sqlLiteral(m_client.RightModuleID())});
}

bool ServiceAccounts::hasAccount() const
{
    // Both tests are needed, since the readers below take their text from the current row and a
    // closed or empty set has none.
    return accounts()->isActive() && !accounts()->isEmpty();
}

QString ServiceAccounts::accountName() const
{
    return hasAccount() ? accounts()->text(kKey) : QString();
}

QString ServiceAccounts::enterpriseCode() const
{
    return hasAccount() ? accounts()->text(u"Node_Code") : QString();
}

void ServiceAccounts::beginEdit()
{
    DataSet* set = accounts();
    // Taken before append or edit, while the row still shows what is stored; for an empty set it
    // becomes an empty string.
    m_storedName = accountName();
    if (set->isEmpty())
        set->append();
    else
        set->edit();
}

int ServiceAccounts::sameNames(const QString& name)
{
    // The name to leave out is the stored one, not the typed one. After renaming A to B the row is
    // still A on the server, so a count for B finds only other accounts.
    return m_client.CheckExists(kKey, m_storedName, kTable, kKey, {name});
}

void ServiceAccounts::save(const QString& newPassword)
{
    DataSet* set = accounts();
    if (set->state() == DataSet::State::Browse)
        set->edit(); // a refused save posted the row before
    set->setValue(u"Node_Type", typeName());
    set->post();
    // An account without row changes still takes its slot, as an empty optional, because tables,
    // keys and deltas are matched by position.
    QList<std::optional<DataDelta>> deltas{set->hasChanges() ? std::optional(set->delta())
                                                             : std::nullopt};
    QString tables = kTable;
    QString keys = kKey;
    if (!newPassword.isEmpty()) {
        // The password change comes second and uses the name as just posted: for a new or renamed
        // account the row carries that name only once the first delta is applied. The lists then
        // read "Node_Users,Node_Users" and "Node_User,Node_User".
        deltas.append(passwordDelta(m_client, set->text(kKey), newPassword));
        tables += QLatin1Char(',') + kTable;
        keys += QLatin1Char(',') + kKey;
    }
    try {
        m_client.dataService()->applyDeltas(tables, keys, deltas);
    } catch (...) {
        // Leaves before the merge below, so the posted changes stay in the change log and the next
        // save sends them again.
        throw ClientError(ClientError::textOf(std::current_exception()));
    }
    // Only after the server has accepted the update do the local changes become the stored state;
    // merging earlier would lose them on a refusal.
    set->mergeChangeLog();
}

bool ServiceAccounts::storePassword(const QString& newPassword)
{
    return m_client.ApplyDelta(kTable, kKey, {passwordDelta(m_client, accountName(), newPassword)});
}

void ServiceAccounts::discard()
{
    SmsDataHelpers::discard(accounts());
}

bool ServiceAccounts::logSend(const QString& numbers, const QString& content, int count)
{
    DataSet* rows = log();
    // The server's clock is used, so log times from different PCs can be compared.
    const QString when = m_client.GetServerTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    rows->append();
    rows->setValue(u"Node_ID", TDM_ClientForm::NewGuid());
    rows->setValue(u"User_Sale_Man_ID", m_client.CurrentUserID);
    rows->setValue(u"Node_UserName", m_client.CurrentUserName);
    rows->setValue(u"Node_MobileList", numbers);
    rows->setValue(u"Node_Content", content);
    rows->setValue(u"Node_Date", when);
    rows->setValue(u"Node_Count", count);
    rows->setValue(u"Node_Type", typeName());
    rows->post();
    if (m_client.ApplyUpdates(kLogTable, kLogKey, {rows}))
        return true;
    // Without this the refused row would stay in the list and go out again with the next logged
    // send.
    rows->cancelUpdates();
    return false;
}

int ServiceAccounts::logCountSum() const
{
    const DataSet* rows = log();
    if (!rows->isActive())
        return 0;
    // The column is looked up once, outside the loop, and the sum covers only the rows the set
    // currently presents.
    const int column = rows->indexOf(u"Node_Count");
    int sum = 0;
    for (int row = 0; row < rows->recordCount(); ++row)
        sum += rows->valueAt(row, column).toInt();
    return sum;
}
