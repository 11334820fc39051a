/*
 * Dialog that renames a page's current document: showing it starts the rename in the store and
 * fills the field, and the typed name is then checked, written into the same record and saved
 * through the store.
 */
#include "Doc_Rename.h"
#include "OfficeSave.h"

#include <ClientDialogs.h>
#include <DataSet.h>

#include <QFormLayout>
#include <QLineEdit>

namespace {
const QString kName = QStringLiteral("Document_Name");
} // namespace

TDoc_RenameForm::TDoc_RenameForm(DocumentStore& store, DocumentStore::Page page, QWidget* parent)
    : TT_SetForm(parent), m_store(store), m_page(page), m_name(new QLineEdit(contentPanel()))
{
    setObjectName(QStringLiteral("Doc_RenameForm"));
    setWindowTitle(QStringLiteral("重命名"));
    ActionCode = 1;
    auto* form = new QFormLayout(contentPanel());
    form->setHorizontalSpacing(LabelGap);
    m_name->setMinimumWidth(260);
    form->addRow(QStringLiteral("文件名："), m_name);
}

void TDoc_RenameForm::FormShow()
{
    TT_SetForm::FormShow();
    // A later show must not start the rename again, which would replace the text already typed.
    if (m_started)
        return;
    m_started = true;
    m_store.LoadRename(m_page);
    m_name->setText(m_store.documents(m_page).text(kName));
    m_name->selectAll();
}

bool TDoc_RenameForm::CheckData()
{
    const QString problem = m_store.CheckRename(m_page, m_name->text());
    if (problem.isEmpty())
        return true;
    ClientDialogs::MessageDialog(problem);
    m_name->setFocus();
    return false;
}

void TDoc_RenameForm::SaveData()
{
    kestrel::DataSet& documents = m_store.documents(m_page);
    // The record has to be in edit state before the name is set.
    OfficeSave::editAgain(documents);
    documents.setValue(kName, m_name->text());
    documents.post();
    Saved = m_store.SaveRename(m_page);
}

void TDoc_RenameForm::CancelData()
{
    // After a successful save there is no rename left to undo.
    if (!Saved)
        m_store.CancelRename(m_page);
}
