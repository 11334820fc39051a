#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

#include <functional>

namespace kestrel {

class ActivityLog;

// Failed logins, shared by every connection: each is written to the activity log with
// the address and the account tried, and makes later tries of that account from that
// address wait. The waits hold for the pair alone: an office behind one address, or every
// user of the relay tunnel on 127.0.0.1, is never held up by somebody else's wrong
// passwords, nor the account's owner by wrong passwords from another address. They grow
// with the failures in a row and stop growing at a minute, so an attacker cannot lock the
// owner out for long; the long wait of the login window stays with the window. A try during
// a wait is refused at once with the time left, so no connection thread sleeps.
struct LoginWaits
{
    qint64 firstMs = 2000;       // after the first failure; each further one doubles it
    qint64 longestMs = 60000;    // the most a wait grows to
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
    // A refused password (or account): logs it and starts the wait. userName is what the
    // client typed, for the log only.
    void failed(const QString& address, const QString& account, const QString& userName,
                const QString& reason);
    // A successful login ends the wait of that address and account.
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
    void prune(qint64 at);

    ActivityLog* m_log;
    Waits m_waits;
    Clock m_clock;
    mutable QMutex m_mutex;
    QHash<QString, Entry> m_pairs; // address + account
};

} // namespace kestrel
