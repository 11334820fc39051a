/*
 * Passes database jobs from waiting callers to a fixed set of worker threads through one queue
 * under m_lock. run queues a pointer to a Task on its own stack and sleeps until a worker marks it
 * done. work takes tasks in order, and runOn opens or reopens that worker's session and runs the
 * job. A failure travels back as an exception_ptr and is thrown again in the caller's thread.
 */
#include "PreLoginSessions.h"

#include "DatabaseUnavailable.h"
#include "ServerLog.h"
#include "TDataModule2.h"

#include <DataOperations.h>
#include <DataOpsError.h>
#include <DatabaseSession.h>

#include <QSqlDatabase>

namespace kestrel {

PreLoginSessions::PreLoginSessions(DatabaseSettings database, QueryCatalogue catalogue,
                                   int sessions)
    : m_database(std::move(database)), m_catalogue(std::move(catalogue))
{
    for (int i = 0; i < qMax(1, sessions); ++i)
        m_workers.emplace_back([this, i] { work(i); });
}

PreLoginSessions::~PreLoginSessions()
{
    {
        std::lock_guard lock(m_lock);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& worker : m_workers)
        worker.join();
}

void PreLoginSessions::run(Job job)
{
    Task task{std::move(job), nullptr, false};
    std::unique_lock lock(m_lock);
    if (m_stopping)
        throw DataOpsError(QStringLiteral("服务器正在停止"));
    m_queue.push_back(&task);
    m_wake.notify_one();
    m_finished.wait(lock, [&] { return task.done; });
    if (task.failure)
        std::rethrow_exception(task.failure);
}

void PreLoginSessions::runOn(std::unique_ptr<DataOperations>& ops, int index, Task& task)
{
    const QString name = QStringLiteral("kestrel-prelogin-%1").arg(index);
    const DatabaseSession::Opener opener = [](QSqlDatabase& db, QString* error) {
        return OpenApplicationDatabase(db, error);
    };
    QString error;
    if (!ops) {
        QSqlDatabase db = m_database.addConnection(name);
        if (!OpenApplicationDatabase(db, &error))
            throw DatabaseUnavailable(
                DatabaseSession::nonEmpty(error, QStringLiteral("无法连接数据库")));
        // ops is set only once the database is open, so after a failed attempt the next job tries
        // to connect again.
        ops = std::make_unique<DataOperations>(db, m_catalogue);
    }
    if (!DatabaseSession::ensureOpen(ops->database(), opener, &error))
        throw DatabaseUnavailable(error);
    try {
        task.job(*ops);
    } catch (const DataOpsError&) {
        const DatabaseSession::State state =
            DatabaseSession::recover(ops->database(), opener, &error);
        if (state == DatabaseSession::State::Down)
            throw DatabaseUnavailable(error);
        if (state == DatabaseSession::State::Alive)
            throw;
        task.job(*ops); // the session was lost: the read runs once more on the new one
    }
}

void PreLoginSessions::work(int index)
{
    std::unique_ptr<DataOperations> ops;
    while (true) {
        Task* task = nullptr;
        {
            std::unique_lock lock(m_lock);
            m_wake.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
            // Stopping alone does not end the loop: jobs queued before the stop still run, so
            // their callers are not left waiting.
            if (m_queue.empty())
                break;
            task = m_queue.front();
            m_queue.pop_front();
        }
        try {
            runOn(ops, index, *task);
        } catch (...) {
            task->failure = std::current_exception();
        }
        {
            // done is set under the lock so the caller cannot miss it between its test and its
            // sleep; from then on the task may be gone with the caller's stack frame.
            std::lock_guard lock(m_lock);
            task->done = true;
        }
        m_finished.notify_all();
    }
    if (ops) {
        // Qt wants no QSqlDatabase left on a connection when it is removed, so the name is copied
        // and ops destroyed first.
        const QString name = ops->database().connectionName();
        ops->database().close();
        ops.reset();
        QSqlDatabase::removeDatabase(name);
    }
}

} // namespace kestrel
