#include "TListenThread.h"

#include "TLQLink.h"
#include "TLQTCPClient.h"

TListenThread::TListenThread(TLQTCPClient* owner, std::shared_ptr<TLQLink> link)
    : m_owner(owner), m_link(std::move(link))
{
    setObjectName(QStringLiteral("TListenThread"));
}

void TListenThread::run()
{
    QByteArray text;
    while (m_link->ReadMessage(text))
        m_owner->handleMessage(*m_link, text);
}
