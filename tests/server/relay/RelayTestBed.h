#pragma once

// What the relay's end-to-end tests share: the server's transport on loopback answering
// from a registry, and the tunnel's settings for the relay account the tests log in with.

#include <RelaySettings.h>
#include <TLQExectueModule.h>
#include <TLQInvokeRegistry.h>
#include <TLQInvoker.h>
#include <TLQRemoteDataModule.h>
#include <TLQTCPServer.h>

#include <QHostAddress>

namespace relaytest {

// A one-operation interface taking a text and answering one. Names gives its name, IID and
// operation (static name(), iid(), operation()), so that each test declares its own.
template <class Names>
class ITextCall
{
public:
    virtual ~ITextCall() = default;
    virtual QString Call(const QString& Text) = 0;

    static const TLQInterfaceInfo& Info()
    {
        static const TLQInterfaceInfo info{Names::name(),
                                           QUuid(Names::iid()),
                                           {{Names::operation(),
                                             {{QStringLiteral("Text"), TLQTypeKind::WideText}},
                                             TLQTypeKind::WideText}}};
        return info;
    }
    static QVariant Invoke(TLQInvokable& instance, const TLQMethodInfo&, const QVariantList& args)
    {
        return dynamic_cast<ITextCall&>(instance).Call(args.at(0).toString());
    }
    // Makes the interface known to registry under the namespace urn:Test-<name>.
    static void Register(TLQInvokeRegistry& registry)
    {
        registry.RegisterRemoteInterface(Info(), QStringLiteral("urn:Test-") + Names::name(),
                                         &Invoke);
    }
};

inline const QString kUser = QStringLiteral("acct");
inline const QString kPassword = QStringLiteral("pw");

// Readies server for 127.0.0.1 and a port the system picks, each connection's data module
// answering from registry; a callTimeout above 0 bounds the server's own calls to clients.
// The caller activates it, after connecting what it wants to hear about.
inline void prepareServer(TLQTCPServer& server, TLQInvokeRegistry& registry, int callTimeout = 0)
{
    server.Port = 0;
    server.BindAddress = QHostAddress::LocalHost;
    server.DataModuleClass = [&registry, callTimeout] {
        auto dataModule = std::make_unique<TLQRemoteDataModule>();
        dataModule->UseRegistry(&registry);
        if (callTimeout > 0)
            dataModule->LQExectueModule1->CallTimeout = callTimeout;
        return dataModule;
    };
}

// The tunnel's settings for the test account on the relay at 127.0.0.1:relayPort.
inline kestrel::RelaySettings tunnelSettings(quint16 relayPort)
{
    kestrel::RelaySettings settings;
    settings.relayHost = QStringLiteral("127.0.0.1");
    settings.relayPort = relayPort;
    settings.user = kUser;
    settings.password = kPassword;
    return settings;
}

} // namespace relaytest
