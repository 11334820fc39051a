#include "SessionPool.h"

#include "DatabaseUnavailable.h"
#include "ServerLog.h"
#include "TDataModule2.h"

#include <DataOperations.h>
#include <DataOpsError.h>
#include <DatabaseSession.h>

#include <QSqlDatabase>
#include <QSqlDriver>

#include <libpq-fe.h>

#include <algorithm>
#include <chrono>

namespace kestrel {

struct SessionPool::Task
{
    const Job* job = nullptr;
    Kind kind = Kind::Read;
    std::exception_ptr failure;
    bool taken = false;
    bool done = false;
    std::condition_variable finished;
};

struct SessionPool::Worker
{
    int index = 0;
    std::unique_ptr<DataOperations> ops;
    int checkedLosses = 0;
    std::thread thread;
};

namespace {
const DatabaseSession::Opener kOpener = [](QSqlDatabase& db, QString* error) {
    return OpenApplicationDatabase(db, error);
};

// libpq's own view of the session; no round trip.
PGconn* pgConnection(QSqlDatabase& db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // The driver names the type by its struct, older ones by the typedef.
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(handle.constData());
}
} // namespace

SessionPool::SessionPool(DatabaseSettings database, QueryCatalogue catalogue, Options options)
    : m_database(std::move(database)), m_catalogue(std::move(catalogue)),
      m_options(std::move(options))
{
    // Connection names are the process's: two pools (two listeners in one process) must
    // never take each other's.
    static std::atomic<int> pools{0};
    m_options.name += QStringLiteral("-%1").arg(++pools);
    const int sessions = std::max(1, m_options.sessions);
    for (int i = 0; i < sessions; ++i) {
        auto worker = std::make_unique<Worker>();
        worker->index = i;
        m_workers.push_back(std::move(worker));
    }
    for (auto& worker : m_workers)
        worker->thread = std::thread([this, w = worker.get()] { work(*w); });
}

SessionPool::~SessionPool()
{
    {
        std::lock_guard lock(m_lock);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (auto& worker : m_workers)
        worker->thread.join();
}

QString SessionPool::busyMessage(int waitLimitMs)
{
    return QStringLiteral("服务器繁忙：等待数据库会话已超过 %1 秒，请稍后再试")
        .arg((waitLimitMs + 999) / 1000);
}

void SessionPool::run(Kind kind, const Job& job)
{
    Task task;
    task.job = &job;
    task.kind = kind;
    std::unique_lock lock(m_lock);
    if (m_stopping)
        throw DataOpsError(QStringLiteral("服务器正在停止"));
    m_queue.push_back(&task);
    m_wake.notify_one();
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(m_options.waitLimitMs);
    if (!task.finished.wait_until(lock, deadline, [&] { return task.done; }) && !task.taken) {
        m_queue.erase(std::find(m_queue.begin(), m_queue.end(), &task));
        lock.unlock();
        qCWarning(lcServer) << "no free database session of" << size() << "in"
                            << m_options.waitLimitMs << "ms; a call was turned away";
        throw DataOpsError(busyMessage(m_options.waitLimitMs));
    }
    // Taken by a worker: it runs to its end, however long that takes.
    task.finished.wait(lock, [&] { return task.done; });
    if (task.failure)
        std::rethrow_exception(task.failure);
}

bool SessionPool::open(QString* error)
{
    try {
        run(Kind::Read, [](DataOperations&) {});
    } catch (const DataOpsError& e) {
        *error = e.message();
        return false;
    }
    return true;
}

void SessionPool::sessionLost(Worker& worker)
{
    worker.checkedLosses = ++m_losses;
}

void SessionPool::prepare(Worker& worker)
{
    QString error;
    if (!worker.ops) {
        const QString name = QStringLiteral("%1-%2").arg(m_options.name).arg(worker.index);
        bool opened = false;
        {
            QSqlDatabase db = m_database.addConnection(name);
            opened = OpenApplicationDatabase(db, &error);
            if (opened)
                worker.ops = std::make_unique<DataOperations>(db, m_catalogue);
        }
        if (!opened) {
            QSqlDatabase::removeDatabase(name);
            throw DatabaseUnavailable(
                QStringLiteral("无法连接数据库：%1")
                    .arg(DatabaseSession::nonEmpty(error, QStringLiteral("未知原因"))));
        }
        worker.ops->setWriteRules(m_options.writeRules);
        worker.checkedLosses = m_losses;
        return;
    }
    QSqlDatabase& db = worker.ops->database();
    if (!DatabaseSession::ensureOpen(db, kOpener, &error))
        throw DatabaseUnavailable(QStringLiteral("数据库连接已断开：%1").arg(error));
    const int losses = m_losses;
    if (worker.checkedLosses == losses)
        return;
    // Another session was found lost since this one last answered: most likely this one
    // went with it, and a write must not be the statement that finds out.
    worker.checkedLosses = losses;
    if (DatabaseSession::recover(db, kOpener, &error) == DatabaseSession::State::Down)
        throw DatabaseUnavailable(QStringLiteral("数据库连接已断开：%1").arg(error));
}

void SessionPool::finishCall(Worker& worker)
{
    if (!worker.ops)
        return;
    QSqlDatabase& db = worker.ops->database();
    PGconn* conn = pgConnection(db);
    if (!conn)
        return;
    const PGTransactionStatusType status = PQtransactionStatus(conn);
    if (status != PQTRANS_INTRANS && status != PQTRANS_INERROR)
        return;
    // The next job may be another user's: nothing of this call may stay behind.
    qCWarning(lcServer) << "a call left a transaction open on" << db.connectionName()
                        << "; rolled back";
    db.rollback();
}

void SessionPool::runOn(Worker& worker, Task& task)
{
    prepare(worker);
    struct CallEnd
    {
        SessionPool* pool;
        Worker& worker;
        ~CallEnd() { pool->finishCall(worker); }
    } end{this, worker};
    QString error;
    try {
        (*task.job)(*worker.ops);
        return;
    } catch (const DataOpsError& e) {
        if (task.kind == Kind::Write) {
            // What reaches the client is the database's own message, never an empty one; the
            // session is replaced now so that the next call finds a working one.
            const QString message =
                DatabaseSession::nonEmpty(e.message(), QStringLiteral("数据库写入失败"));
            const DatabaseSession::State state =
                DatabaseSession::recover(worker.ops->database(), kOpener, &error);
            if (state != DatabaseSession::State::Alive)
                sessionLost(worker);
            if (state == DatabaseSession::State::Down)
                qCWarning(lcServer).noquote() << "database session not replaced:" << error;
            throw DataOpsError(message);
        }
        const DatabaseSession::State state =
            DatabaseSession::recover(worker.ops->database(), kOpener, &error);
        if (state == DatabaseSession::State::Alive)
            throw;
        sessionLost(worker);
        if (state == DatabaseSession::State::Down)
            throw DatabaseUnavailable(QStringLiteral("数据库连接已断开：%1").arg(error));
        qCInfo(lcServer) << worker.ops->database().connectionName()
                         << "works on a new database session";
    }
    (*task.job)(*worker.ops); // the session was lost: the read runs once more on the new one
}

void SessionPool::work(Worker& worker)
{
    while (true) {
        Task* task = nullptr;
        {
            std::unique_lock lock(m_lock);
            m_wake.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty())
                break;
            task = m_queue.front();
            m_queue.pop_front();
            task->taken = true;
        }
        std::exception_ptr failure;
        try {
            runOn(worker, *task);
        } catch (...) {
            failure = std::current_exception();
        }
        {
            std::lock_guard lock(m_lock);
            task->failure = failure;
            task->done = true;
            // Under the lock: once done is seen the caller may leave, and the task with it.
            task->finished.notify_one();
        }
    }
    if (worker.ops) {
        const QString name = worker.ops->database().connectionName();
        worker.ops->database().close();
        worker.ops.reset();
        QSqlDatabase::removeDatabase(name);
    }
}

} // namespace kestrel
