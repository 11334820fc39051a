#pragma once

#include <QThread>

#include <memory>

class TLQLink;
class TLQTCPClient;

// Reads the frames of one client connection until it ends, then ends itself.
class TListenThread : public QThread
{
    Q_OBJECT
public:
    TListenThread(TLQTCPClient* owner, std::shared_ptr<TLQLink> link);

protected:
    void run() override;

private:
    TLQTCPClient* m_owner;
    std::shared_ptr<TLQLink> m_link;
};
