/*
 * Turns the document window into a modal picker by adding OK and Cancel below the pages and
 * handing the chosen row back in Reply. The two static functions each build a picker for one call:
 * one runs it as a dialog, the other uses it unshown to open a stored document.
 */
#include "Sel_Document.h"

#include "DocumentListView.h"

#include <ClientDialogs.h>

#include <QHBoxLayout>
#include <QPushButton>

TSel_DocumentForm::TSel_DocumentForm(TDM_ClientForm* client, QWidget* parent)
    : TDocumentForm(client, parent), m_ok(new QPushButton(QStringLiteral("确 定"), bottomSpace())),
      m_cancel(new QPushButton(QStringLiteral("取 消"), bottomSpace()))
{
    setObjectName(QStringLiteral("Sel_DocumentForm"));
    setWindowTitle(QStringLiteral("选择文档"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Its caller owns the modal picker (on the stack): closing must not delete it as it
    // deletes a list window.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* buttons = new QHBoxLayout(bottomSpace());
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    bottomSpace()->show();
    connect(m_ok, &QPushButton::clicked, this, &TSel_DocumentForm::OkClick);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TSel_DocumentForm::OkClick()
{
    const Page page = currentPage();
    // The data set has a current row even when nothing is selected in the list, so the list is
    // asked first.
    if (list(page)->selectedIndex() >= 0)
        Reply = store().CurrentDocument(page);
    if (Reply.isEmpty()) {
        ClientDialogs::WarnDialog(QStringLiteral("请先选择文档！"));
        return;
    }
    accept();
}

// Cancelling gives an empty document, which the caller has to test for.
StoredDocument TSel_DocumentForm::PickDocument(TDM_ClientForm* client, QWidget* parent)
{
    TSel_DocumentForm picker(client, parent);
    if (picker.exec() != QDialog::Accepted)
        return {};
    return picker.Reply;
}

void TSel_DocumentForm::OpenStoredDocument(TDM_ClientForm* client, const QString& documentId,
                                           const QString& documentName)
{
    TSel_DocumentForm picker(client);
    // The name goes before the id here, the reverse of this function's own parameters.
    picker.OpenDocument(picker.store().TempFolder(), documentName, documentId);
}
