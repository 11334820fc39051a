#pragma once

#include "Document.h"

#include <AreaOpeners.h>

class QPushButton;

// The document picker: the document window as a modal dialog with "确 定" and "取 消";
// its reply is the document current on the page whose list has a selection.
class TSel_DocumentForm : public TDocumentForm
{
    Q_OBJECT

public:
    TSel_DocumentForm(TDM_ClientForm* client, QWidget* parent = nullptr);

    StoredDocument Reply;

    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    void OkClick();

    // Shows a picker modally; an empty document when nothing was chosen.
    static StoredDocument PickDocument(TDM_ClientForm* client, QWidget* parent = nullptr);
    // Writes the stored document into the client's temporary folder and opens it, without
    // showing a window.
    static void OpenStoredDocument(TDM_ClientForm* client, const QString& documentId,
                                   const QString& documentName);

private:
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
