#pragma once

#include "OrderStore.h"
#include "T_MDI.h"

#include <DataSet.h>

class QAction;
class QMenu;
class TLQDBGrid;

// The purchase order list ("采购购进"): the purchase orders of the user's customers, with
// new, edit and delete through the purchase order editor.
class TGoodsStocksMangerForm : public TT_MDIForm
{
    Q_OBJECT

public:
    TGoodsStocksMangerForm(TDM_ClientForm* client, QWidget* parent = nullptr);

    kestrel::DataSet ClientDataSet1;

    TLQDBGrid* grid() const { return m_grid; }
    QAction* newAction() const { return m_new; }
    QAction* editAction() const { return m_edit; }
    QAction* deleteAction() const { return m_delete; }

    void ShowStatus() override;
    void RefreshData() override;
    void ReloadList();
    void N1Click();
    void N2Click();
    void N3Click();

protected:
    void FormShow() override;
    void FormClose() override;

private:
    void runEditor(int actionCode, const QString& caption);

    TDM_ClientForm* m_client;
    OrderStore m_store;
    TLQDBGrid* m_grid = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_new = nullptr;
    QAction* m_edit = nullptr;
    QAction* m_delete = nullptr;
    bool m_started = false;
};
