#pragma once

#include <T_MDI.h>

#include <memory>

class AcdData;
class QTreeWidget;
class TDM_ClientForm;
class TLQDBGrid;

// "ACD设置": the ACD groups as a tree under the root "ACD组" beside the extensions of the
// group selected (all of them under the root), with the menus that add, edit and delete
// groups and extensions.
class TACDManageForm : public TT_MDIForm
{
    Q_OBJECT

public:
    TACDManageForm(TDM_ClientForm* client, QWidget* parent = nullptr);
    ~TACDManageForm() override;

    // Fills the tree from the group list (its position kept), selects the current group's
    // node and shows its extensions.
    void BuildTree();
    void TreeClick();

    void NewGroupClick();
    void EditGroupClick();
    void DeleteGroupClick();
    void NewExtensionClick();
    void EditExtensionClick();
    void DeleteExtensionClick();

    QTreeWidget* tree() const { return m_tree; }
    TLQDBGrid* grid() const { return m_grid; }
    AcdData& data() const { return *m_data; }

private:
    void buildLayout();
    void buildMenus();
    // True when a group node (one with a parent) is selected; otherwise shows the message.
    bool groupNodeSelected();
    void openGroupEditor(int action);
    void openExtensionEditor(int action);

    std::unique_ptr<AcdData> m_data;
    QTreeWidget* m_tree = nullptr;
    TLQDBGrid* m_grid = nullptr;
};
