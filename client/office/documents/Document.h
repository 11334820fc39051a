#pragma once

#include "DocumentStore.h"

#include <T_MDI.h>

#include <QStringList>

#include <array>
#include <functional>

class DocumentListView;
class QMenu;
class QTabWidget;
class QTreeWidget;
class TDM_ClientForm;
class TDM_MyOfficeForm;

// The document store's window: the personal tree "我的文档" and the shared one "公共文档",
// each a folder tree beside a list of the selected folder's documents.
class TDocumentForm : public TT_MDIForm
{
    Q_OBJECT

public:
    using Page = DocumentStore::Page;

    TDocumentForm(TDM_ClientForm* client, QWidget* parent = nullptr);

    // File choosers, replaceable by tests: the file to upload, and the target of a save
    // under a proposed name (empty: cancelled).
    static inline std::function<QString(QWidget* parent)> chooseUploadFile;
    static inline std::function<QString(QWidget* parent, const QString& name)> chooseSaveTarget;

    void ShowStatus() override;
    void RefreshData() override;
    void UpdateMenuRights() override;
    void Find() override {}

    Page currentPage() const;
    void setCurrentPage(Page page);
    QTreeWidget* tree(Page page) const { return m_trees[page]; }
    DocumentListView* list(Page page) const { return m_lists[page]; }
    DocumentStore& store() { return m_store; }
    QMenu* folderMenu() const { return m_folderMenu; }
    QMenu* documentMenu() const { return m_documentMenu; }
    // The key of the folder selected in the page's tree; empty when none.
    QString selectedFolderKey(Page page) const;
    bool selectFolder(Page page, const QString& key);

    // The commands of the menus.
    void TreeClick();
    void ListSelect();
    void UploadClick();
    void OpenClick();
    void SaveAsClick();
    void RenameClick();
    void DeleteClick();
    void NewFolderClick();
    void RenameFolderClick();
    void DeleteFolderClick();
    // The selected document's key and name; false (after "请先选择文件！") when none.
    bool GetSelectedDocument(QString* documentId, QString* documentName);
    // Writes the document into folder and hands it to its application.
    void OpenDocument(const QString& folder, const QString& fileName, const QString& documentId);

    static DocumentStore::Prompts boxes();

protected:
    void FormShow() override;

    QWidget* bottomSpace() const { return m_bottom; }

private:
    void buildPage(Page page, const QString& caption, const QStringList& columns);
    void buildMenus();
    void rebuildTrees();
    void refreshPage();
    void fillList(Page page);
    void SelectCurrentFolders();

    TDM_ClientForm* m_client;
    TDM_MyOfficeForm* m_module;
    DocumentStore m_store;
    QTabWidget* m_tabs = nullptr;
    QWidget* m_bottom = nullptr;
    std::array<QTreeWidget*, 2> m_trees{};
    std::array<DocumentListView*, 2> m_lists{};
    std::array<QStringList, 2> m_keys; // document key of each list item
    QMenu* m_folderMenu = nullptr;
    QMenu* m_documentMenu = nullptr;
    QAction* m_upload = nullptr;
    QAction* m_open = nullptr;
    QAction* m_saveAs = nullptr;
    QAction* m_rename = nullptr;
    QAction* m_delete = nullptr;
    QAction* m_newFolder = nullptr;
    QAction* m_renameFolder = nullptr;
    QAction* m_deleteFolder = nullptr;
    bool m_filling = false;
};
