/*
 * Connects one client's link with the server's code in both directions. A request from the client
 * goes through ServeRequest to Invoker, and its answer returns over the same link under the same
 * call ID. Calls to the client run through small conveyance objects that hold their own reference
 * to the link, either waiting for the answer or passing it to a completion. Bind must have
 * supplied the link first; until then sends throw, Connected is false and requests are dropped.
 */
#include "TLQExectueModule.h"

#include "ELQError.h"
#include "LQTransportLog.h"
#include "TLQLink.h"

#include <QThread>

TLQExectueModule::TLQExectueModule(QObject* parent) : QObject(parent) {}

TLQExectueModule::~TLQExectueModule() = default;

void TLQExectueModule::Bind(std::shared_ptr<TLQLink> link, TLQThreadObj* threadObj,
                            quint32 clientId, QThread* readerThread)
{
    // All four values change under one lock, so a conveyance made meanwhile cannot pair a new link
    // with the old reader thread.
    QMutexLocker locker(&m_bindLock);
    m_link = std::move(link);
    m_threadObj = threadObj;
    m_clientId = clientId;
    m_readerThread = readerThread;
}

std::shared_ptr<TLQLink> TLQExectueModule::link() const
{
    QMutexLocker locker(&m_bindLock);
    // The caller gets its own reference, so the link outlives a Bind that replaces it, and no lock
    // is held during a slow socket write.
    return m_link;
}

bool TLQExectueModule::Connected() const
{
    const std::shared_ptr<TLQLink> current = link();
    return current && current->IsOpen();
}

void TLQExectueModule::ServeRequest(const QByteArray& callId, QByteArray soapText)
{
    // Without a dispatcher the request is dropped and no answer is sent.
    if (!Invoker)
        return;
    const std::shared_ptr<TLQLink> current = link();
    if (!current)
        return;
    TLQCallContext context;
    {
        QMutexLocker locker(&m_bindLock);
        context.ClientID = m_clientId;
        context.ThreadObj = m_threadObj;
    }
    context.PeerAddress = current->PeerAddress();
    QByteArray response;
    try {
        Invoker->DispatchRequest(std::move(soapText), response, context);
        TLQOutgoingText answer(response);
        answer.VouchNoMarkerLine(); // the dispatcher's promise
        current->SendResponse(callId, answer);
    } catch (const std::exception& e) {
        qCWarning(lcTransport) << "serving a request of" << context.PeerAddress
                               << "failed:" << e.what();
    }
}

// Returns the ID made for this request, not the answer, and does not wait for one.
QByteArray TLQExectueModule::SendRequest(const QByteArray& data)
{
    const std::shared_ptr<TLQLink> current = link();
    if (!current)
        throw ELQConnectionError(TLQLink::NotConnectedError());
    return current->SendRequest(data);
}

void TLQExectueModule::SendResponse(const QByteArray& callId, const QByteArray& data)
{
    const std::shared_ptr<TLQLink> current = link();
    if (!current)
        throw ELQConnectionError(TLQLink::NotConnectedError());
    current->SendResponse(callId, data);
}

void TLQExectueModule::SendText(const QByteArray& text)
{
    const std::shared_ptr<TLQLink> current = link();
    if (!current)
        throw ELQConnectionError(TLQLink::NotConnectedError());
    current->SendText(text);
}

bool TLQExectueModule::Execute(const QByteArray& request, QByteArray& response)
{
    // The temporary conveyance keeps the link alive for the whole call, and the bind lock is
    // already free when the wait begins.
    return DetachedConveyance()->Execute(request, response);
}

bool TLQExectueModule::ExecutePieces(const TLQOutgoingText& request, QByteArray& response)
{
    return DetachedConveyance()->ExecutePieces(request, response);
}

namespace {
class DetachedLinkConveyance : public ILQConveyance
{
public:
    DetachedLinkConveyance(std::shared_ptr<TLQLink> link, QThread* readerThread, int timeoutMs)
        : m_link(std::move(link)), m_readerThread(readerThread), m_timeoutMs(timeoutMs)
    {
    }
    bool Execute(const QByteArray& request, QByteArray& response) override
    {
        return ExecutePieces(TLQOutgoingText(request), response);
    }
    bool ExecutePieces(const TLQOutgoingText& request, QByteArray& response) override
    {
        if (!m_link)
            throw ELQConnectionError(TLQLink::NotConnectedError());
        // Checked before anything is written, so a refused call leaves no request at the client.
        if (m_readerThread == QThread::currentThread())
            throw ELQError(QStringLiteral("不能在连接自己的线程中调用客户端"));
        m_link->Call(request, response, m_timeoutMs);
        return true;
    }

private:
    std::shared_ptr<TLQLink> m_link;
    QThread* m_readerThread;
    int m_timeoutMs;
};

// Good for one call only, because Execute moves the completion out.
class AsyncLinkConveyance : public ILQConveyance
{
public:
    AsyncLinkConveyance(std::shared_ptr<TLQLink> link, int timeoutMs,
                        TLQPendingCalls::Completion completion)
        : m_link(std::move(link)), m_timeoutMs(timeoutMs), m_completion(std::move(completion))
    {
    }
    bool Execute(const QByteArray& request, QByteArray&) override
    {
        // A missing link still runs the completion, at once and on the calling thread, so whoever
        // waits for the outcome always hears of it.
        if (!m_link)
            m_completion(TLQPendingCalls::Outcome::Closed, {});
        else
            m_link->CallAsync(request, m_timeoutMs, std::move(m_completion));
        return false;
    }

private:
    std::shared_ptr<TLQLink> m_link;
    int m_timeoutMs;
    TLQPendingCalls::Completion m_completion;
};
} // namespace

std::unique_ptr<ILQConveyance>
TLQExectueModule::AsyncConveyance(TLQPendingCalls::Completion completion) const
{
    QMutexLocker locker(&m_bindLock);
    // Link and timeout are taken as they are now; a later Bind or change of CallTimeout does not
    // reach a conveyance already made.
    return std::make_unique<AsyncLinkConveyance>(m_link, CallTimeout, std::move(completion));
}

std::unique_ptr<ILQConveyance> TLQExectueModule::DetachedConveyance() const
{
    QMutexLocker locker(&m_bindLock);
    return std::make_unique<DetachedLinkConveyance>(m_link, m_readerThread, CallTimeout);
}

void TLQExectueModule::raiseRead(const QByteArray& data)
{
    emit OnRead(m_threadObj, data);
}
