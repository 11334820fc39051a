#pragma once

#include <QObject>

class TLQExectueModule;
class TLQInvoker;
class TLQRIO;
class TLQInvokeRegistry;

// The remoting part of a server connection's business data module, wired as the server needs
// it: LQExectueModule1 (the connection's message module, first among the children, so the
// transport finds it), LQInvoker1 (runs the client's requests) and LQRIO1 (calls the client;
// its conveyance is LQExectueModule1). The server's data module derives from it and adds its
// own parts; TLQTCPServer::DataModuleClass makes one per connection.
class TLQRemoteDataModule : public QObject
{
    Q_OBJECT
public:
    explicit TLQRemoteDataModule(QObject* parent = nullptr);
    // Uses registry in place of the global one for requests and calls on this connection.
    void UseRegistry(TLQInvokeRegistry* registry);

    TLQExectueModule* LQExectueModule1;
    TLQInvoker* LQInvoker1;
    TLQRIO* LQRIO1;
};
