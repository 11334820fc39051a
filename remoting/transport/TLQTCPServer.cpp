/*
 * Accepts connections and carries them from the listening socket to their end. acceptPeer gives a
 * new descriptor to a TLQPeerThread, after making room among the anonymous links if needed;
 * PeerConnected then registers the connection, PeerExecute sorts its messages, and
 * PeerDisconnected removes and frees it. Two locks divide the state: m_threadsLock guards the list
 * of threads, m_listLock the table of connections by Client ID. Stopping runs in a fixed order:
 * first the accept thread, then the links, then the peer threads.
 */
#include "TLQTCPServer.h"

#include "ELQError.h"
#include "LQFrame.h"
#include "LQSocket.h"
#include "LQTransportLog.h"
#include "TLQAcceptThread.h"
#include "TLQExectueModule.h"
#include "TLQLink.h"
#include "TLQPeerThread.h"
#include "TLQThreadObj.h"

#include <ProcessMemory.h>

#include <QRandomGenerator>

#include <utility>

namespace {
// With 1000 threads, the default ThreadPoolSize, the stacks reserve about 2 GB of address space.
constexpr uint PeerThreadStackSize = 2 * 1024 * 1024;
// After this many connections have ended, a quiet moment gives their freed memory back.
constexpr int TrimAfterEnded = 100;
} // namespace

TLQTCPServer::TLQTCPServer(QObject* parent) : QObject(parent) {}

TLQTCPServer::~TLQTCPServer()
{
    SetActive(false);
}

bool TLQTCPServer::Active() const
{
    // The accept thread object doubles as the active flag, so an exception from Listen leaves the
    // server inactive.
    return m_acceptThread != nullptr;
}

void TLQTCPServer::SetActive(bool value)
{
    if (value == Active())
        return;
    if (value) {
        m_listenFd = LQSocket::Listen(BindAddress, quint16(Port), ListenBacklog);
        m_listeningPort = LQSocket::LocalPort(m_listenFd);
        m_acceptThread = std::make_unique<TLQAcceptThread>(this, m_listenFd);
        m_acceptThread->start();
        qCInfo(lcTransport) << "listening on port" << m_listeningPort;
        return;
    }
    // The accept thread has to be gone before its descriptor is closed, since the system may give
    // the same number to another socket. It also means that no new connection slips in behind the
    // shutdown below.
    m_acceptThread->Stop();
    m_acceptThread->wait();
    m_acceptThread.reset();
    LQSocket::Close(m_listenFd);
    m_listenFd = -1;
    m_listeningPort = 0;
    {
        // The lock keeps the objects alive during the loop, as PeerDisconnected deletes them under
        // it. It is released before the waits below, because the ending threads need it.
        QMutexLocker locker(&m_listLock);
        for (TLQThreadObj* threadObj : std::as_const(m_connections))
            threadObj->Disconnect();
    }
    // The list is swapped out so that the waiting happens without m_threadsLock.
    std::list<std::unique_ptr<TLQPeerThread>> threads;
    {
        QMutexLocker locker(&m_threadsLock);
        threads.swap(m_threads);
    }
    // The threads are told to stop before the first wait, so they wind down side by side instead
    // of one after another.
    for (auto& thread : threads)
        thread->Stop();
    for (auto& thread : threads)
        thread->wait();
    qCInfo(lcTransport) << "stopped listening";
}

int TLQTCPServer::reapFinished()
{
    int reaped = 0;
    QMutexLocker locker(&m_threadsLock);
    for (auto it = m_threads.begin(); it != m_threads.end();) {
        // wait() makes sure the thread has finished before erase destroys it; Qt does not allow a
        // running QThread to be destroyed.
        if ((*it)->Done()) {
            (*it)->wait();
            it = m_threads.erase(it);
            ++reaped;
        } else {
            ++it;
        }
    }
    return reaped;
}

void TLQTCPServer::expireCalls()
{
    // Ended connections let go of their sockets here too, not only when the next one comes.
    const int reaped = reapFinished();
    m_endedSinceTrim += reaped;
    // Trimming waits for a pass that reaps nothing. If two passes reap 60 and 50, the count is
    // 110, and the next pass with 0 trims and starts again from 0.
    if (reaped == 0 && m_endedSinceTrim >= TrimAfterEnded) {
        // A crowd has gone: the small blocks its connections left free go back as well.
        m_endedSinceTrim = 0;
        kestrel::ProcessMemory::returnFreed({}, true);
    }
    // Shared pointers keep the links alive once the lock is released, even if their threads end
    // meanwhile.
    std::vector<std::shared_ptr<TLQLink>> links;
    {
        QMutexLocker locker(&m_threadsLock);
        links.reserve(m_threads.size());
        for (const auto& thread : m_threads) {
            if (std::shared_ptr<TLQLink> link = thread->Link())
                links.push_back(std::move(link));
        }
    }
    // Outside the lock: a completion may end its connection.
    for (const auto& link : links)
        link->ExpireCalls();
}

void TLQTCPServer::acceptPeer(int fd)
{
    // Called before the lock is taken: reapFinished locks m_threadsLock itself, and that mutex is
    // not recursive.
    reapFinished();
    QMutexLocker locker(&m_threadsLock);
    // Threads already ending do not count, so the list can be longer than ThreadPoolSize for a
    // while.
    const auto busy = std::count_if(m_threads.begin(), m_threads.end(),
                                    [](const auto& thread) { return !thread->Ending(); });
    if (busy >= ThreadPoolSize) {
        qCWarning(lcTransport) << "connection from" << LQSocket::PeerAddress(fd) << "refused: all"
                               << ThreadPoolSize << "connection threads busy";
        LQSocket::Close(fd);
        return;
    }
    if (AnonymousLimits)
        makeRoomFor(LQSocket::PeerAddress(fd));
    // The first thread whose Take succeeds has the descriptor; a new thread is started when none
    // takes it.
    for (const auto& waiting : m_threads) {
        if (waiting->Take(fd))
            return;
    }
    auto thread = std::make_unique<TLQPeerThread>(this, fd);
    thread->setStackSize(PeerThreadStackSize);
    thread->start();
    m_threads.push_back(std::move(thread));
}

void TLQTCPServer::makeRoomFor(const QString& address)
{
    // Links already shut down are on their way out and hold no slot. Threads are reused, so
    // the order of acceptance is the links' own.
    std::vector<std::shared_ptr<TLQLink>> waiting;
    int own = 0;
    for (const auto& thread : m_threads) {
        if (thread->Ending())
            continue;
        std::shared_ptr<TLQLink> link = thread->Link();
        if (!link || !link->IsAnonymous() || !link->IsOpen())
            continue;
        if (link->PeerAddress() == address)
            ++own;
        waiting.push_back(std::move(link));
    }
    const int all = int(waiting.size());
    QString victim;
    // The share per address is tested first. With the defaults, an address that already has 32
    // links waiting loses its own oldest, even if the total is far below 256.
    if (own >= MaxAnonymousPerAddress) {
        victim = address;
    } else if (all >= MaxAnonymousConnections) {
        // The address holding the most; a tie goes to the one whose oldest came first.
        QHash<QString, QPair<int, quint64>> held; // count, oldest serial
        for (const auto& link : waiting) {
            auto& [count, oldest] = held[link->PeerAddress()];
            // The first link sets the serial outright, because the entry starts at 0 and qMin
            // would keep that 0. Serials 7 and then 4 give 7, then 4.
            oldest = count++ == 0 ? link->Serial() : qMin(oldest, link->Serial());
        }
        QPair<int, quint64> best{0, 0};
        for (auto it = held.cbegin(); it != held.cend(); ++it) {
            // If two addresses hold 5 links each and their oldest serials are 12 and 9, the one
            // with 9 is chosen, whatever the order of the hash.
            if (it->first > best.first || (it->first == best.first && it->second < best.second)) {
                best = *it;
                victim = it.key();
            }
        }
    }
    if (victim.isEmpty())
        return;
    std::shared_ptr<TLQLink> oldest;
    int holds = 0;
    for (const auto& link : waiting) {
        if (link->PeerAddress() != victim)
            continue;
        ++holds;
        if (!oldest || link->Serial() < oldest->Serial())
            oldest = link;
    }
    qCInfo(lcTransport).noquote() << "oldest connection from" << victim
                                  << "ended to make room for one from" << address << ":" << victim
                                  << "holds" << holds << "of the" << all
                                  << "connections waiting for their login";
    oldest->Shutdown();
}

quint32 TLQTCPServer::newClientId() const
{
    // Random rather than counted, so an ID says nothing about its neighbours; positive, so its
    // decimal text reads the same as a signed 32-bit number; never 0 ("no ID yet").
    while (true) {
        const quint32 id = QRandomGenerator::global()->bounded(1u, 0x7FFFFFFFu);
        // PeerConnected holds m_listLock from this test until the insert, so two connections
        // cannot get the same ID.
        if (!m_connections.contains(id))
            return id;
    }
}

TLQThreadObj* TLQTCPServer::PeerConnected(const std::shared_ptr<TLQLink>& link)
{
    // Made before the list lock is taken, so a slow factory does not hold up other connections or
    // lookups. Without a factory the connection has no message module, and PeerExecute drops its
    // messages.
    std::unique_ptr<QObject> dataModule;
    if (DataModuleClass)
        dataModule = DataModuleClass();
    TLQThreadObj* threadObj = nullptr;
    int count = 0;
    {
        QMutexLocker locker(&m_listLock);
        const quint32 id = newClientId();
        threadObj = new TLQThreadObj(id, link, std::move(dataModule));
        m_connections.insert(id, threadObj);
        count = m_connections.size();
    }
    const quint32 id = threadObj->ClientID();
    qCDebug(lcTransport) << "connection" << id << "from" << link->PeerAddress();
    // With MaxConnection 10 the eleventh connection raises the signal; it is not refused here and
    // OnConnect still follows.
    if (MaxConnection > 0 && count > MaxConnection)
        emit OnMaxConnection(threadObj, id);
    emit OnConnect(threadObj, id);
    return threadObj;
}

void TLQTCPServer::PeerExecute(TLQThreadObj* threadObj, TLQLink& link, QByteArray text)
{
    TLQExectueModule* module = threadObj->ExectueModule();
    if (!module)
        return;
    LQFrame::TLQMessage message = LQFrame::Classify(std::move(text));
    switch (message.kind) {
    case LQFrame::TLQMessage::Kind::Request:
        module->ServeRequest(message.guid, std::move(message.payload));
        break;
    case LQFrame::TLQMessage::Kind::Response:
        link.FileResponse(message.guid, std::move(message.payload));
        break;
    case LQFrame::TLQMessage::Kind::Notice:
        module->raiseRead(message.text);
        break;
    }
}

void TLQTCPServer::PeerDisconnected(TLQThreadObj* threadObj, TLQLink& link)
{
    // Wake any call waiting on this client before taking the list lock: the thread that waits
    // may hold that lock.
    link.Shutdown();
    const quint32 id = threadObj->ClientID();
    // Emitted while the connection is still in the table, so a direct receiver can still use the
    // object.
    emit OnDisConnect(threadObj, id);
    QMutexLocker locker(&m_listLock);
    // Removal and deletion share one hold of the lock, so whoever holds it cannot find a freed
    // object. The ID was copied earlier because the log line below needs it after the delete.
    m_connections.remove(id);
    delete threadObj;
    qCDebug(lcTransport) << "connection" << id << "ended";
}

TLQThreadObj* TLQTCPServer::FindConnection(quint32 clientId) const
{
    // The lock is recursive, so a caller that already holds it can come in here; the pointer stays
    // valid only as long as that outer hold lasts.
    QMutexLocker locker(&m_listLock);
    return m_connections.value(clientId, nullptr);
}

QList<TLQThreadObj*> TLQTCPServer::Connections() const
{
    QMutexLocker locker(&m_listLock);
    return m_connections.values();
}

int TLQTCPServer::ConnectionCount() const
{
    QMutexLocker locker(&m_listLock);
    return m_connections.size();
}
