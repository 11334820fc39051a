/*
 * Describes the client interface to the invoke registry and runs the calls that arrive for it.
 * Register passes the static table from Info and the stub Invoke; Invoke casts the registered
 * object to ILQClientInfo, compares the method name and calls the matching virtual method. No
 * operation in the table has a result, so a call that succeeds ends in an invalid QVariant.
 */
#include "ILQClientInfo.h"

#include "ELQError.h"

const TLQInterfaceInfo& ILQClientInfo::Info()
{
    static const TLQInterfaceInfo info{
        QStringLiteral("ILQClientInfo"),
        QUuid(QStringLiteral("{BF452CD7-4867-415E-B2EA-28CE4153F405}")),
        {
            {QStringLiteral("CloseClient"), {}, TLQTypeKind::None},
            {QStringLiteral("ReceiveMsg"),
             {{QStringLiteral("Msg"), TLQTypeKind::AnsiText}},
             TLQTypeKind::None},
            {QStringLiteral("SetClientID"),
             {{QStringLiteral("ClientID"), TLQTypeKind::Int32}},
             TLQTypeKind::None},
        }};
    return info;
}

QVariant ILQClientInfo::Invoke(TLQInvokable& instance, const TLQMethodInfo& method,
                               const QVariantList& arguments)
{
    auto* client = dynamic_cast<ILQClientInfo*>(&instance);
    if (!client)
        throw ELQError(QStringLiteral("The registered class does not implement ILQClientInfo"));
    // The argument list is touched only in the branches whose operation declares a parameter, so
    // CloseClient works with an empty list.
    if (method.Name == u"CloseClient")
        client->CloseClient();
    else if (method.Name == u"ReceiveMsg")
        client->ReceiveMsg(arguments.at(0).toString());
    else if (method.Name == u"SetClientID")
        client->SetClientID(arguments.at(0).toInt());
    else
        throw ELQError(QStringLiteral("ILQClientInfo has no operation %1").arg(method.Name));
    return {};
}

void ILQClientInfo::Register(TLQInvokeRegistry& registry)
{
    registry.RegisterRemoteInterface(Info(), QLatin1String(NameSpace), &ILQClientInfo::Invoke);
}
