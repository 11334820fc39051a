#pragma once

#include "AnalyseRules.h"
#include "LQDBGrid.h"
#include "T_Analyse.h"

#include <DataSet.h>

#include <QList>

#include <functional>

class QButtonGroup;
class QMenu;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class TTotalsFooter;

// The customer analysis: the visible customers by classification, their development over
// the months, their follow-up, revisits and service, their contribution to the sales, the
// relationship with each and their sales opportunities, each as grids with totals and,
// where a page counts by a classification, a chart.
class TCustAnalyseForm : public TT_AnalyseForm
{
    Q_OBJECT

public:
    explicit TCustAnalyseForm(TDM_ClientForm* client, QWidget* parent = nullptr);
    ~TCustAnalyseForm() override;

    // One grid of a page (the page itself, or one of its sub-pages).
    struct Page
    {
        QWidget* widget = nullptr;
        QComboBox* classList = nullptr; // "分类项目", classification grids only
        TLQDBGrid* grid = nullptr;
        TTotalsFooter* footer = nullptr;
        TAnalyseChart* chart = nullptr; // null where the grid has no chart
        kestrel::DataSet* result = nullptr;
    };
    enum PageIndex
    {
        kClassPage = AnalyseRules::kCustClassPage,
        kTrendPage = AnalyseRules::kCustTrendPage,
        kFollowUpPage = AnalyseRules::kCustFollowUpPage,
        kRevisitPage = AnalyseRules::kCustRevisitPage,
        kServicePage = AnalyseRules::kCustServicePage,
        kContributionPage = AnalyseRules::kCustContributionPage,
        kRelationshipPage = AnalyseRules::kCustRelationshipPage,
        kOpportunityPage = AnalyseRules::kCustOpportunityPage,
    };
    enum SubPage
    {
        kDetails = 0,
        kStatistics = 1,
        kRecordList = 2,
    };

    // The page's first grid, and any grid of a page.
    const Page& page(int index) const { return m_pages.at(index).first(); }
    const Page& sheet(int index, int sub) const { return m_pages.at(index).at(sub); }
    int currentPage() const;
    int currentSubPage() const;
    void setSubPage(int sub);
    void SpeedButton1Click(int tag);
    void suiButton1Click();      // "开始分析"
    void suiRadioButton1Click(); // the follow-up page's radio buttons
    void N1Click();              // "显示详细信息"
    QComboBox* CustomerType = nullptr;
    QLabel* CustomerTypeLabel = nullptr;
    QComboBox* ServiceUser = nullptr;
    QLabel* ServiceUserLabel = nullptr;
    // Follow-up details: contact way, contact nature, follow-up person; contacted or not.
    QComboBox* ContactWay = nullptr;
    QComboBox* ContactNature = nullptr;
    QComboBox* FollowUpPerson = nullptr;
    QLabel* FollowUpPersonLabel = nullptr;
    QRadioButton* Contacted = nullptr;
    QRadioButton* NotContacted = nullptr;
    // Follow-up statistics: by contact way or by contact nature.
    QRadioButton* ByWay = nullptr;
    QRadioButton* ByNature = nullptr;
    QMenu* GridMenu = nullptr;
    QAction* DetailsAction = nullptr;
    QMenu* ChartMenu = nullptr;

    void ArrangeFilterBar() override;
    void InitFilters() override;
    void BuildConditions() override;
    void ShowStatus() override;

protected:
    void FormShow() override;

private:
    Page buildSheet(const QList<GridColumn>& columns, const QStringList& totals, bool classList,
                    bool chart, QWidget* top = nullptr);
    void addPage(const QList<Page>& sheets, const QStringList& tabTitles = {});
    QWidget* followUpInputs();
    QWidget* followUpStatisticsInputs();
    QString caption(const QString& field) const;
    const Page& visibleSheet() const;
    void fillClassList(QComboBox* list, const QList<AnalyseRules::ClassItem>& items);
    // The chosen item of a classification list, by its place; false (after the notice)
    // when none is chosen.
    bool chosenItem(const Page& p, const QList<AnalyseRules::ClassItem>& items,
                    AnalyseRules::ClassItem* item);
    AnalyseRules::ActivityFilter activityFilter() const;
    void runQuery(const Page& p, const AnalyseRules::GroupQuery& query);
    void runClassification();
    void runTrend();
    void runFollowUp();
    void runRevisit();
    void runService();
    // A revisit or service page: details, statistics by a classification item, or the list.
    void runActivity(
        int page, const AnalyseRules::GroupQuery& details,
        const QList<AnalyseRules::ClassItem>& items,
        const std::function<AnalyseRules::GroupQuery(const AnalyseRules::ClassItem&)>& groupQuery);
    void runContribution();
    void runRelationship();
    void runOpportunity();
    void showPageChart(int index, int sub);
    void wireMenus(const Page& p);

    QStackedWidget* m_stack = nullptr;
    QButtonGroup* m_sideButtons = nullptr;
    QList<QList<Page>> m_pages;
    QList<QTabWidget*> m_tabs;
    QList<AnalyseRules::ClassItem> m_classItems;
    QList<AnalyseRules::ClassItem> m_revisitItems;
    QList<AnalyseRules::ClassItem> m_serviceItems;
    QList<AnalyseRules::ClassItem> m_opportunityItems;
};
