#include "TListenThread.h"

#include "TLQLink.h"
#include "TLQTCPClient.h"

#include <utility>

TListenThread::TListenThread(TLQTCPClient* owner, std::shared_ptr<TLQLink> link)
    : m_owner(owner), m_link(std::move(link))
{
    setObjectName(QStringLiteral("TListenThread"));
}

void TListenThread::run()
{
    QByteArray text;
    // Handed over, so that a large answer is not kept here while its caller reads it.
    while (m_link->ReadMessage(text))
        m_owner->handleMessage(*m_link, std::exchange(text, QByteArray()));
}
