/*
 * Decides when a backup starts and runs it on a worker thread. Timer ticks and manual requests
 * both end in startBackup; the worker's finished signal brings the outcome back to the scheduler's
 * own thread, where the schedule is updated and stored. m_worker marks a running backup and is set
 * and cleared on that thread, so it needs no lock.
 */
#include "BackupScheduler.h"

#include "BackupLog.h"

#include <QFileInfo>
#include <QMutexLocker>

#include <memory>

namespace kestrel {

BackupScheduler::BackupScheduler(const BackupSource& source, const QString& configPath,
                                 QObject* parent)
    : QObject(parent), m_source(source), m_configPath(configPath),
      m_clock([] { return QDateTime::currentDateTime(); }),
      m_pgDump(BackupJob::defaultPgDumpProgram())
{
    m_schedule = BackupSchedule::load(m_configPath, m_clock());
    m_timer.setInterval(kCheckIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &BackupScheduler::checkNow);
}

BackupScheduler::~BackupScheduler()
{
    // The worker writes into a file we own the name of; let it finish (and clean up).
    if (m_worker) {
        // Disconnected first, so a backup that ends during shutdown neither calls back into this
        // object nor updates the stored time.
        m_worker->disconnect(this);
        m_worker->wait();
        delete m_worker;
    }
}

void BackupScheduler::setClock(Clock clock)
{
    m_clock = std::move(clock);
    // Missing or unreadable entries default to the clock's present, so they must be read again
    // under the new clock.
    m_schedule = BackupSchedule::load(m_configPath, m_clock());
}

void BackupScheduler::start()
{
    m_timer.start();
}

void BackupScheduler::stop()
{
    m_timer.stop();
}

QString BackupScheduler::databaseName() const
{
    if (m_source.driver == QLatin1String("QSQLITE"))
        return QFileInfo(m_source.database).completeBaseName();
    return m_source.database;
}

QString BackupScheduler::todaysFile() const
{
    return BackupFileName(m_schedule.folder, databaseName(), m_clock().date());
}

bool BackupScheduler::checkNow()
{
    std::unique_ptr<QMutexLocker<QMutex>> lock;
    // QMutex is not recursive by default: a caller that already holds the form lock would block
    // here forever.
    if (m_formLock)
        lock = std::make_unique<QMutexLocker<QMutex>>(m_formLock);
    // Remembered so that a direct call does not start a timer that was stopped; an active one
    // begins a full new interval after the check.
    const bool wasActive = m_timer.isActive();
    m_timer.stop();
    bool started = false;
    const QString file = todaysFile();
    if (!isRunning() && IsBackupDue(m_clock(), m_schedule.date, m_schedule.time) &&
        !QFileInfo::exists(file))
        started = startBackup(file);
    if (wasActive)
        m_timer.start();
    return started;
}

bool BackupScheduler::backupNow()
{
    const QString file = todaysFile();
    if (isRunning() || QFileInfo::exists(file))
        return false;
    return startBackup(file);
}

bool BackupScheduler::startBackup(const QString& file)
{
    // The outcome is shared because the worker fills it after this method has returned. Source and
    // program are copied, so later changes to the members do not reach a running backup.
    auto outcome = std::make_shared<BackupOutcome>();
    const BackupSource source = m_source;
    const QString program = m_pgDump;
    m_worker = QThread::create([=] { *outcome = BackupJob::run(source, file, program); });
    connect(m_worker, &QThread::finished, this,
            [this, file, outcome] { onWorkerFinished(file, *outcome); });
    qCInfo(lcBackup).noquote() << "backup started:" << file;
    // Slots connected directly run before the worker starts and, when checkNow led here, still
    // under the form lock.
    emit backupStarted(file);
    m_worker->start();
    return true;
}

void BackupScheduler::onWorkerFinished(const QString& file, const BackupOutcome& outcome)
{
    // The finished signal comes shortly before the thread has really ended, and deleting a running
    // QThread aborts the program.
    m_worker->wait();
    m_worker->deleteLater();
    m_worker = nullptr;
    if (outcome.ok) {
        // Records the time of completion. The members change even if storing fails, so this
        // process does not repeat the backup.
        const QDateTime now = m_clock();
        m_schedule.date = now.date();
        m_schedule.time = now.time();
        QString error;
        if (!m_schedule.storeLastBackup(m_configPath, &error))
            qCWarning(lcBackup).noquote()
                << "cannot store the backup time in" << m_configPath << ":" << error;
    }
    emit backupFinished(file, outcome.ok, outcome.error);
}

} // namespace kestrel
