// The document store through the application server on PostgreSQL, used by two salesmen of
// one ordinary rights group (the shared page's boxes ticked): a 10 MiB blob travels both
// ways whole, a replacement keeps the document's identity, a colleague uploads into,
// renames in and deletes a shared folder, a folder is deleted with its documents, and a
// user never reads another's personal documents, whatever he asks for.
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "TestInstallation.h"
#include "UsersFixture.h"

#include <AreaModuleRegistry.h>
#include <AreaOpeners.h>
#include <DM_MyOffice.h>
#include <DataSet.h>
#include <DocumentStore.h>
#include <OfficeWindows.h>
#include <TestPgCluster.h>
#include <WindowRegistry.h>

#include <QRandomGenerator>

using kestrel::DataSet;
using Outcome = DocumentStore::Outcome;
using usersfixture::count;
using usersfixture::scalar;

// Qt Test runs these slots in the order they are declared, and they share one installation, so
// rows written by one test are still there for the next. largeBlobBothWaysAndReplacement counts
// the Document table without a condition and so needs an empty table: keep it first. The later
// tests look rows up by folder id or by name instead.
class TestDocumentStoreNet : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void largeBlobBothWaysAndReplacement();
    void personalDocumentsStayPrivate();
    void colleagueWorksInASharedFolder();
    void folderGoesWithItsDocuments();

private:
    // 张三 and, in the same group, 钱七 of 市场部.
    std::unique_ptr<TDM_ClientForm> client(const RightsProfile& profile);
    // Gives the full path, or an empty string when the file can't be opened or is written short. A
    // second call with the same name overwrites the first file, which the replacement test depends
    // on.
    QString writeFile(const QString& name, const QByteArray& data);
    // The tests use this connection to read the tables directly, so a check doesn't rest on what a
    // client's own data sets hold.
    QSqlDatabase db() const { return m_site->db(); }

    // Holds the source files, the files saved back and each client's temp path.
    QTemporaryDir m_dir;
    std::unique_ptr<TestInstallation> m_site;
};

void TestDocumentStoreNet::initTestCase()
{
    KESTREL_REQUIRE_PG();
    // Both registries are process-wide; they are emptied first so that they hold just what
    // RegisterOfficeWindows adds, and emptied again in cleanupTestCase.
    AreaModuleRegistry::clear();
    WindowRegistry::clear();
    RegisterOfficeWindows();
    m_site = TestInstallation::make(TestInstallation::Mode::Server);
    QVERIFY2(m_site->ok() && m_site->makeProfiles(), qPrintable(m_site->error()));
    // The opener is static and so serves each DocumentStore in the process. This stub reports
    // success without opening anything, and cleanupTestCase takes it out again.
    DocumentStore::urlOpener = [](const QUrl&) { return true; };
}

void TestDocumentStoreNet::cleanupTestCase()
{
    DocumentStore::urlOpener = {};
    m_site.reset();
    AreaModuleRegistry::clear();
    WindowRegistry::clear();
    AreaOpeners::clear();
}

// Returns null after logging the reason when the login fails, so each test verifies the pointer
// before it goes on.
std::unique_ptr<TDM_ClientForm> TestDocumentStoreNet::client(const RightsProfile& profile)
{
    auto form = m_site->login(profile);
    if (!form) {
        qWarning() << m_site->error();
        return nullptr;
    }
    // The path carries the user's id because two clients are alive at once in several tests and
    // must not write over each other's temporary files.
    form->TempDir = m_dir.filePath("temp-" + form->CurrentUserID);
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
// The pointer comes from the form and passes no ownership. Tests declare the store after its
// client, so the store is destroyed first.
TDM_MyOfficeForm* office(TDM_ClientForm& form)
{
    return form.findAreaModule<TDM_MyOfficeForm>(QStringLiteral("DM_MyOfficeForm"));
}

// Creates a top-level folder through the same steps as a user's edit: load, set the name, check,
// save. An empty string means that one of them failed.
QString addFolder(DocumentStore& store, DocumentStore::Page page, const QString& name)
{
    // Mode 0 starts a new folder under the given parent, and "-1" stands where a parent's id would
    // go. Mode 1, used in colleagueWorksInASharedFolder, loads the folder with that id for
    // editing.
    if (!store.LoadFolder(page, 0, "-1"))
        return {};
    store.folders(page).setValue(QStringLiteral("Document_Dir_Name"), name);
    // CheckFolder answers with a complaint, and empty text means the name is accepted. The short
    // circuit keeps a rejected name from being saved.
    if (!store.CheckFolder(page, name).isEmpty() || !store.SaveFolder(page))
        return {};
    // Read only after the save, from the row that was just stored.
    return store.folders(page).text(QStringLiteral("Document_Dir_ID"));
}

// The fixed seed gives the same bytes on each run. The generator fills whole 32-bit words, so size
// must be a multiple of 4 or the last bytes stay uninitialized: 10477568 bytes make exactly
// 2619392 words.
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
    auto zhang = client(rightsprofiles::salesman());
    QVERIFY(zhang);
    DocumentStore store(*office(*zhang));
    store.OpenLists();
    const QString folder = addFolder(store, DocumentStore::Shared, "公共");
    QVERIFY(!folder.isEmpty());
    // Random bytes hardly compress, so the body stays large however it is packed. The 8192 bytes
    // below 10485760 leave room for what the stored form may add, since the upper bound is checked
    // on stored.size and not on the file.
    const QByteArray big = randomBytes(10485760 - 8192);
    const QString path = writeFile("big.bin", big);
    // The first callback answers questions, here with yes throughout; the second receives error
    // texts and is left empty.
    DocumentStore::Prompts yes{[](const QString&) { return true; }, {}};
    QCOMPARE(store.UploadDocument(DocumentStore::Shared, folder, path, yes), Outcome::Done);
    const StoredDocument stored = store.CurrentDocument(DocumentStore::Shared);
    QVERIFY(stored.size > 3145728 && stored.size <= 10485760);
    // Compares the stored form with the size the client was told. The original bytes are compared
    // further down, after the way back.
    QCOMPARE(count(db(), "select octet_length(Document_Body) from Document"), int(stored.size));
    const QString target = m_dir.filePath("big.out");
    QCOMPARE(store.SaveDocumentToFile(stored.id, stored.name, target, yes), Outcome::Done);
    QFile back(target);
    QVERIFY(back.open(QIODevice::ReadOnly));
    QVERIFY(back.readAll() == big);

    // Li replaces it: the key, name, type, time and uploader stay.
    auto li = client(rightsprofiles::otherDepartment());
    QVERIFY(li);
    DocumentStore other(*office(*li));
    other.OpenLists();
    // Same name, so path now leads to 9 bytes instead of 10 MiB, and the upload meets the document
    // already in the folder.
    QVERIFY(!writeFile("big.bin", "small now").isEmpty());
    QCOMPARE(other.UploadDocument(DocumentStore::Shared, folder, path, yes), Outcome::Done);
    QCOMPARE(count(db(), "select count(*) from Document"), 1);
    // One joined string checks three columns in a single query. The expected values were taken
    // before Li's upload, so a changed key, uploader or time would show.
    QCOMPARE(scalar(db(), "select Document_ID || '|' || User_Sale_Man_Name || '|' || "
                          "Document_CreateTime from Document"),
             stored.id + "|张三|" + stored.createTime);
    // Proves that the body was really exchanged, as the first one was above 3145728. The limit of
    // 100 leaves room for whatever the stored form adds to 9 bytes.
    QVERIFY(count(db(), "select Document_Size from Document") < 100);
}

void TestDocumentStoreNet::personalDocumentsStayPrivate()
{
    DialogRecorder dialogs;
    auto zhang = client(rightsprofiles::salesman());
    QVERIFY(zhang);
    DocumentStore store(*office(*zhang));
    store.OpenLists();
    const QString folder = addFolder(store, DocumentStore::Personal, "私人");
    DocumentStore::Prompts yes{[](const QString&) { return true; }, {}};
    QCOMPARE(
        store.UploadDocument(DocumentStore::Personal, folder, writeFile("p.txt", "private"), yes),
        Outcome::Done);
    // Taken from Zhang's own session, so that Li can later ask for a document that does exist.
    const QString id = store.CurrentDocument(DocumentStore::Personal).id;

    auto li = client(rightsprofiles::otherDepartment());
    QVERIFY(li);
    TDM_MyOfficeForm* liOffice = office(*li);
    DocumentStore other(*liOffice);
    other.OpenLists();
    // Holds only while no earlier test gives this user a personal folder.
    QCOMPARE(other.folders(DocumentStore::Personal).recordCount(), 0);
    QCOMPARE(other.documents(DocumentStore::Personal).recordCount(), 0);
    // Asking for Zhang's rows by name changes nothing: the session decides.
    DataSet probe;
    // Columns and values pair up by position. Zhang has just stored a folder and a document, so
    // the empty answer isn't for want of rows.
    li->OpenNamedQuery(probe, QStringLiteral("pmx_Doc_MyDocument"),
                       QStringLiteral("Document_Dir.User_Sale_Man_ID,Document_Class"),
                       {zhang->CurrentUserID, 0});
    QCOMPARE(probe.recordCount(), 0);
    li->OpenNamedQuery(probe, QStringLiteral("pmx_Doc_MyDocument_Dir"),
                       QStringLiteral("User_Sale_Man_ID,Document_Class"),
                       {zhang->CurrentUserID, 0});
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

void TestDocumentStoreNet::colleagueWorksInASharedFolder()
{
    DialogRecorder dialogs;
    auto zhang = client(rightsprofiles::salesman());
    auto qian = client(rightsprofiles::otherDepartment());
    QVERIFY(zhang && qian);
    DocumentStore mine(*office(*zhang));
    mine.OpenLists();
    const QString folder = addFolder(mine, DocumentStore::Shared, "报价单");
    QVERIFY2(!folder.isEmpty(), qPrintable(dialogs.allTexts().join('|')));
    DocumentStore::Prompts yes{[](const QString&) { return true; }, {}};
    QCOMPARE(mine.UploadDocument(DocumentStore::Shared, folder, writeFile("甲.txt", "甲"), yes),
             Outcome::Done);

    // The colleague holds the shared page's boxes: he uploads into Zhang's folder, renames
    // Zhang's document there and the folder itself.
    DocumentStore theirs(*office(*qian));
    // Opened after Zhang's folder was saved, so that the list can include it.
    theirs.OpenLists();
    QCOMPARE(theirs.UploadDocument(DocumentStore::Shared, folder, writeFile("乙.txt", "乙"), yes),
             Outcome::Done);
    // Narrows the list to this folder before the search by name, since the shared page also holds
    // the folder left by the first test.
    DocumentStore::FilterDocuments(theirs.documents(DocumentStore::Shared), folder);
    // LoadRename takes no id and works on the current row, so the search must land on Zhang's
    // document first; the last upload was the colleague's own.
    QVERIFY(theirs.documents(DocumentStore::Shared).locate(u"Document_Name", "甲.txt"));
    theirs.LoadRename(DocumentStore::Shared);
    theirs.documents(DocumentStore::Shared).setValue(u"Document_Name", "甲-改.txt");
    QVERIFY(theirs.SaveRename(DocumentStore::Shared));
    QVERIFY(theirs.LoadFolder(DocumentStore::Shared, 1, folder));
    theirs.folders(DocumentStore::Shared).setValue(u"Document_Dir_Name", "报价单-旧");
    QVERIFY(theirs.SaveFolder(DocumentStore::Shared));
    QCOMPARE(scalar(db(), "select Document_Dir_Name from Document_Dir where Document_Dir_ID = ?",
                    {folder}),
             QStringLiteral("报价单-旧"));
    QCOMPARE(count(db(), "select count(*) from Document where Document_Name = '甲-改.txt'"), 1);
    QVERIFY2(dialogs.texts(DialogKind::Error).isEmpty(), qPrintable(dialogs.allTexts().join('|')));

    // And deletes it with both documents, in one call.
    theirs.OpenLists();
    QVERIFY(theirs.DeleteFolder(DocumentStore::Shared, folder));
    QCOMPARE(count(db(), "select count(*) from Document_Dir where Document_Dir_ID = ?", {folder}),
             0);
    // Counting by folder id would also find documents left behind after their folder is gone.
    QCOMPARE(count(db(), "select count(*) from Document where Document_Dir_ID = ?", {folder}), 0);
}

void TestDocumentStoreNet::folderGoesWithItsDocuments()
{
    DialogRecorder dialogs;
    auto zhang = client(rightsprofiles::salesman());
    QVERIFY(zhang);
    DocumentStore store(*office(*zhang));
    store.OpenLists();
    const QString top = addFolder(store, DocumentStore::Personal, "客户资料");
    QVERIFY(!top.isEmpty());
    // Passing top as the parent puts the new folder one level down, which addFolder can't do.
    QVERIFY(store.LoadFolder(DocumentStore::Personal, 0, top));
    store.folders(DocumentStore::Personal).setValue(u"Document_Dir_Name", "华联");
    QVERIFY(store.SaveFolder(DocumentStore::Personal));
    const QString below = store.folders(DocumentStore::Personal).text(u"Document_Dir_ID");
    DocumentStore::Prompts yes{[](const QString&) { return true; }, {}};
    // One document on each level, so the deletion has to reach into the subfolder as well as the
    // folder named in the call.
    QCOMPARE(store.UploadDocument(DocumentStore::Personal, top, writeFile("a.txt", "a"), yes),
             Outcome::Done);
    QCOMPARE(store.UploadDocument(DocumentStore::Personal, below, writeFile("b.txt", "b"), yes),
             Outcome::Done);
    // Whose a document is is found through its folder: the documents go first.
    QVERIFY2(store.DeleteFolder(DocumentStore::Personal, top),
             qPrintable(dialogs.allTexts().join('|')));
    QCOMPARE(count(db(), "select count(*) from Document_Dir where Document_Dir_ID in (?, ?)",
                   {top, below}),
             0);
    QCOMPARE(
        count(db(), "select count(*) from Document where Document_Dir_ID in (?, ?)", {top, below}),
        0);
}

KESTREL_CLIENT_TEST_MAIN(TestDocumentStoreNet)
#include "tst_DocumentStoreNetPg.moc"
