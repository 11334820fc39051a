#pragma once

#include "ServerSettings.h"

#include <QueryCatalogue.h>
#include <WriteRules.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kestrel {

class DataOperations;

// A few database sessions shared by many connections. Each worker thread owns one session
// (opened on its first job) and runs one job at a time, in the order they came; a caller
// waits for its job. So the number of sessions the server holds is the number of workers,
// however many clients are connected, and a job must leave nothing of its caller on the
// session: no open transaction survives it (one left open is rolled back and logged), and
// everything the checks need (the caller's key, the session values) travels with the job.
//
// A session lost under a job (the database restarted, an administrator ended it) is
// replaced: a reading job then runs once more on the new one, a writing job fails with the
// database's message. The other workers test their own sessions before their next job,
// since whatever ended one session has usually ended them all.
class SessionPool
{
public:
    using Job = std::function<void(DataOperations& ops)>;
    enum class Kind
    {
        Read, // may run twice: once more after its session was lost
        Write // runs at most once
    };
    struct Options
    {
        QString name; // the prefix of the sessions' connection names
        int sessions = 1;
        int waitLimitMs = 30000; // longest wait for a free session
        // The write rules every session checks updates against (none: names only).
        std::shared_ptr<const WriteRules> writeRules;
    };

    SessionPool(DatabaseSettings database, QueryCatalogue catalogue, Options options);
    ~SessionPool();
    SessionPool(const SessionPool&) = delete;
    SessionPool& operator=(const SessionPool&) = delete;

    // Runs job on one of the sessions and waits for it; its exception reaches the caller.
    // DatabaseUnavailable when no session can be opened; DataOpsError with busyMessage()
    // when no session came free within the wait limit (the job did not run then).
    void run(Kind kind, const Job& job);
    // Opens one session now (a job that does nothing); false with the reason.
    bool open(QString* error);

    int size() const { return int(m_workers.size()); }
    int waitLimitMs() const { return m_options.waitLimitMs; }
    static QString busyMessage(int waitLimitMs);

private:
    struct Task;
    struct Worker;
    void work(Worker& worker);
    void runOn(Worker& worker, Task& task);
    void prepare(Worker& worker);
    void finishCall(Worker& worker);
    void sessionLost(Worker& worker);

    DatabaseSettings m_database;
    QueryCatalogue m_catalogue;
    Options m_options;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Task*> m_queue;
    bool m_stopping = false;
    // Counts the sessions found lost; a worker that has not looked since tests its own.
    std::atomic<int> m_losses{0};
    std::vector<std::unique_ptr<Worker>> m_workers;
};

} // namespace kestrel
