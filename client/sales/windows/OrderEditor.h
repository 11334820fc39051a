#pragma once

#include "OrderStore.h"
#include "T_Set.h"

#include <QList>
#include <QMetaObject>

#include <memory>

class OrderApproval;

class QAction;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class TLQDBGrid;
class TLQDateEdit;

// What the sales and purchase order editors share: the head of one order, its lines with
// their rules, its payments and its files on three pages, the submit toggle, a new
// contract and a memo for the customer. The order is a row of the opener's OrderData
// (appended for action 0, the current row for 1); everything is saved in one update call.
// An approved order opens read-only; its payments and files are still kept, and written
// at once.
//
// In review mode a reviewer sees the order read-only, but for the note when he cancels an
// approval: OK approves (ActionCode 2) or cancels the approval (3) after a question, with
// the check against the stored stock, and writes the approval marks with the moved stock in
// one call; the submit button withdraws the submission. The grids offer nothing there.
class TOrderEditorForm : public TT_SetForm
{
    Q_OBJECT

public:
    TOrderEditorForm(TDM_ClientForm& client, OrderKind kind, QWidget* parent = nullptr);
    ~TOrderEditorForm() override;

    // Review mode, before the editor shows.
    void beginReview();
    bool reviewing() const { return bool(m_approval); }
    OrderApproval& approval() { return *m_approval; }
    // In review mode: whether the save writes the stock rows (no product of a cancelled
    // sales order left).
    bool WriteStock = true;
    // OK as its button runs it.
    void okClick();
    // "取消提交" in review mode: the submission withdrawn and written at once; the dialog
    // closes.
    void withdrawClick();

    kestrel::DataSet* OrderData = nullptr;    // the opener's orders
    kestrel::DataSet* CustomerData = nullptr; // positioned on the customer, or none
    bool IsQuote = false;

    bool Loaded = false;
    QString LoadedOrderID;
    bool Saved = false;

    OrderStore& store() { return m_store; }
    kestrel::DataSet& Lines() const { return m_store.lines(); }
    kestrel::DataSet& Collections() const { return m_store.payments(); }
    kestrel::DataSet& Files() const { return m_store.files(); }
    bool approved() const;

    QTabWidget* pages() const { return m_pages; }
    TLQDBGrid* linesGrid() const { return m_lines; }
    TLQDBGrid* paymentsGrid() const { return m_payments; }
    TLQDBGrid* filesGrid() const { return m_files; }
    QLineEdit* numberEdit() const { return m_number; }
    QLineEdit* totalEdit() const { return m_total; }
    QSpinBox* agioBox() const { return m_agio; }
    QSpinBox* limitBox() const { return m_limit; }
    QPushButton* submitButton() const { return m_submit; }
    QPushButton* contractButton() const { return m_contract; }
    QPushButton* memoButton() const { return m_memoButton; }
    QToolButton* customerButton() const { return m_pickCustomer; }
    QMenu* gridMenu() const { return m_gridMenu; }

    // The menu commands, as the pop-up menus run them.
    void N1Click(); // add
    void N2Click(); // edit
    void N3Click(); // delete
    void N6Click(); // export
    void suiPopupMenu1Popup();
    void suiButton3Click(); // submit toggle

protected:
    void FormShow() override;
    void FormClose() override;
    bool CheckData() override;
    void SaveData() override;
    void CancelData() override;
    bool OkWanted() override;

    // The sales editor's extras.
    virtual QString responsible() const { return QString(); }
    virtual void loadExtras() {}
    virtual void storeExtras() {}
    virtual void lockExtras() {}
    virtual void showTotalsExtras() {}

    QString label(const QString& field) const;
    QString pageCaption() const;
    void showTotals();
    void storeHead();

    QGridLayout* headLayout() const { return m_head; }
    QWidget* buttonRow() const { return m_buttonRow; }
    QLabel* makerLabel() const { return m_maker; }
    QLabel* auditManLabel() const { return m_auditMan; }
    QLabel* auditDateLabel() const { return m_auditDate; }
    TLQDateEdit* dateEdit() const { return m_date; }
    QLineEdit* customerEdit() const { return m_customer; }
    QPlainTextEdit* memoEdit() const { return m_memo; }

    OrderStore m_store;

    // The order's own customer (its Cust_ID, picked or taken at the start) in a view of
    // CustomerData, which is loaded for the user first when no window has yet; null when
    // there is no customer list or the customer is not in it.
    kestrel::DataSet* orderCustomer();

private:
    void editAgain();
    void buildHead();
    void buildPages();
    void buildButtons();
    void buildMenus();
    void load();
    void attachLineRules();
    void layoutColumns();
    void lockApproved();
    void lockForReview();
    bool checkApproval();
    void saveApproval();
    void SuiSpinEdit1Change();
    void SuiSpinEdit2Change();
    void SpeedButton1Click();
    void suiButton4Click();
    void suiButton7Click();
    void addLine();
    void editPayment(int actionCode);
    bool ask() const;
    void fileCommand(int command);

    QGridLayout* m_head = nullptr;
    QLineEdit* m_number = nullptr;
    QLineEdit* m_customer = nullptr;
    QToolButton* m_pickCustomer = nullptr;
    TLQDateEdit* m_date = nullptr;
    QSpinBox* m_agio = nullptr;
    QSpinBox* m_limit = nullptr;
    QLineEdit* m_total = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    QLabel* m_maker = nullptr;
    QLabel* m_auditMan = nullptr;
    QLabel* m_auditDate = nullptr;
    QTabWidget* m_pages = nullptr;
    TLQDBGrid* m_lines = nullptr;
    TLQDBGrid* m_payments = nullptr;
    TLQDBGrid* m_files = nullptr;
    QWidget* m_buttonRow = nullptr;
    QPushButton* m_submit = nullptr;
    QPushButton* m_contract = nullptr;
    QPushButton* m_memoButton = nullptr;
    QMenu* m_gridMenu = nullptr;
    kestrel::DataSet* m_customerView = nullptr;
    QMenu* m_fileMenu = nullptr;
    QAction* m_add = nullptr;
    QAction* m_edit = nullptr;
    QAction* m_delete = nullptr;
    QList<QMetaObject::Connection> m_ruleConnections;
    bool m_started = false;
    std::unique_ptr<OrderApproval> m_approval;
};
