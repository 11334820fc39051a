#pragma once

#include <QObject>
#include <QString>

#include <memory>

class TLQExectueModule;
class TLQLink;

// One server connection: its Client ID, its business data module (made from the server's
// DataModuleClass on the connection's thread, freed there when the connection ends) and the
// message module found among the data module's children. Owned by TLQTCPServer; outside the
// connection's own thread use it only under the server's connection-list lock, after checking
// with FindConnection that it is still registered.
class TLQThreadObj : public QObject
{
    Q_OBJECT
public:
    TLQThreadObj(quint32 clientId, std::shared_ptr<TLQLink> link,
                 std::unique_ptr<QObject> dataModule);
    ~TLQThreadObj() override;

    quint32 ClientID() const { return m_clientId; }
    QString PeerAddress() const;
    QObject* DataModule() const { return m_dataModule.get(); }
    template <class T>
    T* DataModuleAs() const
    {
        return qobject_cast<T*>(m_dataModule.get());
    }
    // The first TLQExectueModule among the data module's direct children, or none.
    TLQExectueModule* ExectueModule() const { return m_module; }
    bool Connected() const;
    // Ends the connection; the connection's thread then runs the disconnect path.
    void Disconnect();
    // The client has logged in: the limits of an anonymous connection no longer apply. Call
    // on the connection's own thread.
    void Promote();

private:
    quint32 m_clientId;
    std::shared_ptr<TLQLink> m_link;
    std::unique_ptr<QObject> m_dataModule;
    TLQExectueModule* m_module = nullptr;
};
