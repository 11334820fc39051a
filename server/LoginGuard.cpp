#include "LoginGuard.h"

#include "ActivityLog.h"
#include "ServerLog.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <algorithm>

namespace kestrel {

namespace {
// So many remembered pairs before expired ones are swept out, and the most the table keeps:
// a flood of made-up accounts cannot grow it for ever. Above the cap only the pairs still
// waiting are kept (the others lose their count of failures).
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
    qint64 wait = m_waits.firstMs;
    for (int i = 1; i < failures && wait < m_waits.longestMs; ++i)
        wait *= 2;
    return std::min(wait, m_waits.longestMs);
}

qint64 LoginGuard::remainingWait(const QString& address, const QString& account) const
{
    const qint64 at = now();
    QMutexLocker lock(&m_mutex);
    const auto it = m_pairs.constFind(pairKey(address, account));
    return it == m_pairs.cend() ? 0 : std::max<qint64>(0, it->blockedUntil - at);
}

void LoginGuard::prune(qint64 at)
{
    if (m_pairs.size() <= kSweepAbove)
        return;
    m_pairs.removeIf([&](const QHash<QString, Entry>::iterator& it) {
        return it->blockedUntil <= at && at - it->lastFailure > m_waits.forgetMs;
    });
    if (m_pairs.size() > kKeepAtMost)
        m_pairs.removeIf(
            [&](const QHash<QString, Entry>::iterator& it) { return it->blockedUntil <= at; });
}

void LoginGuard::failed(const QString& address, const QString& account, const QString& userName,
                        const QString& reason)
{
    const qint64 at = now();
    qint64 wait = 0;
    {
        QMutexLocker lock(&m_mutex);
        prune(at);
        Entry& e = m_pairs[pairKey(address, account)];
        if (e.failures > 0 && at - e.lastFailure > m_waits.forgetMs)
            e.failures = 0;
        ++e.failures;
        e.lastFailure = at;
        wait = waitAfter(e.failures);
        e.blockedUntil = at + wait;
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
}

QString LoginGuard::waitMessage(qint64 remainingMs)
{
    const qint64 seconds = (remainingMs + 999) / 1000;
    return QStringLiteral("登录失败次数过多，请在 %1 秒后再试").arg(seconds);
}

} // namespace kestrel
