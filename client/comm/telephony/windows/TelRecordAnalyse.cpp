/*
 * Filters recorded phone calls, lists them, and shows them grouped in a table and a chart.
 * TelRecordData holds the two data sets, calls and groups, that the grids stay bound to; openLists
 * refills both and redraws what depends on them. The query button joins the base form's conditions
 * with those of this form's own boxes and passes them on with the grouping field. The menu actions
 * work on the calls, and UpdateMenuRights decides which of them are enabled, so it has to run
 * after the rows change.
 */
#include "TelRecordAnalyse.h"

#include "AcdData.h"
#include "Set_Tel_Record.h"
#include "TelRecordConditions.h"
#include "TelRecordData.h"

#include <AnalyseChart.h>
#include <AreaOpeners.h>
#include <CallRecordings.h>
#include <ClientDialogs.h>
#include <CustomCaptions.h>
#include <DM_Client.h>
#include <DataSet.h>
#include <LQDBGrid.h>
#include <LQDateEdit.h>
#include <OpenerBinding.h>
#include <SumGridView.h>
#include <TotalsFooter.h>

#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using kestrel::DataSet;

namespace {

// callFilter compares the ACD choice with this text and FormShow selects it in suiComboBox3, so
// the entries in those boxes have to match it exactly.
const QString kAll = QStringLiteral("[全部]");
const QString kDateField = QStringLiteral("Cust_Tel_Record_Date");
constexpr int kInputWidth = 110;
constexpr int kTimeWidth = 60;
// The first three rows take their tops from the base's widgets; this one is fixed and leaves 122 -
// 90 = 32 pixels for the fourth row within kBarHeight.
constexpr int kFourthRowTop = 90;
constexpr int kBarHeight = 122;

QComboBox* choiceList(QWidget* parent, const QStringList& items)
{
    auto* box = new QComboBox(parent);
    box->addItems(items);
    box->setFixedWidth(kInputWidth);
    return box;
}

QLineEdit* textBox(QWidget* parent, int width = kInputWidth)
{
    auto* box = new QLineEdit(parent);
    box->setFixedWidth(width);
    return box;
}

// An input at x 200 that is 110 wide ends at 310. An empty list gives 0.
int rightEdge(const QList<QWidget*>& widgets)
{
    int right = 0;
    for (const QWidget* w : widgets)
        right = std::max(right, w->x() + w->width());
    return right;
}

// Labels of one column end together, gap right of the widest row before them; returns where
// their inputs begin.
int alignColumn(const QList<QWidget*>& labels, int after, int gap, int labelGap)
{
    int widest = 0;
    for (QWidget* label : labels) {
        label->adjustSize();
        widest = std::max(widest, label->width());
    }
    // With after 300, gap 20 and a widest label of 60, the column ends at 380; a label 40 wide
    // then starts at 340 and the inputs begin labelGap right of 380.
    const int end = after + gap + widest;
    for (QWidget* label : labels)
        label->move(end - label->width(), label->y());
    return end + labelGap;
}

// Sets the height alone and keeps x: for top 90 an input goes to 90 and a label to 94.
void moveToRow(QWidget* w, int top, bool label)
{
    // Labels sit a little lower so their text lines up with the inputs'.
    w->move(w->x(), top + (label ? 4 : 0));
}

QList<GridColumn> detailColumns(TDM_ClientForm* client)
{
    QList<GridColumn> columns;
    for (const char* field :
         {"cust_name", "Cust_Tel_Record_Date", "Cust_Tel_Record_CoTime", "Cust_Tel_Record_Phone",
          "Cust_Tel_Record_ChildPhone", "Cust_Tel_Record_Readed", "Cust_Bond_Man_Name",
          "Cust_Tel_Record_Type", "User_Sale_Man_JobCode", "User_Sale_Man_Name",
          "Cust_Tel_Record_Memo"}) {
        const QString name = QString::fromLatin1(field);
        columns.append({name, client ? client->fieldCaption(name) : name, 100});
    }
    return columns;
}

} // namespace

TTelRecordAnalyseForm::TTelRecordAnalyseForm(TDM_ClientForm* client, QWidget* parent)
    : TT_AnalyseForm(client, parent), m_data(std::make_unique<TelRecordData>(*client))
{
    setObjectName(QStringLiteral("TelRecordAnalyseForm"));
    setWindowTitle(QStringLiteral("话务统计"));
    suiSideChannel1->hide();
    setDateField(kDateField);
    // The order matters: buildMenus attaches to the grids and chart made by buildPages, and
    // LoadInitialList fills AcdChoice and refreshes the footer and chart.
    buildFilters();
    buildPages();
    buildMenus();
    connect(suiButton1, &QPushButton::clicked, this, &TTelRecordAnalyseForm::suiButton1Click);
    LoadInitialList();
}

// Defined here, where TelRecordData is a complete type, because deleting it through the unique_ptr
// needs that.
TTelRecordAnalyseForm::~TTelRecordAnalyseForm() = default;

void TTelRecordAnalyseForm::buildFilters()
{
    FilterBar->setFixedHeight(kBarHeight);
    QWidget* bar = FilterBar;
    TDM_ClientForm* c = client();
    // The widgets get their parent here but no position; ArrangeFilterBar places them by
    // coordinates.
    auto label = [bar](const QString& text) { return new QLabel(text, bar); };
    TypeLabel = label(c->fieldCaption(QStringLiteral("Cust_Tel_Record_Type")));
    TypeChoice = choiceList(bar, {kAll, "已拔电话", "未接电话", "已接电话"});
    ReadLabel = label(QStringLiteral("是否已阅"));
    // callFilter passes on the index of this box and not its text, so the order of the entries
    // counts: 0 all, 1 unread, 2 read.
    ReadChoice = choiceList(bar, {kAll, "未阅", "已阅"});
    CustomerLabel = label(c->fieldCaption(QStringLiteral("Cust_Name")));
    // The 26 pixels make room for the pick button: 84 for the box, a gap of 2 and 24 for the
    // button add up to kInputWidth.
    CustomerBox = textBox(bar, kInputWidth - 26);
    CustomerPick = new QToolButton(bar);
    CustomerPick->setText(QStringLiteral("..."));
    CustomerPick->setFixedWidth(24);
    TimeLabel = label(QStringLiteral("通话时间"));
    TimeChoice = choiceList(bar, {kAll, "上班时间", "上班时间前", "下班时间后", "自定义"});
    TimeFromLabel = label(QStringLiteral("从"));
    TimeToLabel = label(QStringLiteral("到"));
    TimeFrom = textBox(bar, kTimeWidth);
    TimeTo = textBox(bar, kTimeWidth);
    for (QLineEdit* time : {TimeFrom, TimeTo}) {
        // The first digit is required and the other three may stay blank, shown as underscores.
        time->setInputMask(QStringLiteral("90:00;_"));
        // Locked until TimeChoiceChange meets a choice whose range may be edited.
        time->setEnabled(false);
    }
    TimeFrom->setText(QStringLiteral("00:00"));
    TimeTo->setText(QStringLiteral("23:59"));
    AcdLabel = label(c->fieldCaption(QStringLiteral("ACD_Type_Name")));
    AcdChoice = choiceList(bar, {kAll});
    LongLabel = label(QStringLiteral("是否长途"));
    LongChoice = choiceList(bar, {kAll, "长途电话", "市内电话"});
    ExtensionLabel = label(c->fieldCaption(QStringLiteral("Cust_Tel_Record_ChildPhone")));
    ExtensionBox = textBox(bar);
    JobCodeLabel = label(c->fieldCaption(QStringLiteral("User_Sale_Man_JobCode")));
    JobCodeBox = textBox(bar);
    PhoneLabel = label(QStringLiteral("客户电话"));
    PhoneBox = textBox(bar);
    ConsoleBox = new QCheckBox(QStringLiteral("包含话务台记录"), bar);

    // activated reports a choice made by the user but not setCurrentIndex, so resetting the box in
    // code leaves the two times alone.
    connect(TimeChoice, &QComboBox::activated, this, &TTelRecordAnalyseForm::TimeChoiceChange);
    // The ACD and long-distance choices are conditions of their own: choosing one keeps the
    // salesperson chosen.
    OpenerBinding::bind(CustomerPick, AreaOpeners::pickCustomer, [this] {
        QString custId, custName;
        if (AreaOpeners::pickCustomer && AreaOpeners::pickCustomer(this, custId, custName))
            CustomerBox->setText(custName);
    });
}

void TTelRecordAnalyseForm::buildPages()
{
    Pages = new QTabWidget;
    auto* panelLayout = new QVBoxLayout(Panel6);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(Pages);

    auto* detail = new QWidget;
    auto* detailLayout = new QVBoxLayout(detail);
    detailLayout->setContentsMargins(2, 2, 2, 2);
    detailLayout->setSpacing(0);
    DetailGrid = new TLQDBGrid;
    DetailGrid->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    DetailGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // selectedRows() on the selection model counts a row only when all its columns are selected,
    // so selecting whole rows is what makes the "selected records" actions find anything.
    DetailGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DetailGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DetailGrid->setColumns(detailColumns(client()));
    DetailGrid->setDataSet(&m_data->calls());
    DetailFooter = new TTotalsFooter(DetailGrid);
    DetailFooter->setTotalFields({QStringLiteral("Cust_Tel_Record_CoTime")});
    detailLayout->addWidget(DetailGrid, 1);
    detailLayout->addWidget(DetailFooter);
    // Has to follow setTotalFields, because the grouping takes its total fields from the footer.
    DetailGroups =
        TSumGridView::offerGrouping(DetailGrid, DetailFooter->totalFields(), DetailFooter);
    Pages->addTab(detail, QStringLiteral("明细表"));

    auto* groups = new QWidget;
    auto* groupLayout = new QVBoxLayout(groups);
    groupLayout->setContentsMargins(2, 2, 2, 2);
    auto* choiceRow = new QHBoxLayout;
    choiceRow->addWidget(new QLabel(QStringLiteral("分类项目")));
    GroupChoice = new QComboBox;
    // The index of the entry goes to GroupingField, so the order here has to agree with it;
    // LoadInitialList uses 0 for the call type. No handler is connected to this box, so a new
    // choice takes effect with the next query.
    GroupChoice->addItems({"通话类型", "客户名称", "用户档案", "部门名称"});
    choiceRow->addWidget(GroupChoice);
    choiceRow->addStretch();
    groupLayout->addLayout(choiceRow);
    GroupGrid = new TLQDBGrid;
    GroupGrid->setObjectName(QStringLiteral("DBGrid1"));
    GroupGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The title of the first column changes with the grouping, and ShowGroupChart passes it on to
    // the chart.
    GroupGrid->setColumns({{QStringLiteral("GroupName"), QStringLiteral("通话类型"), 160},
                           {QStringLiteral("KeepCount"), QStringLiteral("记录数"), 80},
                           {QStringLiteral("ratio"), QStringLiteral("百分比"), 80}});
    GroupGrid->setDataSet(&m_data->groups());
    Chart = new TAnalyseChart;
    Chart->setMinimumHeight(260);
    auto* split = new QSplitter(Qt::Vertical);
    split->addWidget(GroupGrid);
    split->addWidget(Chart);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 2);
    groupLayout->addWidget(split, 1);
    Pages->addTab(groups, QStringLiteral("分类统计表"));

    connect(Chart, &TAnalyseChart::kindChosen, this, &TTelRecordAnalyseForm::ShowGroupChart);
    // The record count in the status bar belongs to the visible page, so it changes with the tab.
    connect(Pages, &QTabWidget::currentChanged, this, &TTelRecordAnalyseForm::ShowStatus);
    HookFieldText(GroupGrid, QStringLiteral("ratio"), AnalyseRules::percentText);
}

void TTelRecordAnalyseForm::buildMenus()
{
    DetailMenu = new QMenu(this);
    DeleteMenu = DetailMenu->addMenu(QStringLiteral("删除"));
    QMenu* deleting = DeleteMenu;
    // The flag picks the rows, here and for marking as read: false takes the selected ones, true
    // the whole list.
    DeleteSelected =
        deleting->addAction(QStringLiteral("被选记录"), this, [this] { DeleteCalls(false); });
    DeleteAll =
        deleting->addAction(QStringLiteral("所有记录"), this, [this] { DeleteCalls(true); });
    ReadMenu = DetailMenu->addMenu(QStringLiteral("已阅"));
    QMenu* reading = ReadMenu;
    ReadSelected =
        reading->addAction(QStringLiteral("被选记录"), this, [this] { MarkRead(false); });
    ReadAll = reading->addAction(QStringLiteral("所有记录"), this, [this] { MarkRead(true); });
    DetailMenu->addSeparator();
    EditCall = DetailMenu->addAction(QStringLiteral("编辑通话记录"), this,
                                     &TTelRecordAnalyseForm::EditCallRecord);
    AddKeep = DetailMenu->addAction(QStringLiteral("添加联系记录"), this,
                                    &TTelRecordAnalyseForm::AddContactRecord);
    EditKeep = DetailMenu->addAction(QStringLiteral("编辑联系记录"), this,
                                     &TTelRecordAnalyseForm::EditContactRecord);
    Playback = DetailMenu->addAction(QStringLiteral("播放录音"), this,
                                     &TTelRecordAnalyseForm::PlayRecording);
    DetailMenu->addSeparator();
    DetailExcel = DetailMenu->addAction(QStringLiteral("保存为Excel文件"), this,
                                        [this] { SaveGridAsExcel(DetailGrid); });
    DetailGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DetailGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // Rows and rights may have changed since the last update, so the entries are checked again
        // just before the menu opens.
        UpdateMenuRights();
        // For a scrolling view the point arrives in viewport coordinates, so it is the viewport
        // that maps it to the screen.
        DetailMenu->popup(DetailGrid->viewport()->mapToGlobal(at));
    });

    auto* groupMenu = new QMenu(this);
    groupMenu->addAction(QStringLiteral("保存为Excel文件"), this,
                         [this] { SaveGridAsExcel(GroupGrid); });
    GroupGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(GroupGrid, &QWidget::customContextMenuRequested, this,
            [this, groupMenu](const QPoint& at) {
                groupMenu->popup(GroupGrid->viewport()->mapToGlobal(at));
            });
    auto* chartMenu = new QMenu(this);
    chartMenu->addAction(QStringLiteral("保存为BMP文件"), this, [this] { SaveChartAsBmp(Chart); });
    Chart->chartView()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Chart->chartView(), &QWidget::customContextMenuRequested, this,
            [this, chartMenu](const QPoint& at) {
                chartMenu->popup(Chart->chartView()->mapToGlobal(at));
            });
}

void TTelRecordAnalyseForm::LoadInitialList()
{
    // The week up to the clock's day, the operator console left out, by call type.
    openLists(TelRecordConditions::Initial(client()->ClockTime().date(), true),
              TelRecordConditions::GroupingField(0));
    AcdData acd(*client());
    acd.Open();
    AcdChoice->clear();
    AcdChoice->addItem(kAll);
    const DataSet& groups = acd.groups();
    // With the groups not open or the field missing, name is -1, the loop does not run and the box
    // offers just the "all" entry.
    const int name = groups.isActive() ? groups.fieldIndex(u"ACD_Type_Name") : -1;
    for (int row = 0; name >= 0 && row < groups.recordCount(); ++row)
        AcdChoice->addItem(groups.textAt(row, name));
    AcdChoice->setCurrentIndex(0);
    ShowStatus();
}

void TTelRecordAnalyseForm::openLists(const TelRecordConditions& list, const QString& groupField)
{
    // Both data sets must be refilled first, since the footer and the chart read them right after.
    m_data->Open(list, groupField);
    DetailFooter->refresh();
    ShowGroupChart();
}

void TTelRecordAnalyseForm::FormShow()
{
    TT_AnalyseForm::FormShow();
    // The defaults below are for the first show; a later one keeps what the user has chosen.
    if (m_shown)
        return;
    m_shown = true;
    GroupGrid->setColumnTitle(0, QStringLiteral("通话类型"));
    suiComboBox3->setCurrentText(kAll);
    suiComboBox3Change();
    GroupChoice->setCurrentIndex(0);
    ReadChoice->setCurrentIndex(0);
    Pages->setCurrentIndex(kDetailPage);
    // This does not emit activated, so TimeChoiceChange is not run and the times stay as
    // buildFilters set them, 00:00 to 23:59.
    TimeChoice->setCurrentIndex(0);
    // The last setting counts: the date choice ends on this week after being reset to "all" above.
    // The call that follows applies it, so the text and the call belong together.
    suiComboBox3->setCurrentText(QStringLiteral("本周"));
    suiComboBox3Change();
    UpdateMenuRights();
}

void TTelRecordAnalyseForm::ArrangeFilterBar()
{
    // The base has to place its widgets first, because nearly every position below is measured
    // from them.
    TT_AnalyseForm::ArrangeFilterBar();
    DBText4->setText(QStringLiteral("通话日期"));
    const int rowTop[4] = {suiComboBox5->y(), suiComboBox3->y(), suiComboBox1->y(), kFourthRowTop};
    const QList<QList<QWidget*>> rows = {{TypeLabel, TypeChoice, ReadLabel, ReadChoice},
                                         {CustomerLabel, CustomerBox, AcdLabel, AcdChoice},
                                         {LongLabel, LongChoice, ExtensionLabel, ExtensionBox}};
    // Gives the first three rows their heights; the x positions follow, one column after the
    // other.
    for (int r = 0; r < 3; ++r)
        for (QWidget* w : rows[r])
            moveToRow(w, rowTop[r], qobject_cast<QLabel*>(w) != nullptr);

    // Two label columns right of the base's third, rows 1 to 3.
    const int baseRight = rightEdge({suiComboBox7, jzDateEdit2, suiComboBox4});
    int inputs = alignColumn({TypeLabel, CustomerLabel, LongLabel}, baseRight, GroupGap, LabelGap);
    for (QWidget* w : QList<QWidget*>{TypeChoice, CustomerBox, LongChoice})
        w->move(inputs, w->y());
    // Placed after the box has moved, as its position is measured from it.
    CustomerPick->move(CustomerBox->x() + CustomerBox->width() + 2, CustomerBox->y());
    // The pick button, not the box, is the right end of the customer row. The second pair of
    // columns starts from this edge, so the first has to be in place by now.
    const int firstRight = rightEdge({TypeChoice, CustomerPick, LongChoice});
    inputs = alignColumn({ReadLabel, AcdLabel, ExtensionLabel}, firstRight, GroupGap, LabelGap);
    for (QWidget* w : QList<QWidget*>{ReadChoice, AcdChoice, ExtensionBox})
        w->move(inputs, w->y());
    suiButton1->move(suiButton1->x(), rowTop[1]);
    PlaceRightOf(AcdChoice, suiButton1, GroupGap);

    // Fourth row under the base's columns and the two new ones.
    for (QWidget* w :
         QList<QWidget*>{TimeLabel, TimeChoice, TimeFromLabel, TimeFrom, TimeToLabel, TimeTo,
                         JobCodeLabel, JobCodeBox, PhoneLabel, PhoneBox, ConsoleBox})
        moveToRow(w, rowTop[3], qobject_cast<QLabel*>(w) != nullptr);
    // Right-aligns a label with the one above it: if that one starts at 300 and is 50 wide, a
    // label 70 wide goes to x 280. adjustSize comes first because the width is used.
    const auto endWith = [](QWidget* label, const QWidget* above) {
        label->adjustSize();
        label->move(above->x() + above->width() - label->width(), label->y());
    };
    endWith(TimeLabel, DBText4);
    TimeChoice->move(suiComboBox3->x(), TimeChoice->y());
    endWith(TimeFromLabel, Label1);
    TimeFrom->move(jzDateEdit1->x(), TimeFrom->y());
    endWith(TimeToLabel, Label2);
    TimeTo->move(jzDateEdit2->x(), TimeTo->y());
    endWith(JobCodeLabel, CustomerLabel);
    // The inputs of a column share one x, so the box of any row can serve as the measure.
    JobCodeBox->move(TypeChoice->x(), JobCodeBox->y());
    endWith(PhoneLabel, AcdLabel);
    PhoneBox->move(ReadChoice->x(), PhoneBox->y());
    PlaceRightOf(PhoneBox, ConsoleBox, GroupGap);
}

TelRecordFilter TTelRecordAnalyseForm::callFilter() const
{
    TelRecordFilter filter;
    filter.jobCode = JobCodeBox->text();
    filter.callType = TypeChoice->currentText();
    filter.readIndex = ReadChoice->currentIndex();
    filter.childPhone = ExtensionBox->text();
    filter.phone = PhoneBox->text();
    filter.custName = CustomerBox->text();
    filter.timeChoice = TimeChoice->currentText();
    filter.timeFrom = TimeFrom->text();
    filter.timeTo = TimeTo->text();
    filter.longDistance = LongChoice->currentText();
    // Kept as a flag of its own, so that a chosen group without extensions can be told from no
    // group chosen at all.
    filter.acdChosen = AcdChoice->currentText() != kAll;
    if (filter.acdChosen) {
        // Opened again for each query that names a group, so the extensions are those of the
        // moment and not of when the window was built.
        AcdData acd(*client());
        acd.Open();
        filter.acdExtensions = acd.ExtensionsOf(AcdChoice->currentText(), AcdLabel->text());
    }
    // The box says "include", the filter "leave out", so the value is turned round: unticked
    // leaves the console's calls out.
    filter.leaveOutConsole = !ConsoleBox->isChecked();
    return filter;
}

void TTelRecordAnalyseForm::suiButton1Click()
{
    // Fills the three Condition members from the base's inputs; FromBase reads them next, so this
    // has to run first.
    BuildConditions();
    TelRecordConditions list =
        TelRecordConditions::FromBase(ConditionFields, ConditionValues, ConditionIndex);
    list.append(callFilter());
    // The list grows past the base's slots: every condition goes with the query.
    ConditionFields = list.fields;
    ConditionValues = list.values;
    ConditionIndex = list.index();
    openLists(list, TelRecordConditions::GroupingField(GroupChoice->currentIndex()));
    GroupGrid->setColumnTitle(0, GroupChoice->currentText());
    // openLists has already drawn the chart, but with the previous column title. ShowGroupChart
    // reads that title, so the chart is drawn again now that it has changed.
    ShowGroupChart();
    UpdateMenuRights();
    ShowStatus();
}

void TTelRecordAnalyseForm::ShowGroupChart()
{
    ShowChart(Chart, Chart->kindList(), &m_data->groups(), QStringLiteral("GroupName"),
              QStringLiteral("ratio"), GroupGrid->columnTitle(0));
}

void TTelRecordAnalyseForm::TimeChoiceChange()
{
    const TelRecordConditions::TimeRange range =
        TelRecordConditions::TimeRangeOf(TimeChoice->currentText());
    // setText works on a disabled box too, so the times of a range are shown whether or not the
    // user may edit them.
    TimeFrom->setText(range.from);
    TimeTo->setText(range.to);
    TimeFrom->setEnabled(range.enabled);
    TimeTo->setEnabled(range.enabled);
}

bool TTelRecordAnalyseForm::listHasRows() const
{
    // A list that is not open counts as having no rows, which keeps the menu entries that need a
    // call disabled.
    return m_data->calls().isActive() && !m_data->calls().isEmpty();
}

void TTelRecordAnalyseForm::ShowStatus()
{
    const DataSet* shown =
        Pages->currentIndex() == kDetailPage ? &m_data->calls() : &m_data->groups();
    if (shown->isActive())
        ShowRecordCount(shown->recordCount(), true);
    else
        ClearStatus();
}

void TTelRecordAnalyseForm::UpdateMenuRights()
{
    TDM_ClientForm* c = client();
    const bool rows = listHasRows();
    // As used below, action 0 goes with adding, 1 with editing and 2 with deleting.
    const auto has = [c](const char* rightClass, int action) {
        return c->UserHasRight(c->CurrentUserID, QString::fromLatin1(rightClass), 0, action);
    };
    const bool canDelete = rows && has("rotCTIRecord", 2);
    DeleteSelected->setEnabled(canDelete);
    DeleteAll->setEnabled(canDelete);
    // The entry that opens the submenu is switched along with its actions, so a submenu with
    // nothing to choose does not open.
    DeleteMenu->menuAction()->setEnabled(canDelete);
    ReadSelected->setEnabled(rows);
    ReadAll->setEnabled(rows);
    ReadMenu->menuAction()->setEnabled(rows);
    EditCall->setEnabled(rows && has("rotCTIRecord", 1));
    AddKeep->setEnabled(rows && has("rotCust_Keep", 0));
    EditKeep->setEnabled(rows && has("rotCust_Keep", 1));
    // Depends on the recording connection alone, not on the rows of the list.
    Playback->setEnabled(c->RecordingConnected);
    DetailExcel->setEnabled(rows);
}

QList<int> TTelRecordAnalyseForm::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& index : DetailGrid->selectionModel()->selectedRows())
        rows << index.row();
    // The selection model promises no order; rows picked as 7 and then 2 come back as 2, 7.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TTelRecordAnalyseForm::ShowProgress(const QString& text)
{
    showStatusText(text + QStringLiteral(",请稍候..."));
}

QStringList TTelRecordAnalyseForm::ConfirmedKeys(bool all, const QString& selectedQuestion,
                                                 const QString& allQuestion,
                                                 const QString& buildingText)
{
    const QString caption =
        CustomCaptions::caption(client()->CustomTableName(), QStringLiteral("Cust_Tel_Record"),
                                QStringLiteral("Cust_Tel_Record"));
    // A refusal returns an empty list, as does a selection without rows. DeleteCalls and MarkRead
    // pass the list on without testing it, so an empty list has to mean "nothing to do" for
    // TelRecordData.
    if (!ClientDialogs::QuestionDialog((all ? allQuestion : selectedQuestion) + caption +
                                       QStringLiteral(" 吗？")))
        return {};
    // Shown before the keys are gathered, so the text stands while a long list is gone through.
    ShowProgress(buildingText);
    return all ? m_data->AllKeys() : m_data->KeysOfRows(selectedRows());
}

void TTelRecordAnalyseForm::DeleteCalls(bool all)
{
    const QStringList keys =
        ConfirmedKeys(all, QStringLiteral("确实要删除所选 "), QStringLiteral("确实要删除所有 "),
                      QStringLiteral("正在建立删除列表"));
    m_data->DeleteCalls(keys, [this](const QString& text) { ShowProgress(text); });
    // The rows may have changed, so the totals, the menu and the count are brought up to date;
    // ShowStatus also replaces the last progress text.
    DetailFooter->refresh();
    UpdateMenuRights();
    ShowStatus();
}

void TTelRecordAnalyseForm::MarkRead(bool all)
{
    const QStringList keys =
        ConfirmedKeys(all, QStringLiteral("确定已阅所选 "), QStringLiteral("确实要已阅所有 "),
                      QStringLiteral("正在建立修改列表"));
    m_data->MarkRead(keys, [this](const QString& text) { ShowProgress(text); });
    // Marking calls takes no rows away, so the totals and the menu can stay; the count just has to
    // replace the progress text.
    ShowStatus();
}

void TTelRecordAnalyseForm::EditCallRecord()
{
    if (!listHasRows())
        return;
    TSet_Tel_RecordForm editor(*client(), this);
    editor.ActionCode = 1;
    // The editor takes the list's current call, not the grid's selection. The list belongs to
    // m_data and outlives the modal editor.
    editor.CallData = &m_data->calls();
    editor.exec();
}

void TTelRecordAnalyseForm::AddContactRecord()
{
    m_data->AddContactRecord(this);
}

void TTelRecordAnalyseForm::EditContactRecord()
{
    m_data->EditContactRecord(this);
}

void TTelRecordAnalyseForm::PlayRecording()
{
    CallRecordings::RequestRecording(*client(), m_data->calls());
}
