/*
 * Turns each client operation into one Invoke on m_rio, with arguments in declaration order, and
 * drops the returned value.
 */
#include "TLQClientInfoProxy.h"

#include "TLQRIO.h"

void TLQClientInfoProxy::CloseClient()
{
    m_rio->Invoke(Info(), QStringLiteral("CloseClient"), {});
}

void TLQClientInfoProxy::ReceiveMsg(const QString& Msg)
{
    m_rio->Invoke(Info(), QStringLiteral("ReceiveMsg"), {Msg});
}

void TLQClientInfoProxy::SetClientID(qint32 ClientID)
{
    m_rio->Invoke(Info(), QStringLiteral("SetClientID"), {ClientID});
}
