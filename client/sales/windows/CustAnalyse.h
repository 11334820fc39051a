#pragma once

#include "LQDBGrid.h"
#include "T_Analyse.h"

#include <DataSet.h>

#include <QList>

class QButtonGroup;
class QMenu;
class QStackedWidget;
class TTotalsFooter;

// The customer analysis: the visible customers by classification and their development
// over the months, each as a grid with totals and a chart.
class TCustAnalyseForm : public TT_AnalyseForm
{
    Q_OBJECT

public:
    explicit TCustAnalyseForm(TDM_ClientForm* client, QWidget* parent = nullptr);
    ~TCustAnalyseForm() override;

    // One analysis page.
    struct Page
    {
        QWidget* widget = nullptr;
        QComboBox* classList = nullptr; // "分类项目", classification pages only
        TLQDBGrid* grid = nullptr;
        TTotalsFooter* footer = nullptr;
        TAnalyseChart* chart = nullptr;
        kestrel::DataSet* result = nullptr;
    };
    enum PageIndex
    {
        kClassPage = 0,
        kTrendPage = 1,
    };

    const Page& page(int index) const { return m_pages.at(index); }
    int currentPage() const;
    void SpeedButton1Click(int tag);
    void suiButton1Click(); // "开始分析"
    QComboBox* CustomerType = nullptr;
    QLabel* CustomerTypeLabel = nullptr;
    QMenu* GridMenu = nullptr;
    QMenu* ChartMenu = nullptr;

    void ArrangeFilterBar() override;
    void InitFilters() override;
    void BuildConditions() override;
    void ShowStatus() override;

protected:
    void FormShow() override;

private:
    Page buildPage(const QList<GridColumn>& columns, const QStringList& totals, bool classList);
    void runClassification();
    void runTrend();
    void showPageChart(int index);

    QStackedWidget* m_stack = nullptr;
    QButtonGroup* m_sideButtons = nullptr;
    QList<Page> m_pages;
    QList<AnalyseRules::ClassItem> m_classItems;
};
