/*
 * Checks the path rules of the backup dialog and then runs whole backups and restores on small
 * SQLite files. makeDatabase writes a live file, and for restores a source file too, each with one
 * recognisable note. startLocal opens the folder as a local client, the dialog is confirmed, and
 * noteOf reads the files afterwards to show which note ended up where. Dialog texts and answers go
 * through DialogRecorder, and exitProgram is replaced by a counter, so a successful run does not
 * end the test process. The files must be written before startLocal opens the folder.
 */
#include "BackupData.h"
#include "ClientTestMain.h"
#include "DM_Client.h"
#include "DM_User.h"
#include "DialogRecorder.h"
#include "LocalDataService.h"
#include "RunModeChoice.h"

#include <DataSet.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>

using kestrel::DataField;
using kestrel::DataSet;
using kestrel::FieldKind;

// The backup and restore dialog: its rules as functions, and the dialog on a local file
// database in a folder of the test.
class TestBackupData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls a slot ending in _data first to fill the table, then runs the slot of the same
    // name once for each row.
    void backupFileName_data();
    void backupFileName();
    void checkPaths_data();
    void checkPaths();
    void fileBackupAsksFirst_data();
    void fileBackupAsksFirst();
    void restoreKeepsPreviousDatabase();
    void damagedFileRefused_data();
    void damagedFileRefused();
    void failedRestoreKeepsReferenceChecks();

private:
    // Parent of the folders the tests create; it is deleted with the test object.
    QTemporaryDir m_temp;
    // UserData.dll and the catalogue in dir, one row "value" in table Note.
    static void makeDatabase(const QString& path, const QString& value);
    // Gives the note stored in the file, or an empty string when the file cannot be opened or has
    // no readable Note table.
    static QString noteOf(const QString& path);
    std::unique_ptr<TDM_ClientForm> startLocal(const QString& dir);
    // OK on the window's restore page with source chosen; how often it ended the program.
    static int restoreThroughWindow(TDM_ClientForm& client, const QString& source);
};

void TestBackupData::initTestCase()
{
    // On Unix, QTemporaryDir takes its parent folder from TMPDIR when it is constructed, so this
    // has to run before a test makes its own folder.
    qputenv("TMPDIR", m_temp.path().toLocal8Bit());
}

void TestBackupData::makeDatabase(const QString& path, const QString& value)
{
    {
        // The handle and the query live in an inner block because removeDatabase needs them
        // destroyed first; otherwise Qt warns that the connection is still in use. Removing it
        // lets the next call use the same connection name again.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "make");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("create table Note (Note_Text varchar(50))"));
        // The value is joined into the SQL text, so it must not contain a single quote.
        QVERIFY(q.exec("insert into Note values ('" + value + "')"));
        db.close();
    }
    QSqlDatabase::removeDatabase("make");
}

QString TestBackupData::noteOf(const QString& path)
{
    QString value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "read");
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec("select Note_Text from Note") && q.next()) {
                value = q.value(0).toString();
            }
            // Finishing the query releases its read on the file, so that close can let go of it
            // completely.
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase("read");
    return value;
}

std::unique_ptr<TDM_ClientForm> TestBackupData::startLocal(const QString& dir)
{
    DataSet catalogue;
    // The catalogue holds a single named query, the one damagedFileRefused opens later to show
    // that the client still works.
    catalogue.setFields({DataField("functionname", FieldKind::Text, 100),
                         DataField("query", FieldKind::Memo), DataField("memo", FieldKind::Memo)});
    catalogue.open();
    catalogue.appendRecord({"pmx_Note", "select * from Note @where", ""});
    // An appended record counts as a pending change until it is merged, so it is made part of the
    // plain data before the file is written.
    catalogue.mergeChangeLog();
    catalogue.saveToFile(QDir(dir).filePath("ClientCtrl.dll"), false);
    QString error;
    // A failed open returns null with a warning; callers check the pointer before they use it.
    auto service = LocalDataService::open(dir, DbKindFile, &error);
    if (!service) {
        qWarning() << error;
        return nullptr;
    }
    auto form = std::make_unique<TDM_ClientForm>();
    form->useDataService(std::move(service));
    form->DbKind = DbKindFile;
    return form;
}

int TestBackupData::restoreThroughWindow(TDM_ClientForm& client, const QString& source)
{
    TBackupDataForm form(&client);
    int exits = 0;
    // The counter stands in for ending the program and becomes the return value: 1 after a
    // successful restore, 0 after a refused or failed one.
    form.exitProgram = [&] { ++exits; };
    form.show();
    // Confirm acts on the page that is showing, so the restore page is chosen first.
    // fileBackupAsksFirst leaves the page alone and gets a backup.
    form.pages()->setCurrentIndex(BackupDataRules::RestorePage);
    form.restorePathEdit()->setText(source);
    form.Confirm();
    return exits;
}

void TestBackupData::backupFileName_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing chosen") << ""
                                    << "";
    QTest::newRow("ending added") << "/data/备份1"
                                  << "/data/备份1.auf";
    // The ending is matched without regard to case and a different ending is kept: a.AUF stays as
    // it is, while a.bak becomes a.bak.auf.
    QTest::newRow("ending kept once") << "/data/a.auf"
                                      << "/data/a.auf";
    QTest::newRow("ending in capitals") << "/data/a.AUF"
                                        << "/data/a.AUF";
    QTest::newRow("other ending") << "/data/a.bak"
                                  << "/data/a.bak.auf";
}

void TestBackupData::backupFileName()
{
    QFETCH(QString, chosen);
    QFETCH(QString, expected);
    QCOMPARE(BackupDataRules::backupFileName(chosen), expected);
}

void TestBackupData::checkPaths_data()
{
    QTest::addColumn<bool>("restore");
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QString>("error");
    const QString noFolder = QStringLiteral("备份的目录不存在，\r请输入正确的备份目录！");
    const QString noFile = QStringLiteral("所选文件不存在，请检查！");
    QTest::newRow("backup into a folder") << false << "new.auf"
                                          << "";
    QTest::newRow("backup folder missing") << false << "missing/new.auf" << noFolder;
    // The parent folder exists here, but the target itself is a folder, and that gives the same
    // message as a missing folder.
    QTest::newRow("backup onto a folder") << false << "sub" << noFolder;
    QTest::newRow("backup path empty") << false << "" << noFolder;
    QTest::newRow("restore existing file") << true << "old.auf"
                                           << "";
    QTest::newRow("restore missing file") << true << "gone.auf" << noFile;
    QTest::newRow("restore a folder") << true << "sub" << noFile;
    QTest::newRow("restore path empty") << true << "" << noFile;
}

void TestBackupData::checkPaths()
{
    QFETCH(bool, restore);
    QFETCH(QString, relative);
    QFETCH(QString, error);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("sub"));
    QFile old(dir.filePath("old.auf"));
    // Opening for writing and closing leaves an empty file. The rule accepts it, so it looks at
    // existence and not at content; bad content is the subject of damagedFileRefused.
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.close();
    // An empty path is passed on as empty, because filePath with an empty name would give the
    // folder itself and test a different case.
    const QString path = relative.isEmpty() ? QString() : dir.filePath(relative);
    QCOMPARE(restore ? BackupDataRules::checkRestoreFile(path)
                     : BackupDataRules::checkBackupPath(path),
             error);
}

void TestBackupData::fileBackupAsksFirst_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void TestBackupData::fileBackupAsksFirst()
{
    QFETCH(bool, answer);
    QTemporaryDir dir;
    makeDatabase(dir.filePath("UserData.dll"), "今天");
    auto client = startLocal(dir.path());
    QVERIFY(client);
    DialogRecorder dialogs;
    // One answer is queued for the one question. With "no" there must be no target file, no
    // closing message and no exit.
    dialogs.answers = {answer};
    TBackupDataForm form(client.get());
    int exits = 0;
    form.exitProgram = [&] { ++exits; };
    form.show();
    const QString target = dir.filePath("备份.auf");
    form.backupPathEdit()->setText(target);
    form.Confirm();

    QCOMPARE(dialogs.texts(DialogKind::Question),
             QStringList{"使用备份数据库的功能必需暂时断开数据库连接，继续吗？"});
    QCOMPARE(QFileInfo::exists(target), answer);
    QCOMPARE(exits, answer ? 1 : 0);
    if (answer) {
        QCOMPARE(noteOf(target), QString("今天"));
        QCOMPARE(dialogs.texts(DialogKind::Information),
                 QStringList{"数据库成功备份到\"" + target + "\"\r系统即将退出！"});
    } else {
        QVERIFY(dialogs.texts(DialogKind::Information).isEmpty());
    }
}

void TestBackupData::restoreKeepsPreviousDatabase()
{
    QTemporaryDir dir;
    const QString live = dir.filePath("UserData.dll");
    makeDatabase(live, "现在");
    const QString source = dir.filePath("上周.auf");
    makeDatabase(source, "上周");
    auto client = startLocal(dir.path());
    QVERIFY(client);
    DialogRecorder dialogs;
    // No answer is queued, so the recorder's default answers the question; the restore goes
    // through only if that is yes.
    const int exits = restoreThroughWindow(*client, source);

    QCOMPARE(dialogs.texts(DialogKind::Question), QStringList{"确实要还原数据库吗？"});
    QCOMPARE(dialogs.texts(DialogKind::Information), QStringList{"已成功从\"" + source + "\"还原"});
    QCOMPARE(exits, 1);
    QCOMPARE(noteOf(live), QString("上周"));
    // The cast holds because startLocal installed a LocalDataService. The replaced database is
    // kept beside the live one, under a name that starts with "UserData.dll." and ends with
    // ".bak".
    const QString previous = static_cast<LocalDataService*>(client->dataService())->previousCopy();
    QVERIFY(previous.startsWith(live + "."));
    QVERIFY(previous.endsWith(".bak"));
    QCOMPARE(noteOf(previous), QString("现在"));
    // The staging copy must not be left behind once the files are swapped.
    QVERIFY(!QFileInfo::exists(live + ".restore"));
}

void TestBackupData::damagedFileRefused_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("not a database") << "text";
    QTest::newRow("pages overwritten after the header") << "overwritten";
    QTest::newRow("cut short") << "truncated";
}

void TestBackupData::damagedFileRefused()
{
    QFETCH(QString, damage);
    QTemporaryDir dir;
    const QString live = dir.filePath("UserData.dll");
    makeDatabase(live, "现在");
    const QString source = dir.filePath("坏.auf");
    makeDatabase(source, "上周");
    {
        QFile file(source);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        if (damage == "text") {
            bytes = "not a database at all";
        } else if (damage == "overwritten") {
            // The SQLite file header is 100 bytes long, so it stays valid and only the content
            // behind it is destroyed. A check of the header alone would accept this file.
            bytes = bytes.left(100) + QByteArray(bytes.size() - 100, '\xAB');
        } else {
            // The extra 10 bytes make the cut fall inside a page: a file of 8192 bytes with
            // 4096-byte pages keeps 4106.
            bytes = bytes.left(bytes.size() / 2 + 10);
        }
        // Shrinking to 0 also moves the position back from the end, where readAll left it, so the
        // write starts at the beginning. Leaving the block closes the file before the client
        // starts.
        QVERIFY(file.resize(0));
        file.write(bytes);
    }
    auto client = startLocal(dir.path());
    QVERIFY(client);
    DialogRecorder dialogs;
    const int exits = restoreThroughWindow(*client, source);

    QCOMPARE(dialogs.texts(DialogKind::Error),
             QStringList{"“" + source + "”不是有效的数据库备份文件"});
    QVERIFY(dialogs.texts(DialogKind::Information).isEmpty());
    QCOMPARE(exits, 0);
    QCOMPARE(noteOf(live), QString("现在"));
    // Neither a staging copy nor a .bak may appear, so the refusal has to come before the live
    // file is touched.
    QVERIFY(QDir(dir.path()).entryList({"UserData.dll.*"}).isEmpty());
    // The client still works on the old database.
    DataSet* notes = client->module("DM_ToolsForm")->addDataSet("pmx_Note");
    client->OpenNamedQuery(*notes, "pmx_Note");
    QCOMPARE(notes->recordCount(), 1);
}

// The restore closes the database to swap the file; a swap that fails opens it again, and
// the reopened connection must check references as before.
void TestBackupData::failedRestoreKeepsReferenceChecks()
{
    // A folder occupying the staging name makes the restore fail after the source itself has
    // proved to be a sound database.
    QTemporaryDir dir;
    const QString live = dir.filePath("UserData.dll");
    makeDatabase(live, "现在");
    const QString source = dir.filePath("上周.auf");
    makeDatabase(source, "上周");
    QVERIFY(QDir(dir.path()).mkdir("UserData.dll.restore")); // the staging copy cannot be made
    auto client = startLocal(dir.path());
    QVERIFY(client);
    // The handle is fetched from the service on each call because the restore closes and reopens
    // the database. SQLite keeps this setting per connection, so a reopened one has to be
    // configured again; -1 means the query failed.
    auto foreignKeys = [&] {
        QSqlQuery q(static_cast<LocalDataService*>(client->dataService())->database());
        return q.exec("PRAGMA foreign_keys") && q.next() ? q.value(0).toInt() : -1;
    };
    QCOMPARE(foreignKeys(), 1);
    DialogRecorder dialogs;
    QCOMPARE(restoreThroughWindow(*client, source), 0);
    QCOMPARE(dialogs.texts(DialogKind::Error).size(), 1);
    QCOMPARE(noteOf(live), QString("现在"));
    QCOMPARE(foreignKeys(), 1);
}

KESTREL_CLIENT_TEST_MAIN(TestBackupData)
#include "tst_BackupData.moc"
