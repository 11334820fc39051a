#pragma once

#include "ILQClientInfo.h"

class TLQRIO;

// ILQClientInfo as the server sees it: every operation is a call to the client through the
// connection's proxy (and its TLQExectueModule, with its time-out).
class TLQClientInfoProxy : public ILQClientInfo
{
public:
    explicit TLQClientInfoProxy(TLQRIO* rio) : m_rio(rio) {}

    void CloseClient() override;
    void ReceiveMsg(const QString& Msg) override;
    void SetClientID(qint32 ClientID) override;

private:
    TLQRIO* m_rio;
};
