/*
 * Moves documents between files, the database and the two pages' lists, all through data sets
 * owned by the office module. An upload packs the file, fills a separate carrier row, applies it
 * and only then copies the row into the page's list; reading runs the other way, from a freshly
 * queried blob into a file. Uploads and deletions are applied at once. Renames and folder edits
 * span several calls on the data set's current row: Load puts it in edit, Check tests the typed
 * name, and Save or Cancel ends it, so the current row must not move in between.
 */
#include "DocumentStore.h"

#include "DM_MyOffice.h"
#include "OfficeLog.h"
#include "OfficeSave.h"

#include <ClientTempDir.h>
#include <DM_Client.h>
#include <DataSet.h>
#include <DocumentBlob.h>

#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QueryValue.h>

using kestrel::DataSet;
using namespace DocumentRules;

namespace {

const QString kDocumentTable = QStringLiteral("Document");
const QString kDocumentKey = QStringLiteral("Document_ID");
const QString kFolderTable = QStringLiteral("Document_Dir");
const QString kFolderKey = QStringLiteral("Document_Dir_ID");
const QString kParentKey = QStringLiteral("Document_Dir_ParentID");
const QString kFolderName = QStringLiteral("Document_Dir_Name");
const QString kClass = QStringLiteral("Document_Class");
const QString kOwner = QStringLiteral("User_Sale_Man_ID");
const QString kName = QStringLiteral("Document_Name");
const QString kBody = QStringLiteral("Document_Body");
const QString kSize = QStringLiteral("Document_Size");
constexpr int kKindOperation = 0;

QString quoted(const QString& value)
{
    return kestrel::QueryValue::sqlLiteral(value);
}

// Calling an empty std::function throws, so a caller that sets no error handler simply gets no
// message.
void tell(const DocumentStore::Prompts& prompts, const QString& message)
{
    if (prompts.error)
        prompts.error(message);
}

bool ask(const DocumentStore::Prompts& prompts, const QString& question)
{
    return prompts.confirm && prompts.confirm(question);
}

} // namespace

// Keeps a reference only: the module and its data sets must outlive the store.
DocumentStore::DocumentStore(TDM_MyOfficeForm& module) : m_module(module) {}

TDM_ClientForm& DocumentStore::client() const
{
    return m_module.client();
}

DataSet& DocumentStore::folders(Page page) const
{
    return page == Personal ? *m_module.pmx_Doc_MyDocument_Dir
                            : *m_module.pmx_Doc_ShareDocument_Dir;
}

DataSet& DocumentStore::documents(Page page) const
{
    return page == Personal ? *m_module.pmx_Doc_MyDocument : *m_module.pmx_Doc_ShareDocument;
}

QString DocumentStore::rightClass(Page page)
{
    return page == Personal ? QStringLiteral("rotMyDoc") : QStringLiteral("rotShareDoc");
}

bool DocumentStore::mayDo(Page page, int action) const
{
    return client().UserHasRight(client().CurrentUserID, rightClass(page), kKindOperation, action);
}

// Each list is tested by itself, so a repeated call opens just those that are closed and leaves
// the rows, filter and position of the others alone. The personal queries are bound to the current
// user and class 0; the shared ones take no parameters.
void DocumentStore::OpenLists()
{
    TDM_ClientForm& c = client();
    if (!m_module.pmx_Doc_MyDocument_Dir->isActive())
        c.OpenNamedQuery(*m_module.pmx_Doc_MyDocument_Dir, QStringLiteral("pmx_Doc_MyDocument_Dir"),
                         QStringLiteral("User_Sale_Man_ID,Document_Class"), {c.CurrentUserID, 0});
    if (!m_module.pmx_Doc_ShareDocument_Dir->isActive())
        c.OpenNamedQuery(*m_module.pmx_Doc_ShareDocument_Dir,
                         QStringLiteral("pmx_Doc_ShareDocument_Dir"));
    if (!m_module.pmx_Doc_MyDocument->isActive())
        c.OpenNamedQuery(*m_module.pmx_Doc_MyDocument, QStringLiteral("pmx_Doc_MyDocument"),
                         QStringLiteral("Document_Dir.User_Sale_Man_ID,Document_Class"),
                         {c.CurrentUserID, 0});
    if (!m_module.pmx_Doc_ShareDocument->isActive())
        c.OpenNamedQuery(*m_module.pmx_Doc_ShareDocument, QStringLiteral("pmx_Doc_ShareDocument"));
}

void DocumentStore::FilterDocuments(DataSet& documents, const QString& folderKey)
{
    if (!documents.isActive())
        return;
    // With no folder key the condition matches no row, so the list shows nothing rather than the
    // documents of every folder. The key goes in as a quoted literal.
    documents.setFilter(folderKey.isEmpty() ? QStringLiteral("1=2")
                                            : kFolderKey + QLatin1Char('=') + quoted(folderKey));
    documents.setFiltered(true);
}

// Leaves the match in pmx_QueryDocument, where prepareUploadRow picks it up for a replacement;
// nothing may reopen that data set between the two calls.
bool DocumentStore::DocumentExistsInFolder(const QString& folderKey, const QString& name)
{
    DataSet& found = *m_module.pmx_QueryDocument;
    client().OpenNamedQuery(found, QStringLiteral("pmx_QueryDocument"),
                            QStringLiteral("Document_Dir.Document_Dir_ID,Document.Document_Name"),
                            {folderKey, name});
    return found.recordCount() > 0;
}

// Both limits measure the packed blob, not the file on disk: a large file that compresses well can
// still be stored. Refuse comes back for a file that can't be read, a failed compression and a
// blob over the limit alike, so the caller tells them apart by the error text alone. Store and Ask
// leave that text empty.
BlobVerdict DocumentStore::PackFile(const QString& path, QByteArray* blob, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return BlobVerdict::Refuse;
    }
    QBuffer buffer(blob);
    buffer.open(QIODevice::ReadWrite);
    const kestrel::CompressResult result =
        kestrel::CompressStreamLimited(file, buffer, kRefuseAbove, error);
    if (result == kestrel::CompressResult::TooLarge) {
        *error = TooLargeText();
        return BlobVerdict::Refuse;
    }
    if (result != kestrel::CompressResult::Stored)
        return BlobVerdict::Refuse;
    error->clear();
    return BlobSizeVerdict(blob->size());
}

// Leaves the carrier row open in insert or edit state, with body and size still to be set by
// UploadDocument.
void DocumentStore::prepareUploadRow(const QString& folderKey, const QString& name,
                                     bool replacement)
{
    TDM_ClientForm& c = client();
    DataSet& carrier = *m_module.pmx_UpdateDocument;
    c.OpenNamedQuery(carrier, QStringLiteral("pmx_UpdateDocument"));
    carrier.append();
    if (replacement) {
        carrier.assignFieldsByName(m_module.pmx_QueryDocument->currentRecord());
        carrier.post();
        // Merging makes the copied row count as already stored, so the edit that follows is
        // applied as an update of the existing document. Without it the row would go out as an
        // insert under a key that is already taken.
        carrier.mergeChangeLog();
        carrier.edit();
        // The fields below are for new documents; a replacement keeps the key and the other values
        // copied from the row found.
        return;
    }
    carrier.setValue(kDocumentKey, TDM_ClientForm::NewGuid());
    carrier.setValue(kFolderKey, folderKey);
    carrier.setValue(QStringLiteral("Document_Type_ID"), DocumentTypeFromName(name));
    carrier.setValue(kName, name);
    carrier.setValue(kOwner, c.CurrentUserID);
    carrier.setValue(QStringLiteral("User_Sale_Man_Name"), c.CurrentUserName);
    carrier.setValue(QStringLiteral("Document_CreateTime"),
                     c.GetServerTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

DocumentStore::Outcome DocumentStore::UploadDocument(Page page, const QString& folderKey,
                                                     const QString& path, const Prompts& prompts)
{
    const QString name = QFileInfo(path).fileName();
    // Asked before the file is packed, so a "no" costs no compression. An upload can put two
    // questions: this one, and the one about size once the blob exists.
    const bool replacement = DocumentExistsInFolder(folderKey, name);
    if (replacement && !ask(prompts, ReplaceQuestion(path)))
        return Outcome::Cancelled;

    QByteArray blob;
    QString error;
    switch (PackFile(path, &blob, &error)) {
    case BlobVerdict::Refuse:
        tell(prompts, error);
        return Outcome::Refused;
    case BlobVerdict::Ask:
        if (!ask(prompts, AskLargeText()))
            return Outcome::Cancelled;
        break;
    case BlobVerdict::Store:
        break;
    }

    prepareUploadRow(folderKey, name, replacement);
    DataSet& carrier = *m_module.pmx_UpdateDocument;
    carrier.setValue(kBody, blob);
    carrier.setValue(kSize, qlonglong(blob.size()));
    // The row has its value by now; this drops the local hold on the bytes before the apply.
    blob.clear();
    // The page's list has not been touched yet, so after a failure it still shows what the
    // database holds.
    if (!OfficeSave::applyOrRevert(client(), kDocumentTable, kDocumentKey, {&carrier}))
        return Outcome::Failed;
    CopyUploadedRow(page, replacement);
    qCInfo(lcOffice) << "document stored" << carrier.text(kDocumentKey);
    return Outcome::Done;
}

// Relies on the carrier still standing on the row just applied.
void DocumentStore::CopyUploadedRow(Page page, bool replacement)
{
    DataSet& list = documents(page);
    const DataSet& carrier = *m_module.pmx_UpdateDocument;
    const QString key = carrier.text(kDocumentKey);
    const bool filtered = list.isFiltered();
    // The list may be filtered to another folder, which would hide the row from locate and lead to
    // a second copy being appended.
    list.setFiltered(false);
    // A replaced document may be absent from a list loaded before someone else added it; it is
    // then appended like a new one.
    if (replacement && list.locate(kDocumentKey, key))
        list.edit();
    else
        list.append();
    for (int field = 0; field < list.fieldCount(); ++field) {
        const int source = carrier.fieldIndex(list.field(field).name);
        // Fields are matched by name, as the two queries may order them differently. The body is
        // left out so the list doesn't carry document contents, and list fields unknown to the
        // carrier keep their value.
        if (source >= 0 && list.field(field).name.compare(kBody, Qt::CaseInsensitive) != 0)
            list.setValue(field, carrier.value(source));
    }
    list.post();
    // The database already has this row. Merged, it is no longer a pending change that the next
    // apply on the list, such as a deletion, would send again.
    list.mergeChangeLog();
    list.setFiltered(filtered);
    list.locate(kDocumentKey, key);
}

QString DocumentStore::TempFolder() const
{
    const QString folder =
        client().TempDir.isEmpty() ? ClientTempDir().GetTempDir() : client().TempDir;
    QDir().mkpath(folder);
    return folder;
}

DocumentStore::Outcome DocumentStore::SaveDocumentToFile(const QString& documentId,
                                                         const QString& documentName,
                                                         const QString& path,
                                                         const Prompts& prompts)
{
    DataSet& selected = *m_module.pmx_SelectDocument;
    client().OpenNamedQuery(selected, QStringLiteral("pmx_SelectDocument"), kDocumentKey,
                            {documentId});
    if (selected.isEmpty()) {
        tell(prompts, MissingDocumentText(documentName));
        return Outcome::Refused;
    }
    // Inflated from where the blob lies in the data set straight into the file, a piece at a
    // time: the document is never held whole, and the old file is replaced only once the blob
    // inflated whole.
    QSaveFile file(path);
    QString error;
    // The chain stops at the first failure. Without a commit QSaveFile discards what was written,
    // so a broken blob leaves the old file at path as it was.
    const bool saved = file.open(QIODevice::WriteOnly) &&
                       kestrel::DocumentBlob::decompressTo(selected.bytes(kBody), file, &error) &&
                       file.commit();
    // Closed only after the inflating, which reads the blob out of this data set.
    selected.close();
    if (!saved) {
        // A failed inflate brings its own text; a failed open or commit leaves error empty, and
        // the file's message is used.
        tell(prompts, error.isEmpty() ? file.errorString() : error);
        return Outcome::Failed;
    }
    return Outcome::Done;
}

DocumentStore::Outcome DocumentStore::OpenDocument(const QString& folder,
                                                   const QString& documentName,
                                                   const QString& documentId,
                                                   const Prompts& prompts)
{
    // The stored name is reduced to a bare file name before it is joined, so that the file lands
    // in folder itself.
    const QString path = QDir(folder).filePath(BareFileName(documentName, documentId));
    // The id comes first here and the name second, the reverse of this method's own parameters;
    // both are strings, so a swap would compile.
    const Outcome saved = SaveDocumentToFile(documentId, documentName, path, prompts);
    if (saved != Outcome::Done)
        return saved;
    const QUrl url = QUrl::fromLocalFile(path);
    if (urlOpener)
        urlOpener(url);
    else
        QDesktopServices::openUrl(url);
    return Outcome::Done;
}

// Deletes the data set's current row, whatever the window shows as selected, so the caller must
// have moved the data set to the chosen document. False also stands for an empty list.
bool DocumentStore::DeleteDocument(Page page)
{
    DataSet& list = documents(page);
    if (list.isEmpty())
        return false;
    list.deleteRecord();
    return OfficeSave::applyOrRevert(client(), kDocumentTable, kDocumentKey, {&list});
}

void DocumentStore::LoadRename(Page page)
{
    documents(page).edit();
}

// Returns the text of the problem. An empty name is settled without asking the server; otherwise
// the name is looked up within the document's own folder.
QString DocumentStore::CheckRename(Page page, const QString& typedName)
{
    if (typedName.trimmed().isEmpty())
        return CheckName(typedName, 0);
    const DataSet& list = documents(page);
    const int duplicates = client().CheckExists(
        kDocumentKey, list.text(kDocumentKey), kDocumentTable,
        QStringLiteral("Document_Dir_ID,Document_Name"), {list.text(kFolderKey), typedName});
    return CheckName(typedName, duplicates);
}

bool DocumentStore::SaveRename(Page page)
{
    return OfficeSave::saveForEditor(client(), kDocumentTable, kDocumentKey, {&documents(page)});
}

void DocumentStore::CancelRename(Page page)
{
    DataSet& list = documents(page);
    list.cancel();
    // cancel ends only an edit still open. A row that was posted but whose save failed is a
    // pending change and has to be taken back separately.
    if (list.hasChanges())
        list.cancelUpdates();
}

// The key means the folder itself for action 1, but the parent for a new folder: an empty key
// gives the parent "-1". A new row gets its key here, before it is saved, so CheckFolder can
// already pass it on.
bool DocumentStore::LoadFolder(Page page, int action, const QString& key)
{
    DataSet& dirs = folders(page);
    if (action == 1) {
        if (!dirs.locate(kFolderKey, key))
            return false;
        dirs.edit();
        return true;
    }
    dirs.append();
    dirs.setValue(kFolderKey, TDM_ClientForm::NewGuid());
    dirs.setValue(kParentKey, key.isEmpty() ? QStringLiteral("-1") : key);
    dirs.setValue(kOwner, client().CurrentUserID);
    dirs.setValue(kClass, page == Personal ? 0 : 1);
    return true;
}

QString DocumentStore::CheckFolder(Page page, const QString& typedName)
{
    if (typedName.trimmed().isEmpty())
        return CheckName(typedName, 0);
    const DataSet& dirs = folders(page);
    QString fields = QStringLiteral("Document_Dir_ParentID,Document_Dir_Name,Document_Class");
    QVariantList values{dirs.text(kParentKey), typedName, page == Personal ? 0 : 1};
    // Personal names are compared within one user's folders: two users may each have "Plans" under
    // "-1". Among shared folders the owner is not part of the comparison, so a second "Plans"
    // there is a duplicate.
    if (page == Personal) {
        fields += QStringLiteral(",User_Sale_Man_ID");
        values.append(client().CurrentUserID);
    }
    return CheckName(typedName, client().CheckExists(kFolderKey, dirs.text(kFolderKey),
                                                     kFolderTable, fields, values));
}

bool DocumentStore::SaveFolder(Page page)
{
    return OfficeSave::saveForEditor(client(), kFolderTable, kFolderKey, {&folders(page)});
}

void DocumentStore::CancelFolder(Page page)
{
    DataSet& dirs = folders(page);
    dirs.cancel();
    if (dirs.hasChanges())
        dirs.cancelUpdates();
}

bool DocumentStore::DeleteFolder(Page page, const QString& folderKey)
{
    // An empty key is what the window gives when no folder is selected; it must not reach the
    // branch deletion.
    if (folderKey.isEmpty() || folderKey == QStringLiteral("-1"))
        return false;
    return client().DeleteTreeBranch(folderKey, kFolderKey, documents(page), folders(page),
                                     kDocumentKey, kFolderKey, kDocumentTable, kFolderTable,
                                     kParentKey);
}

// Reads the data set's current row, which exists whenever the list has rows, even if the user
// selected none. An inactive or empty list gives an empty result.
PickedDocument DocumentStore::CurrentDocument(Page page) const
{
    const DataSet& list = documents(page);
    PickedDocument picked;
    if (!list.isActive() || list.isEmpty())
        return picked;
    picked.id = list.text(kDocumentKey);
    picked.name = list.text(kName);
    picked.size = list.value(kSize).toLongLong();
    picked.type = list.value(QStringLiteral("Document_Type_ID")).toInt();
    picked.createTime = list.text(QStringLiteral("Document_CreateTime"));
    picked.userName = list.text(QStringLiteral("User_Sale_Man_Name"));
    return picked;
}
