/*
 * Shows the stored documents linked to one record and changes that list row by row. Adding and
 * changing both put a row into an edit state, let the module's LinkDocument fill it and end in
 * finish(), which posts or cancels it. Deleting skips finish() but asks the same optional Commit.
 * The rows belong to the caller, and until setDataSet() has supplied an active set the buttons'
 * handlers return without effect.
 */
#include "FileListPanel.h"

#include "DM_CustManage.h"

#include <AreaOpeners.h>
#include <DM_Client.h>
#include <DataSet.h>
#include <LQDBGrid.h>
#include <OpenerBinding.h>

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using kestrel::DataSet;

TFileListPanel::TFileListPanel(TDM_CustManageForm& module, const QString& fileKeyField,
                               const QString& linkField, QWidget* parent)
    : QWidget(parent), m_module(module), m_keyField(fileKeyField), m_linkField(linkField)
{
    auto* layout = new QVBoxLayout(this);
    m_grid = new TLQDBGrid(this);
    m_grid->setObjectName(QStringLiteral("Files"));
    m_grid->setColumns({{QStringLiteral("Document_Name"), QStringLiteral("文档名称"), 200},
                        {QStringLiteral("Document_Size"), QStringLiteral("大小"), 70},
                        {QStringLiteral("Document_CreateTime"), QStringLiteral("创建时间"), 130},
                        {QStringLiteral("User_Sale_Man_Name"), QStringLiteral("最后修改者"), 80}});
    layout->addWidget(m_grid, 1);
    auto* buttons = new QHBoxLayout;
    auto* open = new QPushButton(QStringLiteral("打开"), this);
    OpenerBinding::bind(open, AreaOpeners::openStoredDocument, [this] { openFile(); });
    auto* add = new QPushButton(QStringLiteral("添加"), this);
    OpenerBinding::bind(add, AreaOpeners::pickDocument, [this] { addFile(); });
    auto* change = new QPushButton(QStringLiteral("修改"), this);
    OpenerBinding::bind(change, AreaOpeners::pickDocument, [this] { changeFile(); });
    auto* remove = new QPushButton(QStringLiteral("删除"), this);
    connect(remove, &QPushButton::clicked, this, &TFileListPanel::deleteFile);
    // Tested once, while the panel is built: an opener registered later does not give this grid
    // its double click.
    if (AreaOpeners::openStoredDocument)
        connect(m_grid, &QAbstractItemView::doubleClicked, this, &TFileListPanel::openFile);
    for (QPushButton* button : {open, add, change, remove})
        buttons->addWidget(button);
    buttons->addStretch(1);
    layout->addLayout(buttons);
}

void TFileListPanel::setDataSet(DataSet* files)
{
    m_files = files;
    m_grid->setDataSet(files);
}

bool TFileListPanel::hasRow() const
{
    // Guards the actions that need a current row. addFile() tests less, since a row can be
    // appended to an empty list.
    return m_files && m_files->isActive() && !m_files->isEmpty();
}

void TFileListPanel::finish(bool picked)
{
    if (!picked) {
        // Only this row's change goes: earlier changes of the list wait for OK.
        m_files->cancel();
        return;
    }
    // The link to the record has to be in the row before post(), so that Commit sends it along.
    if (RecordKey)
        m_files->setValue(m_linkField, RecordKey());
    m_files->post();
    // Without Commit the posted row simply stays pending. With it, a refusal drops the pending
    // change again.
    if (Commit && !Commit())
        m_files->cancelUpdates();
}

void TFileListPanel::addFile()
{
    if (!m_files || !m_files->isActive())
        return;
    m_files->append();
    const bool picked = m_module.LinkDocument(*m_files, false);
    // The new row gets its key only after a document was picked; otherwise finish() cancels the
    // append.
    if (picked)
        m_files->setValue(m_keyField, TDM_ClientForm::NewGuid());
    finish(picked);
}

void TFileListPanel::changeFile()
{
    if (!hasRow())
        return;
    m_files->edit();
    finish(m_module.LinkDocument(*m_files, false));
}

void TFileListPanel::openFile()
{
    if (!hasRow())
        return;
    // Opening never changes the link.
    m_module.LinkDocument(*m_files, true);
}

void TFileListPanel::deleteFile()
{
    if (!hasRow())
        return;
    // Taken before the deletion, while the row is still the current one.
    const DataSet::Bookmark mark = m_files->bookmark();
    m_files->deleteRecord();
    if (Commit && !Commit()) {
        // The server kept the row: it comes back where it was.
        m_files->cancelUpdates();
        m_files->gotoBookmark(mark);
    }
}
