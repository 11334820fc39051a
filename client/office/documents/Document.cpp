/*
 * Shows personal and shared documents on two tabs, each with a folder tree beside a file list, and
 * runs the menu commands on them. A tree click filters both document sets to their trees' folders
 * and refills the visible list; selecting a file moves the document set's current record to it.
 * Rename and delete depend on that record, since the store is given only the page. Each list has a
 * parallel array of document keys in the same row order, so the two must be rebuilt together.
 */
#include "Document.h"

#include "DM_MyOffice.h"
#include "Doc_Rename.h"
#include "DocumentListView.h"
#include "DocumentRules.h"
#include "NewDir.h"
#include "TreeClicks.h"

#include <ClientDialogs.h>
#include <ClientError.h>
#include <DM_Client.h>
#include <DataSet.h>
#include <SystemImageList.h>
#include <TreeFill.h>

#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

using kestrel::DataSet;
using namespace DocumentRules;

namespace {
constexpr int kMinPane = 60;
// Passed to the store's mayDo() to ask whether the user may insert, edit or delete on a page.
constexpr int kActionInsert = 0;
constexpr int kActionEdit = 1;
constexpr int kActionDelete = 2;
const QString kFolderKey = QStringLiteral("Document_Dir_ID");
const QString kDocumentKey = QStringLiteral("Document_ID");

QList<TreeRow> treeRows(const DataSet& folders)
{
    QList<TreeRow> rows;
    // A closed folder set gives no rows, so the sets must be opened before the trees are built.
    if (!folders.isActive())
        return rows;
    const int id = folders.indexOf(kFolderKey);
    const int parent = folders.indexOf(QStringLiteral("Document_Dir_ParentID"));
    const int name = folders.indexOf(QStringLiteral("Document_Dir_Name"));
    for (int row = 0; row < folders.recordCount(); ++row)
        rows.append({folders.textAt(row, id), folders.textAt(row, parent),
                     folders.textAt(row, name)});
    return rows;
}

QString rootCaption(DocumentStore::Page page)
{
    return page == DocumentStore::Personal ? QStringLiteral("我的文档")
                                           : QStringLiteral("公共文档");
}

} // namespace

// The office module must already exist in the client, because its pointer is dereferenced to build
// the store. Members are initialised in declaration order, so m_module has to be declared before
// m_store.
TDocumentForm::TDocumentForm(TDM_ClientForm* client, QWidget* parent)
    : TT_MDIForm(parent), m_client(client),
      m_module(client->findAreaModule<TDM_MyOfficeForm>(QStringLiteral("DM_MyOfficeForm"))),
      m_store(*m_module)
{
    setObjectName(QStringLiteral("DocumentForm"));
    setWindowTitle(QStringLiteral("文档管理"));
    m_tabs = new QTabWidget(this);
    const QStringList columns{QStringLiteral("文件名"), QStringLiteral("大小"),
                              QStringLiteral("类型"), QStringLiteral("最后修改时间")};
    // The order of these two calls fixes the tab indexes: personal is 0 and shared is 1, which
    // currentPage() relies on.
    buildPage(DocumentStore::Personal, QStringLiteral("我的文档"), columns);
    // The shared page has a fifth column for the last user to save; fillList() adds the matching
    // fifth cell for this page only.
    buildPage(DocumentStore::Shared, QStringLiteral("公共文档"),
              columns + QStringList{QStringLiteral("最后保存者")});
    m_bottom = new QWidget(this);
    m_bottom->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabs);
    layout->addWidget(m_bottom);
    resize(820, 500);
    buildMenus();
    // Connected after both tabs exist, so adding them causes no status update.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] { ShowStatus(); });
    m_store.OpenLists();
    rebuildTrees();
}

void TDocumentForm::buildPage(Page page, const QString& caption, const QStringList& columns)
{
    // Both pages are built by the same code; the trees, lists and key arrays are indexed by page.
    // The two menus are shared, so their handlers find out the page when they run.
    auto* splitter = new QSplitter(Qt::Horizontal, m_tabs);
    splitter->setChildrenCollapsible(false);
    m_trees[page] = new QTreeWidget(splitter);
    m_trees[page]->setHeaderHidden(true);
    m_trees[page]->setMinimumWidth(kMinPane);
    m_trees[page]->setContextMenuPolicy(Qt::CustomContextMenu);
    m_lists[page] = new DocumentListView(columns, splitter);
    m_lists[page]->setMinimumWidth(kMinPane);
    splitter->setSizes({200, 620});
    m_tabs->addTab(splitter, caption);
    new TreeClicks(m_trees[page], [this] { TreeClick(); });
    connect(m_lists[page], &DocumentListView::selectionChanged, this, &TDocumentForm::ListSelect);
    connect(m_lists[page], &DocumentListView::activated, this, &TDocumentForm::OpenClick);
    connect(m_lists[page], &DocumentListView::menuRequested, this, [this](const QPoint& at) {
        // Rights depend on the selection and the page, both of which can change between two
        // openings, so they are worked out just before the menu appears.
        UpdateMenuRights();
        m_documentMenu->exec(at);
    });
    connect(m_trees[page], &QWidget::customContextMenuRequested, this,
            [this, page](const QPoint& pos) {
                UpdateMenuRights();
                // The position arrives in viewport coordinates, so it is the viewport that maps it
                // to the screen.
                m_folderMenu->exec(m_trees[page]->viewport()->mapToGlobal(pos));
            });
}

void TDocumentForm::buildMenus()
{
    // Adds an entry, connects it to a member function and returns the action, which is kept so
    // that UpdateMenuRights() can enable or disable it.
    auto add = [this](QMenu* menu, const QString& text, void (TDocumentForm::*slot)()) {
        QAction* action = menu->addAction(text);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    m_folderMenu = new QMenu(this);
    m_newFolder = add(m_folderMenu, QStringLiteral("新增文件夹"), &TDocumentForm::NewFolderClick);
    m_renameFolder =
        add(m_folderMenu, QStringLiteral("重命名文件夹"), &TDocumentForm::RenameFolderClick);
    m_deleteFolder =
        add(m_folderMenu, QStringLiteral("删除文件夹"), &TDocumentForm::DeleteFolderClick);

    m_documentMenu = new QMenu(this);
    QMenu* view = m_documentMenu->addMenu(QStringLiteral("查看"));
    const QList<QPair<QString, DocumentListView::Style>> styles{
        {QStringLiteral("大图标"), DocumentListView::LargeIcons},
        {QStringLiteral("小图标"), DocumentListView::List},
        {QStringLiteral("列表"), DocumentListView::SmallIcons},
        {QStringLiteral("详细资料"), DocumentListView::Report}};
    for (const auto& [text, style] : styles) {
        // The page is looked up at the click, not when the menu is built, so the style changes on
        // the visible page alone.
        connect(view->addAction(text), &QAction::triggered, this,
                [this, style] { m_lists[currentPage()]->setStyle(style); });
    }
    m_upload = add(m_documentMenu, QStringLiteral("导入文件"), &TDocumentForm::UploadClick);
    m_saveAs = add(m_documentMenu, QStringLiteral("另存为..."), &TDocumentForm::SaveAsClick);
    m_open = add(m_documentMenu, QStringLiteral("查看文件"), &TDocumentForm::OpenClick);
    m_rename = add(m_documentMenu, QStringLiteral("重命名"), &TDocumentForm::RenameClick);
    m_documentMenu->addSeparator();
    m_delete = add(m_documentMenu, QStringLiteral("删除文件"), &TDocumentForm::DeleteClick);
}

void TDocumentForm::FormShow()
{
    TT_MDIForm::FormShow();
    ShowStatus();
}

DocumentStore::Page TDocumentForm::currentPage() const
{
    // Any index other than 1, including -1 for no tab, counts as the personal page.
    return m_tabs->currentIndex() == 1 ? DocumentStore::Shared : DocumentStore::Personal;
}

void TDocumentForm::setCurrentPage(Page page)
{
    // Uses the page value as the tab index, so the enum must keep the order in which the
    // constructor adds the tabs.
    m_tabs->setCurrentIndex(page);
}

QString TDocumentForm::selectedFolderKey(Page page) const
{
    const QTreeWidgetItem* node = m_trees[page]->currentItem();
    // Empty means that nothing is selected. The root has a key of its own, so callers that need a
    // real folder must test for both.
    return node ? TreeFill::dirKey(node) : QString();
}

bool TDocumentForm::selectFolder(Page page, const QString& key)
{
    // Walks the whole tree, at every depth. If the folder is no longer there, the selection is
    // left alone and false is returned.
    QTreeWidgetItemIterator it(m_trees[page]);
    for (; *it; ++it) {
        if (TreeFill::dirKey(*it) == key) {
            m_trees[page]->setCurrentItem(*it);
            (*it)->setExpanded(true);
            return true;
        }
    }
    return false;
}

void TDocumentForm::rebuildTrees()
{
    for (Page page : {DocumentStore::Personal, DocumentStore::Shared}) {
        TreeFill::FillTreeView(treeRows(m_store.folders(page)), m_trees[page], rootCaption(page));
        QTreeWidgetItemIterator it(m_trees[page]);
        // Only the root has no parent, so it gets the home icon and every other node the folder
        // icon.
        for (; *it; ++it)
            (*it)->setIcon(0, style()->standardIcon((*it)->parent() ? QStyle::SP_DirIcon
                                                                    : QStyle::SP_DirHomeIcon));
        m_trees[page]->expandAll();
    }
}

void TDocumentForm::SelectCurrentFolders()
{
    // The folders to select come from the folder sets' current records, not from the trees, so the
    // folder a dialog or a deletion left current is the one selected. The keys are read before the
    // rebuild and stand in page order, because they are indexed by page below.
    const QList<QString> current{
        m_store.folders(DocumentStore::Personal).isEmpty()
            ? QString()
            : m_store.folders(DocumentStore::Personal).text(kFolderKey),
        m_store.folders(DocumentStore::Shared).isEmpty()
            ? QString()
            : m_store.folders(DocumentStore::Shared).text(kFolderKey)};
    rebuildTrees();
    for (Page page : {DocumentStore::Personal, DocumentStore::Shared}) {
        // An empty folder set leaves no key, and that page's tree is then not given a selection
        // here.
        if (!current[page].isEmpty())
            selectFolder(page, current[page]);
    }
}

void TDocumentForm::RefreshData()
{
    // Returns to the personal page, then reopens the lists before the trees, which are filled from
    // them.
    setCurrentPage(DocumentStore::Personal);
    m_store.OpenLists();
    rebuildTrees();
    refreshPage();
}

void TDocumentForm::TreeClick()
{
    refreshPage();
}

// Filters both pages to their trees' folders and rebuilds the current page's list,
// keeping the document that was current.
void TDocumentForm::refreshPage()
{
    const Page page = currentPage();
    DataSet& documents = m_store.documents(page);
    // Read before filtering, which can hide the current document or move the set to another one.
    const QString remembered =
        documents.isActive() && !documents.isEmpty() ? documents.text(kDocumentKey) : QString();
    for (Page each : {DocumentStore::Personal, DocumentStore::Shared}) {
        const QString key = selectedFolderKey(each);
        // The root node passes an empty key, the same as when no node is selected, instead of its
        // own key, which is not a folder to filter on.
        DocumentStore::FilterDocuments(m_store.documents(each),
                                       key == TreeFill::rootKey() ? QString() : key);
    }
    fillList(page);
    // If the new filter hides the remembered document, locate() fails and no row is selected for
    // it.
    if (!remembered.isEmpty() && documents.locate(kDocumentKey, remembered))
        m_lists[page]->selectCaption(documents.text(QStringLiteral("Document_Name")));
    ShowStatus();
}

void TDocumentForm::fillList(Page page)
{
    DataSet& documents = m_store.documents(page);
    DocumentListView* view = m_lists[page];
    // Clearing and filling the view can report selection changes. While this flag is set,
    // ListSelect() does not move the current record in response to them.
    m_filling = true;
    view->clear();
    m_keys[page].clear();
    if (documents.isActive()) {
        // Marks the current record so that it can be restored once the rows are read.
        const DataSet::Bookmark mark = documents.bookmark();
        const int name = documents.indexOf(QStringLiteral("Document_Name"));
        const int size = documents.indexOf(QStringLiteral("Document_Size"));
        const int type = documents.indexOf(QStringLiteral("Document_Type_ID"));
        const int time = documents.indexOf(QStringLiteral("Document_CreateTime"));
        const int user = documents.indexOf(QStringLiteral("User_Sale_Man_Name"));
        const int key = documents.indexOf(kDocumentKey);
        kestrel::SystemImageList& icons = kestrel::SystemImageList::instance();
        for (int row = 0; row < documents.recordCount(); ++row) {
            // Shows only the last part of a stored path: "plans/may.txt" is listed as "may.txt".
            // The file icon is chosen from the same caption.
            const QString caption = QFileInfo(documents.textAt(row, name)).fileName();
            // The cells must follow the column order given in the constructor: name, size, type,
            // time.
            QStringList cells{caption, SizeText(documents.valueAt(row, size).toLongLong()),
                              DocumentTypeText(documents.valueAt(row, type).toInt()),
                              documents.textAt(row, time)};
            if (page == DocumentStore::Shared)
                cells << documents.textAt(row, user);
            view->addItem(cells, icons.icon(kestrel::GetFileIconIndex(caption)));
            // Added in step with the view's item, so row 3 of the list has its document key at
            // index 3.
            m_keys[page] << documents.textAt(row, key);
        }
        documents.gotoBookmark(mark);
    }
    m_filling = false;
}

void TDocumentForm::ListSelect()
{
    const Page page = currentPage();
    if (!m_filling) {
        const int index = m_lists[page]->selectedIndex();
        // The range test also covers -1, the index when nothing is selected; the current record
        // then stays where it was.
        if (index >= 0 && index < m_keys[page].size())
            m_store.documents(page).locate(kDocumentKey, m_keys[page][index]);
    }
    ShowStatus();
}

void TDocumentForm::ShowStatus()
{
    const DocumentListView* view = m_lists[currentPage()];
    // Describes the visible page only, which is why a tab change calls this too.
    showStatusText(StatusText(view->count(), view->selectedIndex()));
}

void TDocumentForm::UpdateMenuRights()
{
    const Page page = currentPage();
    // Gathers the selection, the contents and the user's rights into one state; MenuRightsFor()
    // decides from it, and the rest only copies the result to the actions.
    PageState state;
    const QTreeWidgetItem* node = m_trees[page]->currentItem();
    state.folderSelected = node != nullptr;
    // The null test comes first, as dirKey() needs a node.
    state.rootSelected = node && TreeFill::dirKey(node) == TreeFill::rootKey();
    state.hasFolders = !m_store.folders(page).isEmpty();
    state.hasDocuments = m_store.documents(page).isActive() && !m_store.documents(page).isEmpty();
    state.mayInsert = m_store.mayDo(page, kActionInsert);
    state.mayEdit = m_store.mayDo(page, kActionEdit);
    state.mayDelete = m_store.mayDo(page, kActionDelete);
    const DocumentRules::MenuRights rights = MenuRightsFor(state);
    m_upload->setEnabled(rights.upload);
    m_open->setEnabled(rights.open);
    // Saving a copy follows the same right as opening the document.
    m_saveAs->setEnabled(rights.open);
    m_rename->setEnabled(rights.rename);
    m_delete->setEnabled(rights.deleteDocument);
    m_newFolder->setEnabled(rights.newFolder);
    m_renameFolder->setEnabled(rights.renameFolder);
    m_deleteFolder->setEnabled(rights.deleteFolder);
}

DocumentStore::Prompts TDocumentForm::boxes()
{
    // Hands the store its dialogs as callbacks: the first asks a question and returns the answer,
    // the second only shows an error.
    return {[](const QString& question) { return ClientDialogs::QuestionDialog(question); },
            [](const QString& message) { ClientDialogs::ErrorDialog(message); }};
}

void TDocumentForm::UploadClick()
{
    const Page page = currentPage();
    const QString folder = selectedFolderKey(page);
    // A file needs a real folder to go into, so an upload with the root or nothing selected does
    // nothing.
    if (folder.isEmpty() || folder == TreeFill::rootKey())
        return;
    // A chooser set from outside replaces the file dialog; an empty path from either one means
    // cancelled.
    const QString path = chooseUploadFile ? chooseUploadFile(this)
                                          : QFileDialog::getOpenFileName(this, QStringLiteral("导入文件"));
    if (path.isEmpty())
        return;
    // The list is refilled only when the upload was completed.
    if (m_store.UploadDocument(page, folder, path, boxes()) == DocumentStore::Outcome::Done)
        refreshPage();
}

bool TDocumentForm::GetSelectedDocument(QString* documentId, QString* documentName)
{
    const Page page = currentPage();
    // Besides returning the key and name, this makes the selected document the current record,
    // which RenameClick() and DeleteClick() depend on. The two outputs are written only on
    // success.
    const int index = m_lists[page]->selectedIndex();
    if (index < 0 || index >= m_keys[page].size()) {
        ClientDialogs::MessageDialog(QStringLiteral("请先选择文件！"));
        return false;
    }
    DataSet& documents = m_store.documents(page);
    // Fails without a message if the listed document is no longer in the set.
    if (!documents.locate(kDocumentKey, m_keys[page][index]))
        return false;
    *documentId = documents.text(kDocumentKey);
    *documentName = documents.text(QStringLiteral("Document_Name"));
    return true;
}

void TDocumentForm::OpenDocument(const QString& folder, const QString& fileName,
                                 const QString& documentId)
{
    m_store.OpenDocument(folder, fileName, documentId, boxes());
}

void TDocumentForm::OpenClick()
{
    QString id;
    QString name;
    // The document is opened by way of the store's temporary folder.
    if (GetSelectedDocument(&id, &name))
        OpenDocument(m_store.TempFolder(), name, id);
}

void TDocumentForm::SaveAsClick()
{
    QString id;
    QString name;
    if (!GetSelectedDocument(&id, &name))
        return;
    const QString proposed = BareFileName(name, id);
    QString target;
    if (chooseSaveTarget) {
        target = chooseSaveTarget(this, proposed);
    } else {
        QFileDialog dialog(this, QStringLiteral("另存为..."), proposed);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // The dialog's own overwrite question is switched off because the one below is asked for
        // either way of choosing the target; otherwise the user would be asked twice.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            target = dialog.selectedFiles().first();
    }
    if (target.isEmpty())
        return;
    // The question is asked only if the target exists, and refusing it ends the command with
    // nothing written.
    if (QFileInfo::exists(target) && !ClientDialogs::QuestionDialog(OverwriteQuestion(name)))
        return;
    m_store.SaveDocumentToFile(id, name, target, boxes());
}

void TDocumentForm::RenameClick()
{
    const Page page = currentPage();
    // Tested first so that the command simply does nothing without a selection;
    // GetSelectedDocument() would show a message.
    if (m_lists[page]->selectedIndex() < 0 || m_store.documents(page).isEmpty())
        return;
    QString id;
    QString name;
    // Called for its move of the current record: the dialog is given only the page and renames
    // whichever document is current there.
    if (!GetSelectedDocument(&id, &name))
        return;
    TDoc_RenameForm dialog(m_store, page, this);
    dialog.exec();
    // Runs after a cancel as well. The document is remembered by key, so it is found again under
    // its new name.
    refreshPage();
}

void TDocumentForm::DeleteClick()
{
    const Page page = currentPage();
    QString id;
    QString name;
    // The index test comes first to keep the "select a file" message from appearing. The second
    // call then makes the selected document current.
    if (m_lists[page]->selectedIndex() < 0 || !GetSelectedDocument(&id, &name))
        return;
    if (!ClientDialogs::QuestionDialog(QStringLiteral("确实要删除该文件吗？")))
        return;
    // Takes no document key: it deletes the page's current record, placed by GetSelectedDocument()
    // above.
    m_store.DeleteDocument(page);
    refreshPage();
}

void TDocumentForm::NewFolderClick()
{
    const Page page = currentPage();
    const QString key = selectedFolderKey(page);
    // The root is accepted here, unlike in renaming, because a new folder may be created directly
    // below it.
    if (key.isEmpty())
        return;
    // Action 0 creates a folder under the given key; RenameFolderClick() passes 1 to rename the
    // folder with that key.
    TNewDirForm dialog(m_store, page, 0, key, this);
    dialog.exec();
    // After a cancel the trees are not rebuilt, so they keep their selection and expanded nodes.
    if (dialog.Saved)
        SelectCurrentFolders();
    refreshPage();
}

void TDocumentForm::RenameFolderClick()
{
    const Page page = currentPage();
    const QString key = selectedFolderKey(page);
    // The root is a fixed caption from rootCaption(), not a folder's name, so it cannot be
    // renamed.
    if (key.isEmpty() || key == TreeFill::rootKey())
        return;
    TNewDirForm dialog(m_store, page, 1, key, this);
    dialog.exec();
    if (dialog.Saved)
        SelectCurrentFolders();
    refreshPage();
}

void TDocumentForm::DeleteFolderClick()
{
    const Page page = currentPage();
    // Brings both document sets in line with their trees before anything is deleted. This happens
    // even if the user then refuses the question.
    for (Page each : {DocumentStore::Personal, DocumentStore::Shared}) {
        const QString key = selectedFolderKey(each);
        DocumentStore::FilterDocuments(m_store.documents(each),
                                       key == TreeFill::rootKey() ? QString() : key);
    }
    const QTreeWidgetItem* node = m_trees[page]->currentItem();
    if (!node)
        return;
    // The key is copied because SelectCurrentFolders() rebuilds the trees; the node must not be
    // used after that.
    const QString key = TreeFill::dirKey(node);
    if (key == TreeFill::rootKey()) {
        ClientDialogs::MessageDialog(QStringLiteral("不能删除根目录！"));
        return;
    }
    if (!ClientDialogs::QuestionDialog(DeleteFolderQuestion(node->text(0))))
        return;
    m_store.DeleteFolder(page, key);
    m_trees[page]->setFocus();
    // Selects the folder that is current in the set after the deletion, and the refresh then
    // filters the documents to it.
    SelectCurrentFolders();
    refreshPage();
}
