/*
 * Ties a connection's message module to its link and Client ID for as long as the object lives,
 * and passes state queries and shutdown on to the link.
 */
#include "TLQThreadObj.h"

#include "TLQExectueModule.h"
#include "TLQLink.h"

#include <QThread>

TLQThreadObj::TLQThreadObj(quint32 clientId, std::shared_ptr<TLQLink> link,
                           std::unique_ptr<QObject> dataModule)
    : m_clientId(clientId), m_link(std::move(link)), m_dataModule(std::move(dataModule))
{
    if (m_dataModule) {
        m_module =
            m_dataModule->findChild<TLQExectueModule*>(QString(), Qt::FindDirectChildrenOnly);
        if (m_module)
            m_module->Bind(m_link, this, m_clientId, QThread::currentThread());
    }
}

TLQThreadObj::~TLQThreadObj()
{
    // The module is a child of the data module, so it is unbound before the reset below destroys
    // both.
    if (m_module)
        m_module->Bind(nullptr, nullptr, 0, nullptr);
    m_dataModule.reset();
}

QString TLQThreadObj::PeerAddress() const
{
    return m_link->PeerAddress();
}

bool TLQThreadObj::Connected() const
{
    return m_link->IsOpen();
}

void TLQThreadObj::Disconnect()
{
    m_link->Shutdown();
}

void TLQThreadObj::Promote()
{
    m_link->Promote();
}
