#pragma once

#include "DocumentRules.h"

#include <QString>
#include <QUrl>

#include <functional>

class TDM_MyOfficeForm;
class TDM_ClientForm;

namespace kestrel {
class DataSet;
}

// The document store's loading and saving on the office module's data sets: the two
// pages' folder and document lists, uploads, opening and saving, renames and deletions.
// Windows ask their questions through the prompts; nothing here shows a widget.
class DocumentStore
{
public:
    enum Page { Personal = 0, Shared = 1 };

    // The questions and messages of a command; an empty confirm answers "no".
    struct Prompts
    {
        std::function<bool(const QString& question)> confirm;
        std::function<void(const QString& message)> error;
    };

    enum class Outcome { Done, Cancelled, Refused, Failed };

    explicit DocumentStore(TDM_MyOfficeForm& module);

    TDM_ClientForm& client() const;
    kestrel::DataSet& folders(Page page) const;
    kestrel::DataSet& documents(Page page) const;
    static QString rightClass(Page page);
    bool mayDo(Page page, int action) const; // action: 0 insert, 1 edit, 2 delete

    // Opens the four lists that are not open yet (once per run of the program).
    void OpenLists();
    // The page's documents filtered to a folder ("1=2" for none or the root).
    static void FilterDocuments(kestrel::DataSet& documents, const QString& folderKey);

    // --- uploads --------------------------------------------------------------------
    bool DocumentExistsInFolder(const QString& folderKey, const QString& name);
    // The file as a document blob; a blob past the refusal limit stops the packing early.
    DocumentRules::BlobVerdict PackFile(const QString& path, QByteArray* blob, QString* error);
    // The whole upload of the file at path into the page's folder: the replace question for
    // a name the folder holds, the size checks, the apply, and only after a successful
    // apply the page's own list brought in step. A failed apply is reverted.
    Outcome UploadDocument(Page page, const QString& folderKey, const QString& path,
                           const Prompts& prompts);
    void CopyUploadedRow(Page page, bool replacement);

    // --- reading ----------------------------------------------------------------------
    // The document inflated whole into path; the file at path is replaced only then.
    // Missing: no such document (any longer); nothing written.
    Outcome SaveDocumentToFile(const QString& documentId, const QString& documentName,
                               const QString& path, const Prompts& prompts);
    // Written into folder under its bare name and handed to its application as a local
    // file; nothing opens when it could not be written.
    Outcome OpenDocument(const QString& folder, const QString& documentName,
                         const QString& documentId, const Prompts& prompts);
    // The client's private temporary folder, created when missing.
    QString TempFolder() const;
    // Hands a written file to the desktop (QDesktopServices unless replaced by tests).
    static inline std::function<bool(const QUrl&)> urlOpener;

    // --- changes --------------------------------------------------------------------
    bool DeleteDocument(Page page);
    void LoadRename(Page page);
    QString CheckRename(Page page, const QString& typedName);
    bool SaveRename(Page page);
    void CancelRename(Page page);

    // action 0 new (under parentKey, "-1" for the root), 1 the folder folderKey in edit.
    bool LoadFolder(Page page, int action, const QString& key);
    QString CheckFolder(Page page, const QString& typedName);
    bool SaveFolder(Page page);
    void CancelFolder(Page page);
    // The folder with every folder below it and all their documents, in one update.
    // The root ("-1") is never deleted.
    bool DeleteFolder(Page page, const QString& folderKey);

    // The current document row of the page as the picker hands it on.
    DocumentRules::PickedDocument CurrentDocument(Page page) const;

private:
    void prepareUploadRow(const QString& folderKey, const QString& name, bool replacement);

    TDM_MyOfficeForm& m_module;
};
