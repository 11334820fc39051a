// The document store in the local run mode on SQLite: uploads and replacements, opening
// and saving, the size limits, folder trees, renames and each user's private tree.
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "UsersFixture.h"

#include <AreaModuleRegistry.h>
#include <AreaOpeners.h>
#include <DM_MyOffice.h>
#include <DataSet.h>
#include <Document.h>
#include <DocumentListView.h>
#include <DocumentStore.h>
#include <NewDir.h>
#include <OfficeWindows.h>
#include <Sel_Document.h>
#include <WindowRegistry.h>

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTreeWidget>

using kestrel::DataSet;
using Outcome = DocumentStore::Outcome;
using usersfixture::count;
using usersfixture::exec;
using usersfixture::scalar;

// Runs the document store against a fresh SQLite database in a temporary folder for each test,
// with no server. A test logs a user in, which builds the store on the client's office module,
// makes folders, uploads files written to disk and then compares the store's data sets with what
// SQL finds in the tables. Questions and errors reach the tests through prompt callbacks or the
// dialog recorder, and files to be opened go to a hook instead of the desktop. Logging in again
// switches the user on the same client and replaces the store, so pointers from the earlier login
// must not be used afterwards.
class TestDocumentStore : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void uploadOpensSameBytesAndReplacementKeepsIdentity();
    void limitsAskAndRefuse();
    void failedApplyIsRevertedAndNothingCopied();
    void missingDocumentOpensNothing();
    void folderChecksAndBranchDelete();
    void renameChecksAndCancel();
    void personalTreeIsPrivate();
    void windowListsFolderAndMenuFollowsSelection();
    void pickerRepliesTypedAndRefusesEmptyChoice();
    void openStoredDocumentMakesTempFolder();

private:
    DocumentStore* login(const QString& userName);
    QString writeFile(const QString& name, const QByteArray& data);
    QString addFolder(DocumentStore::Page page, const QString& parent, const QString& name);
    // Passing false returns the connection without trying to open it.
    QSqlDatabase db() const { return QSqlDatabase::database(m_connection, false); }
    static QByteArray randomBytes(qsizetype size);

    // The order of these three matters: members are destroyed in reverse, so the store goes before
    // the client whose module it uses, and the client before the folder that holds its database.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TDM_ClientForm> m_client;
    std::unique_ptr<DocumentStore> m_store;
    QString m_connection;
    usersfixture::Rows m_rows;
    QList<QUrl> m_opened;
};

void TestDocumentStore::initTestCase()
{
    qputenv("QT_LOGGING_RULES", "kestrel.*.debug=false");
}

void TestDocumentStore::init()
{
    // The registries are global and outlive a test, so they are emptied before the windows are
    // registered again.
    WindowRegistry::clear();
    AreaModuleRegistry::clear();
    AreaOpeners::clear();
    RegisterOfficeWindows();
    m_dir = std::make_unique<QTemporaryDir>();
    QString error;
    // The database is an SQLite file in spite of its extension.
    QVERIFY2(SqliteDatabaseCreator().create(m_dir->filePath("UserData.dll"), &error),
             qPrintable(error));
    m_opened.clear();
    // The hook is static and captures this, so cleanup has to clear it. Returning true tells the
    // store that the file was opened.
    DocumentStore::urlOpener = [this](const QUrl& url) {
        m_opened << url;
        return true;
    };
}

void TestDocumentStore::cleanup()
{
    DocumentStore::urlOpener = {};
    // The store refers to the client's module and the client uses the connection, so they are
    // released in that order. The connection is closed before the temporary folder goes, because
    // an open database file can't be deleted on Windows.
    m_store.reset();
    m_client.reset();
    if (!m_connection.isEmpty()) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
        m_connection.clear();
    }
    m_dir.reset();
    WindowRegistry::clear();
    AreaModuleRegistry::clear();
    AreaOpeners::clear();
}

// The first call in a test creates the client, adds the test users and sets the temp folder; later
// calls keep all that and only change the user. Returns null if a step fails. The pointer is owned
// by m_store and is valid until the next login or cleanup.
DocumentStore* TestDocumentStore::login(const QString& userName)
{
    if (!m_client) {
        QString connection;
        m_client = usersfixture::localClient(*m_dir, QStringLiteral("系统管理员"), &connection);
        if (!m_client)
            return nullptr;
        m_connection = connection;
        if (!usersfixture::addRows(db(), m_rows))
            return nullptr;
        m_client->TempDir = m_dir->filePath("temp");
    }
    const QString id =
        scalar(db(), "select User_Sale_Man_ID from User_Sale_Man where User_Sale_Man_Name = ?",
               {userName});
    const QString group = scalar(
        db(), "select Right_Module_ID from Right_UserRight where User_Sale_Man_ID = ?", {id});
    // The login state has to be set first, since the data sets opened next depend on the user and
    // group it holds.
    m_client->SetLoginState(id, userName, QStringLiteral("男"), QString(), group);
    m_client->OpenRightDataSets();
    auto* module = m_client->findAreaModule<TDM_MyOfficeForm>(QStringLiteral("DM_MyOfficeForm"));
    if (!module)
        return nullptr;
    // The lists may still hold the rows of the user before. They are closed here so that OpenLists
    // reads them again for the new one.
    for (DataSet* lists : {module->pmx_Doc_MyDocument_Dir, module->pmx_Doc_ShareDocument_Dir,
                           module->pmx_Doc_MyDocument, module->pmx_Doc_ShareDocument})
        lists->close();
    m_store = std::make_unique<DocumentStore>(*module);
    m_store->OpenLists();
    return m_store.get();
}

// The fixed seed gives the same bytes on every run. The size must be a multiple of 4, because the
// buffer is filled in whole 32-bit words and up to three bytes at the end would stay
// uninitialised.
QByteArray TestDocumentStore::randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(7);
    generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

// Returns the full path, or an empty string if the write fails. An existing file of that name is
// overwritten, which the replacement test uses. The file is closed on return, so the data is on
// disk when the caller uses the path.
QString TestDocumentStore::writeFile(const QString& name, const QByteArray& data)
{
    QDir().mkpath(m_dir->filePath("disk"));
    const QString path = m_dir->filePath("disk/" + name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return {};
    return path;
}

// Goes through the same steps as a user: start a new row under the parent, type the name, check
// it, save it. Returns the new folder's key, or an empty string if any step refuses. The parent
// "-1" stands for the root.
QString TestDocumentStore::addFolder(DocumentStore::Page page, const QString& parent,
                                     const QString& name)
{
    if (!m_store->LoadFolder(page, 0, parent))
        return {};
    DataSet& dirs = m_store->folders(page);
    dirs.setValue(QStringLiteral("Document_Dir_Name"), name);
    if (!m_store->CheckFolder(page, name).isEmpty() || !m_store->SaveFolder(page))
        return {};
    return dirs.text(QStringLiteral("Document_Dir_ID"));
}

// Follows one document through upload, opening, replacement by another user and saving to disk.
// The semicolon in its name checks that the name is never split on the way.
void TestDocumentStore::uploadOpensSameBytesAndReplacementKeepsIdentity()
{
    DialogRecorder dialogs;
    DocumentStore* store = login("张三");
    QVERIFY(store);
    const QString folder = addFolder(DocumentStore::Shared, "-1", "合同");
    QVERIFY(!folder.isEmpty());
    // 14000 bytes of repeated text compress well, which the size check further down relies on.
    const QByteArray first = QByteArray("first version ").repeated(1000);
    const QString path = writeFile("报价;单.doc", first);
    QStringList asked;
    // Questions and errors land in the same list, so an empty list proves that neither came up.
    DocumentStore::Prompts prompts{[&](const QString& q) {
                                       asked << q;
                                       return true;
                                   },
                                   [&](const QString& e) { asked << e; }};
    QCOMPARE(store->UploadDocument(DocumentStore::Shared, folder, path, prompts), Outcome::Done);
    QVERIFY(asked.isEmpty());
    DataSet& shared = store->documents(DocumentStore::Shared);
    DocumentStore::FilterDocuments(shared, folder);
    QCOMPARE(shared.recordCount(), 1);
    const DocumentRules::PickedDocument picked = store->CurrentDocument(DocumentStore::Shared);
    QCOMPARE(picked.name, QStringLiteral("报价;单.doc"));
    QCOMPARE(picked.type, 1);
    QCOMPARE(picked.userName, QStringLiteral("张三"));
    // The size shown is that of the stored blob, not of the file. For this repetitive text the
    // blob is smaller than the 14000 bytes on disk.
    QCOMPARE(picked.size, qint64(count(db(), "select Document_Size from Document")));
    QVERIFY(picked.size < first.size());

    QCOMPARE(store->OpenDocument(store->TempFolder(), picked.name, picked.id, prompts),
             Outcome::Done);
    QCOMPARE(m_opened.size(), 1);
    // The hook received the address of the copy in the temp folder; reading it back proves that
    // the content was unpacked to the original bytes.
    QFile opened(m_opened.first().toLocalFile());
    QVERIFY(opened.open(QIODevice::ReadOnly));
    QCOMPARE(opened.readAll(), first);

    // A second user replaces it: key, name, type, time and uploader stay.
    exec(db(), "update Document set Document_CreateTime = '2026-01-02 03:04:05'");
    // The login comes after the creation time was changed in the table, so the reloaded lists hold
    // that fixed time and the comparison below can name it exactly.
    store = login("李四");
    QVERIFY(store);
    const QByteArray second = randomBytes(5000);
    // Writes to the same path as before, so path now leads to the new content.
    QVERIFY(!writeFile("报价;单.doc", second).isEmpty());
    QStringList declined;
    // Answers no to every question and has no error callback, because no error is expected.
    DocumentStore::Prompts no{[&](const QString& q) {
                                  declined << q;
                                  return false;
                              },
                              {}};
    QCOMPARE(store->UploadDocument(DocumentStore::Shared, folder, path, no), Outcome::Cancelled);
    QCOMPARE(declined, QStringList{DocumentRules::ReplaceQuestion(path)});
    // The same upload as before, this time with a yes. It must update the one row, not add a
    // second.
    QCOMPARE(store->UploadDocument(DocumentStore::Shared, folder, path, prompts), Outcome::Done);
    QCOMPARE(count(db(), "select count(*) from Document"), 1);
    // The columns are joined into one string so that a single comparison covers the identity of
    // the row. The uploader is still 张三 although 李四 replaced the content.
    QCOMPARE(scalar(db(), "select Document_ID || '|' || Document_Name || '|' || Document_Type_ID "
                          "|| '|' || Document_CreateTime || '|' || User_Sale_Man_Name "
                          "from Document"),
             picked.id + "|报价;单.doc|1|2026-01-02 03:04:05|张三");
    // Random bytes don't compress, so the stored blob comes out a little larger than the file's
    // 5000 bytes. This also proves that the size was renewed with the content.
    QVERIFY(count(db(), "select Document_Size from Document") > second.size());
    DocumentStore::FilterDocuments(store->documents(DocumentStore::Shared), folder);
    QCOMPARE(store->documents(DocumentStore::Shared).recordCount(), 1);
    // The list must show the new size too, not the one it was loaded with.
    QCOMPARE(store->CurrentDocument(DocumentStore::Shared).size,
             qint64(count(db(), "select Document_Size from Document")));

    // Save as: the file is written whole.
    const QString target = m_dir->filePath("saved.doc");
    QCOMPARE(store->SaveDocumentToFile(picked.id, picked.name, target, prompts), Outcome::Done);
    QFile saved(target);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), second);
    // The same name in another folder is no conflict.
    const QString other = addFolder(DocumentStore::Shared, "-1", "其它");
    declined.clear();
    // Uses the prompts that say no: had the store seen a conflict, the result would be Cancelled.
    QCOMPARE(store->UploadDocument(DocumentStore::Shared, other, path, no), Outcome::Done);
    QVERIFY(declined.isEmpty());
    QCOMPARE(count(db(), "select count(*) from Document"), 2);
}

// Incompressible files: a blob under 10 MiB asks and travels both ways whole; one past it
// is refused before anything is written.
void TestDocumentStore::limitsAskAndRefuse()
{
    DialogRecorder dialogs;
    DocumentStore* store = login("张三");
    QVERIFY(store);
    const QString folder = addFolder(DocumentStore::Personal, "-1", "大文件");
    // The blob of random data is slightly larger than the file. The 8192 bytes left free keep it
    // within the limit of 10485760 while it stays far above the 3145728 from which the store asks.
    const QByteArray big = randomBytes(10485760 - 8192);
    const QString bigPath = writeFile("big.bin", big);
    QStringList asked;
    DocumentStore::Prompts prompts{[&](const QString& q) {
                                       asked << q;
                                       return true;
                                   },
                                   [&](const QString& e) { asked << e; }};
    QCOMPARE(store->UploadDocument(DocumentStore::Personal, folder, bigPath, prompts),
             Outcome::Done);
    // Exactly one question and no error; the list collects both.
    QCOMPARE(asked, QStringList{DocumentRules::AskLargeText()});
    const qint64 size = count(db(), "select Document_Size from Document");
    QVERIFY(size > 3145728 && size <= 10485760);
    const QString target = m_dir->filePath("big.out");
    // The uploaded document is the current one straight after the upload, so it needs no search.
    QCOMPARE(store->SaveDocumentToFile(store->CurrentDocument(DocumentStore::Personal).id,
                                       "big.bin", target, prompts),
             Outcome::Done);
    QFile back(target);
    QVERIFY(back.open(QIODevice::ReadOnly));
    QVERIFY(back.readAll() == big);

    asked.clear();
    // At 4096 bytes over the limit the file can't be packed to fit, so the blob is refused.
    const QString hugePath = writeFile("huge.bin", randomBytes(10485760 + 4096));
    QCOMPARE(store->UploadDocument(DocumentStore::Personal, folder, hugePath, prompts),
             Outcome::Refused);
    QCOMPARE(asked, QStringList{DocumentRules::TooLargeText()});
    // Only the first file is there; the refused one has left no row.
    QCOMPARE(count(db(), "select count(*) from Document"), 1);
}

// A row that the database rejects must not stay behind as a pending change, or the next save would
// send it again.
void TestDocumentStore::failedApplyIsRevertedAndNothingCopied()
{
    DialogRecorder dialogs;
    DocumentStore* store = login("张三");
    QVERIFY(store);
    const QString folder = addFolder(DocumentStore::Personal, "-1", "文件");
    // The SQLite trigger aborts the insert, so the upload passes its own checks and fails only
    // when the change is applied.
    QVERIFY(exec(db(), "create trigger refuse_documents before insert on Document "
                       "begin select raise(abort, 'refused'); end"));
    const QString path = writeFile("a.txt", "text");
    DocumentStore::Prompts prompts{[](const QString&) { return true; }, {}};
    QCOMPARE(store->UploadDocument(DocumentStore::Personal, folder, path, prompts),
             Outcome::Failed);
    DataSet& mine = store->documents(DocumentStore::Personal);
    DocumentStore::FilterDocuments(mine, folder);
    QCOMPARE(mine.recordCount(), 0);
    // The folder set is checked as well: a failed upload must leave no pending change there
    // either.
    QVERIFY(!store->folders(DocumentStore::Personal).hasChanges());
    // The failure is shown once, in an error dialog, not through the prompts, whose error callback
    // is empty here.
    QCOMPARE(dialogs.texts(DialogKind::Error).size(), 1);

    // The next upload carries only its own row.
    QVERIFY(exec(db(), "drop trigger refuse_documents"));
    QCOMPARE(store->UploadDocument(DocumentStore::Personal, folder, path, prompts),
             Outcome::Done);
    // If the failed row were still pending, this upload would write two documents.
    QCOMPARE(count(db(), "select count(*) from Document"), 1);
    QCOMPARE(mine.recordCount(), 1);
}

// After the missing-document error nothing opens, not even an earlier copy of the name.
void TestDocumentStore::missingDocumentOpensNothing()
{
    DialogRecorder dialogs;
    DocumentStore* store = login("张三");
    QVERIFY(store);
    const QString folder = addFolder(DocumentStore::Personal, "-1", "文件");
    const QString path = writeFile("a.txt", "fresh");
    DocumentStore::Prompts prompts{[](const QString&) { return true; }, {}};
    QCOMPARE(store->UploadDocument(DocumentStore::Personal, folder, path, prompts), Outcome::Done);
    const DocumentRules::PickedDocument picked = store->CurrentDocument(DocumentStore::Personal);
    // Deleted behind the store's back, so its loaded list still shows the document and the lack is
    // noticed only when the content is fetched.
    QVERIFY(exec(db(), "delete from Document"));
    // A leftover file under the very name that opening would use. If the store went on after the
    // error, it would open this old copy.
    const QString stale = QDir(store->TempFolder()).filePath("a.txt");
    QFile old(stale);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("stale");
    old.close();
    QStringList errors;
    // Only the error callback is set: opening a missing document has nothing to ask.
    DocumentStore::Prompts tellMe{{}, [&](const QString& e) { errors << e; }};
    QCOMPARE(store->OpenDocument(store->TempFolder(), picked.name, picked.id, tellMe),
             Outcome::Refused);
    QCOMPARE(errors, QStringList{DocumentRules::MissingDocumentText("a.txt")});
    QVERIFY(m_opened.isEmpty());
    // The old copy must be neither overwritten nor removed by the refused attempt.
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("stale"));
}

void TestDocumentStore::folderChecksAndBranchDelete()
{
    DialogRecorder dialogs;
    DocumentStore* store = login("张三");
    QVERIFY(store);
    // The tree has a branch three levels deep, 项目 / 一期 / 图纸, and 其它 beside it, which must survive
    // when the branch is deleted.
    const QString top = addFolder(DocumentStore::Personal, "-1", "项目");
    const QString middle = addFolder(DocumentStore::Personal, top, "一期");
    const QString deep = addFolder(DocumentStore::Personal, middle, "图纸");
    const QString keep = addFolder(DocumentStore::Personal, "-1", "其它");
    QVERIFY(!deep.isEmpty() && !keep.isEmpty());

    // The same name under the same parent is refused; the row keeps the typed name.
    QVERIFY(store->LoadFolder(DocumentStore::Personal, 0, top));
    DataSet& dirs = store->folders(DocumentStore::Personal);
    dirs.setValue(QStringLiteral("Document_Dir_Name"), QStringLiteral("一期"));
    QCOMPARE(store->CheckFolder(DocumentStore::Personal, "一期"),
             QStringLiteral("该名称已经存在，请检查！"));
    QCOMPARE(store->CheckFolder(DocumentStore::Personal, " "), QStringLiteral("名称不能为空！"));
    store->CancelFolder(DocumentStore::Personal);
    // Cancelling takes the pending row out again, which leaves the four saved folders.
    QCOMPARE(dirs.recordCount(), 4);

    DocumentStore::Prompts prompts{[](const QString&) { return true; }, {}};
    // One document per folder, so the counts below show which folders lost theirs. The name is the
    // same in each, as names need to be unique only within a folder.
    for (const QString& folder : {top, middle, deep, keep})
        QCOMPARE(store->UploadDocument(DocumentStore::Personal, folder,
                                       writeFile("f.txt", folder.toUtf8()), prompts),
                 Outcome::Done);
    // The root is no stored row and can't be deleted; the call returns false and the four folders
    // stay.
    QVERIFY(!store->DeleteFolder(DocumentStore::Personal, "-1"));
    QCOMPARE(count(db(), "select count(*) from Document_Dir"), 4);
    // Deleting 项目 takes its two descendants and the three documents of the branch with it, so one
    // folder and one document remain.
    QVERIFY(store->DeleteFolder(DocumentStore::Personal, top));
    QCOMPARE(count(db(), "select count(*) from Document_Dir"), 1);
    QCOMPARE(count(db(), "select count(*) from Document"), 1);
    QCOMPARE(dirs.recordCount(), 1);
    DataSet& mine = store->documents(DocumentStore::Personal);
    // The filter limits the list to a single folder. It is switched off so that the count covers
    // the whole set and would show documents left over from the deleted branch.
    mine.setFiltered(false);
    QCOMPARE(mine.recordCount(), 1);
    QCOMPARE(mine.text(QStringLiteral("Document_Dir_ID")), keep);
}

void TestDocumentStore::renameChecksAndCancel()
{
    DialogRecorder dialogs;
    DocumentStore* store = login("张三");
    QVERIFY(store);
    const QString folder = addFolder(DocumentStore::Personal, "-1", "文件");
    DocumentStore::Prompts prompts{[](const QString&) { return true; }, {}};
    QCOMPARE(store->UploadDocument(DocumentStore::Personal, folder, writeFile("a.txt", "a"),
                                   prompts),
             Outcome::Done);
    QCOMPARE(store->UploadDocument(DocumentStore::Personal, folder, writeFile("b.txt", "b"),
                                   prompts),
             Outcome::Done);
    DataSet& mine = store->documents(DocumentStore::Personal);
    DocumentStore::FilterDocuments(mine, folder);
    // Renaming and deleting act on the current row, so the row is located first.
    QVERIFY(mine.locate(QStringLiteral("Document_Name"), QStringLiteral("b.txt")));
    // LoadRename comes before the value is changed, which lets CancelRename bring back the old
    // name.
    store->LoadRename(DocumentStore::Personal);
    mine.setValue(QStringLiteral("Document_Name"), QStringLiteral("a.txt"));
    QCOMPARE(store->CheckRename(DocumentStore::Personal, "a.txt"),
             QStringLiteral("该名称已经存在，请检查！"));
    store->CancelRename(DocumentStore::Personal);
    QCOMPARE(mine.text(QStringLiteral("Document_Name")), QStringLiteral("b.txt"));
    // After the cancelled rename b.txt is still the current row, so that is the one deleted.
    QVERIFY(store->DeleteDocument(DocumentStore::Personal));
    QCOMPARE(scalar(db(), "select group_concat(Document_Name) from Document"),
             QStringLiteral("a.txt"));
    QVERIFY(mine.locate(QStringLiteral("Document_Name"), QStringLiteral("a.txt")));
    store->LoadRename(DocumentStore::Personal);
    mine.setValue(QStringLiteral("Document_Name"), QStringLiteral("c.doc"));
    QCOMPARE(store->CheckRename(DocumentStore::Personal, "c.doc"), QString());
    QVERIFY(store->SaveRename(DocumentStore::Personal));
    // The type stays 3 although the new name ends in .doc: the type is set at upload and a rename
    // leaves it alone. Name and type are joined, hence c.doc3.
    QCOMPARE(scalar(db(), "select Document_Name || Document_Type_ID from Document"),
             QStringLiteral("c.doc3"));
}

void TestDocumentStore::personalTreeIsPrivate()
{
    DialogRecorder dialogs;
    DocumentStore* store = login("张三");
    QVERIFY(store);
    const QString folder = addFolder(DocumentStore::Personal, "-1", "私人");
    DocumentStore::Prompts prompts{[](const QString&) { return true; }, {}};
    QCOMPARE(store->UploadDocument(DocumentStore::Personal, folder, writeFile("a.txt", "a"),
                                   prompts),
             Outcome::Done);
    const QString documentId = store->CurrentDocument(DocumentStore::Personal).id;
    store = login("李四");
    QVERIFY(store);
    // The second user sees none of the first user's personal folders and documents. The shared
    // tree is empty too, so nothing has leaked into it.
    QCOMPARE(store->folders(DocumentStore::Personal).recordCount(), 0);
    QCOMPARE(store->documents(DocumentStore::Personal).recordCount(), 0);
    QCOMPARE(store->folders(DocumentStore::Shared).recordCount(), 0);
    QStringList errors;
    DocumentStore::Prompts tellMe{{}, [&](const QString& e) { errors << e; }};
    // Knowing the key is not enough: the store refuses another user's personal document even when
    // asked for it directly, and doesn't reveal that the name exists in the folder.
    QCOMPARE(store->SaveDocumentToFile(documentId, "a.txt", m_dir->filePath("x"), tellMe),
             Outcome::Refused);
    QVERIFY(!store->DocumentExistsInFolder(folder, "a.txt"));
}

namespace {
// Compares the whole text and returns null if no entry has it. The callers use the result
// unchecked, so their texts must match the menu exactly.
QAction* menuItem(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}
} // namespace

void TestDocumentStore::windowListsFolderAndMenuFollowsSelection()
{
    DialogRecorder dialogs;
    DocumentStore* store = login("张三");
    QVERIFY(store);
    const QString folder = addFolder(DocumentStore::Personal, "-1", "合同");
    DocumentStore::Prompts prompts{[](const QString&) { return true; }, {}};
    // b.xls goes first on purpose, so that upload order and alphabetical order differ and the
    // order check below means something.
    for (const char* name : {"b.xls", "a.doc"})
        QCOMPARE(store->UploadDocument(DocumentStore::Personal, folder,
                                       writeFile(name, QByteArray(2000, 'x')), prompts),
                 Outcome::Done);
    TDocumentForm window(m_client.get());
    QCOMPARE(window.currentPage(), DocumentStore::Personal);
    QCOMPARE(window.list(DocumentStore::Personal)->count(), 0);
    QTreeWidget* tree = window.tree(DocumentStore::Personal);
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("我的文档"));

    // The root: no upload, no folder rename, an empty list.
    tree->setCurrentItem(tree->topLevelItem(0));
    window.TreeClick();
    window.UpdateMenuRights();
    QVERIFY(!menuItem(window.documentMenu(), "导入文件")->isEnabled());
    QVERIFY(!menuItem(window.folderMenu(), "重命名文件夹")->isEnabled());
    QVERIFY(menuItem(window.folderMenu(), "新增文件夹")->isEnabled());
    QCOMPARE(window.list(DocumentStore::Personal)->count(), 0);
    // The menu rules leave this command enabled on the root, so the window has to refuse it
    // itself, with a message.
    window.DeleteFolderClick();
    QCOMPARE(dialogs.texts(DialogKind::Information), QStringList{"不能删除根目录！"});
    {
        // A new folder's name is typed at once: the caret waits in the name box.
        TNewDirForm newFolder(*store, DocumentStore::Personal, 0, QStringLiteral("-1"), &window);
        newFolder.show();
        QCOMPARE(newFolder.focusWidget(), newFolder.nameEdit());
        newFolder.reject();
    }

    QVERIFY(window.selectFolder(DocumentStore::Personal, folder));
    window.TreeClick();
    DocumentListView* list = window.list(DocumentStore::Personal);
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->captionAt(0), QStringLiteral("b.xls")); // data-set order: as uploaded
    window.UpdateMenuRights();
    QVERIFY(menuItem(window.documentMenu(), "导入文件")->isEnabled());
    QVERIFY(menuItem(window.documentMenu(), "删除文件")->isEnabled());
    QString id;
    QString name;
    // Listing a folder selects no document. The request fails with a message instead of taking the
    // first entry.
    QVERIFY(!window.GetSelectedDocument(&id, &name));
    QVERIFY(dialogs.texts(DialogKind::Information).contains("请先选择文件！"));
    QVERIFY(list->selectCaption("b.xls"));
    window.ListSelect();
    QVERIFY(window.GetSelectedDocument(&id, &name));
    QCOMPARE(name, QStringLiteral("b.xls"));
    // Changing the view must keep the selection, in each of the four styles.
    for (auto style : {DocumentListView::LargeIcons, DocumentListView::List,
                       DocumentListView::SmallIcons, DocumentListView::Report}) {
        list->setStyle(style);
        QCOMPARE(list->selectedCaption(), QStringLiteral("b.xls"));
    }
}

void TestDocumentStore::pickerRepliesTypedAndRefusesEmptyChoice()
{
    DialogRecorder dialogs;
    DocumentStore* store = login("张三");
    QVERIFY(store);
    const QString folder = addFolder(DocumentStore::Shared, "-1", "公共");
    DocumentStore::Prompts prompts{[](const QString&) { return true; }, {}};
    QCOMPARE(store->UploadDocument(DocumentStore::Shared, folder, writeFile("甲;乙.doc", "x"),
                                   prompts),
             Outcome::Done);
    TSel_DocumentForm picker(m_client.get());
    // OK without a choice warns and leaves the reply empty, so the caller can't take an old or
    // partial answer for a document.
    picker.OkClick();
    QCOMPARE(dialogs.texts(DialogKind::Warning), QStringList{"请先选择文档！"});
    QVERIFY(picker.Reply.isEmpty());
    // The picker is led through the same path as a user: page, folder, document, OK. A folder of
    // the shared tree can be selected only on that tree.
    picker.setCurrentPage(DocumentStore::Shared);
    QVERIFY(picker.selectFolder(DocumentStore::Shared, folder));
    picker.TreeClick();
    QVERIFY(picker.list(DocumentStore::Shared)->selectCaption("甲;乙.doc"));
    picker.ListSelect();
    picker.OkClick();
    QCOMPARE(picker.result(), int(QDialog::Accepted));
    QCOMPARE(picker.Reply.name, QStringLiteral("甲;乙.doc"));
    QCOMPARE(picker.Reply.userName, QStringLiteral("张三"));
    QCOMPARE(picker.Reply.type, 1);
    // Only the start is compared, as the size and time that follow differ from run to run. The
    // semicolon in the name appears unchanged.
    QVERIFY(picker.Reply.replyText().startsWith(picker.Reply.id + ";甲;乙.doc;"));
    // Its caller owns the closed picker: no deferred delete may reach it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(picker.Reply.name, QStringLiteral("甲;乙.doc"));
}

void TestDocumentStore::openStoredDocumentMakesTempFolder()
{
    DialogRecorder dialogs;
    DocumentStore* store = login("张三");
    QVERIFY(store);
    const QString folder = addFolder(DocumentStore::Personal, "-1", "文件");
    DocumentStore::Prompts prompts{[](const QString&) { return true; }, {}};
    QCOMPARE(store->UploadDocument(DocumentStore::Personal, folder, writeFile("n.txt", "note"),
                                   prompts),
             Outcome::Done);
    const QString id = store->CurrentDocument(DocumentStore::Personal).id;
    // Neither "fresh" nor "temp" exists yet, so opening the document has to create both levels.
    m_client->TempDir = m_dir->filePath("fresh/temp");
    // Closes the lists to imitate a call from elsewhere in the program, before the document window
    // has loaded them. Opening must activate them itself, as the isActive check below confirms.
    for (DataSet* lists : {&store->folders(DocumentStore::Personal),
                           &store->documents(DocumentStore::Personal)})
        lists->close();
    AreaOpeners::openStoredDocument(id, "../n.txt");
    QCOMPARE(m_opened.size(), 1);
    // The "../" was dropped from the name. Joined as it was given, the path would have led to
    // fresh/n.txt, outside the temp folder.
    QCOMPARE(m_opened.first().toLocalFile(), m_dir->filePath("fresh/temp/n.txt"));
    QVERIFY(store->folders(DocumentStore::Personal).isActive());
    QVERIFY(dialogs.shown.isEmpty());
}

KESTREL_CLIENT_TEST_MAIN(TestDocumentStore)
#include "tst_DocumentStore.moc"
