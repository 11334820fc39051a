#pragma once

#include <ILQAPPServer.h>
#include <TLQInvokable.h>

namespace kestrel {

class ServerCore;
class TDataModule2;

// The server interface as the invoker runs it: a new instance per request, on the
// connection's thread. Each method first checks that ClientID names the connection the
// call came on, then works on that connection's data module; refusals and failures
// go back to the client as faults carrying their message.
class TLQAPPServer : public TLQInvokable, public ILQAPPServer
{
public:
    // The core that receives the posted login and message events (set once at start-up).
    static void SetCore(ServerCore* core);

    QVariant SetSQL(const QString& SQLStr, const QString& ClientID) override;
    void UpdateDataTables(const QString& TableNames, const QString& PrimaryKeys,
                          const QVariant& DataTables, const QString& ClientID) override;
    QDateTime GetDateTime() override;
    qint32 IsExist(const QString& MainKey, const QString& MainKeyValue, const QString& TableName,
                   const QString& FieldsName, const QVariant& FieldsValue,
                   const QString& ClientID) override;
    QVariant GetLikeName(const QString& FindName, const QString& TableName,
                         const QString& FieldName, const QString& ClientID) override;
    void Login(const QString& UserName, const QString& ClientID, const QString& ChildPhone,
               const QString& UserId, const QString& Password) override;
    void SendMsg(const QString& MSG, const QString& ClientID) override;
    QVariant GetParam(const QString& ClientID) override;
    QVariant GetMailKey(const QString& ClientID) override;
    QVariant SmsPost(const QString& Page, const QString& Fields, const QString& ClientID) override;
    QVariant FaxPost(const QString& Page, const QString& Fields, const QString& ClientID) override;

private:
    TDataModule2& module(const QString& clientId) const;
    void post(int code) const;
};

} // namespace kestrel
