#pragma once

#include <AreaOpeners.h>

#include <QString>
#include <QStringList>

// The document store's conditions, texts and limits, as plain functions.
namespace DocumentRules {

// Document_Type_ID: 1 Word document, 2 Excel workbook, 3 anything else.
enum DocumentType { WordDocument = 1, ExcelWorkbook = 2, OtherDocument = 3 };

// The type from a file name's last four characters (".DOC", ".XLS", any case); a name of
// fewer than five characters is always another document.
int DocumentTypeFromName(const QString& fileName);
// "WORD文档", "EXCEL表格", "其它文档"; empty for a type outside 1..3.
QString DocumentTypeText(int type);

// The list's size cell: bytes, KB or MB with two decimals; empty from 1 GiB on.
QString SizeText(qint64 size);

// A stored name made safe to be written into a folder: the part after the last "/" or
// "\", control characters dropped, and a name that is then empty, "." or ".." replaced by
// fallback (the document's key). Stored names may come from anyone with the shared
// rename right, so nothing but a bare file name ever reaches the disk.
QString BareFileName(const QString& storedName, const QString& fallback);

// What an upload does with a blob of this many bytes.
enum class BlobVerdict { Store, Ask, Refuse };
constexpr qint64 kAskAbove = 3145728;     // larger blobs ask first
constexpr qint64 kRefuseAbove = 10485760; // larger blobs are refused
BlobVerdict BlobSizeVerdict(qint64 blobSize);

QString TooLargeText();
QString AskLargeText();
QString MissingDocumentText(const QString& name);
QString ReplaceQuestion(const QString& path);
QString OverwriteQuestion(const QString& name);
QString DeleteFolderQuestion(const QString& caption);

// The status line of a page: n items, the selected one i (0 when none).
QString StatusText(int count, int selectedIndex);

// The name dialogs' check: the first refusal's message, empty when the name may be saved.
QString CheckName(const QString& typedName, int duplicates);

// The menu items a page enables.
struct PageState
{
    bool folderSelected = false; // a folder node, root included
    bool rootSelected = false;
    bool hasFolders = false;   // the page's folder data set has rows
    bool hasDocuments = false; // the page's filtered document data set has rows
    bool mayInsert = false;
    bool mayEdit = false;
    bool mayDelete = false;
};
struct MenuRights
{
    bool upload = false;
    bool open = false; // "查看文件" and "另存为..."
    bool rename = false;
    bool deleteDocument = false;
    bool newFolder = false;
    bool renameFolder = false;
    bool deleteFolder = false;
};
MenuRights MenuRightsFor(const PageState& state);

// A document the picker hands to the customer windows.
using PickedDocument = StoredDocument;

} // namespace DocumentRules
