/*
 * Does the data work behind the staff register: deleting a user with the dependent rows, saving a
 * new user, and checking or setting a password. The functions keep no state of their own beyond a
 * cached table list and work on the data sets and service of the client passed in. DeleteUser
 * first asks referencesInUse whether the user may go, then sends the changes built by
 * userDeleteSet in one call, and only after success updates the local sets. Failures come back as
 * a result or a message from DeleteUser and VerifyPassword, but as a ClientError from SaveNewUser
 * and SetPassword.
 */
#include "UserRegisterData.h"

#include "ClientAdminLog.h"
#include "ClientDialogs.h"
#include "ClientError.h"
#include "ClientPasswordCheck.h"
#include "CustomCaptions.h"
#include "DM_Client.h"
#include "DM_User.h"
#include "LocalDataService.h"

#include <AccountPassword.h>
#include <DataSet.h>
#include <DbSources.h>
#include <PasswordHash.h>
#include <SchemaModel.h>

using kestrel::DataDelta;
using kestrel::DataField;
using kestrel::DataSet;
using kestrel::FieldChange;
using kestrel::FieldKind;

namespace {

const QString kUserKey = QStringLiteral("User_Sale_Man_ID");

DataSet* baseDataSet(TDM_ClientForm& client, const QString& name)
{
    return client.baseData()->addDataSet(name);
}

// Reloads a set only if it exists and is open, so it never opens data that nobody has asked for.
void reopenWhenActive(TDM_ClientForm& client, const QString& name)
{
    DataSet* set = client.baseData()->dataSet(name);
    if (set && set->isActive())
        client.ReopenDataSet(*set);
}

// Every row of the data set marked deleted; the change set they make, or nothing.
std::optional<DataDelta> deleteAllRows(const DataSet* set)
{
    // The rows were already deleted by loadForDelete in DeleteUser; here their changes are only
    // collected. A set that had no rows has no changes and so adds no table to the delete.
    if (!set || !set->isActive() || !set->hasChanges())
        return std::nullopt;
    return set->delta();
}

} // namespace

QString UserRegisterData::tableCaption(TDM_ClientForm& client, const QString& table,
                                       const QString& fallback)
{
    const QString caption = CustomCaptions::caption(client.CustomTableName(), table, fallback);
    // The custom caption can be empty, and the fallback covers that case too.
    return caption.isEmpty() ? fallback : caption;
}

QStringList UserRegisterData::schemaTables()
{
    // Parsed on the first call and kept for the life of the process. A parse error is logged, and
    // whatever tables were read by then, possibly none, become the lasting result.
    static const QStringList tables = [] {
        QList<SchemaTable> parsed;
        QString error;
        if (!SchemaModel::parse(DbSources::schema(), &parsed, &error))
            qCWarning(lcClientAdmin) << "the built-in schema does not parse:" << error;
        QStringList names;
        for (const SchemaTable& t : parsed)
            names.append(t.name);
        return names;
    }();
    return tables;
}

// Returns the descriptions of the places that still refer to the user, in the order of the given
// references. An empty list means nothing stands in the way of the delete.
QStringList UserRegisterData::referencesInUse(TDM_ClientForm& client, const QString& userId,
                                              const QList<UserReference>& references)
{
    QStringList whats;
    for (const UserReference& r : references) {
        // lookup: *.User_Sale_Man_ID
        if (client.CheckExists(r.field, QString(), r.table, r.field, {userId}) > 0)
            whats.append(r.what);
    }
    return whats;
}

DeleteDeltas UserRegisterData::userDeleteSet(const QString& userId,
                                             const QStringList& cascadeTables,
                                             const DataSet* mailInfo, const DataSet* mailSettings)
{
    // Children before their parents: a mail's attachments before the mail, the mails and
    // the mail settings before the account they belong to (Mail_Config, a cascade table),
    // for whose a row is is found through its parent when its delete is checked.
    DeleteDeltas set;
    QStringList tables;
    QStringList keys;
    auto place = [&](const std::optional<DataDelta>& delta, const QString& table,
                     const QString& key) {
        // Checked before anything is added. With mails and mail settings both present, four slots
        // are taken, which leaves kSlots - 4 for the cascade tables. In DeleteUser the exception
        // becomes a Failed result.
        if (set.deltas.size() >= DeleteDeltas::kSlots)
            throw ClientError(QStringLiteral("删除的数据表超过了 %1 个").arg(DeleteDeltas::kSlots));
        set.deltas.append(delta);
        tables.append(table);
        keys.append(key);
    };
    if (const std::optional<DataDelta> mails = deleteAllRows(mailInfo)) {
        // The change set of the mails is used twice. For the attachments the key is the mail's ID,
        // so all attachments of a deleted mail go with it.
        place(mails, QStringLiteral("Mail_AttachmentInfo"), QStringLiteral("Mail_ReceiveInfo_ID"));
        place(mails, QStringLiteral("Mail_ReceiveInfo"), QStringLiteral("Mail_ReceiveInfo_ID"));
    }
    if (const std::optional<DataDelta> settings = deleteAllRows(mailSettings)) {
        // Again one change set for two tables, each with its own key field, so the rows of
        // pmx_Delete_Mail must carry both keys.
        place(settings, QStringLiteral("Mail_ReceiveConfig"),
              QStringLiteral("Mail_ReceiveConfig_ID"));
        place(settings, QStringLiteral("Mail_SendConfig"), QStringLiteral("Mail_SendConfig_ID"));
    }
    // A single delete by user key serves all cascade tables, because each of them is matched on
    // User_Sale_Man_ID.
    const DataDelta byUser = DataDelta::deleteByKey(kUserKey, userId);
    for (const QString& table : cascadeTables)
        place(byUser, table, kUserKey);
    // Fills the list up to its fixed length. Names and keys are not padded: with mails and three
    // cascade tables there are five names, five keys and five real change sets, followed by empty
    // slots.
    while (set.deltas.size() < DeleteDeltas::kSlots)
        set.deltas.append(std::nullopt);
    // The nth table name, key field and change set belong together, so the three lists must keep
    // the same order.
    set.tableNames = tables.join(QLatin1Char(','));
    set.keyFields = keys.join(QLatin1Char(','));
    return set;
}

UserRegisterData::DeleteResult UserRegisterData::DeleteUser(TDM_ClientForm& client,
                                                            const QString& userId,
                                                            const QList<UserReference>& references,
                                                            const QStringList& schema)
{
    DeleteResult result;
    DataSet* mailInfo = nullptr;
    DataSet* mailSettings = nullptr;
    try {
        const QStringList inUse =
            referencesInUse(client, userId, UserRules::presentReferences(references, schema));
        // Returns before any mail data is opened, so there is nothing to close.
        if (!inUse.isEmpty()) {
            result.outcome = DeleteOutcome::Refused;
            result.message = UserRules::deleteRefusal(inUse);
            return result;
        }
        // The user's mails and mail settings go by their own keys, so their rows are read
        // and deleted here; only where the schema has the mail tables.
        const auto loadForDelete = [&](const QString& query, const QString& table) -> DataSet* {
            if (UserRules::presentTables({table}, schema).isEmpty())
                return nullptr;
            DataSet* set = baseDataSet(client, query);
            client.OpenNamedQuery(*set, query, kUserKey, {userId});
            // Without an open set its tables are left out of the delete.
            if (!set->isActive())
                return nullptr;
            set->first();
            // Deleting the current record moves on to the next, so the loop ends when the set is
            // empty. The deletes stay local until ApplyDelta sends them.
            while (!set->isEmpty())
                set->deleteRecord();
            return set;
        };
        mailInfo = loadForDelete(QStringLiteral("pmx_Delete_MailInfo"),
                                 QStringLiteral("Mail_ReceiveInfo"));
        mailSettings =
            loadForDelete(QStringLiteral("pmx_Delete_Mail"), QStringLiteral("Mail_ReceiveConfig"));
        const DeleteDeltas set =
            userDeleteSet(userId, UserRules::presentTables(UserRules::cascadeTables(), schema),
                          mailInfo, mailSettings);
        if (!client.ApplyDelta(set.tableNames, set.keyFields, set.deltas)) {
            // The message stays empty in this case; only the exception path below fills it.
            result.outcome = DeleteOutcome::Failed;
        } else {
            result.outcome = DeleteOutcome::Deleted;
        }
    } catch (...) {
        // Turns any exception from the checks, the queries or the delete into a result, so the
        // mail sets are still closed below.
        result.outcome = DeleteOutcome::Failed;
        result.message = ClientError::textOf(std::current_exception());
    }
    // Closed after success and failure alike, so that the deleted rows do not linger in the shared
    // data sets.
    for (DataSet* set : {mailInfo, mailSettings}) {
        if (set)
            set->close();
    }
    if (result.outcome != DeleteOutcome::Deleted)
        return result;

    DataSet* users = baseDataSet(client, QStringLiteral("pmx_User_Sale_Man"));
    if (users->isActive()) {
        const int row = users->findRow({kUserKey}, {userId});
        if (row >= 0) {
            users->setRecNo(row);
            users->deleteRecord();
            // The user is already gone from the database. Merging the log makes the local delete
            // part of the data, so the next save does not send it again.
            users->mergeChangeLog();
        }
    }
    // Open copies of these sets may still show rows that belonged to the deleted user.
    reopenWhenActive(client, QStringLiteral("pmx_Right_QueryRight"));
    reopenWhenActive(client, QStringLiteral("pmx_Right_UserRight"));
    return result;
}

void UserRegisterData::SaveNewUser(TDM_ClientForm& client, DataSet& users, const QString& userId)
{
    // Ends an open edit first, so the new user's row is among the changes sent below.
    users.checkBrowseMode();
    DataSet* managers = baseDataSet(client, QStringLiteral("pmx_Right_ManagerQueryRight"));
    client.OpenNamedQuery(*managers, QStringLiteral("pmx_Right_ManagerQueryRight"),
                          QStringLiteral("Right_Module.Right_Module_Name"),
                          {UserRules::managerGroupName()});
    QList<DataSet*> sets{&users};
    // The group's key is taken from an existing row of the managers' group. If the query finds
    // none, there is no key to copy and the user is saved alone.
    if (managers->isActive() && !managers->isEmpty()) {
        managers->first();
        const QString groupId = managers->text(u"Right_Module_ID");
        managers->append();
        managers->setValue(u"Right_QueryRight_ID", TDM_ClientForm::NewGuid());
        managers->setValue(u"Right_Module_ID", groupId);
        managers->setValue(kUserKey, userId);
        managers->post();
        sets.append(managers);
    }
    // Tables and keys are listed in the order of the sets, user first. Both go in one call, so the
    // new user and the query right are submitted together.
    const QString error = client.ApplyUpdatesQuiet(
        sets.size() > 1 ? QStringLiteral("User_Sale_Man,Right_QueryRight")
                        : QStringLiteral("User_Sale_Man"),
        sets.size() > 1 ? QStringLiteral("User_Sale_Man_ID,Right_QueryRight_ID") : kUserKey, sets);
    if (!error.isEmpty()) {
        // the manager's row is made again by the next attempt
        if (managers->isActive())
            managers->cancelUpdates();
        // The new user's row is still pending in users, so saving again sends it once more.
        throw ClientError(error);
    }
    reopenWhenActive(client, QStringLiteral("pmx_Right_QueryRight"));
}

// Returns an empty string when the password is right, otherwise the text to show.
QString UserRegisterData::VerifyPassword(TDM_ClientForm& client, const QString& userName,
                                         const QString& userId, const QString& password)
{
    if (!client.dataService())
        return QStringLiteral("尚未连接数据服务！");
    // Networked, the server checks it as at login, for the user the session already
    // belongs to (or is about to).
    const ClientPasswordCheck check = ClientPasswordCheck::run(client, userName, userId, password);
    if (check.outcome == ClientPasswordCheck::Outcome::Ok)
        return {};
    // A check made by the server gives only a text here, so a wrong password is recognised by the
    // phrase it contains. Any other text is shown unchanged.
    if (!check.local)
        return check.message.contains(QStringLiteral("密码错误"))
                   ? UserRules::wrongOldPasswordText()
                   : check.message;
    // A local check gives an exact result, and each refusal has its own text.
    switch (check.localResult) {
    case AccountPassword::Check::Wrong:
        return UserRules::wrongOldPasswordText();
    case AccountPassword::Check::NoAccount:
        return QStringLiteral("该用户不存在或者已被管理员删除！");
    case AccountPassword::Check::Forbidden:
        return QStringLiteral("该帐户已停用！");
    case AccountPassword::Check::NoPassword:
        return QStringLiteral("该帐户还没有设置密码，请与系统管理员联系！");
    default:
        return check.message;
    }
}

void UserRegisterData::SetPassword(TDM_ClientForm& client, const QString& userId,
                                   const QString& password)
{
    const QString hash = PasswordHash::make(password);
    // Stops before anything is sent, so the old password stays in force.
    if (hash.isEmpty())
        throw ClientError(QStringLiteral("无法生成密码的散列值，密码没有修改！"));
    if (!client.dataService())
        throw ClientError(QStringLiteral("尚未连接数据服务！"));
    // Built by hand, so no account data set has to be open. The column receives the hash, not the
    // password itself.
    DataDelta delta({DataField(kUserKey, FieldKind::Text, 50),
                     DataField(QStringLiteral("Right_UserRight_PassWord"), FieldKind::Text, 255)});
    // Three parallel lists follow the field order: old values, kind of change, new values. For
    // user U1 they say that the key U1 is unchanged and the password field is set to the hash; the
    // old hash is given as null because it is not known here.
    delta.addModified({userId, QVariant()}, {FieldChange::Unchanged, FieldChange::SetValue},
                      {userId, hash});
    // The key field is the user's ID, not the account's own key, so the account is found through
    // its user.
    client.dataService()->applyDeltas(QStringLiteral("Right_UserRight"), kUserKey, {delta});
}
