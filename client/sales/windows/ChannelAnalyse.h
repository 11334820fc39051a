#pragma once

#include "ChannelRules.h"
#include "LQDBGrid.h"
#include "T_Analyse.h"

#include <QList>

class QButtonGroup;
class QStackedWidget;
class TTotalsFooter;

// The sales-channel analysis: the visible channels by a classification and by month of
// registration (grid with totals and a chart), their contact figures, and the sales of the
// customers they brought. The filter bar, its start values and its condition list are the
// base's; the period filters the registration date.
class TChannelAnalyseForm : public TT_AnalyseForm
{
    Q_OBJECT

public:
    explicit TChannelAnalyseForm(TDM_ClientForm* client, QWidget* parent = nullptr);
    ~TChannelAnalyseForm() override;

    enum PageIndex
    {
        kClassPage = 0,
        kTrendPage = 1,
        kFollowUpPage = 2,
        kSalesPage = 3,
    };
    struct Page
    {
        QWidget* widget = nullptr;
        TLQDBGrid* grid = nullptr;
        TTotalsFooter* footer = nullptr;
        TAnalyseChart* chart = nullptr; // classification and trend pages only
        kestrel::DataSet* result = nullptr;
    };

    const Page& page(int index) const { return m_pages.at(index); }
    int currentPage() const;

    QComboBox* ClassList = nullptr;     // "分类选项："
    QComboBox* ContactWay = nullptr;    // follow-up page
    QComboBox* ContactNature = nullptr; // follow-up page
    QComboBox* FollowUpPerson = nullptr;

    void SpeedButton1Click(int tag);
    void suiButton1Click();     // "开始分析"
    void suiComboBox10Change(); // classification or its chart kind: the chart only
    void suiComboBox11Change(); // the trend chart's kind

private:
    Page buildPage(const QList<GridColumn>& columns, const QStringList& totals, bool chart,
                   QWidget* inputs = nullptr);
    QWidget* classInputs();
    QWidget* followUpInputs();
    void fillFollowUpLists();
    void runClassification();
    void runTrend();
    void runFollowUp();
    void runSales();

    QStackedWidget* m_stack = nullptr;
    QButtonGroup* m_sideButtons = nullptr;
    QList<Page> m_pages;
    QList<ChannelRules::ClassItem> m_classItems;
};
