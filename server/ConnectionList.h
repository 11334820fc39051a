#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

namespace kestrel {

// The server window's list of connections, one row per connection in the order they
// came, with the user logged in on each. The window shows it; the rules live here.
class ConnectionList : public QObject
{
    Q_OBJECT
public:
    struct Row
    {
        int clientId = 0;
        QString userName; // "未知" until login
        QString address;
        QDateTime time; // of connecting, then of login
        QString status; // "正在登陆..." until login, then "已登陆"
        QString extension;
        QString userId;
    };

    static const QString kUnknownUser; // 未知
    static const QString kLoggingIn;   // 正在登陆...
    static const QString kLoggedIn;    // 已登陆

    using QObject::QObject;

    const QList<Row>& rows() const { return m_rows; }
    int count() const { return int(m_rows.size()); }
    int indexOf(int clientId) const;

    void add(int clientId, const QString& address, const QDateTime& time);
    bool markLoggedIn(int clientId, const QString& userName, const QString& extension,
                      const QString& userId, const QDateTime& time);
    std::optional<Row> remove(int clientId);
    void clear();

    // The online list: the user keys of the logged-in rows in list order, joined as a
    // message's recipients are.
    QString onlineList() const;
    // The connections a message goes to: for each recipient (a user key) in order, every
    // logged-in row of that user, in list order (a user on two connections gets it on
    // both); each connection once, however often its user is named.
    QList<int> relayTargets(const QStringList& recipients) const;
    // "共 N 个客户端".
    QString statusText() const;
    static QString timeText(const QDateTime& time);

signals:
    void rowAdded(int index);
    void rowChanged(int index);
    void rowRemoved(int index);
    void cleared();

private:
    QList<Row> m_rows;
};

} // namespace kestrel
