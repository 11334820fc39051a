#pragma once

#include "TLQInterfaceInfo.h"
#include "TLQInvokeRegistry.h"

#include <QString>
#include <QVariant>

// The client interface {BF452CD7-4867-415E-B2EA-28CE4153F405}, namespace
// "urn:DM_Server-ILQClientInfo", that the server calls over the client's own connection
// (through the connection's TLQRIO::ClientInfo()). The client implements it in an invokable
// class; its operations run on the client's reader thread.
class ILQClientInfo
{
public:
    static constexpr char NameSpace[] = "urn:DM_Server-ILQClientInfo";

    virtual ~ILQClientInfo() = default;

    virtual void CloseClient() = 0;
    // Msg: 8-bit text (a TCommBlock text); UTF-8 on this platform.
    virtual void ReceiveMsg(const QString& Msg) = 0;
    virtual void SetClientID(qint32 ClientID) = 0;

    static const TLQInterfaceInfo& Info();
    static QVariant Invoke(TLQInvokable& instance, const TLQMethodInfo& method,
                           const QVariantList& arguments);
    // RegisterRemoteInterface(ILQClientInfo, "urn:DM_Server-ILQClientInfo").
    static void Register(TLQInvokeRegistry& registry = TLQInvokeRegistry::Global());
};
