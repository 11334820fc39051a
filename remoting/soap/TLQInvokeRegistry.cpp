/*
 * Maps interface ids to entries and factories, with a second map from namespace to id, all behind
 * one read-write lock. Lookups hand out copies, so callers can keep using an entry after the lock
 * is released. An id has to be registered both as an interface and with a class before a request
 * for it can run.
 */
#include "TLQInvokeRegistry.h"

TLQInvokeRegistry& TLQInvokeRegistry::Global()
{
    static TLQInvokeRegistry registry;
    return registry;
}

void TLQInvokeRegistry::RegisterRemoteInterface(const TLQInterfaceInfo& info,
                                                const QString& nameSpace, TLQInvokeStub stub)
{
    QWriteLocker locker(&m_lock);
    // A second registration of the same id replaces the first entry.
    m_interfaces.insert(info.IID, {info, nameSpace, QStringLiteral("utf-8"), std::move(stub)});
    m_byNameSpace.insert(nameSpace, info.IID);
}

void TLQInvokeRegistry::RegisterInvokableClass(TLQFactory factory, const QList<QUuid>& interfaces)
{
    QWriteLocker locker(&m_lock);
    for (const QUuid& iid : interfaces)
        m_factories.insert(iid, factory);
}

std::optional<TLQInvokeRegistry::TLQInterfaceEntry>
TLQInvokeRegistry::FindInterface(const QUuid& iid) const
{
    QReadLocker locker(&m_lock);
    const auto it = m_interfaces.constFind(iid);
    if (it == m_interfaces.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<TLQInvokeRegistry::TLQInterfaceEntry>
TLQInvokeRegistry::FindByNameSpace(const QString& nameSpace) const
{
    QReadLocker locker(&m_lock);
    const auto id = m_byNameSpace.constFind(nameSpace);
    if (id == m_byNameSpace.constEnd())
        return std::nullopt;
    return m_interfaces.value(*id);
}

QString TLQInvokeRegistry::Action(const QUuid& iid, const QString& operation) const
{
    QReadLocker locker(&m_lock);
    const auto it = m_interfaces.constFind(iid);
    if (it == m_interfaces.constEnd())
        return QString();
    return it->NameSpace + u'#' + operation;
}

std::unique_ptr<TLQInvokable> TLQInvokeRegistry::CreateImplementation(const QUuid& iid) const
{
    // The factory is copied out and run with the lock released, so a constructor may itself call
    // the registry.
    TLQFactory factory;
    {
        QReadLocker locker(&m_lock);
        factory = m_factories.value(iid);
    }
    return factory ? factory() : nullptr;
}
