#pragma once

#include "ServerSettings.h"

#include <QueryCatalogue.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kestrel {

class DataOperations;

// The database work of connections that have not logged in yet (the password check and the
// named queries marked for use before login) runs on these few shared sessions, so an
// anonymous connection holds no database session of its own and a crowd of them cannot take
// the database's connection slots. Each worker thread owns one session, opened on its first
// job; a job whose session turns out lost runs once more on a fresh one.
class PreLoginSessions
{
public:
    using Job = std::function<void(DataOperations& ops)>;

    PreLoginSessions(DatabaseSettings database, QueryCatalogue catalogue, int sessions);
    ~PreLoginSessions();
    PreLoginSessions(const PreLoginSessions&) = delete;
    PreLoginSessions& operator=(const PreLoginSessions&) = delete;

    // Runs a reading job on one of the sessions and waits for it; its exception (DataOpsError
    // for refusals and database failures) reaches the caller.
    void run(Job job);
    int size() const { return int(m_workers.size()); }

private:
    struct Task
    {
        Job job;
        std::exception_ptr failure;
        bool done = false;
    };
    void work(int index);
    void runOn(std::unique_ptr<DataOperations>& ops, int index, Task& task);

    DatabaseSettings m_database;
    QueryCatalogue m_catalogue;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_finished;
    std::deque<Task*> m_queue;
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};

} // namespace kestrel
