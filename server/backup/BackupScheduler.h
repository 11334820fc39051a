#pragma once

#include "BackupJob.h"
#include "BackupSchedule.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <functional>

class QMutex;

namespace kestrel {

// The server's backup schedule: every 10 s it checks whether today's backup is due and, when
// it is and today's file is missing, starts one backup on a worker thread. One backup runs
// at a time; the stored date and time move only when a backup succeeded, so a failed one is
// tried again at the next check.
class BackupScheduler : public QObject
{
    Q_OBJECT
public:
    static constexpr int kCheckIntervalMs = 10000;
    // The tray menu item that calls backupNow().
    static QString MenuText() { return QStringLiteral("数据备份"); }
    using Clock = std::function<QDateTime()>;

    // configPath: BackUpConfig.ini; the schedule is read from it right away.
    BackupScheduler(const BackupSource& source, const QString& configPath,
                    QObject* parent = nullptr);
    ~BackupScheduler() override;

    // A clock for tests; reloads the schedule against it.
    void setClock(Clock clock);
    // The main window's lock, held while a check decides (never while a backup runs).
    void setFormLock(QMutex* lock) { m_formLock = lock; }
    void setPgDumpProgram(const QString& program) { m_pgDump = program; }

    const BackupSchedule& schedule() const { return m_schedule; }
    // The database's name in file names: the database, or an SQLite file's base name.
    QString databaseName() const;
    QString todaysFile() const;
    bool isRunning() const { return m_worker != nullptr; }

    // Starts the 10 s check.
    void start();
    void stop();

public slots:
    // One check (the timer's tick); true when it started a backup.
    bool checkNow();
    // The tray menu's "数据备份": a backup now when today's file is missing and none is
    // running; no schedule test.
    bool backupNow();

signals:
    void backupStarted(const QString& file);
    void backupFinished(const QString& file, bool ok, const QString& error);

private:
    bool startBackup(const QString& file);
    void onWorkerFinished(const QString& file, const BackupOutcome& outcome);

    BackupSource m_source;
    QString m_configPath;
    BackupSchedule m_schedule;
    Clock m_clock;
    QMutex* m_formLock = nullptr;
    QString m_pgDump;
    QTimer m_timer;
    QThread* m_worker = nullptr;
};

} // namespace kestrel
