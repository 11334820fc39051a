#pragma once

#include "TLQInterfaceInfo.h"
#include "TLQInvokeRegistry.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

// The server interface {723574F3-3838-4380-8BEE-8D43FFD53169}, namespace
// "urn:Unit2-ILQAPPServer". The client calls it through TLQRIO::AppServer(); the server
// implements it in an invokable class (derived from TLQInvokable and this) registered with
// RegisterInvokable. ClientID is always the decimal text of the ID from SetClientID.
class ILQAPPServer
{
public:
    static constexpr char NameSpace[] = "urn:Unit2-ILQAPPServer";

    virtual ~ILQAPPServer() = default;

    // A data packet (TLQDataPacket), or Null when the query name is not in the catalogue.
    virtual QVariant SetSQL(const QString& SQLStr, const QString& ClientID) = 0;
    // DataTables: an array with one change log (TLQDataPacket) per table, Null for none.
    virtual void UpdateDataTables(const QString& TableNames, const QString& PrimaryKeys,
                                  const QVariant& DataTables, const QString& ClientID) = 0;
    virtual QDateTime GetDateTime() = 0;
    virtual qint32 IsExist(const QString& MainKey, const QString& MainKeyValue,
                           const QString& TableName, const QString& FieldsName,
                           const QVariant& FieldsValue, const QString& ClientID) = 0;
    // Text (scrambled).
    virtual QVariant GetLikeName(const QString& FindName, const QString& TableName,
                                 const QString& FieldName, const QString& ClientID) = 0;
    // Password: checked on the server against the account's salted hash.
    virtual void Login(const QString& UserName, const QString& ClientID, const QString& ChildPhone,
                       const QString& UserId, const QString& Password) = 0;
    virtual void SendMsg(const QString& MSG, const QString& ClientID) = 0;
    // Text: the parameter digit string.
    virtual QVariant GetParam(const QString& ClientID) = 0;
    // Text: the installation's keys of the mail password cipher, one base64 line each, the
    // one in use first; served to logged-in connections only. An implementation that does
    // not serve it refuses the call.
    virtual QVariant GetMailKey(const QString& ClientID);
    // The SMS web service through the company's SMS account, whose password stays on the
    // server: Page "send", "balance" or "password", Fields the caller's form fields
    // (form-encoded). Text: the service's reply. Not every implementation serves it.
    virtual QVariant SmsPost(const QString& Page, const QString& Fields, const QString& ClientID);
    // The network fax server through the company's fax account, likewise: Page "login" or
    // "send". Text: FaxGate's code.
    virtual QVariant FaxPost(const QString& Page, const QString& Fields, const QString& ClientID);

    static const TLQInterfaceInfo& Info();
    // Runs one operation on an implementation (the registry's stub for this interface).
    static QVariant Invoke(TLQInvokable& instance, const TLQMethodInfo& method,
                           const QVariantList& arguments);
    // RegisterRemoteInterface(ILQAPPServer, "urn:Unit2-ILQAPPServer").
    static void Register(TLQInvokeRegistry& registry = TLQInvokeRegistry::Global());
};
