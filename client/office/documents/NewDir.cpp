/*
 * Asks for one folder name and writes it to the page's folder data set, for a new folder as for a
 * rename. The first show loads the row through the store, CheckData tests the typed name, SaveData
 * posts and saves it, and CancelData undoes the row unless the save succeeded.
 */
#include "NewDir.h"
#include "OfficeSave.h"

#include <ClientDialogs.h>
#include <DataSet.h>

#include <QFormLayout>
#include <QLineEdit>

namespace {
const QString kName = QStringLiteral("Document_Dir_Name");
} // namespace

TNewDirForm::TNewDirForm(DocumentStore& store, DocumentStore::Page page, int action,
                         const QString& folderKey, QWidget* parent)
    : TT_SetForm(parent), m_store(store), m_page(page), m_folderKey(folderKey),
      m_name(new QLineEdit(contentPanel()))
{
    setObjectName(QStringLiteral("NewDirForm"));
    ActionCode = action;
    setWindowTitle(action == 0 ? QStringLiteral("新建文件夹") : QStringLiteral("重命名"));
    auto* form = new QFormLayout(contentPanel());
    form->setHorizontalSpacing(LabelGap);
    m_name->setMinimumWidth(260);
    form->addRow(QStringLiteral("文件夹名称："), m_name);
}

void TNewDirForm::FormShow()
{
    TT_SetForm::FormShow();
    // A second show must not append another row or overwrite what was typed.
    if (m_started)
        return;
    m_started = true;
    m_store.LoadFolder(m_page, ActionCode, m_folderKey);
    m_name->setText(m_store.folders(m_page).text(kName));
    m_name->selectAll();
    // The name is all there is to type: the caret waits in it, not on OK.
    m_name->setFocus(Qt::OtherFocusReason);
}

bool TNewDirForm::CheckData()
{
    const QString problem = m_store.CheckFolder(m_page, m_name->text());
    if (problem.isEmpty())
        return true;
    ClientDialogs::MessageDialog(problem);
    m_name->setFocus();
    return false;
}

void TNewDirForm::SaveData()
{
    kestrel::DataSet& folders = m_store.folders(m_page);
    // After a failed save the row is already posted, so a second try has to reopen it before the
    // value can be set.
    OfficeSave::editAgain(folders);
    folders.setValue(kName, m_name->text().trimmed());
    folders.post();
    Saved = m_store.SaveFolder(m_page);
}

void TNewDirForm::CancelData()
{
    // A failed save leaves Saved false, so its posted row is taken back here too.
    if (!Saved)
        m_store.CancelFolder(m_page);
}
