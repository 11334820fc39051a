/*
 * Turns each ILQAPPServer operation into one remote invocation. The public methods pack their
 * parameters into a QVariantList and hand it to call(), which adds the interface description from
 * Info() and passes all of it to m_rio. The QVariant that comes back is returned as it is,
 * converted to the declared type, or dropped by the void operations.
 */
#include "TLQAPPServerProxy.h"

#include "TLQRIO.h"

// Arguments carry no names here, only positions, so each caller must list them in the order the
// operation declares.
QVariant TLQAPPServerProxy::call(const char* name, const QVariantList& arguments)
{
    return m_rio->Invoke(Info(), QString::fromLatin1(name), arguments);
}

QVariant TLQAPPServerProxy::SetSQL(const QString& SQLStr, const QString& ClientID)
{
    return call("SetSQL", {SQLStr, ClientID});
}

void TLQAPPServerProxy::UpdateDataTables(const QString& TableNames, const QString& PrimaryKeys,
                                         const QVariant& DataTables, const QString& ClientID)
{
    // DataTables stays one element even when it holds an array, so the list has four entries.
    call("UpdateDataTables", {TableNames, PrimaryKeys, DataTables, ClientID});
}

QDateTime TLQAPPServerProxy::GetDateTime()
{
    // A result that does not convert gives an invalid QDateTime, not an exception.
    return call("GetDateTime", {}).toDateTime();
}

qint32 TLQAPPServerProxy::IsExist(const QString& MainKey, const QString& MainKeyValue,
                                  const QString& TableName, const QString& FieldsName,
                                  const QVariant& FieldsValue, const QString& ClientID)
{
    // toInt() turns text "3" into 3, and a result that does not convert into 0, which looks like a
    // real 0.
    return call("IsExist", {MainKey, MainKeyValue, TableName, FieldsName, FieldsValue, ClientID})
        .toInt();
}

QVariant TLQAPPServerProxy::GetLikeName(const QString& FindName, const QString& TableName,
                                        const QString& FieldName, const QString& ClientID)
{
    return call("GetLikeName", {FindName, TableName, FieldName, ClientID});
}

void TLQAPPServerProxy::Login(const QString& UserName, const QString& ClientID,
                              const QString& ChildPhone, const QString& UserId,
                              const QString& Password)
{
    call("Login", {UserName, ClientID, ChildPhone, UserId, Password});
}

void TLQAPPServerProxy::SendMsg(const QString& MSG, const QString& ClientID)
{
    call("SendMsg", {MSG, ClientID});
}

QVariant TLQAPPServerProxy::SmsPost(const QString& Page, const QString& Fields,
                                    const QString& ClientID)
{
    return call("SmsPost", {Page, Fields, ClientID});
}

QVariant TLQAPPServerProxy::FaxPost(const QString& Page, const QString& Fields,
                                    const QString& ClientID)
{
    return call("FaxPost", {Page, Fields, ClientID});
}

QVariant TLQAPPServerProxy::GetParam(const QString& ClientID)
{
    return call("GetParam", {ClientID});
}

QVariant TLQAPPServerProxy::GetMailKey(const QString& ClientID)
{
    return call("GetMailKey", {ClientID});
}
