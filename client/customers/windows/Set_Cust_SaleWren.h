#pragma once

#include <T_Set.h>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TDM_ClientForm;
class TDM_CustManageForm;
class TFileListPanel;
class TLQDateEdit;
class TLQDBGrid;

namespace kestrel {
class DataSet;
}

// "项目管理": a sales opportunity of a customer with, below it, its own and competitors'
// quotes, its documents and the customer's follow-up contact records. The lower pages
// need a saved opportunity: "应 用" saves a new one and opens them.
class TSet_Cust_SaleWrenForm : public TT_SetForm
{
    Q_OBJECT

public:
    explicit TSet_Cust_SaleWrenForm(TDM_CustManageForm& module, QWidget* parent = nullptr);
    ~TSet_Cust_SaleWrenForm() override;

    kestrel::DataSet* OpportunityData = nullptr;
    kestrel::DataSet* CustomerData = nullptr;
    kestrel::DataSet* KeepData = nullptr;
    kestrel::DataSet* ContactData = nullptr;
    kestrel::DataSet* QuoteMeData = nullptr;
    kestrel::DataSet* QuoteMeGoodsData = nullptr;
    kestrel::DataSet* QuoteOtherData = nullptr;
    kestrel::DataSet* QuoteOtherGoodsData = nullptr;
    kestrel::DataSet* FilesData = nullptr;
    kestrel::DataSet* CurrentPageData = nullptr;

    // Stand-ins for the modal editors the lower pages open; empty: the editors themselves.
    using QuoteEditor = std::function<void(TSet_Cust_SaleWrenForm& owner, bool competitor,
                                           int actionCode)>;
    using KeepEditor = std::function<void(TSet_Cust_SaleWrenForm& owner, int actionCode)>;
    static inline QuoteEditor quoteEditor;
    static inline KeepEditor keepEditor;

    QLineEdit* nameEdit() const { return m_name; }
    QComboBox* rateChoice() const { return m_rate; }
    QComboBox* stateChoice() const { return m_state; }
    TLQDateEdit* dateEdit() const { return m_date; }
    TLQDateEdit* bargainDateEdit() const { return m_bargainDate; }
    QSpinBox* oddsEdit() const { return m_odds; }
    QSpinBox* bargainMoneyEdit() const { return m_bargainMoney; }
    QListWidget* descriptionChecks() const { return m_checks; }
    QPlainTextEdit* descriptionEdit() const { return m_bewrite; }
    QTabWidget* lowerPages() const { return m_lower; }
    TFileListPanel* filesPanel() const { return m_files; }
    QPushButton* applyButton() const { return m_apply; }

    // "应 用": saved without closing; a new opportunity becomes editable below. A refusal is
    // reported and everything typed stays.
    void Apply();
    // The lower pages' menu on the active page (pages 0, 2 and 3).
    void newRow();
    void editRow();
    void deleteRow();

    void FormShow() override;
    bool CheckData() override;
    void SaveData() override;
    void CancelData() override;

protected:

private:
    void buildBasic(QWidget* page);
    void buildDescription(QWidget* page);
    void buildLower();
    void buildBottom();
    void prepareRecord();
    void showRecord();
    void writeRecord();
    void ensureEditing();
    void filterFollowUps();
    void pageChanged(int page);
    void openPageEditor(int actionCode);
    QString pageCaption(int page) const;
    void refreshGrids();
    void applyCaptions();

    TDM_CustManageForm& m_module;
    TDM_ClientForm& m_client;
    QLineEdit* m_name = nullptr;
    QComboBox* m_rate = nullptr;
    QComboBox* m_state = nullptr;
    TLQDateEdit* m_date = nullptr;
    TLQDateEdit* m_bargainDate = nullptr;
    QSpinBox* m_odds = nullptr;
    QSpinBox* m_bargainMoney = nullptr;
    QLineEdit* m_money = nullptr;
    QCheckBox* m_complete = nullptr;
    QListWidget* m_checks = nullptr;
    QPlainTextEdit* m_bewrite = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    QTabWidget* m_upper = nullptr;
    QTabWidget* m_lower = nullptr;
    QList<TLQDBGrid*> m_grids; // pages 0, 2, 3 (quotes, follow-ups, competitor quotes)
    TFileListPanel* m_files = nullptr;
    QPushButton* m_apply = nullptr;
    bool m_showing = false;
};
