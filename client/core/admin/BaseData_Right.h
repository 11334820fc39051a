#pragma once

#include "RightsBoxes.h"
#include "RightsData.h"
#include "T_MDI.h"

#include <QList>
#include <QPointer>
#include <functional>

class QAction;
class QCheckBox;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TDM_ClientForm;
class TLQDBGrid;
class TT_SetForm;

// The rights window "用户权限设置": operator accounts, the query rights of each rights
// group (whose records its members see) and the operation rights of each group as check
// boxes, one per right class and action, each click written to the group's mask at once.
// The general managers' group cannot be changed here.
class TBaseData_RightForm : public TT_MDIForm
{
    Q_OBJECT

public:
    explicit TBaseData_RightForm(TDM_ClientForm* client, QWidget* parent = nullptr);
    ~TBaseData_RightForm() override;

    // The operator-account editor (its window belongs to the user register): action 0 new,
    // 1 the current row of pmx_Right_UserRight. Without one the two menu items are off.
    using AccountEditor = std::function<void(TDM_ClientForm& client, int action,
                                             const QString& caption, QWidget* parent)>;
    static inline AccountEditor accountEditor;
    // How the window runs its own edit dialogs; tests replace the modal run.
    using EditorRunner = std::function<void(TT_SetForm& editor)>;
    static void setEditorRunner(EditorRunner runner);

    bool LoadingRights = false;

    RightsData& data() { return m_data; }
    QTabWidget* pages() const { return m_pages; }
    QTreeWidget* queryTree() const { return m_queryTree; }
    QTreeWidget* operationTree() const { return m_operationTree; }
    TLQDBGrid* accountGrid() const { return m_accountGrid; }
    TLQDBGrid* memberGrid() const { return m_memberGrid; }
    QCheckBox* rightBox(const QString& name) const;
    QList<QCheckBox*> rightBoxes() const { return m_boxes; }
    QCheckBox* allBox(int list) const { return m_allBoxes.value(list); }

    void BuildGroupTrees();
    // The group of a tree node: selected in both trees, masks and members filtered to it,
    // its boxes loaded. The root (or null) does nothing.
    void TreeNodeClick(QTreeWidgetItem* item);
    void SelectGroup(const QString& groupId);
    void LoadRights();
    // A rights box was clicked (its new state is already shown).
    void RightBoxClick(QCheckBox* box);
    // A "全部" box was clicked.
    void AllBoxClick(int list);

    void NewAccountClick();
    void EditAccountClick();
    void DeleteAccountClick();
    void ChangePasswordClick();
    void NewGroupClick();
    void EditGroupClick();
    void DeleteGroupClick();
    void EditQueryRightClick();

    void RefreshData() override;
    void ShowStatus() override;

protected:
    void FormShow() override;
    void FormClose() override;

private:
    QWidget* buildAccountPage();
    QWidget* buildQueryPage();
    QWidget* buildOperationPage();
    QWidget* buildList(int list, const RightsBoxes::List& design);
    void applyVisibility();
    QList<QPair<QString, bool>> boxStates() const;
    void writeClass(const QString& rightClass);
    bool refuseGroup(bool protectedToo);
    void runEditor(TT_SetForm& editor);
    QString currentAccountName() const;
    void selectNode(QTreeWidget* tree, const QString& groupId);

    QPointer<TDM_ClientForm> m_client;
    RightsData m_data;
    QTabWidget* m_pages = nullptr;
    TLQDBGrid* m_accountGrid = nullptr;
    TLQDBGrid* m_memberGrid = nullptr;
    QTreeWidget* m_queryTree = nullptr;
    QTreeWidget* m_operationTree = nullptr;
    QList<QCheckBox*> m_boxes;
    QList<QCheckBox*> m_allBoxes;
    QList<QList<QCheckBox*>> m_lists;
    QList<RightsBoxes::List> m_designs;
    QAction* m_newAccount = nullptr;
    QAction* m_editAccount = nullptr;
    QAction* m_changePassword = nullptr;
    bool m_syncingTrees = false;
};
