#pragma once

#include <QList>
#include <QMutex>
#include <QSqlDatabase>
#include <QString>
#include <QWaitCondition>

#include <memory>

// The database connections of the object services: PostgreSQL connections made from the
// section [MSConnection] of Config.ini (HostName, Port, Database, User_Name, Password; the
// password scrambled like the other settings files' passwords). Between 5 and 100
// connections; each is lent to one user at a time, so no two transactions ever share a
// connection; when all 100 are lent, a caller waits for one to come back.
class TLQConnectionPool
{
public:
    static constexpr int kMinConnections = 5;
    static constexpr int kMaxConnections = 100;

    struct Settings
    {
        QString host = QStringLiteral("127.0.0.1");
        int port = 5432;
        QString database;
        QString user;
        QString password;
    };

    // Reads the settings and opens the first connections. Throws ELQError "Can not open
    // configure file, please check the file" or "Connect DataBase Fail, detail Message: ...".
    explicit TLQConnectionPool(const QString& configPath);
    explicit TLQConnectionPool(const Settings& settings);
    ~TLQConnectionPool();

    // The pool of the process, made on first use from Config.ini beside the program.
    static TLQConnectionPool& Instance();
    static Settings ReadSettings(const QString& configPath);

    // A lent connection, given back when it goes out of scope.
    class Lease
    {
    public:
        Lease(TLQConnectionPool* pool, int slot) : m_pool(pool), m_slot(slot) {}
        Lease(Lease&& other) noexcept : m_pool(other.m_pool), m_slot(other.m_slot)
        {
            other.m_pool = nullptr;
        }
        Lease(const Lease&) = delete;
        ~Lease();
        QSqlDatabase Database() const;

    private:
        TLQConnectionPool* m_pool;
        int m_slot;
    };
    Lease GetConnection();
    int ConnectionCount() const;
    int UseCount(int slot) const;

private:
    struct Slot
    {
        QString name;
        QSqlDatabase db;
        int useCount = 0;     // lent right now (0 or 1)
        quint64 lendings = 0; // over its life: the least lent idle one goes first
    };
    void openConnection(); // under m_lock
    void giveBack(int slot);
    void closeAll(); // under m_lock

    Settings m_settings;
    QString m_prefix;
    mutable QMutex m_lock;
    QWaitCondition m_returned;
    QList<Slot> m_slots;
};
