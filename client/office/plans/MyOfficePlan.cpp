/*
 * Shows plans and their reports in two grids bound to the data sets of one TDM_MyOfficeForm, and
 * passes queries, list loads and deletions to its PlanBook. The constructor builds the widgets,
 * then the menus, then fills the lists, because filling already looks up menu entries. While the
 * form is active, a move to another plan filters the reports again and recomputes the menus. The
 * handlers tied to a right or a plan state call UpdatePlanMenus first, test their own entry, act,
 * and refresh the menus afterwards. Grids and dialogs share the data sets' current record.
 */
#include "MyOfficePlan.h"

#include "DM_MyOffice.h"
#include "MyOfficePlan_AllotTask.h"
#include "PlanBook.h"
#include "PlanRowDelegate.h"
#include "PlanRules.h"
#include "Set_MyOfficePlan.h"
#include "Set_MyOfficePlan_Report.h"

#include <ClientDialogs.h>
#include <ClientError.h>
#include <DM_Client.h>
#include <DataSet.h>
#include <Filter.h>
#include <LQDBGrid.h>
#include <PeriodChoice.h>

#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

using kestrel::DataSet;

namespace {

// The splitter does not let its panes collapse, so this minimum height keeps both grids in sight
// however far the handle is dragged.
constexpr int kMinPane = 30;
// UpdatePlanMenus asks for three rights under this one name, told apart by the last argument: 0, 1
// or 2.
const QString kRightClass = QStringLiteral("rotPlan_WorkPlan");

// Each entry gives field, heading and width. The field names must match the plan data set, whose
// fields are looked up by name.
QList<GridColumn> planColumns()
{
    return {{QStringLiteral("User_Sale_Man_Name"), QStringLiteral("提交者"), 80},
            {QStringLiteral("Plan_WorkPlan_Title"), QStringLiteral("主题"), 220},
            {QStringLiteral("Plan_WorkPlan_EndTime"), QStringLiteral("截止日期"), 90},
            {QStringLiteral("Plan_WorkPlan_State"), QStringLiteral("状态"), 70},
            {QStringLiteral("Plan_WorkPlan_ReView"), QStringLiteral("已审核"), 60},
            {QStringLiteral("Plan_WorkPlan_Alloted"), QStringLiteral("已分配"), 60},
            {QStringLiteral("Plan_WorkPlan_Executor"), QStringLiteral("执行者"), 200}};
}

QList<GridColumn> reportColumns()
{
    return {{QStringLiteral("User_Sale_Man_Name"), QStringLiteral("提交人"), 80},
            {QStringLiteral("Plan_WorkPlan_Report_Content"), QStringLiteral("报告内容"), 420},
            {QStringLiteral("Plan_WorkPlan_Report_ReViewed"), QStringLiteral("已审核"), 60}};
}

// Refills a filter box with the all entry in front and selected, so an earlier choice is lost. Two
// departments give three entries, with PlanRules::AllItems at index 0.
void fillBox(QComboBox* box, const QStringList& items)
{
    // Without the blocker, clearing and refilling the department or class box would run
    // DepartmentChanged on a half-filled box. A caller that needs the reaction has to call it, as
    // LoadPlanLists does.
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItem(PlanRules::AllItems);
    box->addItems(items);
    box->setCurrentIndex(0);
}

} // namespace

// The DM_MyOfficeForm module has to exist before this form is created, since buildLayout already
// binds the grids to its data sets.
TMyOfficePlanForm::TMyOfficePlanForm(TDM_ClientForm* client, QWidget* parent)
    : TT_MDIForm(parent), m_client(client),
      m_module(client->findAreaModule<TDM_MyOfficeForm>(QStringLiteral("DM_MyOfficeForm")))
{
    setObjectName(QStringLiteral("MyOfficePlanForm"));
    setWindowTitle(QStringLiteral("计划任务"));
    buildLayout();
    buildMenus();
    LoadPlanLists();
}

// Creates one filter row and hands its widgets back through the reference parameters, so the same
// code serves the begin and the end members. The entries go in before the signal is connected, so
// no period is applied until LoadPlanLists picks one.
QWidget* TMyOfficePlanForm::periodRow(const QString& caption, QComboBox*& box, QDateTimeEdit*& from,
                                      QDateTimeEdit*& to)
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    box = new QComboBox(row);
    box->addItems(PeriodChoice::names());
    from = new QDateTimeEdit(row);
    to = new QDateTimeEdit(row);
    for (QDateTimeEdit* edit : {from, to}) {
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        edit->setCalendarPopup(true);
    }
    layout->addWidget(new QLabel(caption, row));
    layout->addWidget(box);
    layout->addWidget(new QLabel(QStringLiteral("从"), row));
    layout->addWidget(from);
    layout->addWidget(new QLabel(QStringLiteral("到"), row));
    layout->addWidget(to);
    layout->addStretch();
    QComboBox* chosen = box;
    QDateTimeEdit* first = from;
    QDateTimeEdit* last = to;
    // The lambda holds copies of the widget pointers. The day is read from the module's clock when
    // ApplyPeriod asks for it, so a form left open overnight does not work with yesterday's date.
    connect(box, &QComboBox::currentTextChanged, this, [this, chosen, first, last] {
        PeriodChoice::ApplyPeriod(chosen->currentText(), first, last,
                                  [this] { return m_module->ClockTime().date(); });
    });
    return row;
}

void TMyOfficePlanForm::buildLayout()
{
    auto* panel = new QGroupBox(QStringLiteral("任务/计划列表"), this);
    auto* filters = new QVBoxLayout(panel);
    filters->addWidget(
        periodRow(QStringLiteral("开始日期"), m_beginPeriod, m_beginFrom, m_beginTo));
    filters->addWidget(periodRow(QStringLiteral("结束日期"), m_endPeriod, m_endFrom, m_endTo));
    auto* choices = new QHBoxLayout;
    auto labelled = [panel, choices](const QString& caption) {
        choices->addWidget(new QLabel(caption, panel));
        auto* box = new QComboBox(panel);
        box->setMinimumWidth(100);
        choices->addWidget(box);
        return box;
    };
    m_department = labelled(QStringLiteral("部门"));
    m_user = labelled(QStringLiteral("用户"));
    m_state = labelled(QStringLiteral("状态"));
    m_class = labelled(QStringLiteral("类别"));
    m_query = new QPushButton(QStringLiteral("开始分析"), panel);
    choices->addWidget(m_query);
    choices->addStretch();
    filters->addLayout(choices);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setChildrenCollapsible(false);
    m_planGrid = new TLQDBGrid(splitter);
    m_planGrid->setObjectName(QStringLiteral("DBGrid1"));
    m_planGrid->setMinimumHeight(kMinPane);
    m_planGrid->setDataSet(m_module->pmx_Plan_WorkPlan);
    m_planGrid->setColumns(planColumns());
    // The delegate looks records up by grid row number, so it must be given the same data set as
    // the grid. It takes today from the same clock as the period boxes.
    m_delegate = new PlanRowDelegate(
        *m_module->pmx_Plan_WorkPlan, [this] { return m_module->ClockTime().date(); }, m_planGrid);
    m_planGrid->setItemDelegate(m_delegate);
    auto* reports = new QGroupBox(QStringLiteral("任务状态报告列表"), splitter);
    reports->setMinimumHeight(kMinPane);
    auto* reportLayout = new QVBoxLayout(reports);
    m_reportGrid = new TLQDBGrid(reports);
    m_reportGrid->setObjectName(QStringLiteral("DBGrid2"));
    m_reportGrid->setDataSet(m_module->pmx_Plan_WorkPlan_Report);
    m_reportGrid->setColumns(reportColumns());
    reportLayout->addWidget(m_reportGrid);
    splitter->setSizes({360, 160});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    layout->addWidget(splitter, 1);
    resize(900, 600);

    connect(m_department, &QComboBox::currentTextChanged, this,
            &TMyOfficePlanForm::DepartmentChanged);
    connect(m_class, &QComboBox::currentTextChanged, this, &TMyOfficePlanForm::DepartmentChanged);
    connect(m_query, &QPushButton::clicked, this, &TMyOfficePlanForm::QueryClick);
    // A double-click gets here even when the menu entry is disabled, so the handlers test the
    // entry themselves.
    connect(m_planGrid, &QTableView::doubleClicked, this, &TMyOfficePlanForm::EditPlanClick);
    connect(m_reportGrid, &QTableView::doubleClicked, this, &TMyOfficePlanForm::EditReportClick);
}

void TMyOfficePlanForm::buildMenus()
{
    // The first text also becomes the object name and stays the key for action(), while the
    // visible caption may change later. The texts must therefore differ across both grids.
    auto add = [this](QWidget* target, const QString& text, void (TMyOfficePlanForm::*slot)()) {
        auto* item = new QAction(text, target);
        item->setObjectName(text);
        connect(item, &QAction::triggered, this, slot);
        target->addAction(item);
    };
    m_planGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    add(m_planGrid, QStringLiteral("新增任务/计划"), &TMyOfficePlanForm::NewPlanClick);
    add(m_planGrid, PlanRules::EditCaption, &TMyOfficePlanForm::EditPlanClick);
    add(m_planGrid, QStringLiteral("删除任务/计划"), &TMyOfficePlanForm::DeletePlanClick);
    add(m_planGrid, PlanRules::AllotCaption, &TMyOfficePlanForm::AllotClick);
    add(m_planGrid, QStringLiteral("添加到日程备忘"), &TMyOfficePlanForm::AddMemoClick);
    m_reportGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    add(m_reportGrid, QStringLiteral("新增报告"), &TMyOfficePlanForm::NewReportClick);
    add(m_reportGrid, QStringLiteral("编辑报告"), &TMyOfficePlanForm::EditReportClick);
    add(m_reportGrid, QStringLiteral("删除报告"), &TMyOfficePlanForm::DeleteReportClick);
}

// Searches the plan grid, then the report grid, by object name and not by visible caption. Callers
// must pass a text that buildMenus used, since another one gives nullptr.
QAction* TMyOfficePlanForm::action(const QString& text) const
{
    for (TLQDBGrid* grid : {m_planGrid, m_reportGrid}) {
        const auto items = grid->actions();
        for (QAction* item : items) {
            if (item->objectName() == text)
                return item;
        }
    }
    return nullptr;
}

// Puts the filters into their starting state: the lists at their all entry and both periods at the
// current year. The query itself waits for QueryClick.
void TMyOfficePlanForm::LoadPlanLists()
{
    PlanBook& plans = m_module->plans();
    plans.LoadPlanLists();
    fillClasses();
    fillBox(m_department, plans.DepartmentNames());
    // fillBox keeps the department box silent, so the user box has to be filled by a direct call.
    DepartmentChanged();
    for (QComboBox* period : {m_beginPeriod, m_endPeriod}) {
        period->setCurrentText(QStringLiteral("本年"));
        // setCurrentText emits nothing when the box already stands at this entry, and the dates
        // would then stay unset. If the text did change, the same period is merely applied twice.
        emit period->currentTextChanged(period->currentText());
    }
    fillBox(m_state, PlanRules::States());
    UpdatePlanMenus();
    ShowStatus();
}

void TMyOfficePlanForm::fillClasses()
{
    fillBox(m_class, m_module->plans().ClassNames());
}

// Offers the users of the chosen department; with the all entry chosen, the user box holds nothing
// but its own all entry. A class change runs this too, and each run resets the user filter.
void TMyOfficePlanForm::DepartmentChanged()
{
    QStringList names;
    if (m_department->currentText() != PlanRules::AllItems) {
        try {
            names = m_module->plans().UserNamesOfDepartment(m_department->currentText());
        } catch (const ClientError&) {
            names.clear(); // an unknown department lists nobody; the query reports it
        }
    }
    fillBox(m_user, names);
}

void TMyOfficePlanForm::QueryClick()
{
    PlanRules::PlanQueryInput input;
    // The flag says that the box stands at the all entry. The dates are passed along in either
    // case, so PlanRules can tell an open period from a limited one.
    auto period = [](QComboBox* box, QDateTimeEdit* from, QDateTimeEdit* to) {
        return PlanRules::PeriodFilter{box->currentText() == PlanRules::AllItems, from->date(),
                                       to->date()};
    };
    input.begin = period(m_beginPeriod, m_beginFrom, m_beginTo);
    input.end = period(m_endPeriod, m_endFrom, m_endTo);
    input.department = m_department->currentText();
    input.user = m_user->currentText();
    input.state = m_state->currentText();
    input.className = m_class->currentText();
    try {
        m_module->plans().Query(input);
    } catch (const ClientError& error) {
        ClientDialogs::ErrorDialog(error.message());
    }
    // Runs after a failed query as well, so the reports and the status text follow whatever plan
    // is current then.
    FilterReports();
}

void TMyOfficePlanForm::FilterReports()
{
    m_module->plans().FilterReports();
    ShowStatus();
}

void TMyOfficePlanForm::ShowStatus()
{
    const DataSet& plans = *m_module->pmx_Plan_WorkPlan;
    // The record number is passed one higher, so the first record, 0, counts as 1 in the status
    // text.
    showStatusText(
        PlanRules::PlanStatusText(plans.isActive(), plans.recordCount(), plans.recNo() + 1));
}

// Points the find dialog, if there is one, at the plan titles before the base class uses it.
void TMyOfficePlanForm::Find()
{
    if (FindDialog) {
        FindDialog->Grid = m_planGrid;
        FindDialog->FieldName = QStringLiteral("Plan_WorkPlan_Title");
    }
    TT_MDIForm::Find();
}

// Only the class box is refilled, which resets that filter; the department and user boxes keep
// their entries. The repaint makes PlanRowDelegate work out the row styles again.
void TMyOfficePlanForm::RefreshData()
{
    m_module->plans().RefreshPlanLists();
    fillClasses();
    m_planGrid->viewport()->update();
    ShowStatus();
}

void TMyOfficePlanForm::FormActivate()
{
    TT_MDIForm::FormActivate();
    // A form can be activated many times. The handle prevents a second connection, which would
    // filter the reports and rebuild the menus twice for one move.
    if (!m_scrollHook)
        m_scrollHook = connect(m_module->pmx_Plan_WorkPlan, &DataSet::currentChanged, this, [this] {
            FilterReports();
            UpdatePlanMenus();
        });
}

void TMyOfficePlanForm::FormClose()
{
    // Disconnecting also clears the handle, so a later FormActivate can connect again.
    disconnect(m_scrollHook);
    TT_MDIForm::FormClose();
}

// Works in two passes. PlanRules first decides from the facts of the current plan; ApplyPlanRights
// then settles new, edit and delete by rights, approval and ownership. The second pass must come
// last because its answer replaces the first. The allot and report entries depend on the first
// pass alone.
void TMyOfficePlanForm::UpdatePlanMenus()
{
    const PlanRules::PlanFacts facts = m_module->plans().CurrentFacts();
    const PlanRules::PlanMenus menus = PlanRules::UpdatePlanMenus(facts);
    QAction* edit = action(PlanRules::EditCaption);
    QAction* allot = action(PlanRules::AllotCaption);
    edit->setText(menus.editCaption);
    allot->setText(menus.allotCaption);
    action(QStringLiteral("删除任务/计划"))->setEnabled(menus.deleteEnabled);
    allot->setEnabled(menus.allotEnabled);
    action(QStringLiteral("新增报告"))->setEnabled(menus.newReportEnabled);
    QAction* editReport = action(QStringLiteral("编辑报告"));
    editReport->setEnabled(menus.editReportEnabled);
    // A disabled entry falls back to its neutral caption. On an enabled one the caption matters
    // beyond display, since EditReportClick takes its mode from it.
    editReport->setText(menus.editReportEnabled ? menus.editReportCaption
                                                : QStringLiteral("编辑报告"));
    action(QStringLiteral("删除报告"))->setEnabled(menus.deleteReportEnabled);
    const DataSet& plans = *m_module->pmx_Plan_WorkPlan;
    const PlanRules::PlanRights rights{
        m_client->UserHasRight(m_client->CurrentUserID, kRightClass, 0, 0),
        m_client->UserHasRight(m_client->CurrentUserID, kRightClass, 0, 1),
        m_client->UserHasRight(m_client->CurrentUserID, kRightClass, 0, 2)};
    edit->setEnabled(menus.editEnabled);
    // Ownership is decided by comparing user names. The empty check stands first, so no name is
    // read when there is no current plan.
    const PlanRules::PlanMenuRights granted = PlanRules::ApplyPlanRights(
        menus, rights, facts.approved,
        !facts.empty && plans.text(u"User_Sale_Man_Name") == m_client->CurrentUserName);
    action(QStringLiteral("新增任务/计划"))->setEnabled(granted.newEnabled);
    edit->setEnabled(granted.editEnabled);
    action(QStringLiteral("删除任务/计划"))->setEnabled(granted.deleteEnabled);
}

void TMyOfficePlanForm::NewPlanClick()
{
    UpdatePlanMenus();
    if (!action(QStringLiteral("新增任务/计划"))->isEnabled())
        return;
    TSet_MyOfficePlanForm::Run(*m_module, SetFormProtocol::ActionNew,
                               QStringLiteral("新增任务/计划"), this);
    // The dialog may have changed which plan is current, so reports and menus are brought into
    // line with it.
    FilterReports();
    UpdatePlanMenus();
}

void TMyOfficePlanForm::EditPlanClick()
{
    UpdatePlanMenus();
    QAction* edit = action(PlanRules::EditCaption);
    const DataSet& plans = *m_module->pmx_Plan_WorkPlan;
    if (!edit->isEnabled() || plans.isEmpty())
        return;
    // Passes the fixed caption, not the entry's present text; the editor replaces its title itself
    // when it opens for viewing.
    TSet_MyOfficePlanForm::Run(*m_module, SetFormProtocol::ActionEdit, PlanRules::EditCaption,
                               this);
    FilterReports();
    UpdatePlanMenus();
}

void TMyOfficePlanForm::DeletePlanClick()
{
    UpdatePlanMenus();
    const DataSet& plans = *m_module->pmx_Plan_WorkPlan;
    if (!action(QStringLiteral("删除任务/计划"))->isEnabled() || plans.isEmpty())
        return;
    // The question quotes the title of the current plan, so it has to be built before DeletePlan
    // runs. Any answer but yes leaves the record alone.
    if (!ClientDialogs::QuestionDialog(
            PlanRules::DeletePlanQuestion(plans.text(u"Plan_WorkPlan_Title"))))
        return;
    m_module->plans().DeletePlan();
    FilterReports();
    UpdatePlanMenus();
}

void TMyOfficePlanForm::AllotClick()
{
    UpdatePlanMenus();
    QAction* allot = action(PlanRules::AllotCaption);
    if (!allot->isEnabled() || m_module->pmx_Plan_WorkPlan->isEmpty())
        return;
    // The dialog takes its title from the caption UpdatePlanMenus has just set. Its SaveData
    // filters the reports, so only the menus are left to refresh.
    TMyOfficePlan_AllotTaskForm::Run(*m_module, allot->text(), this);
    UpdatePlanMenus();
}

// Asks for no right and tests no menu entry; a current plan is enough.
void TMyOfficePlanForm::AddMemoClick()
{
    const DataSet& plans = *m_module->pmx_Plan_WorkPlan;
    if (!plans.isEmpty())
        m_module->NewMemo(plans.text(u"Plan_WorkPlan_Title"));
}

void TMyOfficePlanForm::NewReportClick()
{
    UpdatePlanMenus();
    if (!action(QStringLiteral("新增报告"))->isEnabled())
        return;
    TSet_MyOfficePlan_ReportForm::Run(*m_module, SetFormProtocol::ActionNew, false, this);
    FilterReports();
    UpdatePlanMenus();
}

void TMyOfficePlanForm::EditReportClick()
{
    UpdatePlanMenus();
    QAction* item = action(QStringLiteral("编辑报告"));
    if (!item->isEnabled())
        return;
    // The third argument is true only when the entry reads as the view caption. The
    // UpdatePlanMenus call above makes sure that this caption belongs to the current plan.
    TSet_MyOfficePlan_ReportForm::Run(*m_module, SetFormProtocol::ActionEdit,
                                      item->text() == PlanRules::ViewReportCaption, this);
    FilterReports();
    UpdatePlanMenus();
}

void TMyOfficePlanForm::DeleteReportClick()
{
    UpdatePlanMenus();
    if (!action(QStringLiteral("删除报告"))->isEnabled())
        return;
    // Asked after the entry is tested, so nobody is questioned about a report they cannot delete.
    if (!ClientDialogs::QuestionDialog(QStringLiteral("确实要删除该记录吗？")))
        return;
    m_module->plans().DeleteReport();
    FilterReports();
    UpdatePlanMenus();
}
