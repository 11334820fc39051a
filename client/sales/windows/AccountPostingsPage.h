#pragma once

#include "ExpenseRules.h"

#include <QWidget>

#include <memory>

class AccountPostings;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QMenu;
class QTabWidget;
class TAnalyseChart;
class TDM_ClientForm;
class TLQDBGrid;
class TSumGridView;

// A window's page of the accounting package's postings (the expense window's expense
// accounts, the receivables window's receivable accounts): a filter bar, the detail table
// ("明细表", with its totals and the groups the user forms) and the grouped table with its
// chart ("分类统计表"). The kind of package is the server's; the window hides the page while
// the link is off or the user lacks the right.
class TAccountPostingsPage : public QWidget
{
    Q_OBJECT

public:
    explicit TAccountPostingsPage(TDM_ClientForm* client, QWidget* parent = nullptr,
                                  ExpenseRules::LinkUse use = ExpenseRules::LinkUse::Expenses);
    ~TAccountPostingsPage() override;

    AccountPostings& postings() const { return *m_postings; }
    QComboBox* periodChoice() const { return m_period; }
    QDateTimeEdit* fromDate() const { return m_from; }
    QDateTimeEdit* toDate() const { return m_to; }
    QComboBox* departmentChoice() const { return m_department; }
    QComboBox* employeeChoice() const { return m_employee; }
    QLineEdit* customerBox() const { return m_customer; }
    // The account name: a list of the expense types, or free text on the receivables page
    // (each null on the other).
    QComboBox* accountChoice() const { return m_account; }
    QLineEdit* accountBox() const { return m_accountText; }
    QComboBox* groupingChoice() const { return m_grouping; }
    QTabWidget* subPages() const { return m_subPages; }
    TLQDBGrid* detailGrid() const { return m_detailGrid; }
    TSumGridView* detailView() const { return m_detailView; }
    TLQDBGrid* groupGrid() const { return m_groupGrid; }
    TAnalyseChart* chart() const { return m_chart; }
    QMenu* groupMenu() const { return m_groupMenu; }
    // The receivables page also saves its detail table; null on the expense page.
    QMenu* detailMenu() const { return m_detailMenu; }
    QMenu* chartMenu() const { return m_chartMenu; }

    // The page's tab caption after the package; empty while the link is off.
    QString caption() const;
    // The load: the postings of the expense accounts, unfiltered, grouped by account name;
    // the page's lists filled. Nothing is opened while the link is off.
    void LoadData();
    // Columns, titles and track bars, once the window shows.
    void FormShow();
    // "共计" + count + "条记录" of the sub-page shown; empty when its set is closed.
    QString statusText() const;

    void suiComboBox5Change();  // period
    void suiComboBox6Change();  // department: its employees
    void suiButton2Click();     // "查 询": the accounting query
    void suiComboBox24Change(); // chart kind: the chart refresh

signals:
    // The page's record count changed (a query ran or the sub-page changed).
    void statusChanged();

private:
    QWidget* buildFilterBar();
    QWidget* buildDetailPage();
    QWidget* buildGroupPage();
    void fillChoices();
    void bindSets();
    void refreshChart();
    void hookPercent();
    ExpenseRules::LinkUse use() const;
    QString accountText() const;

    TDM_ClientForm* m_client;
    std::unique_ptr<AccountPostings> m_postings;
    QComboBox* m_period = nullptr;
    QDateTimeEdit* m_from = nullptr;
    QDateTimeEdit* m_to = nullptr;
    QComboBox* m_department = nullptr;
    QComboBox* m_employee = nullptr;
    QLineEdit* m_customer = nullptr;
    QComboBox* m_account = nullptr;
    QLineEdit* m_accountText = nullptr;
    QComboBox* m_grouping = nullptr;
    QTabWidget* m_subPages = nullptr;
    TLQDBGrid* m_detailGrid = nullptr;
    TSumGridView* m_detailView = nullptr;
    TLQDBGrid* m_groupGrid = nullptr;
    TAnalyseChart* m_chart = nullptr;
    QMenu* m_groupMenu = nullptr;
    QMenu* m_detailMenu = nullptr;
    QMenu* m_chartMenu = nullptr;
};
