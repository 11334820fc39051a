#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

#include <functional>

namespace kestrel {

class ActivityLog;

// Failed logins, shared by every connection: each is written to the activity log with
// the address and the account tried, and makes later tries wait. The long waits hold per
// address and account together, so that wrong passwords from one address never lock the
// account's owner out at another; the account alone, and the address alone, only ever
// wait the short time. A try during a wait is refused at once with the time left, so no
// connection thread sleeps.
struct LoginWaits
{
    qint64 shortMs = 2000;       // after each of the first failures in a row
    int shortFailures = 3;       // how many failures in a row get the short wait
    qint64 longMs = 6'000'000;   // after every further failure (100 minutes)
    qint64 forgetMs = 6'000'000; // failures older than this no longer count
};

class LoginGuard
{
public:
    using Waits = LoginWaits;
    using Clock = std::function<qint64()>; // milliseconds, never going back

    explicit LoginGuard(ActivityLog* log = nullptr, Waits waits = {}, Clock clock = {});

    // Milliseconds the try must still wait; 0 when it may go ahead.
    qint64 remainingWait(const QString& address, const QString& account) const;
    // A refused password (or account): logs it and starts the waits. userName is what the
    // client typed, for the log only.
    void failed(const QString& address, const QString& account, const QString& userName,
                const QString& reason);
    // A successful login ends the waits of that address and account.
    void succeeded(const QString& address, const QString& account);

    // The refusal for a try during a wait.
    static QString waitMessage(qint64 remainingMs);

private:
    struct Entry
    {
        int failures = 0;
        qint64 lastFailure = 0;
        qint64 blockedUntil = 0;
    };

    qint64 now() const;
    qint64 waitAfter(int failures) const;
    void record(QHash<QString, Entry>& table, const QString& key, qint64 at, bool bounded);
    void prune(qint64 at);

    ActivityLog* m_log;
    Waits m_waits;
    Clock m_clock;
    mutable QMutex m_mutex;
    QHash<QString, Entry> m_pairs;     // address + account
    QHash<QString, Entry> m_accounts;  // account, from any address
    QHash<QString, Entry> m_addresses; // address, for any account
};

} // namespace kestrel
