#pragma once

#include "T_MDI.h"

class QComboBox;
class QLineEdit;
class QMenu;
class QTabWidget;
class TDM_ClientForm;
class TDM_GoodsForm;
class TLQDBGrid;

// Stock: the products with their stock and the adjustment history, each page with its own
// filter bar; opens the adjustment dialog for a product.
class TGoods_ChangeStorageForm : public TT_MDIForm
{
    Q_OBJECT

public:
    explicit TGoods_ChangeStorageForm(TDM_ClientForm* client, QWidget* parent = nullptr);

    void ShowStatus() override;
    void RefreshData() override;

    QTabWidget* pages() const { return m_pages; }
    QComboBox* typeBox() const { return m_type; }
    QLineEdit* productNameBox() const { return m_name; }
    QLineEdit* dateBox() const { return m_date; }
    QComboBox* operatorBox() const { return m_operator; }
    QLineEdit* historyNameBox() const { return m_historyName; }
    TLQDBGrid* productGrid() const { return m_productGrid; }
    TLQDBGrid* historyGrid() const { return m_historyGrid; }
    QMenu* popupMenu() const { return m_menu; }
    QAction* newAdjustmentAction() const { return m_newAdjustment; }

    void suiComboBox1Change(); // product page filter
    void suiEdit3Change();     // history page filter
    void suiPopupMenu1Popup();
    void N1Click(); // new adjustment of the current product

protected:
    void FormShow() override;
    void FormActivate() override;
    void FormClose() override;

private:
    QWidget* productPage();
    QWidget* historyPage();
    void suiPageControl1Change();
    TLQDBGrid* shownGrid() const;

    TDM_ClientForm* m_client;
    TDM_GoodsForm* m_goods;
    QTabWidget* m_pages = nullptr;
    QComboBox* m_type = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_date = nullptr;
    QComboBox* m_operator = nullptr;
    QLineEdit* m_historyName = nullptr;
    TLQDBGrid* m_productGrid = nullptr;
    TLQDBGrid* m_historyGrid = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_newAdjustment = nullptr;
    QAction* m_separator = nullptr;
};
