/*
 * Gives client code the ILQAPPServer interface with the work done elsewhere: the overrides share
 * the private call(), which forwards to the TLQRIO given at construction. The proxy keeps no other
 * state of its own, so nothing is remembered between calls and ClientID has to be passed each time
 * an operation takes it.
 */
#pragma once

#include "ILQAPPServer.h"

// A declaration is enough for the pointer member; only the .cpp needs the full type.
class TLQRIO;

// ILQAPPServer as the client sees it: every operation is a call through the proxy.
class TLQAPPServerProxy : public ILQAPPServer
{
public:
    explicit TLQAPPServerProxy(TLQRIO* rio) : m_rio(rio) {}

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
    QVariant call(const char* name, const QVariantList& arguments);
    // Not owned: the proxy never deletes it, so it must be non-null and outlive every call made
    // here.
    TLQRIO* m_rio;
};
