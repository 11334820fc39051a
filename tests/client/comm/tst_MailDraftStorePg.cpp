// Storing composed mails through the application server on PostgreSQL: the mail row, its
// new attachment rows and the deletion of its previous ones go in one transaction.
#include "BuiltInCatalogue.h"
#include "ClientTestMain.h"
#include "LoopbackServer.h"
#include "MailDraftStore.h"
#include "NetClientFixture.h"
#include "PgAppDatabase.h"

#include <AccountPassword.h>
#include <DM_User.h>
#include <DataSet.h>
#include <PgDatabaseSetup.h>
#include <TestPgCluster.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

using kestrel::DataSet;

namespace {
// Binds the values to the ? marks in order and returns the first column of the first row. A failed
// query and one without rows both warn and give an invalid QVariant, which callers see as 0 or an
// empty string.
QVariant scalar(QSqlDatabase db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    // exec() leaves the query in front of the first row, so next() has to succeed before value(0)
    // may be read.
    if (!q.exec() || !q.next()) {
        qWarning() << sql << q.lastError().text();
        return {};
    }
    return q.value(0);
}

// For statements without a result. addAccount() drops the returned bool, so there the warning is
// the only direct sign of a failed insert.
bool exec(QSqlDatabase db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        qWarning() << sql << q.lastError().text();
        return false;
    }
    return true;
}
} // namespace

class TestMailDraftStorePg : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void storesReopensAndAnswers();
    void unreadableFileStoresNothing();

private:
    // The false keeps database() from opening a closed connection by itself. The name is
    // registered in initTestCase(), which therefore has to come first.
    QSqlDatabase db() const { return QSqlDatabase::database("draftpg", false); }
    QString addAccount(const QString& userId, const QString& name);
    bool save(const MailDraft& draft, QString* error = nullptr);
    MailDraft draft(const QString& account);
    QStringList attachmentsOf(const QString& mailId) const;

    // Holds the catalogue, the server's folder and the files the drafts name. Declared first, it
    // is destroyed last, after the server and the client.
    QTemporaryDir m_dir;
    QString m_database;
    QString m_role;
    // The ID of the administrator's row, not the name. The client logs in with it and the test
    // accounts belong to it.
    QString m_admin;
    LoopbackServer m_server;
    std::unique_ptr<TDM_ClientForm> m_client;
};

// The steps build on each other: database and role, the administrator's password, the server on
// that database, then a client that logs in with that password.
void TestMailDraftStorePg::initTestCase()
{
    KESTREL_REQUIRE_PG();
    // The process ID keeps runs side by side on one cluster apart: process 4711 uses the database
    // draftpg_4711 and the role draftpg_app_4711.
    const QString suffix = QString::number(QCoreApplication::applicationPid());
    m_database = "draftpg_" + suffix;
    m_role = "draftpg_app_" + suffix;
    const PgDatabaseSetup::Options options = pgapp::setupOptions(m_database, m_role, "app-pw");
    QString error;
    QVERIFY2(PgDatabaseSetup().run(options, &error), qPrintable(error));
    // The test's own connection, under the application's role. The checks read the tables through
    // it directly, not through the client under test.
    QSqlDatabase app = QSqlDatabase::addDatabase("QPSQL", "draftpg");
    app.setHostName(options.host);
    app.setPort(options.port);
    app.setDatabaseName(m_database);
    app.setUserName(m_role);
    app.setPassword("app-pw");
    QVERIFY2(app.open(), qPrintable(app.lastError().text()));
    m_admin = scalar(app, "select User_Sale_Man_ID from User_Sale_Man where User_Sale_Man_Name = "
                          "'系统管理员'")
                  .toString();
    QVERIFY(AccountPassword::set(app, m_admin, "admin-pw", &error));

    const QString catalogue = m_dir.filePath("ClientCtrl.dll");
    QVERIFY(builtin::writeCatalogue(catalogue));
    QVERIFY(m_server.context.catalogue.load(catalogue, &error));
    // The server gets its database settings before start(), and the client can connect only
    // afterwards, because port() is asked of the running server.
    m_server.usePostgres(options.host, options.port, m_database, m_role, "app-pw");
    QVERIFY2(m_server.start(m_dir.path(), &error), qPrintable(error));
    m_client = netclient::connectedClient(m_server.port());
    QVERIFY(m_client);
    m_client->OwnExtension = "8001";
    m_client->SetLoginState(m_admin, "系统管理员", "男", QString(), QString());
    m_client->ServerLogin("admin-pw");
}

// Takes things down in reverse: client, server, the test's own connection, and the database last,
// since PostgreSQL refuses to drop one that still has sessions.
void TestMailDraftStorePg::cleanupTestCase()
{
    m_client.reset();
    m_server.stop();
    if (QSqlDatabase::contains("draftpg")) {
        // The handle is a temporary that ends with this statement. A copy still alive at
        // removeDatabase() would make Qt warn that the connection is in use.
        QSqlDatabase::database("draftpg", false).close();
        QSqlDatabase::removeDatabase("draftpg");
    }
    // The name is still empty when initTestCase() ended before choosing it, and then there is
    // nothing to drop.
    if (!m_database.isEmpty() && TestPgCluster::available())
        pgapp::dropDatabaseAndRole(m_database, m_role);
}

// Inserts a mail account for the user and returns its new ID, which becomes the configId of a
// draft. The ID is returned even if the insert failed.
QString TestMailDraftStorePg::addAccount(const QString& userId, const QString& name)
{
    const QString id = TDM_ClientForm::NewGuid();
    exec(db(),
         "insert into Mail_Config (Mail_Config_ID, User_Sale_Man_ID, Mail_Config_Name) "
         "values (?, ?, ?)",
         {id, userId, name});
    return id;
}

// Each call makes a new MailDraftStore, so no state of such an object carries over from one save
// to the next. A caller that passes error gets the text and no warning is printed; otherwise a
// failed save is logged.
bool TestMailDraftStorePg::save(const MailDraft& draft, QString* error)
{
    QString text;
    MailDraftStore store(*m_client, *m_client->module("DM_ToolsForm"));
    const bool saved = store.save(draft, "2026-12-17", &text);
    if (error)
        *error = text;
    else if (!saved)
        qWarning() << text;
    return saved;
}

// Writes the two files and describes a mail that uses them. The picture is named only by the src
// in the HTML, while big.bin is listed as an attachment. Their lengths, 3 and 300000 bytes, come
// back in the expected attachment rows.
MailDraft TestMailDraftStorePg::draft(const QString& account)
{
    const QString picture = m_dir.filePath("pic.png");
    const QString attachment = m_dir.filePath("big.bin");
    // Both QFile objects close, and so flush, when the function returns. The content is therefore
    // on disk before a caller saves the draft.
    QFile p(picture);
    if (p.open(QIODevice::WriteOnly))
        p.write("PNG");
    QFile a(attachment);
    if (a.open(QIODevice::WriteOnly))
        a.write(QByteArray(300000, 'x'));
    MailDraft d;
    d.mailId = TDM_ClientForm::NewGuid();
    d.configId = account;
    d.subject = "报价";
    d.from = "u@example.com";
    d.to = "c@example.com";
    d.html = "<HTML><BODY><IMG src=\"" + picture + "\"></BODY></HTML>";
    d.pictureFolder = m_dir.path();
    // The entry holds the name, the path of the file and the ID of an already stored attachment
    // row. This one comes from a file, so the ID stays empty.
    d.attachments = {{"big.bin", attachment, {}}};
    return d;
}

// Gives one "type:name:size" text per attachment row, such as "1:pic.png:3". Sorting by type puts
// the picture (1) before the attachment (2), so the list can be compared directly. A failed query
// returns its error text as the only entry, which makes the comparison fail and shows the cause.
QStringList TestMailDraftStorePg::attachmentsOf(const QString& mailId) const
{
    QSqlQuery q(db());
    q.prepare("select Mail_AttachmentInfo_Type, Mail_AttachmentInfo_Name, "
              "Mail_AttachmentInfo_Size from Mail_AttachmentInfo where Mail_ReceiveInfo_ID = ? "
              "order by Mail_AttachmentInfo_Type");
    q.addBindValue(mailId);
    QStringList out;
    if (!q.exec())
        return {q.lastError().text()};
    while (q.next()) {
        out.append(q.value(0).toString() + ":" + q.value(1).toString() + ":" +
                   q.value(2).toString());
    }
    return out;
}

void TestMailDraftStorePg::storesReopensAndAnswers()
{
    const QString account = addAccount(m_admin, "工作");
    MailDraft d = draft(account);
    QVERIFY(save(d));
    // The same mail is saved again as an existing one. Its attachment rows have to be replaced:
    // had they been added, the list would have four entries instead of two.
    d.isNew = false;
    QVERIFY(save(d));
    const QStringList expected{"1:pic.png:3", "2:big.bin:300000"};
    QCOMPARE(attachmentsOf(d.mailId), expected);
    // Counts the whole table, so no other test may have stored a mail before. Qt Test runs the
    // slots in the order of their declaration, and this one is first.
    QCOMPARE(scalar(db(), "select count(*) from Mail_ReceiveInfo").toInt(), 1);

    const QString stored = scalar(db(),
                                  "select Mail_AttachmentInfo_ID from Mail_AttachmentInfo "
                                  "where Mail_ReceiveInfo_ID = ? and Mail_AttachmentInfo_Type = 2",
                                  {d.mailId})
                               .toString();
    // A mail opened from the store: the picture has only its bare name and the attachment only a
    // row ID, no file. Its content has to be carried over although the save deletes the mail's
    // previous rows.
    MailDraft reopened = d;
    reopened.html = "<HTML><BODY><IMG src=\"pic.png\"></BODY></HTML>";
    reopened.attachments = {{"big.bin", {}, stored}};
    QVERIFY(save(reopened));
    QCOMPARE(attachmentsOf(d.mailId), expected);

    MailDraft answer = reopened;
    answer.mailId = TDM_ClientForm::NewGuid();
    answer.isNew = true;
    answer.subject = "Re:报价";
    // The ID is read anew because saving the reopened mail replaced the attachment rows, so the
    // one in stored may be gone.
    const QString kept = scalar(db(),
                                "select Mail_AttachmentInfo_ID from Mail_AttachmentInfo "
                                "where Mail_ReceiveInfo_ID = ? and Mail_AttachmentInfo_Type = 2",
                                {d.mailId})
                             .toString();
    // The new mail names a row that belongs to the first mail. The row has to be copied, not
    // moved: both mails must list the full attachments afterwards.
    answer.attachments = {{"big.bin", {}, kept}};
    QVERIFY(save(answer));
    QCOMPARE(attachmentsOf(d.mailId), expected);
    QCOMPARE(attachmentsOf(answer.mailId), expected);
    // The answer's subject went into a row of its own and the first mail kept "报价".
    QCOMPARE(scalar(db(),
                    "select Mail_ReceiveInfo_Subject from Mail_ReceiveInfo where "
                    "Mail_ReceiveInfo_ID = ?",
                    {d.mailId})
                 .toString(),
             "报价");
}

void TestMailDraftStorePg::unreadableFileStoresNothing()
{
    const QString account = addAccount(m_admin, "其他");
    MailDraft d = draft(account);
    QVERIFY(save(d));
    // The state after the good save, against which the refused one is measured.
    const QStringList before = attachmentsOf(d.mailId);
    d.isNew = false;
    // This file is never created. It stands behind the readable big.bin, so a save that wrote
    // attachments one by one without undoing them would leave a trace.
    d.attachments.append({"gone.doc", m_dir.filePath("gone.doc"), {}});
    QString error;
    QVERIFY(!save(d, &error));
    QVERIFY2(error.contains("gone.doc"), qPrintable(error));
    // Equal lists mean that neither the deletion of the old rows nor any new row survived the
    // failure.
    QCOMPARE(attachmentsOf(d.mailId), before);
}

KESTREL_CLIENT_TEST_MAIN(TestMailDraftStorePg)
#include "tst_MailDraftStorePg.moc"
