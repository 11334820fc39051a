#pragma once

#include <T_MDI.h>

#include <DataSet.h>

class QAction;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TDM_ClientForm;
class TDM_MyOfficeForm;
class TLQDBGrid;

// The address book: the user's own contacts sorted into his categories, and the staff
// directory by department.
class TComunicateForm : public TT_MDIForm
{
    Q_OBJECT

public:
    TComunicateForm(TDM_ClientForm* client, QWidget* parent = nullptr);

    // Empties tree and fills it with a root captioned caption and one child per row of
    // dataSet by nameField; selects the nodes of the current row's name and runs the
    // tree's click.
    void FillTree(const QString& caption, const QString& nameField, QTreeWidget* tree,
                  kestrel::DataSet& dataSet);
    void ShowStatus() override;
    void RefreshData() override;
    void Find() override {}

    void PersonalTreeClick();
    void CompanyTreeClick();
    void NewGenreClick();
    void EditGenreClick();
    void DeleteGenreClick();
    void NewEntryClick();
    void EditEntryClick();
    void DeleteEntryClick();

    QTabWidget* tabs() const { return m_tabs; }
    QTreeWidget* personalTree() const { return m_personalTree; }
    QTreeWidget* companyTree() const { return m_companyTree; }
    TLQDBGrid* personalGrid() const { return m_personalGrid; }
    TLQDBGrid* companyGrid() const { return m_companyGrid; }
    kestrel::DataSet& users() { return m_users; }

protected:
    void FormShow() override;

private:
    void buildLayout();
    void buildMenus();
    void fillPersonalTree();
    QWidget* page(QTreeWidget*& tree, TLQDBGrid*& grid, const QString& gridName);

    TDM_ClientForm* m_client;
    TDM_MyOfficeForm* m_module;
    kestrel::DataSet m_users;
    QTabWidget* m_tabs = nullptr;
    QTreeWidget* m_personalTree = nullptr;
    QTreeWidget* m_companyTree = nullptr;
    TLQDBGrid* m_personalGrid = nullptr;
    TLQDBGrid* m_companyGrid = nullptr;
};
