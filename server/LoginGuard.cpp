#include "LoginGuard.h"

#include "ActivityLog.h"
#include "ServerLog.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <algorithm>

namespace kestrel {

namespace {
// So many remembered keys before expired ones are swept out, and the most a table keeps:
// a flood of made-up accounts cannot grow the tables for ever. Above the cap only the
// keys still waiting are kept (the others lose their count of failures).
constexpr int kSweepAbove = 4096;
constexpr int kKeepAtMost = 65536;

// User keys are 36 characters; a longer made-up one only costs its first part here.
QString accountKey(const QString& account)
{
    return account.left(64);
}

QString pairKey(const QString& address, const QString& account)
{
    return address + QChar(0) + accountKey(account);
}

// Text the client chose, made safe for one comma-separated log line.
QString logField(const QString& text)
{
    QString out = text.left(64);
    for (QChar& c : out) {
        if (c.unicode() < 0x20 || c == QLatin1Char(',') || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    }
    return out;
}
} // namespace

LoginGuard::LoginGuard(ActivityLog* log, Waits waits, Clock clock)
    : m_log(log), m_waits(waits), m_clock(std::move(clock))
{
    if (!m_clock) {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        // Start above zero so that a fresh entry (blockedUntil 0) never counts as blocked.
        m_clock = [timer] { return timer->elapsed() + 1; };
    }
}

qint64 LoginGuard::now() const
{
    return m_clock();
}

qint64 LoginGuard::waitAfter(int failures) const
{
    return failures <= m_waits.shortFailures ? m_waits.shortMs : m_waits.longMs;
}

qint64 LoginGuard::remainingWait(const QString& address, const QString& account) const
{
    const qint64 at = now();
    QMutexLocker lock(&m_mutex);
    qint64 until = 0;
    for (const auto& [table, key] :
         {std::pair{&m_pairs, pairKey(address, account)},
          std::pair{&m_accounts, accountKey(account)}, std::pair{&m_addresses, address}}) {
        const auto it = table->constFind(key);
        if (it != table->cend())
            until = std::max(until, it->blockedUntil);
    }
    return std::max<qint64>(0, until - at);
}

void LoginGuard::record(QHash<QString, Entry>& table, const QString& key, qint64 at, bool bounded)
{
    Entry& e = table[key];
    if (e.failures > 0 && at - e.lastFailure > m_waits.forgetMs)
        e.failures = 0;
    ++e.failures;
    e.lastFailure = at;
    e.blockedUntil = at + (bounded ? m_waits.shortMs : waitAfter(e.failures));
}

void LoginGuard::prune(qint64 at)
{
    for (QHash<QString, Entry>* table : {&m_pairs, &m_accounts, &m_addresses}) {
        if (table->size() <= kSweepAbove)
            continue;
        table->removeIf([&](const QHash<QString, Entry>::iterator& it) {
            return it->blockedUntil <= at && at - it->lastFailure > m_waits.forgetMs;
        });
        if (table->size() > kKeepAtMost)
            table->removeIf(
                [&](const QHash<QString, Entry>::iterator& it) { return it->blockedUntil <= at; });
    }
}

void LoginGuard::failed(const QString& address, const QString& account, const QString& userName,
                        const QString& reason)
{
    const qint64 at = now();
    qint64 wait = 0;
    {
        QMutexLocker lock(&m_mutex);
        prune(at);
        record(m_pairs, pairKey(address, account), at, false);
        record(m_accounts, accountKey(account), at, true);
        record(m_addresses, address, at, true);
        wait = m_pairs.value(pairKey(address, account)).blockedUntil - at;
    }
    const QString who =
        logField(userName) + QLatin1Char('(') + logField(account) + QLatin1Char(')');
    qCWarning(lcServer).noquote() << "login failed from" << address << "for" << who << ":" << reason
                                  << "- next try in" << wait << "ms";
    if (m_log)
        m_log->write(QDateTime::currentDateTime(), address,
                     QStringLiteral("登录失败: %1").arg(logField(reason)), who);
}

void LoginGuard::succeeded(const QString& address, const QString& account)
{
    QMutexLocker lock(&m_mutex);
    m_pairs.remove(pairKey(address, account));
    m_accounts.remove(accountKey(account));
    m_addresses.remove(address);
}

QString LoginGuard::waitMessage(qint64 remainingMs)
{
    const qint64 seconds = (remainingMs + 999) / 1000;
    return QStringLiteral("登录失败次数过多，请在 %1 秒后再试").arg(seconds);
}

} // namespace kestrel
