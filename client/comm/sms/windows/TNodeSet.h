#pragma once

#include "NodeSetData.h"
#include "T_MDI.h"

class QMenu;
class QTreeWidget;
class TDM_ClientForm;
class TLQDBGrid;

// "智能短信管理": the category tree on the left, the rules of the selected category on
// the right, with the category and rule editors.
class TTNodeSetForm : public TT_MDIForm
{
    Q_OBJECT

public:
    explicit TTNodeSetForm(TDM_ClientForm* client, QWidget* parent = nullptr);

    QString TypeCaption;
    QString RuleCaption;

    NodeSetData& data() { return m_data; }
    QTreeWidget* typeTree() const { return m_tree; }
    TLQDBGrid* ruleGrid() const { return m_grid; }
    QMenu* typeMenu() const { return m_typeMenu; }
    QMenu* ruleMenu() const { return m_ruleMenu; }

    void ShowStatus() override;
    void RefreshData() override;

    void FillTree();
    void TreeViewClick();   // the rule list follows the selected category
    void NewTypeClick();    // "新增短信类别"
    void EditTypeClick();   // "编辑短信类别"
    void DeleteTypeClick(); // "删除短信类别"
    void NewRuleClick();    // "新增智能短信"
    void EditRuleClick();   // "编辑智能短信"
    void DeleteRuleClick(); // "删除智能短信"

    // The editors as the window opens them; tests replace them to drive the window.
    using Editor =
        std::function<void(TTNodeSetForm& window, int actionCode, const QString& parentId)>;
    Editor TypeEditor;
    Editor RuleEditor;

protected:
    void FormShow() override;

private:
    QString selectedTypeId() const;
    bool requireCategory();
    void openTypeEditor(int actionCode, const QString& parentId);
    void openRuleEditor(int actionCode);

    NodeSetData m_data;
    QTreeWidget* m_tree = nullptr;
    TLQDBGrid* m_grid = nullptr;
    QMenu* m_typeMenu = nullptr;
    QMenu* m_ruleMenu = nullptr;
};
