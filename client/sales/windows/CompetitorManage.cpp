/*
 * Shows the competitors in an upper grid and the lists belonging to the current one on tabs below.
 * Reads and writes go through one CompetitorData object, which the editors opened here share. When
 * the current competitor changes, the child lists are filtered again; when the tab changes,
 * CurrentList is pointed at its list, which the menu rights and the edit and delete commands test.
 * Data is loaded on show rather than in the constructor, and closing undoes the filters so that
 * the next show starts afresh.
 */
#include "CompetitorManage.h"

#include "AreaOpeners.h"
#include "ClientDialogs.h"
#include "CompetitorData.h"
#include "CustomCaptions.h"
#include "DM_Client.h"
#include "Filter.h"
#include "LQDBGrid.h"
#include "Set_Competitor.h"
#include "Set_Competitor_Activity.h"
#include "Set_Competitor_Agent.h"
#include "Set_Competitor_Develop.h"
#include "Set_Competitor_Organ.h"
#include "Set_Competitor_Product.h"
#include "Set_Competitor_Share.h"

#include <DataSet.h>

#include <QMenu>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

using kestrel::DataSet;

namespace {

const QList<GridColumn> kCompetitorColumns{
    {"Competitor_Name", "竞争对手名称", 140},    {"Competitor_Level_Name", "竞争级别", 80},
    {"Competitor_Kind_Name", "公司性质", 80},    {"Competitor_Celebrity_Name", "知名度", 70},
    {"Competitor_MainProduct", "主要品牌", 110}, {"Competitor_Corporation", "法人代表", 80},
    {"Competitor_Phone", "电话", 100},           {"Competitor_Fax", "传真", 100},
    {"Competitor_Email", "电子邮件", 130},       {"Competitor_HomePage", "主页", 130},
    {"Competitor_Address", "地址", 160},         {"Competitor_PostCode", "邮政编码", 70},
    {"Base_Cust_Region_Name", "区域", 80},       {"Competitor_RegisterFund", "注册资金", 80},
    {"Competitor_Number", "员工数量", 70},       {"Base_Cust_Area_City", "城市", 80},
    {"Competitor_RegisterDate", "成立时间", 90}, {"Competitor_Memo", "备注", 160}};

// Gives the columns for a tab by its index, which must agree with the order in CompetitorRules.
// Case 4 is the documents tab; the default branch serves the development notes at index 5.
QList<GridColumn> tabColumns(int tab)
{
    switch (tab) {
    case 0:
        return {{"Competitor_Product_Name", "产品名称", 130},
                {"Product_Type_Name", "产品类别", 100},
                {"Competitor_Product_Quote", "产品报价", 80},
                {"Competitor_Product_Unit", "计量单位", 70},
                {"Competitor_Product_IsMain", "是否为主要竞争产品", 120},
                {"Competitor_Product_Pred", "优势", 160},
                {"Competitor_Product_Inferior", "劣势", 160}};
    case 1:
        return {{"Competitor_Organ_Name", "机构名称", 130},
                {"Competitor_Kind_Name", "机构性质", 80},
                {"Competitor_Organ_PostCode", "邮政编码", 70},
                {"Competitor_Organ_Phone", "电话", 100},
                {"Competitor_Organ_Fax", "传真", 100},
                {"Competitor_Organ_EMail", "电子邮件", 130},
                {"Competitor_Force_Name", "势力范围", 80},
                {"Competitor_Organ_Man", "负责人", 70},
                {"Competitor_Organ_Address", "机构地址", 160},
                {"Competitor_Organ_Memo", "备注", 160}};
    case 2:
        return {{"Competitor_Agent_Name", "代理商名称", 130},
                {"Competitor_Agent_Corporation", "法人代表", 80},
                {"Competitor_Agent_Address", "地址", 160},
                {"Competitor_Agent_PostCode", "邮政编码", 70},
                {"Competitor_Agent_Phone", "电话", 100},
                {"Competitor_Agent_Fax", "传真", 100},
                {"Competitor_Agent_EMail", "电子邮件", 130},
                {"Competitor_Agent_HomePage", "网址", 130},
                {"Competitor_Agent_Number", "员工人数", 70},
                {"Competitor_Agent_SalesNumber", "销售人员数量", 90},
                {"Competitor_Agent_RegisterFund", "注册资金", 80},
                {"Competitor_Agent_Saleroom", "年销售额", 80},
                {"Competitor_Kind_Name", "公司性质", 80},
                {"Competitor_Agent_Ismain", "总代理", 60},
                {"Competitor_Agent_Ability_Name", "行业能力", 80},
                {"Competitor_Agent_ExperienceName", "行业经验", 80},
                {"Base_Cust_Region_Name", "负责区域", 80},
                {"Base_Cust_Area_City", "负责地区", 80},
                {"Competitor_Force_Name", "势力范围", 80},
                {"Competitor_Agent_Memo", "备注", 160}};
    case 3:
        return {{"Competitor_Activity_Title", "活动主题", 140},
                {"Competitor_Force_Name", "活动区域", 80},
                {"Competitor_Activity_BeginTime", "开始时间", 90},
                {"Competitor_Activity_EndTime", "结束时间", 90},
                {"Competitor_Activity_Content", "活动内容", 180},
                {"Competitor_Activity_Effect", "对我方影响", 160},
                {"Competitor_Activity_Memo", "备注", 160}};
    case 4:
        return {{"Document_Name", "文件名", 180},
                {"Document_Size", "大小", 70},
                {"Document_Type_ID", "文件类型", 80},
                {"Document_CreateTime", "最后修改时间", 140},
                {"User_Sale_Man_Name", "最后修改者", 90}};
    default:
        return {{"Competitor_Develop_Date", "填写日期", 90},
                {"User_Sale_Man_Name", "填写人", 80},
                {"Competitor_Develop_Summarize", "发展概况", 240},
                {"Competitor_Develop_Memo", "备注", 200}};
    }
}

// The sort each grid starts with (a title click: descending), or none.
QString startSort(int tab)
{
    switch (tab) {
    case 3:
        return QStringLiteral("Competitor_Activity_BeginTime");
    case 4:
        return QStringLiteral("Document_CreateTime");
    case 5:
        return QStringLiteral("Competitor_Develop_Date");
    // Tabs 0 to 2 have no start sort; the empty name makes sortByTitle() leave their order alone.
    default:
        return {};
    }
}

// Sorts by acting as a click on the column's title. An empty field name, or one the grid has no
// column for, gives a negative index and no sort.
void sortByTitle(TLQDBGrid* grid, const QString& field)
{
    const int column = field.isEmpty() ? -1 : grid->findColumn(field);
    if (column >= 0)
        grid->TitleClick(column);
}

} // namespace

// Builds the controls without data. buildTabs() must run before buildMenus(), which attaches the
// popup to the tab grids it created.
TCompetitorManageForm::TCompetitorManageForm(TDM_ClientForm* client, QWidget* parent)
    : TT_MDIForm(parent), m_client(client), m_data(std::make_unique<CompetitorData>(*client))
{
    setObjectName(QStringLiteral("CompetitorManageForm"));
    setWindowTitle(QStringLiteral("竞争对手管理"));
    auto* layout = new QVBoxLayout(this);
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setChildrenCollapsible(false);
    layout->addWidget(m_splitter);
    m_grid = new TLQDBGrid(m_splitter);
    m_grid->setObjectName(QStringLiteral("LQDBGrid1"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setColumns(kCompetitorColumns);
    // Neither part shrinks below 60 pixels.
    m_grid->setMinimumHeight(60);
    QWidget* lower = buildTabs();
    lower->setMinimumHeight(60);
    m_splitter->addWidget(lower);
    buildMenus();
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { N2Click(); });
}

TCompetitorManageForm::~TCompetitorManageForm()
{
    // The members, m_data among them, are destroyed before the QObject base drops its connections,
    // so the link is cut here first; otherwise a late currentChanged could run the lambda on a
    // destroyed object. Disconnecting a link that was never made or is already cut does nothing.
    QObject::disconnect(m_scroll);
}

QWidget* TCompetitorManageForm::buildTabs()
{
    m_tabs = new QTabWidget(m_splitter);
    m_tabs->setObjectName(QStringLiteral("suiPageControl1"));
    for (int tab = 0; tab < CompetitorRules::TabCount; ++tab) {
        auto* grid = new TLQDBGrid(m_tabs);
        // The upper grid is LQDBGrid1, so the numbering here starts at 2: tab 0 gets LQDBGrid2 and
        // tab 4 gets LQDBGrid6.
        grid->setObjectName(QStringLiteral("LQDBGrid%1").arg(tab + 2));
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setColumns(tabColumns(tab));
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        m_tabs->addTab(grid, tabCaption(tab));
        m_tabGrids.append(grid);
        connect(grid, &QAbstractItemView::doubleClicked, this, [this] {
            // The enabled state is otherwise refreshed when a menu opens or the window is first
            // shown, so it may be out of date for the current row. N7Click() tests for empty lists
            // but not for rights, which is why the action's state is asked here.
            UpdateMenuRights();
            if (m_tabActions[1]->isEnabled())
                N7Click();
        });
    }
    // Connected after the tabs are added: a tab widget emits currentChanged for its first tab, and
    // CurrentList is set by FormShow() instead.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] { suiPageControl1Change(); });
    // The first press of the double click has already made the tab current, so the command edits
    // the current row of the tab that was clicked.
    connect(m_tabs->tabBar(), &QTabBar::tabBarDoubleClicked, this, [this] {
        UpdateMenuRights();
        if (m_tabActions[1]->isEnabled())
            N7Click();
    });
    return m_tabs;
}

void TCompetitorManageForm::buildMenus()
{
    const QString caption = competitorCaption();
    m_menu = new QMenu(this);
    // UpdateMenuRights() addresses these by position: 0 add, 1 edit, 2 delete and, appended below,
    // 3 share. The separator is not put in the list, so it does not shift the numbers.
    m_competitorActions = {
        m_menu->addAction(QStringLiteral("新增") + caption, this, [this] { N1Click(); }),
        m_menu->addAction(QStringLiteral("编辑") + caption, this, [this] { N2Click(); }),
        m_menu->addAction(QStringLiteral("删除") + caption, this, [this] { N3Click(); })};
    m_menu->addSeparator();
    m_competitorActions.append(
        m_menu->addAction(QStringLiteral("共享") + caption, this, [this] { N5Click(); }));
    connect(m_menu, &QMenu::aboutToShow, this, [this] { UpdateMenuRights(); });
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling view the requested point is in viewport coordinates, so it is mapped through
    // the viewport; mapping through the grid would shift the menu by the header's size.
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_menu->popup(m_grid->viewport()->mapToGlobal(at)); });

    m_tabMenu = new QMenu(this);
    // Positions 0 to 3 stand for add, edit, delete and open, both in UpdateMenuRights() and in the
    // verbs of suiPopupMenu2Popup(). The captions set here are provisional, since each opening of
    // the menu appends the tab's name.
    m_tabActions = {m_tabMenu->addAction(QStringLiteral("新增"), this, [this] { N6Click(); }),
                    m_tabMenu->addAction(QStringLiteral("编辑"), this, [this] { N7Click(); }),
                    m_tabMenu->addAction(QStringLiteral("删除"), this, [this] { N8Click(); })};
    m_tabSeparator = m_tabMenu->addSeparator();
    m_tabActions.append(m_tabMenu->addAction(QStringLiteral("打开"), this, [this] { N10Click(); }));
    connect(m_tabMenu, &QMenu::aboutToShow, this, [this] { suiPopupMenu2Popup(); });
    for (TLQDBGrid* grid : m_tabGrids)
        connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint& at) {
            m_tabMenu->popup(grid->viewport()->mapToGlobal(at));
        });
}

QString TCompetitorManageForm::competitorCaption() const
{
    return CustomCaptions::caption(m_client->CustomTableName(), QStringLiteral("Competitor"),
                                   QStringLiteral("竞争对手"));
}

QString TCompetitorManageForm::tabCaption(int tab) const
{
    return CustomCaptions::caption(m_client->CustomTableName(), CompetitorRules::tabTable(tab),
                                   CompetitorRules::tabDesignCaption(tab));
}

// Both hooks must be set, since one supplies a document to link and the other opens a linked one.
// The result decides whether the documents tab is enabled and is passed on to the tab menu's
// rules.
bool TCompetitorManageForm::documentsReady()
{
    return static_cast<bool>(AreaOpeners::pickDocument) &&
           static_cast<bool>(AreaOpeners::openStoredDocument);
}

void TCompetitorManageForm::FormShow()
{
    TT_MDIForm::FormShow();
    // The connection doubles as the "already loaded" mark: it tests true while connected, so a
    // repeated show changes nothing, and false after FormClose(), so the next show loads again.
    if (m_scroll)
        return;
    m_tabs->setCurrentIndex(0);
    m_data->LoadData();
    m_grid->setDataSet(m_data->competitors());
    for (int tab = 0; tab < CompetitorRules::TabCount; ++tab)
        m_tabGrids[tab]->setDataSet(m_data->tabList(tab));
    m_tabs->setTabEnabled(CompetitorRules::DocumentsTab, documentsReady());
    // Connected after the load and the binding, so row changes during those steps do not filter
    // the child lists; the call that follows does it once for the starting row.
    m_scroll = connect(m_data->competitors(), &DataSet::currentChanged, this,
                       [this] { m_data->FilterChildLists(); });
    m_data->FilterChildLists();
    // Set by hand because setCurrentIndex(0) emits no signal when tab 0 is already current. It
    // must precede UpdateMenuRights(), which treats a null list as empty.
    CurrentList = m_data->tabList(0);
    UpdateMenuRights();
    if (FindDialog) {
        FindDialog->Grid = m_grid;
        FindDialog->FieldName = QStringLiteral("Competitor_Name");
    }
    setWindowTitle(competitorCaption());
    sortByTitle(m_grid, QStringLiteral("Competitor_Level_Name"));
    for (int tab = 0; tab < CompetitorRules::TabCount; ++tab)
        sortByTitle(m_tabGrids[tab], startSort(tab));
    ShowStatus();
}

void TCompetitorManageForm::FormClose()
{
    // Cut before the filters are cleared: removing a filter can move the current row, and the
    // handler would then filter the child lists again. It also lets the next FormShow() load anew.
    QObject::disconnect(m_scroll);
    m_data->competitors()->clearRecordFilter();
    m_data->clearFilters();
    TT_MDIForm::FormClose();
}

// Writes the number of competitors, for example 共计12个竞争对手 for 12 records under the default
// caption, and clears the text while the list is closed.
void TCompetitorManageForm::ShowStatus()
{
    const DataSet* list = m_data->competitors();
    if (!list->isActive()) {
        showStatusText(QString());
        return;
    }
    showStatusText(QStringLiteral("共计%1个").arg(list->recordCount()) + competitorCaption());
}

void TCompetitorManageForm::RefreshData()
{
    m_data->RefreshData();
    ShowStatus();
}

// Sets the enabled state of both menus from the user's rights and from what there is to act on. It
// reads CurrentList, so the tab change must have been handled before. Visibility of the open
// command is decided separately in suiPopupMenu2Popup().
void TCompetitorManageForm::UpdateMenuRights()
{
    const QString user = m_client->CurrentUserID;
    const CompetitorRules::HasRight has = [this, user](const QString& cls, int kind, int action) {
        return m_client->UserHasRight(user, cls, kind, action);
    };
    const DataSet* list = m_data->competitors();
    // A closed list counts as empty, so the rules see one flag for both cases.
    const bool empty = !list->isActive() || list->isEmpty();
    const CompetitorRules::Menu menu = CompetitorRules::competitorMenu(has, empty);
    m_competitorActions[0]->setEnabled(menu.add);
    m_competitorActions[1]->setEnabled(menu.edit);
    m_competitorActions[2]->setEnabled(menu.remove);
    m_competitorActions[3]->setEnabled(menu.share);
    const int tab = m_tabs->currentIndex();
    const bool tabEmpty = !CurrentList || !CurrentList->isActive() || CurrentList->isEmpty();
    // The tab's rules receive both flags: whether there is a competitor to attach a row to, and
    // whether the tab has a row to act on.
    const CompetitorRules::Menu tabMenu =
        CompetitorRules::tabMenu(tab, has, empty, tabEmpty, documentsReady());
    m_tabActions[0]->setEnabled(tabMenu.add);
    m_tabActions[1]->setEnabled(tabMenu.edit);
    m_tabActions[2]->setEnabled(tabMenu.remove);
    m_tabActions[3]->setEnabled(tabMenu.open);
}

// Adapts the one shared popup to the current tab just before it appears: it puts the tab's caption
// after each verb and shows the separator and the open command on the documents tab alone, then
// refreshes the rights.
void TCompetitorManageForm::suiPopupMenu2Popup()
{
    const int tab = m_tabs->currentIndex();
    const QString caption = tabCaption(tab);
    const QStringList verbs{QStringLiteral("新增"), QStringLiteral("编辑"), QStringLiteral("删除"),
                            QStringLiteral("打开")};
    for (int i = 0; i < verbs.size(); ++i)
        m_tabActions[i]->setText(verbs[i] + caption);
    const bool documents = tab == CompetitorRules::DocumentsTab;
    m_tabSeparator->setVisible(documents);
    m_tabActions[3]->setVisible(documents);
    UpdateMenuRights();
}

// Keeps CurrentList in step with the visible tab; the menu rights, N7Click() and N8Click() rely on
// it.
void TCompetitorManageForm::suiPageControl1Change()
{
    CurrentList = m_data->tabList(m_tabs->currentIndex());
}

void TCompetitorManageForm::N1Click()
{
    TSet_CompetitorForm editor(*m_data, this);
    editor.ActionCode = SetFormProtocol::ActionNew;
    editor.exec();
    // Runs whether the dialog was saved or cancelled, so the tabs match the competitor that is
    // current afterwards.
    m_data->FilterChildLists();
    ShowStatus();
}

// Editing does not change the number of competitors, so the status text is left as it is.
void TCompetitorManageForm::N2Click()
{
    if (m_data->competitors()->isEmpty())
        return;
    TSet_CompetitorForm editor(*m_data, this);
    editor.ActionCode = SetFormProtocol::ActionEdit;
    editor.exec();
}

void TCompetitorManageForm::N3Click()
{
    if (m_data->competitors()->isEmpty())
        return;
    // The question names the competitor by its custom caption; a refusal leaves before anything is
    // touched.
    if (!ClientDialogs::QuestionDialog(QStringLiteral("确实要删除该 ") + competitorCaption() +
                                       QStringLiteral(" 吗？")))
        return;
    m_data->deleteCurrentCompetitor();
    ShowStatus();
}

void TCompetitorManageForm::N5Click()
{
    if (m_data->competitors()->isEmpty())
        return;
    TSet_Competitor_ShareForm editor(*m_data, this);
    editor.ActionCode = SetFormProtocol::ActionNew;
    editor.CompetitorID = m_data->currentCompetitorId();
    editor.exec();
}

// Opens the editor for the current tab with the given action code. Documents have no editor of
// their own: the default branch links a picked document instead. The unique_ptr deletes the dialog
// on return; a deleted QObject leaves its parent's child list, so the window does not delete it a
// second time.
void TCompetitorManageForm::openDetailEditor(int actionCode)
{
    std::unique_ptr<TCompetitorDetailForm> editor;
    switch (m_tabs->currentIndex()) {
    case 0:
        editor = std::make_unique<TSet_Competitor_ProductForm>(*m_data, this);
        break;
    case 1:
        editor = std::make_unique<TSet_Competitor_OrganForm>(*m_data, this);
        break;
    case 2:
        editor = std::make_unique<TSet_Competitor_AgentForm>(*m_data, this);
        break;
    case 3:
        editor = std::make_unique<TSet_Competitor_ActivityForm>(*m_data, this);
        break;
    case 5:
        editor = std::make_unique<TSet_Competitor_DevelopForm>(*m_data, this);
        break;
    default:
        linkDocument(actionCode == SetFormProtocol::ActionNew);
        return;
    }
    // Both values must be set before exec(), because the dialog's first show uses them to begin
    // the row.
    editor->ActionCode = actionCode;
    editor->CompetitorID = m_data->currentCompetitorId();
    editor->exec();
}

void TCompetitorManageForm::N6Click()
{
    // A child row needs a competitor to belong to, so nothing opens when there is none.
    if (m_data->competitors()->isEmpty())
        return;
    openDetailEditor(SetFormProtocol::ActionNew);
}

void TCompetitorManageForm::N7Click()
{
    // Editing needs a row on the tab as well as a competitor, unlike adding.
    if (m_data->competitors()->isEmpty() || !CurrentList || CurrentList->isEmpty())
        return;
    openDetailEditor(SetFormProtocol::ActionEdit);
}

void TCompetitorManageForm::N8Click()
{
    // The tab is read once, so the caption in the question and the row deleted belong to the same
    // list.
    const int tab = m_tabs->currentIndex();
    if (!CurrentList || CurrentList->isEmpty())
        return;
    if (!ClientDialogs::QuestionDialog(QStringLiteral("确实要删除该 ") + tabCaption(tab) +
                                       QStringLiteral(" 吗？")))
        return;
    m_data->deleteCurrentRow(tab);
}

// Puts a picked document into a new row, or into the current one when isNew is false, and saves
// it. Returns false when no picker is set, nothing was picked or the save failed.
bool TCompetitorManageForm::linkDocument(bool isNew)
{
    if (!AreaOpeners::pickDocument)
        return false;
    const StoredDocument chosen = AreaOpeners::pickDocument();
    if (chosen.isEmpty())
        return false;
    const int tab = CompetitorRules::DocumentsTab;
    // Begun after the picking, so giving up in the picker leaves the list untouched.
    m_data->beginRow(tab, isNew, m_data->currentCompetitorId());
    DataSet* list = m_data->tabList(tab);
    chosen.writeTo(*list);
    // Written after writeTo(), so the row carries the current competitor's ID whatever the
    // document has filled in.
    list->setValue(u"Competitor_ID", m_data->currentCompetitorId());
    list->post();
    if (m_data->saveRow(tab))
        return true;
    // The row is already posted to the list at this point; a failed save has to take it back, or
    // the grid would show a link that was not stored.
    m_data->cancelRow(tab);
    return false;
}

// Reads the documents list directly instead of CurrentList, so it does not depend on the tab
// shown. Without the hook, or without a row, it does nothing.
void TCompetitorManageForm::N10Click()
{
    const DataSet* list = m_data->tabList(CompetitorRules::DocumentsTab);
    if (!AreaOpeners::openStoredDocument || list->isEmpty())
        return;
    AreaOpeners::openStoredDocument(list->text(u"Document_ID"), list->text(u"Document_Name"));
}
