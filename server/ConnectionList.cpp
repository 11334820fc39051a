/*
 * Keeps the connections in a list in order of arrival and tells its watchers of changes by row
 * index. A row is added as not logged in, turned into a logged-in one by markLoggedIn and taken
 * out by remove, each found by client id. Every signal goes out after the list has changed. The
 * status text doubles as the login state: onlineList and relayTargets pass over rows whose status
 * is not kLoggedIn.
 */
#include "ConnectionList.h"

#include <TCommBlock.h>

#include <QSet>

namespace kestrel {

const QString ConnectionList::kUnknownUser = QStringLiteral("未知");
const QString ConnectionList::kLoggingIn = QStringLiteral("正在登陆...");
const QString ConnectionList::kLoggedIn = QStringLiteral("已登陆");

int ConnectionList::indexOf(int clientId) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].clientId == clientId)
            return i;
    }
    return -1;
}

void ConnectionList::add(int clientId, const QString& address, const QDateTime& time)
{
    m_rows.append(Row{clientId, kUnknownUser, address, time, kLoggingIn, {}, {}});
    emit rowAdded(int(m_rows.size()) - 1);
}

bool ConnectionList::markLoggedIn(int clientId, const QString& userName, const QString& extension,
                                  const QString& userId, const QDateTime& time)
{
    const int i = indexOf(clientId);
    if (i < 0)
        return false;
    Row& row = m_rows[i];
    row.userName = userName;
    row.time = time;
    row.status = kLoggedIn;
    row.extension = extension;
    row.userId = userId;
    emit rowChanged(i);
    return true;
}

std::optional<ConnectionList::Row> ConnectionList::remove(int clientId)
{
    const int i = indexOf(clientId);
    if (i < 0)
        return std::nullopt;
    // The signal carries the index the row had; by then the rows after it have moved up by one.
    Row row = m_rows.takeAt(i);
    emit rowRemoved(i);
    return row;
}

void ConnectionList::clear()
{
    m_rows.clear();
    emit cleared();
}

QString ConnectionList::onlineList() const
{
    QStringList ids;
    for (const Row& row : m_rows) {
        if (row.status == kLoggedIn)
            ids.append(row.userId);
    }
    return TCommBlock::joinRecipients(ids);
}

// With rows 1 (user A), 2 (user B) and 3 (user A), the recipients A, B, A give 1, 3, 2: the second
// A finds both its connections already taken.
QList<int> ConnectionList::relayTargets(const QStringList& recipients) const
{
    QList<int> out;
    QSet<int> taken;
    for (const QString& recipient : recipients) {
        for (const Row& row : m_rows) {
            if (row.status == kLoggedIn && row.userId == recipient &&
                !taken.contains(row.clientId)) {
                taken.insert(row.clientId);
                out.append(row.clientId);
            }
        }
    }
    return out;
}

QString ConnectionList::statusText() const
{
    return QStringLiteral("共 %1 个客户端").arg(m_rows.size());
}

QString ConnectionList::timeText(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace kestrel
