/*
 * Drives the start-up code in-process: DeskArguments::parse on its own, then whole runs of
 * runDesk, whose return value is checked as the exit code. initTestCase builds one complete
 * program folder that three of the runs share, while missingFilesEnd brings an empty one. The
 * login is replaced through the global CoreHooks::login, which a test sets before it calls runDesk
 * and cleanup clears again. A DialogRecorder has to be alive during each run, because the message
 * texts are read from it afterwards.
 */
#include "BuiltInCatalogue.h"
#include "ClientTestMain.h"
#include "CoreHooks.h"
#include "DM_Client.h"
#include "DM_User.h"
#include "DeskStartup.h"
#include "DialogRecorder.h"
#include "Main.h"

#include <DataSet.h>

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

// The program block: where it looks for its files, and the road from start-up through the
// login to the main window, on a local SQLite database.
class TestDeskStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void arguments_data();
    void arguments();
    void missingFilesEnd();
    void noLoginWindowEnds();
    void cancelledLoginEnds();
    void loginOpensMainWindow();

private:
    QTemporaryDir m_temp;
    QString m_dir;
};

void TestDeskStartup::initTestCase()
{
    // On Unix, Qt takes its temporary folder from TMPDIR. Temporary folders made after this point,
    // such as the one in missingFilesEnd, therefore land inside m_temp and go away with it.
    qputenv("TMPDIR", m_temp.path().toLocal8Bit());
    m_dir = QDir(m_temp.path()).filePath("desk");
    QVERIFY(QDir().mkpath(m_dir));
    QString error;
    QVERIFY2(builtin::makeProgramFiles(m_dir, &error), qPrintable(error));
}

void TestDeskStartup::cleanup()
{
    // The hook is global and the tests' lambdas capture locals by reference, so it must not
    // outlive the test function. noLoginWindowEnds also relies on finding it null.
    CoreHooks::login = nullptr;
}

void TestDeskStartup::arguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("help");
    QTest::addColumn<QString>("dir"); // "<tmp>" stands for the test's folder

    QTest::newRow("none: the program's folder")
        << QStringList{"KestrelDesk"} << true << false << "/opt/kestrel";
    QTest::newRow("--dir folder") << QStringList{"KestrelDesk", "--dir", "<tmp>"} << true << false
                                  << "<tmp>";
    QTest::newRow("--dir=folder") << QStringList{"KestrelDesk", "--dir=<tmp>"} << true << false
                                  << "<tmp>";
    // The rows that fail leave dir empty, since arguments() compares the folder only when parsing
    // succeeded.
    QTest::newRow("--dir without folder")
        << QStringList{"KestrelDesk", "--dir"} << false << false << "";
    QTest::newRow("--dir not a folder")
        << QStringList{"KestrelDesk", "--dir", "<tmp>/nothing"} << false << false << "";
    QTest::newRow("unknown") << QStringList{"KestrelDesk", "--fast"} << false << false << "";
    QTest::newRow("help") << QStringList{"KestrelDesk", "--help"} << true << true << "/opt/kestrel";
}

void TestDeskStartup::arguments()
{
    QFETCH(QStringList, args);
    QFETCH(QString, dir);
    // The replacement works inside the strings too, so "--dir=<tmp>" becomes "--dir=" followed by
    // the real path, just as a lone "<tmp>" becomes the path.
    args.replaceInStrings("<tmp>", m_temp.path());
    dir.replace("<tmp>", m_temp.path());
    const DeskArguments parsed = DeskArguments::parse(args, "/opt/kestrel");
    QTEST(parsed.ok, "ok");
    QTEST(parsed.help, "help");
    if (parsed.ok) {
        QCOMPARE(parsed.programDir, dir);
    } else {
        QVERIFY(!parsed.error.isEmpty());
    }
}

void TestDeskStartup::missingFilesEnd()
{
    QTemporaryDir empty;
    DialogRecorder dialogs;
    bool asked = false;
    // Reaching the login at all would set asked, so the check below proves that the missing files
    // end the run before anyone is asked to log in.
    CoreHooks::login = [&](std::unique_ptr<TDM_ClientForm>&, ReloginHost*, QWidget*) {
        asked = true;
        return true;
    };
    QCOMPARE(runDesk(empty.path()), 1);
    QVERIFY(!asked);
    QCOMPARE(dialogs.texts(DialogKind::Information).size(), 1);
    QVERIFY(dialogs.texts(DialogKind::Information).first().contains("ClientCtrl.dll"));
}

void TestDeskStartup::noLoginWindowEnds()
{
    DialogRecorder dialogs;
    // The folder is complete and no hook is set, so the run gets past the file check and stops at
    // the login. The exit code is 1, as with missing files, but the message is an error and not an
    // information.
    QCOMPARE(runDesk(m_dir), 1);
    QCOMPARE(dialogs.texts(DialogKind::Error),
             QStringList{QStringLiteral("本程序中没有登录窗口，无法登录。")});
}

void TestDeskStartup::cancelledLoginEnds()
{
    DialogRecorder dialogs;
    // Starts as true so that a hook that is never called fails the check below as well; only a
    // call with a null host turns it to false.
    bool startupHost = true;
    CoreHooks::login = [&](std::unique_ptr<TDM_ClientForm>& client, ReloginHost* host, QWidget*) {
        startupHost = host != nullptr;
        return client->Tag == 1; // nobody logged in
    };
    // Giving up the login is a normal end with exit code 0, unlike the two cases above that return
    // 1.
    QCOMPARE(runDesk(m_dir), 0);
    QVERIFY(!startupHost);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        QVERIFY(!qobject_cast<TMainForm*>(w));
    }
}

void TestDeskStartup::loginOpensMainWindow()
{
    DialogRecorder dialogs; // answers "是" to the closing question
    CoreHooks::login = [](std::unique_ptr<TDM_ClientForm>& client, ReloginHost*, QWidget*) {
        kestrel::DataSet* users = client->baseData()->addDataSet("pmx_Right_UserRight");
        // Without this record the hook returns false and the run ends like a cancelled login, with
        // exit code 0. The empty title is then what makes the test fail.
        if (!users->locate(u"User_Sale_Man_Name", QStringLiteral("系统管理员"))) {
            return false;
        }
        client->SetLoginState(users->text(u"User_Sale_Man_ID"), QStringLiteral("系统管理员"), "男",
                              users->text(u"User_Department_ID"), users->text(u"Right_Module_ID"));
        client->Tag = 1;
        return true;
    };
    QString title;
    QString user;
    // Once the program's event loop runs, the main window is looked at and closed.
    QTimer closer;
    // runDesk blocks until the program ends, so the window can only be examined from a timer set
    // up beforehand. Ticks that come before the window is visible and Ready do nothing. The texts
    // are copied out here because they are compared after the run, and the timer stops before
    // close() so that no tick during the closing question closes the window a second time.
    closer.callOnTimeout([&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* main = qobject_cast<TMainForm*>(w);
            if (main && main->isVisible() && main->Ready) {
                title = main->windowTitle();
                user = main->statusPanel(1)->text();
                closer.stop();
                main->close();
            }
        }
    });
    closer.start(50);
    QCOMPARE(runDesk(m_dir), 0);
    QCOMPARE(title, QStringLiteral("KestrelDesk"));
    QCOMPARE(user, QStringLiteral("当前用户：系统管理员"));
    // Comparing the whole list also proves that the question was asked exactly once.
    QCOMPARE(dialogs.texts(DialogKind::Question),
             QStringList{QStringLiteral("确实要退出客户关系管理系统吗？")});
}

KESTREL_CLIENT_TEST_MAIN(TestDeskStartup)
#include "tst_Startup.moc"
