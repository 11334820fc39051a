#pragma once

#include "AnalyseRules.h"
#include "LQDBGrid.h"
#include "T_Analyse.h"

#include <QList>

class QButtonGroup;
class QLineEdit;
class QMenu;
class QStackedWidget;
class QToolButton;
class TTotalsFooter;

// The sales analysis: order lines, a per-customer summary, sales by a customer
// classification, rankings and trends over the sales orders, and the contracts, their
// classification, amount ranking and trends; each page a grid and, but for the two detail
// pages, a chart. A double-click on an order line shows its order.
class TSaleAnalyseForm : public TT_AnalyseForm
{
    Q_OBJECT

public:
    explicit TSaleAnalyseForm(TDM_ClientForm* client, QWidget* parent = nullptr);
    ~TSaleAnalyseForm() override;

    // One analysis page.
    struct Page
    {
        QWidget* widget = nullptr;
        QComboBox* classList = nullptr; // pages 2 and 6
        QButtonGroup* choice = nullptr; // pages 3, 4, 7 and 8
        TLQDBGrid* grid = nullptr;
        TTotalsFooter* footer = nullptr;    // pages 0 and 1
        TAnalyseChart* chart = nullptr;     // all but pages 0 and 5
        kestrel::DataSet* result = nullptr; // the data set the grid shows
    };

    const Page& page(int index) const { return m_pages.at(index); }
    int currentPage() const;

    // Filter inputs of this window.
    QLabel* ProductTypeLabel = nullptr;
    QComboBox* ProductType = nullptr;
    QLabel* MakerLabel = nullptr;
    QComboBox* Maker = nullptr;
    QLabel* ChargeLabel = nullptr;
    QComboBox* Charge = nullptr;
    QLabel* OrderNumberLabel = nullptr;
    QLineEdit* OrderNumber = nullptr;
    QLabel* CustomerLabel = nullptr;
    QLineEdit* Customer = nullptr;
    QToolButton* SpeedButton6 = nullptr; // customer "..."
    QLabel* ProductLabel = nullptr;
    QLineEdit* Product = nullptr;
    QToolButton* SpeedButton7 = nullptr; // product "..."
    QMenu* GridMenu = nullptr;
    QMenu* ChartMenu = nullptr;

    void ArrangeFilterBar() override;
    void InitFilters() override;
    void BuildConditions() override;
    void ShowStatus() override;

    void SpeedButton1Click(int tag);  // the side buttons
    void suiButton1Click();           // "开始分析"
    void suiComboBox10Change();       // page 2's classification
    void rankingChosen(int index);    // page 3
    void salesTrendChosen(int index); // page 4
    void SpeedButton6Click();
    void SpeedButton7Click();
    // Shows the order of the current order line (nothing when there is none).
    void openOrderView();

protected:
    void FormShow() override;

private:
    Page buildPage(const QList<GridColumn>& columns, const QStringList& totals, bool chart);
    void addClassList(Page& p, const QString& caption);
    void addChoice(Page& p, const QString& caption, const QStringList& items);
    void setOrderInputsVisible(bool visible);
    void fillUserList(QComboBox* list);
    void runPage(int index);
    void runOrderLines();
    void runSummary();
    void runSalesClass();
    void runGrouped(int index, const AnalyseRules::GroupQuery& query, bool keepChartWhenEmpty);
    void runContractDetail();
    void runContractGroup(int index, const AnalyseRules::GroupQuery& query, const QString& title);
    void showPageChart(int index, const QString& valueField);
    int choiceOf(int index) const;

    QStackedWidget* m_stack = nullptr;
    QButtonGroup* m_sideButtons = nullptr;
    QList<Page> m_pages;
    QList<AnalyseRules::ClassItem> m_salesClasses;
    QList<AnalyseRules::ClassItem> m_contractClasses;
};
