#pragma once

#include "T_MDI.h"

class QLabel;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class TDM_ClientForm;
class TDM_GoodsForm;
class TLQDBGrid;

// The product catalogue: the type tree on the left, the products of the selected type on
// the right, with the type and product editors.
class TGoodsManageForm : public TT_MDIForm
{
    Q_OBJECT

public:
    explicit TGoodsManageForm(TDM_ClientForm* client, QWidget* parent = nullptr);

    QString TypeCaption;
    QString ProductCaption;

    void ShowStatus() override;
    void RefreshData() override;

    QTreeWidget* typeTree() const { return m_tree; }
    TLQDBGrid* productGrid() const { return m_grid; }
    QMenu* typeMenu() const { return m_typeMenu; }
    QMenu* productMenu() const { return m_productMenu; }

    void FillTypeTree();
    void suiTreeView1Click(); // the type filter
    void N1Click();           // new type
    void N2Click();           // edit type
    void N3Click();           // delete type
    void N4Click();           // new product
    void N5Click();           // edit product
    void N6Click();           // delete product

protected:
    void FormShow() override;
    void FormActivate() override;
    void FormClose() override;

private:
    void LoadData();
    bool nodeBelowRoot() const;
    void openTypeEditor(int actionCode, const QString& parentId);
    void openProductEditor(int actionCode);

    TDM_ClientForm* m_client;
    TDM_GoodsForm* m_goods;
    QTreeWidget* m_tree = nullptr;
    TLQDBGrid* m_grid = nullptr;
    QLabel* m_listCaption = nullptr;
    QMenu* m_typeMenu = nullptr;
    QMenu* m_productMenu = nullptr;
};
