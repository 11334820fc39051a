/*
 * Runs the built kestrel-admin as a child process and checks what a command-line user sees: exit
 * code, messages and the files left behind. initTestCase makes one SQLite database as a fixture;
 * the argument and failure tests compare its bytes before and after, so a refused command must
 * leave it alone. Tests that change a database or key file make their own in the same temporary
 * folder. Library classes read several results back, so the tool's own messages are not the only
 * evidence. The expected exit codes are 0 for done, 1 for a failed operation and 2 for wrong
 * arguments.
 */
#include "AdminRunner.h"

#include <TextScrambler.h>

#include <AccountPassword.h>
#include <DbSources.h>
#include <KeyRingFile.h>
#include <QueryCatalogueFile.h>
#include <SeedKeys.h>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// kestrel-admin on the command line: argument checks, exit codes, the SQLite
// database and passwords.
class TestKestrelAdmin : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase once before the other slots and pairs each slot with the _data
    // function of the same name. The slots share m_dir, so file names must differ between tests.
    void initTestCase();
    void badArguments_data();
    void badArguments();
    void failures_data();
    void failures();
    void help();
    void createAndSetPassword_data();
    void createAndSetPassword();
    void buildCatalogue_data();
    void buildCatalogue();
    void buildsCatalogueOfTheBuild();
    void scramblesForSettingsFiles();
    void upgradesASqliteFile();
    void makesAndRotatesTheMailKey();

private:
    QProcessEnvironment environment() const;
    // The folder and what is in it are deleted with the test object, after the last slot has run.
    QTemporaryDir m_dir;
    QString m_db;
};

namespace {
QString adminId()
{
    // The key is derived from the seed row's name, so it can be computed here without a query for
    // the administrator's row.
    return SeedKeys::keyFor(QStringLiteral("User_Sale_Man/系统管理员"));
}

AccountPassword::Check checkPassword(const QString& path, const QString& password)
{
    // Failed stands until the check has run, so a file that cannot be opened is reported as Failed
    // and not mistaken for a wrong or missing password.
    AccountPassword::Check result = AccountPassword::Check::Failed;
    {
        // The braces end the handle's life before removeDatabase. Qt warns that a connection is
        // still in use when it is removed while a QSqlDatabase object refers to it, and the name
        // "check" is used again by the next call.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "check");
        db.setDatabaseName(path);
        QString error;
        if (db.open())
            result = AccountPassword::check(db, adminId(), password, &error);
        db.close();
    }
    QSqlDatabase::removeDatabase("check");
    return result;
}
} // namespace

QProcessEnvironment TestKestrelAdmin::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // No PostgreSQL must be reachable: argument errors are found before any
    // connection is tried.
    env.insert("PGHOST", "127.0.0.1");
    env.insert("PGPORT", "1");
    // The tool falls back on these two variables when no password option is given. A value
    // inherited from the developer's shell would supply a password in the "no password" rows, and
    // they would no longer end with the expected message.
    env.remove("KESTREL_ROLE_PASSWORD");
    env.remove("KESTREL_USER_PASSWORD");
    return env;
}

void TestKestrelAdmin::initTestCase()
{
    m_db = m_dir.filePath(QStringLiteral("UserData.dll"));
    const AdminRun run = runAdmin({"create-sqlite", m_db}, {}, environment());
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.err));
    // The tool reports the absolute path, which equals m_db as long as the temporary folder's path
    // is absolute itself.
    QVERIFY(run.out.contains(m_db));
}

void TestKestrelAdmin::badArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("message");
    const QString db = m_dir.filePath(QStringLiteral("UserData.dll"));
    // Complete and valid starts of the two longer commands. A row adds just the fault it is about,
    // so the expected message cannot come from some other missing option.
    const QStringList pg = {"setup-pg", "--database", "kestrel", "--role", "kestrel_app"};
    const QStringList sp = {"set-password", "--sqlite", db, "--user", "系统管理员"};
    // With no arguments the command name is read from a list that holds only the program name,
    // which gives an empty string and its own message.
    QTest::newRow("no command") << QStringList{} << QByteArray() << "no command given";
    QTest::newRow("unknown command")
        << QStringList{"drop-all"} << QByteArray() << "unknown command \"drop-all\"";
    QTest::newRow("create: no path")
        << QStringList{"create-sqlite"} << QByteArray() << "exactly one path";
    QTest::newRow("create: two paths")
        << QStringList{"create-sqlite", "a", "b"} << QByteArray() << "exactly one path";
    // The text expected here comes from QCommandLineParser, which names the unknown option in its
    // error; the row relies on the option's name and not on the full wording.
    QTest::newRow("create: unknown option")
        << QStringList{"create-sqlite", "--force", "a"} << QByteArray() << "force";
    QTest::newRow("setup: no names")
        << QStringList{"setup-pg"} << QByteArray() << "needs --database and --role";
    QTest::newRow("setup: bad database name")
        << QStringList{"setup-pg", "--database", "Kestrel; drop", "--role", "r"} << QByteArray()
        << "is not a valid name";
    QTest::newRow("setup: bad role name")
        << QStringList{"setup-pg", "--database", "d", "--role", "1role"} << QByteArray()
        << "is not a valid name";
    // "80a" does not parse as a number at all, while the 70000 of the next row parses and then
    // fails the upper limit of 65535. Both paths end in the same message.
    QTest::newRow("setup: bad port")
        << pg + QStringList{"--port", "80a"} << QByteArray() << "is not a number from 1 to 65535";
    QTest::newRow("setup: port out of range")
        << pg + QStringList{"--port", "70000"} << QByteArray() << "from 1 to 65535";
    // The input holds a usable password on purpose: the command must stop because of the two
    // options, not because one of them delivers nothing.
    QTest::newRow("setup: two password sources")
        << pg + QStringList{"--role-password-stdin", "--role-password", "x"} << QByteArray("y\n")
        << "one way only";
    QTest::newRow("setup: unset variable")
        << pg + QStringList{"--role-password-env", "KESTREL_TEST_UNSET"} << QByteArray()
        << "KESTREL_TEST_UNSET is not set";
    // A lone newline is a line that was read and is empty, which differs from the next row, where
    // no source of a password is named at all.
    QTest::newRow("setup: empty password")
        << pg + QStringList{"--role-password-stdin"} << QByteArray("\n") << "must not be empty";
    QTest::newRow("setup: no password") << pg << QByteArray() << "no role password given";
    QTest::newRow("setup: positional")
        << pg + QStringList{"extra"} << QByteArray() << "no positional arguments";
    QTest::newRow("password: no database")
        << QStringList{"set-password", "--user", "a"} << QByteArray() << "exactly one of --sqlite";
    QTest::newRow("password: two databases")
        << sp + QStringList{"--pg-database", "d"} << QByteArray() << "exactly one of --sqlite";
    QTest::newRow("password: no user")
        << QStringList{"set-password", "--sqlite", db} << QByteArray() << "exactly one of --user";
    QTest::newRow("password: two users")
        << sp + QStringList{"--user-id", "x"} << QByteArray() << "exactly one of --user";
    QTest::newRow("password: empty")
        << sp + QStringList{"--password-stdin"} << QByteArray("\n") << "the password is empty";
    // The child's standard input is a pipe and not a terminal, so the tool refuses at once and
    // does not prompt. With the default variable removed by environment() no other source is left.
    QTest::newRow("password: none given") << sp << QByteArray() << "no password given";
    QTest::newRow("catalogue: no output")
        << QStringList{"build-catalogue"} << QByteArray() << "needs --output";
    QTest::newRow("catalogue: positional")
        << QStringList{"build-catalogue", "--output", m_dir.filePath("c.dll"), "x"} << QByteArray()
        << "no positional arguments";
}

void TestKestrelAdmin::badArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(QString, message);
    // The list of names catches a file made by a refused command, such as the c.dll of the last
    // row; the byte comparison below catches a change inside the fixture.
    const QStringList before = QDir(m_dir.path()).entryList(QDir::Files);
    const QByteArray content = [&] {
        QFile f(m_db);
        // An unreadable fixture gives empty bytes here and does not stop the test; the QVERIFY on
        // the second open then reports it.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const AdminRun run = runAdmin(arguments, input, environment());
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // The prefix is what usage() puts before its message, so a text printed by Qt or a crash
    // handler ahead of it fails the test.
    QVERIFY(run.err.startsWith(QLatin1String("kestrel-admin: ")));
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), before);
    QFile f(m_db);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), content);
}

void TestKestrelAdmin::failures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    const QString db = m_dir.filePath(QStringLiteral("UserData.dll"));
    // These rows have valid arguments and fail in the operation itself, which is why they expect
    // exit code 1 and not 2.
    QTest::newRow("create over a file") << QStringList{"create-sqlite", db} << "exists already";
    QTest::newRow("create in a missing folder")
        << QStringList{"create-sqlite", m_dir.filePath("none/UserData.dll")} << "does not exist";
    // The variable KESTREL_TEST_PW is set by failures(). Without a password the rows for an
    // unknown user would end earlier, as an argument error with code 2.
    QTest::newRow("password: missing file")
        << QStringList{"set-password",   "--sqlite", m_dir.filePath("none.dll"),
                       "--user",         "a",        "--password-env",
                       "KESTREL_TEST_PW"}
        << "there is no database file";
    QTest::newRow("password: unknown user")
        << QStringList{"set-password",   "--sqlite",       db, "--user", "无此人",
                       "--password-env", "KESTREL_TEST_PW"}
        << "there is no user named \"无此人\"";
    QTest::newRow("password: user id without account")
        << QStringList{"set-password",   "--sqlite",       db, "--user-id", "nobody",
                       "--password-env", "KESTREL_TEST_PW"}
        << "no operator account";
    QTest::newRow("setup: no server")
        << QStringList{"setup-pg",       "--database", "d", "--role", "r", "--role-password-env",
                       "KESTREL_TEST_PW"}
        << "cannot connect";
}

void TestKestrelAdmin::failures()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QProcessEnvironment env = environment();
    env.insert("KESTREL_TEST_PW", "Geheim-1");
    const QByteArray before = [&] {
        QFile f(m_db);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const AdminRun run = runAdmin(arguments, {}, env);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // Error texts get copied into logs and terminals, so a failing command must not repeat the
    // password it was given.
    QVERIFY(!run.err.contains(QLatin1String("Geheim-1")));
    QFile f(m_db);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

void TestKestrelAdmin::help()
{
    for (const QStringList& arguments :
         {QStringList{"--help"}, QStringList{"create-sqlite", "--help"},
          QStringList{"setup-pg", "--help"}, QStringList{"set-password", "--help"},
          QStringList{"build-catalogue", "--help"}}) {
        const AdminRun run = runAdmin(arguments, {}, environment());
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 0);
        // For "--help" the removal leaves an empty string and the expected start is "Usage:
        // kestrel-admin "; for "create-sqlite" nothing is removed and the command name must
        // follow. The second case covers the rewriting of Qt's help text in AdminTool::parse().
        QVERIFY2(run.out.startsWith(QLatin1String("Usage: kestrel-admin ") +
                                    QString(arguments.first()).remove(QLatin1String("--help"))),
                 qPrintable(run.out));
    }
}

void TestKestrelAdmin::createAndSetPassword_data()
{
    QTest::addColumn<QStringList>("how");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("variable");
    // The line ends in CR and LF as a Windows pipe would send it. The later check uses the
    // password without them, so both characters must be stripped while the inner spaces stay.
    QTest::newRow("stdin") << QStringList{"--password-stdin"} << QByteArray("Pass 密码 1\r\n")
                           << QString();
    QTest::newRow("named variable")
        << QStringList{"--password-env", "MY_PW"} << QByteArray() << "MY_PW";
    // No option at all: the tool has to find the password in its default variable.
    QTest::newRow("default variable") << QStringList{} << QByteArray() << "KESTREL_USER_PASSWORD";
}

void TestKestrelAdmin::createAndSetPassword()
{
    QFETCH(QStringList, how);
    QFETCH(QByteArray, input);
    QFETCH(QString, variable);
    const QString password = QStringLiteral("Pass 密码 1");
    QProcessEnvironment env = environment();
    if (!variable.isEmpty())
        env.insert(variable, password);
    // The row's tag is part of the name, for example "pw-stdin.dll", so a row never meets the file
    // of another row; create-sqlite would refuse an existing one.
    const QString path = m_dir.filePath(QStringLiteral("pw-%1.dll").arg(QTest::currentDataTag()));
    QCOMPARE(runAdmin({"create-sqlite", path}, {}, env).exitCode, 0);
    // A fresh account must report NoPassword first. Otherwise the Ok further down could come from
    // a seeded value and not from set-password.
    QCOMPARE(checkPassword(path, password), AccountPassword::Check::NoPassword);
    const AdminRun run = runAdmin(
        QStringList{"set-password", "--sqlite", path, "--user", "系统管理员"} + how, input, env);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY(!run.out.contains(password) && !run.err.contains(password));
    QCOMPARE(checkPassword(path, password), AccountPassword::Check::Ok);
    // The candidate differs only in the case of its first letter, which shows that the comparison
    // respects case.
    QCOMPARE(checkPassword(path, QStringLiteral("pass 密码 1")), AccountPassword::Check::Wrong);
}

void TestKestrelAdmin::buildCatalogue_data()
{
    QTest::addColumn<QString>("source"); // one file of the sources folder; empty: no file
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("good") << "-- name: pmx_A\nselect 1 @where\n-- name: pmx_B\nselect 2 @where\n"
                          << 0 << "Wrote 2 named queries";
    // The second definition of pmx_A starts on the third line of the file, hence "10_area.sql:3"
    // in the message.
    QTest::newRow("broken") << "-- name: pmx_A\nselect 1\n-- name: pmx_A\nselect 2\n"
                            << 1 << "10_area.sql:3: query pmx_A is defined twice";
    QTest::newRow("empty folder") << "" << 1 << "holds no .sql file";
}

void TestKestrelAdmin::buildCatalogue()
{
    QFETCH(QString, source);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QTemporaryDir sources;
    if (!source.isEmpty()) {
        // The QFile goes out of scope with this block, which closes it and flushes its data before
        // the tool reads the folder.
        QFile file(sources.filePath("10_area.sql"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(source.toUtf8());
    }
    const QString output =
        m_dir.filePath(QStringLiteral("cat-%1.dll").arg(QTest::currentDataTag()));
    const AdminRun run = runAdmin(
        {"build-catalogue", "--sources", sources.path(), "--output", output}, {}, environment());
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2((run.out + run.err).contains(message), qPrintable(run.out + run.err));
    // A failed build must leave no catalogue at the output path, and a good one must have written
    // it.
    QCOMPARE(QFile::exists(output), exitCode == 0);
    if (exitCode == 0) {
        QList<NamedQuery> queries;
        QString error;
        QVERIFY2(QueryCatalogueFile::read(output, &queries, &error), qPrintable(error));
        QCOMPARE(queries.size(), 2);
    }
}

// A fresh database is current; one that lacks an index and its version gets them back; a
// file that no build made is refused.
void TestKestrelAdmin::upgradesASqliteFile()
{
    const QString path = m_dir.filePath(QStringLiteral("upgrade.dll"));
    QCOMPARE(runAdmin({"create-sqlite", path}, {}, environment()).exitCode, 0);
    AdminRun run = runAdmin({"upgrade", path}, {}, environment());
    QVERIFY2(run.exitCode == 0 && run.out.contains("up to date"), qPrintable(run.err));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "older");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        // Both the index and the version rows go, so the database looks older to the upgrader and
        // there is a known piece for it to restore.
        QVERIFY(q.exec("drop index DB_Info_Table"));
        QVERIFY(q.exec("delete from DB_Version"));
        db.close();
    }
    QSqlDatabase::removeDatabase("older");
    run = runAdmin({"upgrade", path}, {}, environment());
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY2(run.out.contains("indexes added: DB_Info_Table"), qPrintable(run.out));
    // A third run shows that the repair also restored the version; otherwise the upgrade would be
    // reported again each time.
    QVERIFY(runAdmin({"upgrade", path}, {}, environment()).out.contains("up to date"));

    const QString other = m_dir.filePath(QStringLiteral("other.dll"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "other");
        db.setDatabaseName(other);
        QVERIFY(db.open());
        // The table carries the name the application uses but holds no rows, so the name of a
        // table alone must not be enough for the tool to accept the file.
        QVERIFY(QSqlQuery(db).exec("create table User_Sale_Man (User_Sale_Man_ID text, "
                                   "User_Sale_Man_Name text)"));
        db.close();
    }
    QSqlDatabase::removeDatabase("other");
    QCOMPARE(runAdmin({"upgrade", other}, {}, environment()).exitCode, 1);
}

void TestKestrelAdmin::makesAndRotatesTheMailKey()
{
    const QString path = m_dir.filePath(QStringLiteral("MailKey.key"));
    AdminRun run = runAdmin({"mail-key", path}, {}, environment());
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QList<QByteArray> first;
    QString error;
    QVERIFY2(kestrel::KeyRingFile::read(path, &first, &error), qPrintable(error));
    QCOMPARE(first.size(), 1);
    // Masking with these three bits leaves nothing when neither the group nor others can read the
    // file and others cannot write it. The owner's own bits are left out of the comparison.
    QCOMPARE(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());
    QVERIFY(!run.out.contains(QString::fromLatin1(first.first().toBase64())));
    // A second make never replaces the key that stored passwords depend on.
    QCOMPARE(runAdmin({"mail-key", path}, {}, environment()).exitCode, 1);
    run = runAdmin({"mail-key", path, "--rotate"}, {}, environment());
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QList<QByteArray> rotated;
    QVERIFY2(kestrel::KeyRingFile::read(path, &rotated, &error), qPrintable(error));
    QCOMPARE(rotated.size(), 2);
    QVERIFY(rotated.first() != first.first());
    // The new key goes to the front and the old one stays behind it, so secrets stored under the
    // old key can still be opened. It also proves that the refused second make above left the key
    // as it was.
    QCOMPARE(rotated.last(), first.first());
    QCOMPARE(
        runAdmin({"mail-key", m_dir.filePath("none.key"), "--rotate"}, {}, environment()).exitCode,
        1);
    QCOMPARE(runAdmin({"mail-key"}, {}, environment()).exitCode, 2);
}

void TestKestrelAdmin::scramblesForSettingsFiles()
{
    const AdminRun run = runAdmin({"scramble"}, QByteArray("应用 pw-1\n"), environment());
    QCOMPARE(run.exitCode, 0);
    // The tool ends its output with a newline that is not part of the scrambled text.
    const QString scrambled = run.out.trimmed();
    QVERIFY(!scrambled.contains(QStringLiteral("pw-1")));
    QCOMPARE(kestrel::UnscrambleSettingText(scrambled), QStringLiteral("应用 pw-1"));
    // A password given as an argument is refused as a usage error, since the command reads
    // standard input only.
    QCOMPARE(runAdmin({"scramble", "pw"}, {}, environment()).exitCode, 2);
}

void TestKestrelAdmin::buildsCatalogueOfTheBuild()
{
    // The build writes ClientCtrl.dll from the sources the library holds.
    const QString path = qEnvironmentVariable("KESTREL_BINARY_DIR") + "/ClientCtrl.dll";
    QList<NamedQuery> built, sources;
    QString error;
    QVERIFY2(QueryCatalogueFile::read(path, &built, &error), qPrintable(error));
    QVERIFY(NamedQuerySource::parse(DbSources::queries(), &sources, &error));
    QStringList builtNames, sourceNames;
    for (const NamedQuery& q : built)
        builtNames << q.name;
    for (const NamedQuery& q : sources)
        sourceNames << q.name;
    // Names are compared in order, so a query that is missing, added or moved shows up. The SQL
    // texts are not compared.
    QCOMPARE(builtNames, sourceNames);
}

// Makes a main with a QCoreApplication, so no display is needed. The .moc include below is
// required because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestKestrelAdmin)
#include "tst_KestrelAdmin.moc"
