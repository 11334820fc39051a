#pragma once

#include "TLQInterfaceInfo.h"
#include "TLQInvokable.h"

#include <QHash>
#include <QReadWriteLock>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

// Runs one operation of an interface on an implementation instance, the arguments already in
// parameter order; returns the result (nothing for an operation without one).
using TLQInvokeStub = std::function<QVariant(TLQInvokable& instance, const TLQMethodInfo& method,
                                             const QVariantList& arguments)>;

// The invocation registry: the remote interfaces with their namespaces (and so the actions of
// their operations) and the classes that implement them. Both programs fill it at start-up;
// lookups may then come from any thread.
class TLQInvokeRegistry
{
public:
    struct TLQInterfaceEntry
    {
        TLQInterfaceInfo Info;
        QString NameSpace;
        QString Encoding;
        TLQInvokeStub Stub;
    };
    using TLQFactory = std::function<std::unique_ptr<TLQInvokable>()>;

    static TLQInvokeRegistry& Global();

    // Registers an interface under its namespace, with the envelope encoding "utf-8" and the
    // action pattern namespace + "#" + operation.
    void RegisterRemoteInterface(const TLQInterfaceInfo& info, const QString& nameSpace,
                                 TLQInvokeStub stub);
    // Registers Impl as the class that serves requests for each of Interfaces (each given by
    // its static Info()); requests then run on a new Impl.
    template <class Impl, class... Interfaces>
    void RegisterInvokable()
    {
        static_assert(std::is_base_of_v<TLQInvokable, Impl>);
        static_assert((std::is_base_of_v<Interfaces, Impl> && ...));
        RegisterInvokableClass([] { return std::make_unique<Impl>(); },
                               {Interfaces::Info().IID...});
    }
    void RegisterInvokableClass(TLQFactory factory, const QList<QUuid>& interfaces);

    std::optional<TLQInterfaceEntry> FindInterface(const QUuid& iid) const;
    std::optional<TLQInterfaceEntry> FindByNameSpace(const QString& nameSpace) const;
    // Namespace + "#" + operation; empty when the interface is not registered.
    QString Action(const QUuid& iid, const QString& operation) const;
    // A new instance of the class registered for the interface, or null.
    std::unique_ptr<TLQInvokable> CreateImplementation(const QUuid& iid) const;

private:
    mutable QReadWriteLock m_lock;
    QHash<QUuid, TLQInterfaceEntry> m_interfaces;
    QHash<QString, QUuid> m_byNameSpace;
    QHash<QUuid, TLQFactory> m_factories;
};
