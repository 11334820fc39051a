#pragma once

#include "AnalyseRules.h"
#include "T_MDI.h"

#include <QList>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TAccountPostingsPage;
class TDM_AnalyseForm;
class TDM_ClientForm;
class TLQDBGrid;
class TLQDateEdit;
class TSumGridView;
class TTotalsFooter;

namespace kestrel {
class DataSet;
}

// "应收应付款查询": what customers still owe on sales orders and what is still to be paid
// on purchase orders, each page with its filter bar and a grid with totals; with the
// accounting-package link on, a third page of the package's receivable postings.
class TMyOfficeQueryMoneyForm : public TT_MDIForm
{
    Q_OBJECT

public:
    explicit TMyOfficeQueryMoneyForm(TDM_ClientForm* client, QWidget* parent = nullptr);
    ~TMyOfficeQueryMoneyForm() override;

    enum PageIndex
    {
        kReceivables = 0,
        kPayables = 1,
        kAccounting = 2,
    };
    // One page: its filter bar, grid and data set.
    struct Page
    {
        QComboBox* period = nullptr;
        TLQDateEdit* from = nullptr;
        TLQDateEdit* to = nullptr;
        QComboBox* department = nullptr;
        QComboBox* salesman = nullptr;
        QLineEdit* customer = nullptr;
        QToolButton* pickCustomer = nullptr;
        QPushButton* query = nullptr;
        TLQDBGrid* grid = nullptr;
        TTotalsFooter* footer = nullptr;
        TSumGridView* groups = nullptr; // the rows grouped by a column the user chose
        kestrel::DataSet* result = nullptr;
    };
    const Page& page(int index) const { return m_pages.at(index); }
    QTabWidget* suiPageControl1 = nullptr;
    TAccountPostingsPage* accountingPage() const { return m_accounting; }

    int ConditionIndex = -1;
    QString ConditionFields;
    QVariantList ConditionValues; // kMoneyConditionSlots entries

    // Reloads the lists and both pages with no conditions; the filters start empty.
    void LoadAll();
    // "查 询" of a page.
    void runQuery(int index);
    void departmentChanged(int index);
    void RefreshData() override { LoadAll(); }
    void ShowStatus() override;

protected:
    void FormShow() override;

private:
    Page buildPage(bool payables);
    void pageChanged();
    void openPage(int index, const QString& fields, const QVariantList& values);
    bool hasOperatorAccount();
    bool accountingPageVisible() const;

    TDM_ClientForm* m_client;
    TDM_AnalyseForm* m_analysis;
    QList<Page> m_pages;
    TAccountPostingsPage* m_accounting = nullptr;
};
