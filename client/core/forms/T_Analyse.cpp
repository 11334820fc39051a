/*
 * Builds the filter bar and the splitter of an analysis window, fills the drop-downs from the
 * analysis module and turns their state into query conditions. Each show lays out the bar and then
 * refills the lists. Choosing a country refills the provinces, which refills the cities; choosing
 * a department refills the salespeople. BuildConditions() reads the widgets through filterValues()
 * and stores the result in the three Condition members. InitFilters() has to run before a province
 * is handled, because it creates the AreaData set that the city list is read from.
 */
#include "T_Analyse.h"

#include "AnalyseChart.h"
#include "ChartBitmap.h"
#include "ControlAlignment.h"
#include "CustomCaptions.h"
#include "DM_Analyse.h"
#include "DM_Client.h"
#include "LQDBGrid.h"
#include "LQDateEdit.h"
#include "PeriodChoice.h"

#include <DataSet.h>
#include <DataSetModel.h>
#include <ui/GridExportDialog.h>

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

using kestrel::DataSet;

namespace {

// Tops of the three filter rows in pixels, 28 apart; the bar height of 92 leaves 30 for the last
// row.
constexpr int kRowTop[3] = {6, 34, 62};
constexpr int kBarHeight = 92;
constexpr int kMinimumPaneWidth = 60;

} // namespace

TT_AnalyseForm::TT_AnalyseForm(TDM_ClientForm* client, QWidget* parent)
    : TT_MDIForm(parent), m_client(client),
      m_analysis(client->findAreaModule<TDM_AnalyseForm>(QStringLiteral("DM_AnalyseForm"))),
      m_dateField(QStringLiteral("Cust_RegTime"))
{
    setWindowTitle(QStringLiteral("分析模板"));
    // An empty condition list already supplies the slot values, so ConditionValues has its full
    // length before an analysis is built.
    ConditionValues = AnalyseRules::Conditions().slotValues();
    buildFilterBar();

    // The panes are made without a parent: the splitter takes ownership of them, and the window's
    // layout does the same for the bar and the splitter.
    suiSideChannel1 = new QFrame;
    suiSideChannel1->setFrameShape(QFrame::StyledPanel);
    SideLayout = new QVBoxLayout(suiSideChannel1);
    SideLayout->addStretch();
    Panel6 = new QWidget;
    Splitter1 = new QSplitter(Qt::Horizontal);
    Splitter1->addWidget(suiSideChannel1);
    Splitter1->addWidget(Panel6);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setChildrenCollapsible(false);
    // Neither pane may be dragged narrower than the splitter allows.
    suiSideChannel1->setMinimumWidth(kMinimumPaneWidth);
    Panel6->setMinimumWidth(kMinimumPaneWidth);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(FilterBar);
    layout->addWidget(Splitter1, 1);
    resize(1000, 640);
}

TT_AnalyseForm::~TT_AnalyseForm() = default;

// The caption comes from the table names or the field names, as tableCaption says; without a
// client the field name itself is shown. The name also stays in the dataField property, whatever
// the caption.
QLabel* TT_AnalyseForm::dataLabel(const QString& field, bool tableCaption)
{
    QString text = field;
    if (m_client) {
        DataSet& captions =
            tableCaption ? m_client->CustomTableName() : m_client->CustomFieldName();
        text = CustomCaptions::caption(captions, field, field);
    }
    auto* label = new QLabel(text, FilterBar);
    label->setProperty("dataField", field);
    label->adjustSize();
    return label;
}

QComboBox* TT_AnalyseForm::dropDown()
{
    auto* list = new QComboBox(FilterBar);
    list->setFixedWidth(110);
    return list;
}

void TT_AnalyseForm::buildFilterBar()
{
    FilterBar = new QWidget;
    FilterBar->setFixedHeight(kBarHeight);
    DBText5 = dataLabel(QStringLiteral("Base_Cust_Area_Country"), false);
    DBText6 = dataLabel(QStringLiteral("Base_Cust_Area_Province"), false);
    DBText7 = dataLabel(QStringLiteral("Base_Cust_Area_City"), false);
    DBText4 = dataLabel(m_dateField, false);
    DBText1 = dataLabel(QStringLiteral("User_Department"), true);
    DBText2 = dataLabel(QStringLiteral("User_Sale_Man_Name"), false);
    DBText3 = dataLabel(QStringLiteral("Base_Cust_Region"), true);
    suiComboBox5 = dropDown();
    suiComboBox6 = dropDown();
    suiComboBox7 = dropDown();
    suiComboBox3 = dropDown();
    suiComboBox3->addItems(PeriodChoice::names());
    suiComboBox1 = dropDown();
    suiComboBox2 = dropDown();
    suiComboBox4 = dropDown();
    Label1 = new QLabel(QStringLiteral("从"), FilterBar);
    Label2 = new QLabel(QStringLiteral("到"), FilterBar);
    jzDateEdit1 = new TLQDateEdit(FilterBar);
    jzDateEdit2 = new TLQDateEdit(FilterBar);
    for (TLQDateEdit* edit : {jzDateEdit1, jzDateEdit2}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QString::fromLatin1(DateFormat));
        edit->setFixedWidth(110);
    }
    suiButton1 = new QPushButton(QStringLiteral("开始分析"), FilterBar);

    // activated fires when the user picks an item, not when code sets the index, so code that
    // fills these lists has to call the change methods itself, as InitFilters() does.
    connect(suiComboBox1, &QComboBox::activated, this, &TT_AnalyseForm::suiComboBox1Change);
    connect(suiComboBox3, &QComboBox::activated, this, &TT_AnalyseForm::suiComboBox3Change);
    connect(suiComboBox5, &QComboBox::activated, this, &TT_AnalyseForm::suiComboBox5Change);
    connect(suiComboBox6, &QComboBox::activated, this, &TT_AnalyseForm::suiComboBox6Change);
}

// The anchor must already have its final place and width; the control keeps its own y. An anchor
// at x 2, 50 wide, with a gap of 10 puts the control at 62.
void TT_AnalyseForm::PlaceRightOf(QWidget* anchor, QWidget* control, int gap)
{
    control->move(anchor->x() + anchor->width() + gap, control->y());
}

// Works in two passes: the first sizes the labels and sets each row's y, the second sets x column
// by column from the left. Each column starts from the one before it, so the second pass cannot be
// reordered.
void TT_AnalyseForm::ArrangeFilterBar()
{
    // Labels stand in the even columns and inputs in the odd ones; the loops below rely on this
    // and on six widgets in each row.
    const QList<QList<QWidget*>> rows = {
        {DBText5, suiComboBox5, DBText6, suiComboBox6, DBText7, suiComboBox7},
        {DBText4, suiComboBox3, Label1, jzDateEdit1, Label2, jzDateEdit2},
        {DBText1, suiComboBox1, DBText2, suiComboBox2, DBText3, suiComboBox4}};
    for (int r = 0; r < rows.size(); ++r) {
        for (QWidget* w : rows[r]) {
            if (auto* label = qobject_cast<QLabel*>(w))
                label->adjustSize();
            // Labels sit a little lower so their text lines up with the inputs'.
            w->move(w->x(), kRowTop[r] + (qobject_cast<QLabel*>(w) ? 4 : 0));
        }
    }
    // Each label column ends where its widest label ends; each input follows its label.
    for (int column = 0; column < 6; column += 2) {
        QList<QRect> geometries;
        for (const auto& row : rows) {
            if (column == 0)
                row[0]->move(2, row[0]->y());
            else
                PlaceRightOf(row[column - 1], row[column], GroupGap);
            geometries.append(row[column]->geometry());
        }
        // The rectangles go in by row, as just placed, and the new left edges are read back by the
        // same row index.
        const QList<int> lefts = kestrel::AlignedRightLefts(geometries);
        for (int r = 0; r < rows.size(); ++r) {
            rows[r][column]->move(lefts[r], rows[r][column]->y());
            // The input moves after its label has its final place, since the next label column is
            // measured from the input's right edge.
            PlaceRightOf(rows[r][column], rows[r][column + 1], LabelGap);
        }
    }
    // The button is outside the table of rows, so its y is set here and it follows the second date
    // box.
    suiButton1->move(suiButton1->x(), kRowTop[1]);
    PlaceRightOf(jzDateEdit2, suiButton1, GroupGap);
}

// The "all" item comes first, so index 0 stands for no restriction in each list filled here. A
// closed data set, or one without the field, leaves that item alone in the list.
void TT_AnalyseForm::fillList(QComboBox* list, const DataSet& data, const QString& field)
{
    list->clear();
    list->addItem(AnalyseRules::allItem());
    const int index = data.isActive() ? data.fieldIndex(field) : -1;
    if (index < 0)
        return;
    for (int row = 0; row < data.recordCount(); ++row)
        list->addItem(data.textAt(row, index));
}

// Runs at each show, so choices made earlier are reset. AreaData and its filter must be ready
// before the country step at the end, because that step reaches suiComboBox6Change(), which uses
// AreaData without checking it.
void TT_AnalyseForm::InitFilters()
{
    AreaData = std::make_unique<DataSet>();
    AreaData->copyFrom(*m_analysis->areas(), false);
    // Province and city texts are read at each filtering.
    AreaData->setRecordFilter([this](const kestrel::RecordRef& row) {
        // Rows are matched by contains(), not by equality: a province text of 江 would let through
        // both 江苏 and 浙江. An empty country or province lets no row through.
        const QString country = suiComboBox5->currentText();
        const QString province = suiComboBox6->currentText();
        return !country.isEmpty() && !province.isEmpty() &&
               row.text(u"Base_Cust_Area_Country").contains(country) &&
               row.text(u"Base_Cust_Area_Province").contains(province);
    });
    AreaData->setFiltered(true);
    m_analysis->openFilterLists();
    fillList(suiComboBox5, *m_analysis->countries(), QStringLiteral("Base_Cust_Area_Country"));
    fillList(suiComboBox4, *m_analysis->regions(), QStringLiteral("Base_Cust_Region_Name"));
    fillList(suiComboBox1, *m_analysis->departments(), QStringLiteral("User_Department_Name"));
    suiComboBox1->setCurrentIndex(0);
    suiComboBox1Change();
    // In a list that cannot be edited, setCurrentText() selects a matching item and otherwise
    // changes nothing, so this text has to be one of PeriodChoice::names().
    suiComboBox3->setCurrentText(QStringLiteral("本年"));
    suiComboBox3Change();
    suiComboBox4->setCurrentIndex(0);
    suiComboBox5->setCurrentIndex(0);
    suiComboBox5Change();
}

// Finds the first department with the chosen name and lists the visible users who carry its id. A
// name that matches no department leaves just the "all" item.
void TT_AnalyseForm::suiComboBox1Change()
{
    const AnalyseRules::People people = m_analysis->people();
    const QString name = suiComboBox1->currentText();
    auto found = std::find_if(people.departments.begin(), people.departments.end(),
                              [&](const AnalyseRules::Department& d) { return d.name == name; });
    suiComboBox2->clear();
    suiComboBox2->addItem(AnalyseRules::allItem());
    if (found != people.departments.end()) {
        for (const AnalyseRules::VisibleUser& user : people.visible) {
            if (user.departmentId == found->id)
                suiComboBox2->addItem(user.name);
        }
    }
    suiComboBox2->setCurrentIndex(0);
}

// Without a client the date boxes keep their dates.
void TT_AnalyseForm::suiComboBox3Change()
{
    if (m_client)
        PeriodChoice::ApplyPeriod(suiComboBox3->currentText(), jzDateEdit1, jzDateEdit2, *m_client);
}

// Provinces are read for the chosen country, then the city step is called directly, so the cities
// never belong to the country chosen before.
void TT_AnalyseForm::suiComboBox5Change()
{
    suiComboBox6->clear();
    suiComboBox7->clear();
    fillList(suiComboBox6, *m_analysis->provinces(suiComboBox5->currentText()),
             QStringLiteral("Base_Cust_Area_Province"));
    suiComboBox6->setCurrentIndex(0);
    suiComboBox6Change();
}

void TT_AnalyseForm::suiComboBox6Change()
{
    suiComboBox7->clear();
    // The filter function stays the same while the texts it reads have changed; switching it off
    // and on makes the data set apply it again.
    AreaData->setFiltered(false);
    AreaData->setFiltered(true);
    fillList(suiComboBox7, *AreaData, QStringLiteral("Base_Cust_Area_City"));
    suiComboBox7->setCurrentIndex(0);
}

AnalyseRules::FilterValues TT_AnalyseForm::filterValues() const
{
    AnalyseRules::FilterValues f;
    f.region = suiComboBox4->currentText();
    f.country = suiComboBox5->currentText();
    f.province = suiComboBox6->currentText();
    f.city = suiComboBox7->currentText();
    f.period = suiComboBox3->currentText();
    f.from = jzDateEdit1->date();
    f.to = jzDateEdit2->date();
    f.department = suiComboBox1->currentText();
    f.salesman = suiComboBox2->currentText();
    f.dateField = m_dateField;
    f.dbKind = m_client ? m_client->DbKind : 1;
    // The department caption is passed as the label shows it, custom wording included.
    f.departmentLabel = DBText1->text();
    return f;
}

// The three members describe one list, so they are replaced together; changing one alone would put
// the index out of step with the values.
void TT_AnalyseForm::takeConditions(const AnalyseRules::Conditions& conditions)
{
    ConditionFields = conditions.fields();
    ConditionValues = conditions.slotValues();
    ConditionIndex = conditions.index();
}

// Replaces the current conditions with those of the filter bar; earlier ones are dropped, not
// extended.
void TT_AnalyseForm::BuildConditions()
{
    takeConditions(AnalyseRules::buildBaseConditions(filterValues(), m_analysis->people()));
}

// The label's width may change here, but the controls beside it move only when ArrangeFilterBar()
// runs.
void TT_AnalyseForm::setDateField(const QString& field)
{
    m_dateField = field;
    DBText4->setProperty("dataField", field);
    DBText4->setText(m_client ? m_client->fieldCaption(field) : field);
    DBText4->adjustSize();
}

// The chart kind is the position in kindList, so the order of that list's items must match the
// kinds the chart knows.
void TT_AnalyseForm::ShowChart(TAnalyseChart* chart, QComboBox* kindList, DataSet* dataSet,
                               const QString& labelField, const QString& valueField,
                               const QString& title)
{
    chart->show(kindList->currentIndex(), dataSet, labelField, valueField, title);
}

void TT_AnalyseForm::SaveChartAsBmp(TAnalyseChart* chart)
{
    ChartBitmap::SaveChartAsBitmap(chart->chartView(), this);
}

bool TT_AnalyseForm::SaveGridAsExcel(TLQDBGrid* grid)
{
    return kestrel::ExportGridToExcel(grid);
}

// A grid's model gets one formatter, installed with the first hook; later calls only add to the
// table that it reads at each display. Hooking a field again replaces its function.
void TT_AnalyseForm::HookFieldText(TLQDBGrid* grid, const QString& field, TextHook text)
{
    const bool first = !m_textHooks.contains(grid);
    m_textHooks[grid].insert(field.toLower(), text);
    if (!first)
        return;
    // Field names are matched without regard to letter case, as the queries spell them.
    grid->dataSetModel()->setDisplayFormatter(
        [this, grid](const kestrel::DataField& f, const QVariant& value) {
            // An unknown grid or field gives a null function pointer here, which leads to the
            // default text.
            const TextHook hook = m_textHooks.value(grid).value(f.name.toLower());
            return hook ? hook(value) : kestrel::DataSetModel::defaultDisplayText(f, value);
        });
}

// The inputs have fixed widths, so filling the lists after the layout does not shift the bar.
void TT_AnalyseForm::FormShow()
{
    TT_MDIForm::FormShow();
    ArrangeFilterBar();
    InitFilters();
}
