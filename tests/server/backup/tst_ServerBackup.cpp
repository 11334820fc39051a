/*
 * Checks the daily database backup, from its plain rules up to whole runs. The first tests feed
 * fixed dates and texts to the due rule, the file name and the schedule's ini text; the later ones
 * run BackupScheduler or BackupJob in temporary folders, on an SQLite file or with a shell script
 * in place of pg_dump. A scheduler test writes the ini, creates the scheduler, starts a backup and
 * waits for backupFinished before it looks at the folder. The ini carries the time of the last
 * backup from one check to the next.
 */
#include <BackupJob.h>
#include <BackupSchedule.h>
#include <BackupScheduler.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace kestrel;

namespace {

// WriteOnly truncates, so an earlier file is replaced whole; the data reaches the disk when f is
// destroyed at the end of the function.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A file that cannot be opened reads as empty, the same as a file with no content.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Makes the source database of the SQLite tests: table t with one row, whose non-ASCII name also
// shows whether text survives the copy.
void makeSqliteDatabase(const QString& path)
{
    {
        // The inner block ends the life of db and q before removeDatabase; Qt warns about a
        // connection still in use if a handle to it is left.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("mk"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("create table t (id integer primary key, name text)")));
        QVERIFY(q.exec(QStringLiteral("insert into t (name) values ('客户')")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("mk"));
}

// Hidden files are listed too, so a temporary dot file left by a backup shows up in the counts. A
// folder that does not exist gives an empty list as well, which is why the tests verify mkpath
// first.
QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class TestServerBackup : public QObject
{
    Q_OBJECT
private slots:
    void dueRule_data();
    void dueRule();
    void fileName_data();
    void fileName();
    void scheduleDefaultsAndBadValues();
    void storeKeepsOtherLines();
    void connectionValuesAreQuoted();
    void firstTickBacksUpOncePerDay();
    void menuTwiceMakesOneFile();
    void failingDumpLeavesNoFileAndKeepsDate();
    void existingFileIsNeverReplaced();
};

// Due means a stored date before today, or today's date with a stored time later than now. With
// now at 9:30 on 1 March, a stored 10:00 of the same day is due, while 9:00 and exactly 9:30 are
// not. A stored date in the future is not due, whatever its time.
void TestServerBackup::dueRule_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDate>("storedDate");
    QTest::addColumn<QTime>("storedTime");
    QTest::addColumn<bool>("due");
    const QDateTime now(QDate(2008, 3, 1), QTime(9, 30));
    QTest::newRow("yesterday") << now << QDate(2008, 2, 29) << QTime(23, 0) << true;
    QTest::newRow("today, stored time later") << now << QDate(2008, 3, 1) << QTime(10, 0) << true;
    QTest::newRow("today, stored time earlier") << now << QDate(2008, 3, 1) << QTime(9, 0) << false;
    QTest::newRow("today, same time") << now << QDate(2008, 3, 1) << QTime(9, 30) << false;
    QTest::newRow("stored date in the future") << now << QDate(2008, 3, 2) << QTime(0, 0) << false;
}

void TestServerBackup::dueRule()
{
    QFETCH(QDateTime, now);
    QFETCH(QDate, storedDate);
    QFETCH(QTime, storedTime);
    QFETCH(bool, due);
    QCOMPARE(IsBackupDue(now, storedDate, storedTime), due);
}

void TestServerBackup::fileName_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("expected");
    QTest::newRow("default folder") << BackupSchedule::kDefaultFolder << "corvid"
                                    << "/var/backups/kestrel/corvid-2008-03-01.dat";
    // Folder and name are joined as they stand, so the folder has to bring its own separator:
    // "d:\bak" and "corvid" give "d:\bakcorvid-2008-03-01.dat".
    QTest::newRow("no trailing separator") << "d:\\bak"
                                           << "corvid"
                                           << "d:\\bakcorvid-2008-03-01.dat";
    // Each slash of the database name becomes an underscore while the dots stay, so "../x/y" turns
    // into ".._x_y" and the file remains in the given folder.
    QTest::newRow("separators in the name") << "/b/"
                                            << "../x/y"
                                            << "/b/.._x_y-2008-03-01.dat";
}

void TestServerBackup::fileName()
{
    QFETCH(QString, folder);
    QFETCH(QString, database);
    QFETCH(QString, expected);
    QCOMPARE(BackupFileName(folder, database, QDate(2008, 3, 1)), expected);
}

// Each value falls back by itself: a missing or unreadable date or time takes its part of now, a
// missing folder takes the default one.
void TestServerBackup::scheduleDefaultsAndBadValues()
{
    const QDateTime now(QDate(2026, 5, 6), QTime(7, 8, 9));
    BackupSchedule empty = BackupSchedule::parse(QString(), now);
    QCOMPARE(empty.date, now.date());
    QCOMPARE(empty.time, now.time());
    QCOMPARE(empty.folder, QStringLiteral("/var/backups/kestrel/"));

    // The date under the first section must be ignored, or 2001-01-01 would come out. The date of
    // the right section is no date, so it becomes 2026-05-06, while the time and folder beside it
    // are still taken. Lines may end in CRLF here and in a bare LF in the next text.
    BackupSchedule s = BackupSchedule::parse(
        QStringLiteral("[其他]\r\n备份日期=2001-01-01\r\n[备份配置]\r\n备份日期=不是日期\r\n"
                       "备份时间=23:15:00\r\n备份目录=/srv/bak/\r\n"),
        now);
    QCOMPARE(s.date, now.date());
    QCOMPARE(s.time, QTime(23, 15));
    QCOMPARE(s.folder, QStringLiteral("/srv/bak/"));
    QCOMPARE(BackupSchedule::parse(QStringLiteral("[备份配置]\n备份时间=25:99\n"), now).time,
             now.time());
}

// Storing rewrites the date line in place and adds the missing time line inside its own section,
// before the next header. The folder line and the other section come back unchanged, although s
// has no folder set here.
void TestServerBackup::storeKeepsOtherLines()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("BackUpConfig.ini"));
    writeFile(path,
              QStringLiteral("[备份配置]\n备份目录=/srv/bak/\n备份日期=2001-01-01\n[其他]\nx=1\n")
                  .toUtf8());
    BackupSchedule s;
    s.date = QDate(2026, 12, 17);
    s.time = QTime(12, 5, 7);
    QVERIFY(s.storeLastBackup(path));
    QCOMPARE(
        QString::fromUtf8(readFile(path)),
        QStringLiteral("[备份配置]\n备份目录=/srv/bak/\n备份日期=2026-12-17\n备份时间=12:05:07\n"
                       "[其他]\nx=1\n"));
    // The invalid QDateTime as fallback makes sure that date and time can only come from the file.
    const BackupSchedule back = BackupSchedule::load(path, QDateTime());
    QCOMPARE(back.date, s.date);
    QCOMPARE(back.time, s.time);
    QCOMPARE(back.folder, QStringLiteral("/srv/bak/"));
}

// Values go into the libpq connection string in single quotes, with a quote inside them escaped by
// a backslash. Unquoted, the database name "x host=evil" would be read as database x plus a second
// host setting.
void TestServerBackup::connectionValuesAreQuoted()
{
    BackupSource source;
    source.host = QStringLiteral("db");
    source.port = 5433;
    source.user = QStringLiteral("o'neil");
    source.password = QStringLiteral("secret-pw");
    source.database = QStringLiteral("x host=evil");
    QCOMPARE(BackupJob::connectionString(source),
             QStringLiteral("host='db' port='5433' user='o\\'neil' dbname='x host=evil'"));
    const QStringList args = BackupJob::pgDumpArguments(source, QStringLiteral("/tmp/f"));
    QVERIFY(args.contains(QStringLiteral("--format=custom")));
    // Without this option pg_dump could stop to ask for a password, with nobody there to answer.
    QVERIFY(args.contains(QStringLiteral("--no-password")));
    // Command line arguments can be read by other processes of the machine, so the password must
    // appear in none of them; the connection string above leaves it out too.
    QVERIFY(!args.join(QLatin1Char(' ')).contains(QStringLiteral("secret-pw")));
}

// Follows one scheduler over two days: the first check backs up, a check later that day does not,
// and the first check after midnight does again.
void TestServerBackup::firstTickBacksUpOncePerDay()
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("UserData.db"));
    makeSqliteDatabase(db);
    const QString folder = dir.filePath(QStringLiteral("bak")) + QLatin1Char('/');
    QVERIFY(QDir().mkpath(folder));
    const QString ini = dir.filePath(QStringLiteral("BackUpConfig.ini"));
    writeFile(ini,
              (QStringLiteral("[备份配置]\n备份日期=2008-02-29\n备份时间=08:00:00\n备份目录=") +
               folder + QLatin1Char('\n'))
                  .toUtf8());

    BackupSource source;
    source.driver = QStringLiteral("QSQLITE");
    source.database = db;
    BackupScheduler scheduler(source, ini);
    QDateTime now(QDate(2008, 3, 1), QTime(9, 0));
    // The clock captures now by reference, so the assignments further down move the scheduler's
    // time without touching it.
    scheduler.setClock([&now] { return now; });
    QSignalSpy finished(&scheduler, &BackupScheduler::backupFinished);

    // The last backup was on 29 February at 8:00 and now is 1 March at 9:00, so the first check is
    // due and starts a run.
    QVERIFY(scheduler.checkNow());
    QVERIFY(!scheduler.checkNow()); // one at a time
    QVERIFY(finished.wait(10000));
    // The signal carries the file path, the success flag and the error text, in that order; the
    // error is printed if the flag is false.
    QVERIFY2(finished.at(0).at(1).toBool(), qPrintable(finished.at(0).at(2).toString()));
    const QString file = folder + QStringLiteral("UserData-2008-03-01.dat");
    QCOMPARE(finished.at(0).at(0).toString(), file);
    QCOMPARE(folderEntries(folder), QStringList{QStringLiteral("UserData-2008-03-01.dat")});

    // The stored time is that of the scheduler's clock, not of the machine, and it is in the ini
    // by the time the signal has been received.
    const BackupSchedule stored = BackupSchedule::load(ini, QDateTime());
    QCOMPARE(stored.date, QDate(2008, 3, 1));
    QCOMPARE(stored.time, QTime(9, 0));

    // The copy is a readable database with the row in it.
    {
        QSqlDatabase copy =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("cp"));
        copy.setDatabaseName(file);
        QVERIFY(copy.open());
        QSqlQuery q(QStringLiteral("select name from t"), copy);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("客户"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("cp"));

    // One hour on it is 10:00, later than the stored 9:00 of the same day, so nothing is due.
    now = now.addSecs(3600);
    QVERIFY(!scheduler.checkNow()); // the rest of the day
    // Five seconds past midnight are enough, since the stored date is now yesterday's. The second
    // run gets a name with the new date, hence two files.
    now = QDateTime(QDate(2008, 3, 2), QTime(0, 0, 5));
    QVERIFY(scheduler.checkNow()); // the next day
    QVERIFY(finished.wait(10000));
    QCOMPARE(folderEntries(folder).size(), 2);
}

// A backup asked for by hand starts even though none is due, but a second request on the same day
// starts nothing. This test runs on the real clock.
void TestServerBackup::menuTwiceMakesOneFile()
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("UserData.db"));
    makeSqliteDatabase(db);
    const QString ini = dir.filePath(QStringLiteral("BackUpConfig.ini"));
    writeFile(
        ini,
        (QStringLiteral("[备份配置]\n备份目录=") + dir.path() + QStringLiteral("/\n")).toUtf8());
    BackupSource source;
    source.driver = QStringLiteral("QSQLITE");
    source.database = db;
    BackupScheduler scheduler(source, ini);
    QSignalSpy finished(&scheduler, &BackupScheduler::backupFinished);
    QVERIFY(!scheduler.checkNow()); // stored today, now: not due
    QVERIFY(scheduler.backupNow());
    QVERIFY(finished.wait(10000));
    QVERIFY(finished.at(0).at(1).toBool());
    QVERIFY(!scheduler.backupNow());
    QVERIFY(QFile::exists(scheduler.todaysFile()));
}

void TestServerBackup::failingDumpLeavesNoFileAndKeepsDate()
{
    QTemporaryDir dir;
    // A dump program that writes part of its file and then fails.
    const QString program = dir.filePath(QStringLiteral("failing-dump"));
    // The script looks through its arguments for --file=, strips that prefix and writes to the
    // path left over, then reports on stderr and exits with 3. It depends on the job passing the
    // output path in this form.
    writeFile(program, "#!/bin/sh\nfor a; do case \"$a\" in --file=*) echo partial > "
                       "\"${a#--file=}\";; esac; done\n"
                       "echo 'connection refused' >&2\nexit 3\n");
    // The owner needs the execute right, or the script could not be started at all and the test
    // would see a different error.
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString folder = dir.filePath(QStringLiteral("bak")) + QLatin1Char('/');
    QVERIFY(QDir().mkpath(folder));
    const QString ini = dir.filePath(QStringLiteral("BackUpConfig.ini"));
    const QByteArray config =
        (QStringLiteral("[备份配置]\n备份日期=2008-02-29\n备份时间=08:00:00\n备份目录=") + folder +
         QLatin1Char('\n'))
            .toUtf8();
    writeFile(ini, config);

    // No driver is set here, so the source keeps its default and the run goes through the dump
    // program.
    BackupSource source;
    source.password = QStringLiteral("pw");
    BackupScheduler scheduler(source, ini);
    scheduler.setPgDumpProgram(program);
    scheduler.setClock([] { return QDateTime(QDate(2008, 3, 1), QTime(9, 0)); });
    QSignalSpy finished(&scheduler, &BackupScheduler::backupFinished);
    QVERIFY(scheduler.checkNow());
    QVERIFY(finished.wait(10000));
    QVERIFY(!finished.at(0).at(1).toBool());
    // What the program wrote to stderr has to reach the user as part of the error text.
    QVERIFY(finished.at(0).at(2).toString().contains(QStringLiteral("connection refused")));
    QVERIFY(folderEntries(folder).isEmpty());
    // A failed run must not count as the day's backup: the ini stays the same byte for byte, and
    // the date of 29 February keeps the backup due.
    QCOMPARE(readFile(ini), config);
    QCOMPARE(scheduler.schedule().date, QDate(2008, 2, 29));
    QVERIFY(scheduler.checkNow()); // tried again at the next check
    // Lets the second run end before the scheduler and the temporary folder are destroyed.
    QVERIFY(finished.wait(10000));
}

// Calls the job directly, without the scheduler's checks, so the refusal to overwrite has to come
// from BackupJob::run itself.
void TestServerBackup::existingFileIsNeverReplaced()
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("UserData.db"));
    makeSqliteDatabase(db);
    const QString target = dir.filePath(QStringLiteral("corvid-2008-03-01.dat"));
    writeFile(target, "earlier");
    BackupSource source;
    source.driver = QStringLiteral("QSQLITE");
    source.database = db;
    const BackupOutcome outcome = BackupJob::run(source, target);
    QVERIFY(!outcome.ok);
    QCOMPARE(readFile(target), QByteArray("earlier"));
    // The two files are the source database and the earlier target; a third would be a leftover of
    // the refused run.
    QCOMPARE(folderEntries(dir.path()).size(), 2);
}

// The guiless main still creates a QCoreApplication, whose event loop QSignalSpy::wait needs. The
// moc file is included because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestServerBackup)
#include "tst_ServerBackup.moc"
