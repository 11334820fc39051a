// The document store through the application server on PostgreSQL: a 10 MiB blob travels
// both ways whole, a replacement keeps the document's identity, and a user never reads
// another's personal documents, whatever he asks for.
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "LoopbackServer.h"
#include "NetClientFixture.h"
#include "PgAppDatabase.h"
#include "UsersFixture.h"

#include <AccountPassword.h>
#include <AreaModuleRegistry.h>
#include <AreaOpeners.h>
#include <DM_MyOffice.h>
#include <DataSet.h>
#include <DocumentStore.h>
#include <OfficeWindows.h>
#include <PgDatabaseSetup.h>
#include <TestPgCluster.h>
#include <WindowRegistry.h>

#include <QRandomGenerator>

using kestrel::DataSet;
using Outcome = DocumentStore::Outcome;
using usersfixture::count;
using usersfixture::scalar;

class TestDocumentStoreNet : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void largeBlobBothWaysAndReplacement();
    void personalDocumentsStayPrivate();

private:
    std::unique_ptr<TDM_ClientForm> client(const QString& userName, const QString& password);
    QString writeFile(const QString& name, const QByteArray& data);
    QSqlDatabase db() const { return QSqlDatabase::database("docnet", false); }

    QTemporaryDir m_dir;
    QString m_database;
    QString m_role;
    LoopbackServer m_server;
    usersfixture::Rows m_rows;
};

void TestDocumentStoreNet::initTestCase()
{
    KESTREL_REQUIRE_PG();
    AreaModuleRegistry::clear();
    WindowRegistry::clear();
    RegisterOfficeWindows();
    const QString suffix = QString::number(QCoreApplication::applicationPid());
    m_database = "docnet_" + suffix;
    m_role = "docnet_app_" + suffix;
    const PgDatabaseSetup::Options options = pgapp::setupOptions(m_database, m_role, "app-pw");
    QString error;
    QVERIFY2(PgDatabaseSetup().run(options, &error), qPrintable(error));
    QSqlDatabase app = QSqlDatabase::addDatabase("QPSQL", "docnet");
    app.setHostName(options.host);
    app.setPort(options.port);
    app.setDatabaseName(m_database);
    app.setUserName(m_role);
    app.setPassword("app-pw");
    QVERIFY2(app.open(), qPrintable(app.lastError().text()));
    QVERIFY(usersfixture::addRows(app, m_rows));
    QVERIFY(AccountPassword::set(app, m_rows.li, "li-pw", &error));
    const QString catalogue = m_dir.filePath("ClientCtrl.dll");
    QVERIFY(usersfixture::writeCatalogue(catalogue));
    QVERIFY(m_server.context.catalogue.load(catalogue, &error));
    m_server.usePostgres(options.host, options.port, m_database, m_role, "app-pw");
    QVERIFY2(m_server.start(m_dir.path(), &error), qPrintable(error));
    DocumentStore::urlOpener = [](const QUrl&) { return true; };
}

void TestDocumentStoreNet::cleanupTestCase()
{
    DocumentStore::urlOpener = {};
    m_server.stop();
    if (QSqlDatabase::contains("docnet")) {
        QSqlDatabase::database("docnet", false).close();
        QSqlDatabase::removeDatabase("docnet");
    }
    if (!m_database.isEmpty() && TestPgCluster::available())
        pgapp::dropDatabaseAndRole(m_database, m_role);
    AreaModuleRegistry::clear();
    WindowRegistry::clear();
    AreaOpeners::clear();
}

std::unique_ptr<TDM_ClientForm> TestDocumentStoreNet::client(const QString& userName,
                                                             const QString& password)
{
    auto form = netclient::connectedClient(m_server.port());
    if (!form)
        return nullptr;
    const QString id =
        scalar(db(), "select User_Sale_Man_ID from User_Sale_Man where User_Sale_Man_Name = ?",
               {userName});
    const QString group = scalar(
        db(), "select Right_Module_ID from Right_UserRight where User_Sale_Man_ID = ?", {id});
    form->SetLoginState(id, userName, QStringLiteral("男"), QString(), group);
    form->ServerLogin(password);
    form->TempDir = m_dir.filePath("temp-" + id);
    return form;
}

QString TestDocumentStoreNet::writeFile(const QString& name, const QByteArray& data)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return {};
    return path;
}

namespace {
TDM_MyOfficeForm* office(TDM_ClientForm& form)
{
    return form.findAreaModule<TDM_MyOfficeForm>(QStringLiteral("DM_MyOfficeForm"));
}

QString addFolder(DocumentStore& store, DocumentStore::Page page, const QString& name)
{
    if (!store.LoadFolder(page, 0, "-1"))
        return {};
    store.folders(page).setValue(QStringLiteral("Document_Dir_Name"), name);
    if (!store.CheckFolder(page, name).isEmpty() || !store.SaveFolder(page))
        return {};
    return store.folders(page).text(QStringLiteral("Document_Dir_ID"));
}

QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(11);
    generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}
} // namespace

void TestDocumentStoreNet::largeBlobBothWaysAndReplacement()
{
    DialogRecorder dialogs;
    auto zhang = client("张三", "zhang-pw");
    QVERIFY(zhang);
    DocumentStore store(*office(*zhang));
    store.OpenLists();
    const QString folder = addFolder(store, DocumentStore::Shared, "公共");
    QVERIFY(!folder.isEmpty());
    const QByteArray big = randomBytes(10485760 - 8192);
    const QString path = writeFile("big.bin", big);
    DocumentStore::Prompts yes{[](const QString&) { return true; }, {}};
    QCOMPARE(store.UploadDocument(DocumentStore::Shared, folder, path, yes), Outcome::Done);
    const StoredDocument stored = store.CurrentDocument(DocumentStore::Shared);
    QVERIFY(stored.size > 3145728 && stored.size <= 10485760);
    QCOMPARE(count(db(), "select octet_length(Document_Body) from Document"), int(stored.size));
    const QString target = m_dir.filePath("big.out");
    QCOMPARE(store.SaveDocumentToFile(stored.id, stored.name, target, yes), Outcome::Done);
    QFile back(target);
    QVERIFY(back.open(QIODevice::ReadOnly));
    QVERIFY(back.readAll() == big);

    // Li replaces it: the key, name, type, time and uploader stay.
    auto li = client("李四", "li-pw");
    QVERIFY(li);
    DocumentStore other(*office(*li));
    other.OpenLists();
    QVERIFY(!writeFile("big.bin", "small now").isEmpty());
    QCOMPARE(other.UploadDocument(DocumentStore::Shared, folder, path, yes), Outcome::Done);
    QCOMPARE(count(db(), "select count(*) from Document"), 1);
    QCOMPARE(scalar(db(), "select Document_ID || '|' || User_Sale_Man_Name || '|' || "
                          "Document_CreateTime from Document"),
             stored.id + "|张三|" + stored.createTime);
    QVERIFY(count(db(), "select Document_Size from Document") < 100);
}

void TestDocumentStoreNet::personalDocumentsStayPrivate()
{
    DialogRecorder dialogs;
    auto zhang = client("张三", "zhang-pw");
    QVERIFY(zhang);
    DocumentStore store(*office(*zhang));
    store.OpenLists();
    const QString folder = addFolder(store, DocumentStore::Personal, "私人");
    DocumentStore::Prompts yes{[](const QString&) { return true; }, {}};
    QCOMPARE(store.UploadDocument(DocumentStore::Personal, folder, writeFile("p.txt", "private"),
                                  yes),
             Outcome::Done);
    const QString id = store.CurrentDocument(DocumentStore::Personal).id;

    auto li = client("李四", "li-pw");
    QVERIFY(li);
    TDM_MyOfficeForm* liOffice = office(*li);
    DocumentStore other(*liOffice);
    other.OpenLists();
    QCOMPARE(other.folders(DocumentStore::Personal).recordCount(), 0);
    QCOMPARE(other.documents(DocumentStore::Personal).recordCount(), 0);
    // Asking for Zhang's rows by name changes nothing: the session decides.
    DataSet probe;
    li->OpenNamedQuery(probe, QStringLiteral("pmx_Doc_MyDocument"),
                       QStringLiteral("Document_Dir.User_Sale_Man_ID,Document_Class"),
                       {m_rows.zhang, 0});
    QCOMPARE(probe.recordCount(), 0);
    li->OpenNamedQuery(probe, QStringLiteral("pmx_Doc_MyDocument_Dir"),
                       QStringLiteral("User_Sale_Man_ID,Document_Class"), {m_rows.zhang, 0});
    QCOMPARE(probe.recordCount(), 0);
    // The upload carrier never brings a row, and the body only for what he may see.
    li->OpenNamedQuery(probe, QStringLiteral("pmx_UpdateDocument"));
    QCOMPARE(probe.recordCount(), 0);
    QStringList errors;
    DocumentStore::Prompts tell{{}, [&](const QString& e) { errors << e; }};
    QCOMPARE(other.SaveDocumentToFile(id, "p.txt", m_dir.filePath("stolen"), tell),
             Outcome::Refused);
    QVERIFY(!QFile::exists(m_dir.filePath("stolen")));
}

KESTREL_CLIENT_TEST_MAIN(TestDocumentStoreNet)
#include "tst_DocumentStoreNetPg.moc"
