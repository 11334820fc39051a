/*
 * Runs in two roles from one executable. Without special arguments main() runs the tests in this
 * process; with kWebChild as first argument it shows one page in a web view and reports the
 * outcome through its exit code. The web view test starts the second role with QProcess, so a web
 * engine that aborts takes down only the child, and the parent reads that from the exit status.
 * The translation test stays in the parent and works on its application object.
 */
#include "KestrelApplication.h"
#include "ProgramEnvironment.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

#include <cstring>
#include <unistd.h>

namespace {

// main() looks for these by position: kWebChild must be the first argument and kUnprepared the
// second.
constexpr char kWebChild[] = "--web-child";
constexpr char kUnprepared[] = "--unprepared";

// The program's start as a child process: the web engine prepared or not, a page shown.
int runWebChild(int argc, char** argv, bool prepared)
{
    // The preparation has to come before the application and the view exist, because the web
    // engine takes its settings from the process when it starts.
    if (prepared) {
        ProgramEnvironment::prepareWebEngine();
    }
    // Qt wants this attribute set before the application object is constructed; the web engine
    // relies on the shared contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    KestrelApplication app(argc, argv);
    QWebEngineView view;
    bool loaded = false;
    QObject::connect(&view, &QWebEngineView::loadFinished, &app, [&](bool ok) {
        loaded = ok;
        app.quit();
    });
    // If loadFinished never comes, the loop ends after 60 seconds with loaded still false. That is
    // below the parent's limit of 90 seconds, so the child ends by itself and can still report.
    QTimer::singleShot(60000, &app, &QCoreApplication::quit);
    view.setHtml(QStringLiteral("<html><body><p>尊敬的客户：</p></body></html>"));
    view.show();
    app.exec();
    // 0 means that the page loaded, 3 that it failed or timed out; a crash never gets here and
    // shows in the exit status instead.
    return loaded ? 0 : 3;
}

} // namespace

// Qt's own texts in Chinese, and the web views of the mail window under root.
class TestProgramEnvironment : public QObject
{
    Q_OBJECT

private slots:
    void qtTextsInChinese();
    void webViewsWorkAsRoot_data();
    void webViewsWorkAsRoot();
};

void TestProgramEnvironment::qtTextsInChinese()
{
    QDialogButtonBox before(QDialogButtonBox::Cancel);
    // The English text before the install proves that the Chinese texts below come from the
    // install.
    QCOMPARE(before.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));
    QVERIFY(ProgramEnvironment::installQtTranslations(*QCoreApplication::instance()));
    QDialogButtonBox after(QDialogButtonBox::Cancel | QDialogButtonBox::Open);
    // contains() leaves room for additions such as a keyboard mnemonic around the word.
    QVERIFY2(after.button(QDialogButtonBox::Cancel)->text().contains(QStringLiteral("取消")),
             qPrintable(after.button(QDialogButtonBox::Cancel)->text()));
    QVERIFY2(after.button(QDialogButtonBox::Open)->text().contains(QStringLiteral("打开")),
             qPrintable(after.button(QDialogButtonBox::Open)->text()));
}

void TestProgramEnvironment::webViewsWorkAsRoot_data()
{
    QTest::addColumn<bool>("prepared");
    QTest::addColumn<bool>("works");
    QTest::newRow("prepared: the page shows") << true << true;
    // Shows that the child really meets the sandbox's refusal without the preparation.
    QTest::newRow("unprepared: the program goes down") << false << false;
}

void TestProgramEnvironment::webViewsWorkAsRoot()
{
    // The engine's sandbox refuses to start for root only, so under another user the unprepared
    // row would not go down as expected.
    if (::geteuid() != 0) {
        QSKIP("only root meets the web engine's refusal");
    }
    QFETCH(bool, prepared);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // An inherited value would switch the sandbox off in the child, and the unprepared row would
    // then work.
    env.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    // With both channels merged, readAll() below also returns what the child wrote to its error
    // output.
    child.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments{QString::fromLatin1(kWebChild)};
    if (!prepared) {
        arguments << QString::fromLatin1(kUnprepared);
    }
    child.start(QCoreApplication::applicationFilePath(), arguments);
    QVERIFY(child.waitForStarted());
    QVERIFY(child.waitForFinished(90000));
    // The exit code counts only after a normal exit, so a crash is ruled out first.
    const bool works = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    // The expected result equals prepared in both rows, so this check fails just when the next one
    // would; it comes first because it prints the last 2000 bytes of the child's output.
    QVERIFY2(works == prepared, child.readAll().right(2000).constData());
    QTEST(works, "works");
}

int main(int argc, char** argv)
{
    // This is decided before any application object exists, because the child builds its own and a
    // process may hold only one.
    if (argc > 1 && std::strcmp(argv[1], kWebChild) == 0) {
        return runWebChild(argc, argv, !(argc > 2 && std::strcmp(argv[2], kUnprepared) == 0));
    }
    KestrelApplication app(argc, argv);
    TestProgramEnvironment test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ProgramEnvironment.moc"
