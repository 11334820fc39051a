#pragma once

#include "OrderStore.h"
#include "T_MDI.h"

#include <DataSet.h>

class QAction;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;
class TLQDBGrid;
class TSumGridView;

// The sales order list ("销售售出"): the orders the user may see, a condition bar that
// queries them anew, new, edit and delete through the sales order editor, and the Excel
// export. The list is the window's own copy; a reload of the customer module's orders
// replaces it with those.
class TGoodsSalesMangerForm : public TT_MDIForm
{
    Q_OBJECT

public:
    TGoodsSalesMangerForm(TDM_ClientForm* client, QWidget* parent = nullptr);

    kestrel::DataSet ClientDataSet1;

    TLQDBGrid* grid() const { return m_grid; }
    TSumGridView* sumView() const { return m_view; }
    QAction* newAction() const { return m_new; }
    QAction* editAction() const { return m_edit; }
    QAction* deleteAction() const { return m_delete; }
    QComboBox* box(const QString& name) const;

    void ShowStatus() override;
    void RefreshData() override;
    void UpdateMenuRights() override;
    void ReloadList();
    // The condition bar's query.
    OrderRules::ListQuery ListQueryInput() const;
    virtual OrderRules::Conditions BuildConditions() const;
    void suiButton1Click(); // "开始分析"
    void N1Click();
    void N2Click();
    void N3Click();

protected:
    void FormShow() override;
    void FormClose() override;

private:
    void buildBar();
    void fillBar();
    void fillBox(QComboBox* box, const kestrel::DataSet& rows, const QString& field);
    void suiComboBox1Change(); // department
    void suiComboBox3Change(); // period
    void suiComboBox5Change(); // country
    void suiComboBox6Change(); // province
    void SpeedButton6Click();
    void runEditor(int actionCode, const QString& caption);
    void bindView();

    TDM_ClientForm* m_client;
    OrderStore m_store;
    QWidget* m_bar = nullptr;
    QComboBox* m_country = nullptr;
    QComboBox* m_province = nullptr;
    QComboBox* m_city = nullptr;
    QLineEdit* m_customer = nullptr;
    QComboBox* m_period = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QComboBox* m_maker = nullptr;
    QComboBox* m_department = nullptr;
    QComboBox* m_salesperson = nullptr;
    QComboBox* m_region = nullptr;
    QComboBox* m_responsible = nullptr;
    TLQDBGrid* m_grid = nullptr;
    TSumGridView* m_view = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_new = nullptr;
    QAction* m_edit = nullptr;
    QAction* m_delete = nullptr;
    bool m_started = false;
};
