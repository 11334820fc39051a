/*
 * Opens and lends PostgreSQL connections, each held in a slot that records whether it is lent and
 * how often it has been. GetConnection picks or opens a slot and returns a Lease, whose destructor
 * hands the slot back and wakes a waiting caller. Slots are only appended until closeAll, so the
 * index a Lease keeps stays valid for the pool's life. The pool must therefore outlive its leases.
 */
#include "TLQConnectionPool.h"

#include "ObjectServiceLog.h"

#include <ELQError.h>
#include <PgSession.h>
#include <TextScrambler.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QSqlError>
#include <QUuid>

TLQConnectionPool::Settings TLQConnectionPool::ReadSettings(const QString& configPath)
{
    // Checked by hand because QSettings treats a missing file as empty settings, not as an error.
    const QFileInfo info(configPath);
    if (!info.isFile() || !info.isReadable())
        throw ELQError(QStringLiteral("Can not open configure file, please check the file"));
    QSettings ini(configPath, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        throw ELQError(QStringLiteral("Can not open configure file, please check the file"));
    ini.beginGroup(QStringLiteral("MSConnection"));
    Settings s;
    // A missing HostName or Port keeps the default from Settings; the other keys come back empty.
    s.host = ini.value(QStringLiteral("HostName"), s.host).toString();
    s.port = ini.value(QStringLiteral("Port"), s.port).toInt();
    s.database = ini.value(QStringLiteral("Database")).toString();
    s.user = ini.value(QStringLiteral("User_Name")).toString();
    s.password = kestrel::UnscrambleSettingText(ini.value(QStringLiteral("Password")).toString());
    return s;
}

TLQConnectionPool::TLQConnectionPool(const QString& configPath)
    : TLQConnectionPool(ReadSettings(configPath))
{
}

TLQConnectionPool::TLQConnectionPool(const Settings& settings)
    : m_settings(settings),
      m_prefix(QStringLiteral("kestrel-objectpool-") + QUuid::createUuid().toString(QUuid::Id128))
{
    QMutexLocker lock(&m_lock);
    try {
        while (m_slots.size() < kMinConnections)
            openConnection();
    } catch (...) {
        // The destructor does not run when a constructor throws, so connections already opened
        // must be closed here.
        closeAll();
        throw;
    }
}

TLQConnectionPool::~TLQConnectionPool()
{
    QMutexLocker lock(&m_lock);
    closeAll();
}

void TLQConnectionPool::closeAll()
{
    QStringList names;
    for (Slot& slot : m_slots) {
        slot.db.close();
        // Qt expects no handle to remain when a connection is removed, so every slot drops its own
        // first and the names are kept for the second loop.
        slot.db = QSqlDatabase();
        names << slot.name;
    }
    m_slots.clear();
    for (const QString& name : names)
        QSqlDatabase::removeDatabase(name);
}

TLQConnectionPool& TLQConnectionPool::Instance()
{
    // A function-local static: concurrent first calls build one pool, and if the constructor
    // throws, the next call tries again. The application object must exist by then, as the path
    // comes from it.
    static TLQConnectionPool pool(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Config.ini")));
    return pool;
}

void TLQConnectionPool::openConnection()
{
    // The slot count makes the name unique within the pool, and the random prefix separates pools
    // in one process.
    const QString name = m_prefix + QLatin1Char('-') + QString::number(m_slots.size());
    QString error;
    QSqlDatabase db;
    {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(m_settings.host);
        db.setPort(m_settings.port);
        db.setDatabaseName(m_settings.database);
        db.setUserName(m_settings.user);
        db.setPassword(m_settings.password);
        db.setConnectOptions(kestrel::PgSession::connectOptions());
        if (!db.open())
            error = db.lastError().text();
        else if (!kestrel::PgSession::require(db, &error))
            db.close();
    }
    if (!error.isEmpty()) {
        // Release the handle before removing the connection. Nothing has been appended yet, so a
        // failure leaves m_slots unchanged.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        qCWarning(lcObjectService).noquote() << "pool connection failed:" << error;
        throw ELQError(QStringLiteral("Connect DataBase Fail, detail Message: ") + error);
    }
    m_slots.append({name, db, 0, 0});
}

TLQConnectionPool::Lease TLQConnectionPool::GetConnection()
{
    QMutexLocker lock(&m_lock);
    while (true) {
        // Picks the idle slot with the fewest lendings, the lowest index on a tie. With lendings
        // 3, 1, 2 and slot 1 in use, slot 2 is chosen.
        int best = -1;
        for (int i = 0; i < m_slots.size(); ++i) {
            if (m_slots.at(i).useCount == 0 &&
                (best < 0 || m_slots.at(i).lendings < m_slots.at(best).lendings))
                best = i;
        }
        // Grows by one only when every slot is lent and the limit is not reached.
        if (best < 0 && m_slots.size() < kMaxConnections) {
            openConnection();
            best = int(m_slots.size()) - 1;
        }
        if (best >= 0) {
            ++m_slots[best].useCount;
            ++m_slots[best].lendings;
            return Lease(this, best);
        }
        // Releases m_lock while waiting and takes it again afterwards. The loop then searches
        // afresh, since another caller may have taken the returned slot first.
        m_returned.wait(&m_lock);
    }
}

void TLQConnectionPool::giveBack(int slot)
{
    QMutexLocker lock(&m_lock);
    if (slot < m_slots.size() && m_slots[slot].useCount > 0)
        --m_slots[slot].useCount;
    // One returned connection can serve one caller, so waking one is enough.
    m_returned.wakeOne();
}

int TLQConnectionPool::ConnectionCount() const
{
    QMutexLocker lock(&m_lock);
    return int(m_slots.size());
}

int TLQConnectionPool::UseCount(int slot) const
{
    QMutexLocker lock(&m_lock);
    // An index outside the list gives a default slot, hence 0.
    return m_slots.value(slot).useCount;
}

TLQConnectionPool::Lease::~Lease()
{
    // Null after a move, so only the last holder gives the slot back.
    if (m_pool)
        m_pool->giveBack(m_slot);
}

QSqlDatabase TLQConnectionPool::Lease::Database() const
{
    // Locked because another thread may be appending to m_slots. Do not use the handle after the
    // lease ends, when the connection may be lent to someone else.
    QMutexLocker lock(&m_pool->m_lock);
    // Lent connections are used from the caller's thread; the pool keeps each one to a
    // single user at a time.
    return m_pool->m_slots.at(m_slot).db;
}
