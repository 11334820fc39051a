#pragma once

#include "T_MDI.h"

#include <QMetaObject>

class QAction;
class QMenu;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class TDM_ClientForm;
class TLQDBGrid;

namespace kestrel {
class DataSet;
}

// "用户档案", the staff register: the departments as a tree, the users of the chosen
// department and the personnel records of the chosen user, with the editors of all three
// and the delete of a user with everything that is the user's own.
class TBaseData_UserForm : public TT_MDIForm
{
    Q_OBJECT

public:
    explicit TBaseData_UserForm(TDM_ClientForm* client, QWidget* parent = nullptr);
    ~TBaseData_UserForm() override;

    static constexpr int kMinPane = 60;

    QTreeWidget* TreeView1 = nullptr;
    TLQDBGrid* LQDBGrid1 = nullptr; // users
    TLQDBGrid* LQDBGrid2 = nullptr; // personnel records
    QMenu* TreeMenu = nullptr;
    QMenu* UserMenu = nullptr;
    QMenu* ActionMenu = nullptr;
    QAction* NewDepartmentAction = nullptr;
    QAction* EditDepartmentAction = nullptr;
    QAction* DeleteDepartmentAction = nullptr;
    QAction* NewUserAction = nullptr;
    QAction* EditUserAction = nullptr;
    QAction* DeleteUserAction = nullptr;
    QAction* NewRecordAction = nullptr;
    QAction* EditRecordAction = nullptr;
    QAction* DeleteRecordAction = nullptr;

    kestrel::DataSet* Departments() const;
    kestrel::DataSet* Users() const;
    kestrel::DataSet* Actions() const;

    void RefreshData() override;
    void ShowStatus() override;
    void BuildDepartmentTree();
    // The tree's click: users of the selected department, or all users at the root.
    void TreeView1Click();
    // Personnel records of the current user only.
    void FilterActions();
    // The department key of the selected node; empty at the root or without a selection.
    QString SelectedDepartmentID() const;

    void NewDepartmentClick();
    void EditDepartmentClick();
    void DeleteDepartmentClick();
    void NewUserClick();
    void EditUserClick();
    void DeleteUserClick();
    void NewRecordClick();
    void EditRecordClick();
    void DeleteRecordClick();

protected:
    void FormShow() override;
    void FormActivate() override;
    void FormClose() override;

private:
    void FormCreate();
    void buildGrids();
    void buildMenus();
    bool departmentSelected();
    bool userEditable();
    QString tableCaption(const QString& table, const QString& fallback) const;

    TDM_ClientForm* m_client;
    QMetaObject::Connection m_scrollHook;
};
