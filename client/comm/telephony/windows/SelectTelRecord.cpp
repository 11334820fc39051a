/*
 * Filters the call records and lets the user pick one of them. The constructor builds the filter
 * bar and a grid over a view of the shared call-record set, and the first FormShow fills the
 * choices and opens an initial list. A query collects the bar into TelRecordConditions, the base
 * conditions first and the call filters after them, and openList loads the shared set with the
 * result. On OK, CheckData wants a row in the view; SaveData then moves the shared set to that
 * call and copies its texts into the public result fields, which SelectTelRecord hands back.
 */
#include "SelectTelRecord.h"

#include "AcdData.h"
#include "Set_Tel_Record.h"
#include "TelRecordConditions.h"

#include <AreaOpeners.h>
#include <ClientDialogs.h>
#include <ClientError.h>
#include <CustomCaptions.h>
#include <DM_Client.h>
#include <DM_User.h>
#include <DataSet.h>
#include <LQDBGrid.h>
#include <OpenerBinding.h>
#include <PeriodChoice.h>

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using kestrel::DataSet;

namespace {
// The entry that stands for no restriction. The conditions compare the box texts with it, so the
// lists and the comparisons must go on using this one constant.
const QString kAll = QStringLiteral("[全部]");
const QString kDepartmentName = QStringLiteral("User_Department_Name");
const QString kUserName = QStringLiteral("User_Sale_Man_Name");

// NoInsert matters for the editable boxes: a typed text stays in the edit line and is not added to
// the list on Enter.
QComboBox* choice(QWidget* parent, const QStringList& items, bool editable = false)
{
    auto* box = new QComboBox(parent);
    box->setEditable(editable);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    return box;
}

// Puts the "all" entry first and one entry per record after it, so record 0 stands at index 1. A
// closed set leaves the column at -1, the loop does not run and "all" is the single entry.
// Clearing and refilling emits index changes, so a caller with a handler on the box has to block
// its signals.
void fillChoice(QComboBox* box, const DataSet& set, const QString& field)
{
    box->clear();
    box->addItem(kAll);
    const int column = set.isActive() ? set.fieldIndex(field) : -1;
    for (int row = 0; column >= 0 && row < set.recordCount(); ++row)
        box->addItem(set.textAt(row, column));
    box->setCurrentIndex(0);
}
} // namespace

TSelectTelRecordForm::TSelectTelRecordForm(TDM_ClientForm& client, QWidget* parent)
    : TT_SetForm(parent), m_client(client), m_calls(TSet_Tel_RecordForm::callRecords(client))
{
    setObjectName(QStringLiteral("SelectTelRecordForm"));
    setWindowTitle(QStringLiteral("关联通话记录"));
    // Must come before the grid is added: it gives the content panel the vertical layout that the
    // end of the constructor casts and extends.
    buildFilterBar();
    m_grid = new TLQDBGrid(contentPanel());
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The grid works on a view owned by this form, not on m_calls itself, which is why SaveData
    // has to look the chosen call up in m_calls by its ID.
    m_shown = m_calls.createView(this);
    m_grid->setDataSet(m_shown);
    QList<GridColumn> columns;
    for (const char* field : {"Cust_Tel_Record_Date", "Cust_Tel_Record_Phone",
                              "Cust_Tel_Record_ChildPhone", "Cust_Tel_Record_Readed",
                              "User_Sale_Man_Name", "Cust_Tel_Record_Type", "Cust_Tel_Record_Memo"})
        columns.append(
            {QString::fromLatin1(field), client.fieldCaption(QString::fromLatin1(field)), 100});
    m_grid->setColumns(columns);
    m_grid->setMinimumSize(720, 260);
    qobject_cast<QVBoxLayout*>(contentPanel()->layout())->addWidget(m_grid, 1);
}

// Creates the widgets first, then places them in three grid rows, and connects the handlers last,
// so the index changes caused by adding the items reach no handler.
void TSelectTelRecordForm::buildFilterBar()
{
    auto* column = new QVBoxLayout(contentPanel());
    auto* bar = new QGridLayout;
    bar->setHorizontalSpacing(LabelGap);
    column->addLayout(bar);
    QWidget* panel = contentPanel();
    auto label = [&](const QString& text, int row, int col) {
        bar->addWidget(new QLabel(text, panel), row, col, Qt::AlignRight);
    };
    auto tableCaption = [&](const QString& table) {
        return CustomCaptions::caption(m_client.CustomTableName(), table, table);
    };
    m_department = choice(panel, {kAll});
    m_salesman = choice(panel, {kAll});
    m_period = choice(panel, PeriodChoice::names());
    m_from = new QDateEdit(panel);
    m_to = new QDateEdit(panel);
    for (QDateEdit* date : {m_from, m_to}) {
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        date->setCalendarPopup(true);
    }
    m_region = choice(panel, {kAll});
    m_customer = new QLineEdit(panel);
    auto* pick = new QToolButton(panel);
    pick->setText(QStringLiteral("..."));
    // This box and the next are editable: a typed call type goes into the filter as it stands,
    // while the read state is turned into an index by QueryClick.
    m_type = choice(panel, {kAll, "已拔电话", "未接电话", "已接电话"}, true);
    m_read = choice(panel, {kAll, "未阅", "已阅"}, true);
    m_time = choice(panel, {kAll, "上班时间", "上班时间前", "下班时间后", "自定义"});
    m_timeFrom = new QLineEdit(QStringLiteral("00:00"), panel);
    m_timeTo = new QLineEdit(QStringLiteral("23:59"), panel);
    for (QLineEdit* time : {m_timeFrom, m_timeTo}) {
        // In a Qt mask 9 demands a digit and 0 merely permits one, so the first hour digit is
        // required; the colon is fixed and empty places show as underscores.
        time->setInputMask(QStringLiteral("90:00;_"));
        // Stays disabled until the time choice below yields a range whose enabled flag is set.
        time->setEnabled(false);
        time->setMaximumWidth(60);
    }
    m_acd = choice(panel, {kAll});
    m_long = choice(panel, {kAll, "长途电话", "市内电话"});
    auto* query = new QPushButton(QStringLiteral("查询"), panel);
    // Push buttons in a dialog are auto-default, so without this Enter could run the query in
    // place of the dialog's default button.
    query->setAutoDefault(false);

    label(tableCaption(QStringLiteral("User_Department")), 0, 0);
    bar->addWidget(m_department, 0, 1);
    label(m_client.fieldCaption(kUserName), 0, 2);
    bar->addWidget(m_salesman, 0, 3);
    label(m_client.fieldCaption(QStringLiteral("Cust_Tel_Record_Date")), 0, 4);
    bar->addWidget(m_period, 0, 5);
    label(QStringLiteral("从"), 0, 6);
    bar->addWidget(m_from, 0, 7);
    label(QStringLiteral("到"), 0, 8);
    bar->addWidget(m_to, 0, 9);
    label(tableCaption(QStringLiteral("Base_Cust_Region")), 1, 0);
    bar->addWidget(m_region, 1, 1);
    label(m_client.fieldCaption(QStringLiteral("Cust_Name")), 1, 2);
    auto* customer = new QHBoxLayout;
    customer->addWidget(m_customer);
    customer->addWidget(pick);
    bar->addLayout(customer, 1, 3);
    label(m_client.fieldCaption(QStringLiteral("Cust_Tel_Record_Type")), 1, 4);
    bar->addWidget(m_type, 1, 5);
    label(QStringLiteral("是否已阅"), 1, 6);
    bar->addWidget(m_read, 1, 7);
    label(QStringLiteral("通话时间"), 2, 0);
    bar->addWidget(m_time, 2, 1);
    label(QStringLiteral("从"), 2, 2);
    auto* times = new QHBoxLayout;
    times->addWidget(m_timeFrom);
    times->addWidget(new QLabel(QStringLiteral("到"), panel));
    times->addWidget(m_timeTo);
    bar->addLayout(times, 2, 3);
    label(m_client.fieldCaption(QStringLiteral("ACD_Type_Name")), 2, 4);
    bar->addWidget(m_acd, 2, 5);
    label(QStringLiteral("是否长途"), 2, 6);
    bar->addWidget(m_long, 2, 7);
    bar->addWidget(query, 2, 9);

    connect(m_department, &QComboBox::currentIndexChanged, this,
            &TSelectTelRecordForm::DepartmentChanged);
    connect(m_period, &QComboBox::currentTextChanged, this, [this](const QString& name) {
        PeriodChoice::ApplyPeriod(name, m_from, m_to, m_client);
    });
    // The chosen name decides both the texts of the time boxes and whether they can be edited; a
    // new choice overwrites times typed before.
    connect(m_time, &QComboBox::currentTextChanged, this, [this](const QString& name) {
        const TelRecordConditions::TimeRange range = TelRecordConditions::TimeRangeOf(name);
        m_timeFrom->setText(range.from);
        m_timeTo->setText(range.to);
        m_timeFrom->setEnabled(range.enabled);
        m_timeTo->setEnabled(range.enabled);
    });
    connect(query, &QPushButton::clicked, this, &TSelectTelRecordForm::QueryClick);
    // The opener is a replaceable hook, hence the test before the call. The query uses the name in
    // the box; the ID is kept just as its tooltip.
    OpenerBinding::bind(pick, AreaOpeners::pickCustomer, [this] {
        QString custId, custName;
        if (AreaOpeners::pickCustomer && AreaOpeners::pickCustomer(this, custId, custName)) {
            m_customer->setText(custName);
            m_customer->setToolTip(custId);
        }
    });
}

// Opens a named set of the base data on first need. A set that is already active comes back
// unchanged, so openForGroup, which adds the right module ID as a parameter, counts solely in the
// call that opens it.
DataSet& TSelectTelRecordForm::baseSet(const QString& name, bool openForGroup)
{
    DataSet& set = *m_client.baseData()->addDataSet(name);
    if (!set.isActive()) {
        if (openForGroup)
            m_client.OpenNamedQueryWithParams(set, name, QStringLiteral("@Right_Module_ID"),
                                              {m_client.RightModuleID()});
        else
            m_client.OpenNamedQuery(set, name);
    }
    return set;
}

void TSelectTelRecordForm::FormShow()
{
    TT_SetForm::FormShow();
    // A repeated show must not refill the choices, which would throw away the user's filter.
    if (m_started)
        return;
    m_started = true;
    // Opened before DepartmentChanged runs, which reads the users from it.
    baseSet(QStringLiteral("pmx_User_QueryRight"), true);
    fillChoice(m_region, baseSet(QStringLiteral("pmx_Cust_Region")),
               QStringLiteral("Base_Cust_Region_Name"));
    {
        // Without the blocker the refill would run DepartmentChanged while the list is half built;
        // the explicit call below runs it once on the finished list.
        const QSignalBlocker quiet(m_department);
        fillChoice(m_department, baseSet(QStringLiteral("pmx_User_Department")), kDepartmentName);
    }
    DepartmentChanged();
    // Left unblocked on purpose of the handler: the change of text runs ApplyPeriod on the two
    // date boxes.
    m_period->setCurrentText(PeriodChoice::nameOf(PeriodKind::ThisYear));
    {
        const QSignalBlocker quiet(m_time);
        m_time->setCurrentIndex(0);
    }
    // The first list comes from the initial conditions for the client's clock date and not from
    // the filter bar, which takes effect with the first query.
    openList(TelRecordConditions::Initial(m_client.ClockTime().date(), false));
    AcdData acd(m_client);
    acd.Open();
    // The names are copied into the box, so the local AcdData may go out of scope afterwards.
    fillChoice(m_acd, acd.groups(), QStringLiteral("ACD_Type_Name"));
}

// Rebuilds the salesman list for the chosen department. The department name is resolved to its ID,
// and the users with that ID are added; under "all", or for a name not found, "all" remains the
// single salesman entry.
void TSelectTelRecordForm::DepartmentChanged()
{
    DataSet& departments = baseSet(QStringLiteral("pmx_User_Department"));
    const DataSet& users = baseSet(QStringLiteral("pmx_User_QueryRight"), true);
    m_salesman->clear();
    m_salesman->addItem(kAll);
    const int row = departments.findRow({kDepartmentName}, {m_department->currentText()});
    if (m_department->currentIndex() > 0 && row >= 0) {
        const QString id = departments.textAt(row, departments.indexOf(u"User_Department_ID"));
        const int idColumn = users.indexOf(u"User_Department_ID");
        const int nameColumn = users.indexOf(kUserName);
        for (int i = 0; i < users.recordCount(); ++i)
            if (users.textAt(i, idColumn) == id)
                m_salesman->addItem(users.textAt(i, nameColumn));
    }
    m_salesman->setCurrentIndex(0);
}

// Adds region and period when chosen, then the users in one of three ways: a chosen salesman gives
// that one name, a department alone gives the names of its users, and no department gives the
// names of all users in the set.
void TSelectTelRecordForm::BuildConditions(TelRecordConditions& list)
{
    if (m_region->currentText() != kAll)
        list.add(QStringLiteral("Base_Cust_Region.Base_Cust_Region_Name"), m_region->currentText());
    if (m_period->currentText() != kAll)
        list.addPeriod(m_from->date(), m_to->date());
    // A salesman can be chosen only under a department, since DepartmentChanged lists none
    // otherwise. One name is enough, so the user list below is skipped.
    if (m_department->currentText() != kAll && m_salesman->currentText() != kAll) {
        list.add(QStringLiteral("User_Sale_Man.User_Sale_Man_Name"), m_salesman->currentText());
        return;
    }
    const DataSet& users = baseSet(QStringLiteral("pmx_User_QueryRight"), true);
    QString departmentId;
    if (m_department->currentText() != kAll) {
        DataSet& departments = baseSet(QStringLiteral("pmx_User_Department"));
        const int row = departments.findRow({kDepartmentName}, {m_department->currentText()});
        // Going on would leave departmentId empty, and the loop below takes an empty ID as every
        // department, so the query would become wider than the one asked for.
        if (row < 0)
            throw ClientError(QStringLiteral("无法定位：") +
                              CustomCaptions::caption(m_client.CustomTableName(),
                                                      QStringLiteral("User_Department"),
                                                      QStringLiteral("User_Department")));
        departmentId = departments.textAt(row, departments.indexOf(u"User_Department_ID"));
    }
    QStringList names;
    const int idColumn = users.indexOf(u"User_Department_ID");
    const int nameColumn = users.indexOf(kUserName);
    for (int i = 0; i < users.recordCount(); ++i)
        if (departmentId.isEmpty() || users.textAt(i, idColumn) == departmentId)
            names << users.textAt(i, nameColumn);
    list.addUsers(names, m_client.CurrentUserName);
}

QStringList TSelectTelRecordForm::acdExtensions() const
{
    AcdData acd(m_client);
    acd.Open();
    return acd.ExtensionsOf(m_acd->currentText(),
                            m_client.fieldCaption(QStringLiteral("ACD_Type_Name")));
}

// BuildConditions may throw for an unknown department; the shown list is then left as it was,
// because openList comes last.
void TSelectTelRecordForm::QueryClick()
{
    TelRecordConditions list;
    BuildConditions(list);
    TelRecordFilter filter;
    filter.callType = m_type->currentText();
    // The box is editable, so its text is looked up in the list: "all" gives 0, 未阅 1, 已阅 2, and a
    // typed text that matches no entry gives -1.
    const int read = m_read->findText(m_read->currentText());
    filter.readIndex = read;
    filter.custName = m_customer->text();
    filter.timeChoice = m_time->currentText();
    filter.timeFrom = m_timeFrom->text();
    filter.timeTo = m_timeTo->text();
    filter.longDistance = m_long->currentText();
    // Kept apart from the extensions, since an empty extension list alone could not tell whether a
    // group was chosen.
    filter.acdChosen = m_acd->currentText() != kAll;
    if (filter.acdChosen)
        filter.acdExtensions = acdExtensions();
    list.append(filter);
    openList(list);
}

// Loads the shared call records, so other readers of that set get this result too. The two
// parameter names and the two values pair up by position, user ID first and module ID second.
void TSelectTelRecordForm::openList(const TelRecordConditions& list)
{
    m_client.OpenNamedQueryEx(m_calls, QStringLiteral("wkt_Cust_Tel_Record"), list.fields,
                              list.values, QStringLiteral("@User_Sale_Man_ID,@Right_Module_ID"),
                              {m_client.CurrentUserID, m_client.RightModuleID()});
    if (m_calls.isActive())
        m_calls.setFlagField(u"Cust_Tel_Record_Readed");
}

// The view's current row counts as the choice, so having any row is enough; an empty or closed
// list keeps the user from confirming.
bool TSelectTelRecordForm::CheckData()
{
    if (m_shown->isActive() && !m_shown->isEmpty())
        return true;
    ClientDialogs::ShowInfo(QStringLiteral("请选择通话记录"));
    return false;
}

void TSelectTelRecordForm::SaveData()
{
    // The chosen call becomes the current row of the tools' call records, where linking it
    // to a contact record finds it.
    m_calls.locate(u"Cust_Tel_Record_ID", m_shown->value(u"Cust_Tel_Record_ID"));
    // Read from m_calls and not from the view, so these lines depend on the locate above having
    // moved it.
    RecordType = m_calls.text(u"Cust_Tel_Record_Type");
    RecordPhone = m_calls.text(u"Cust_Tel_Record_Phone");
    RecordChildPhone = m_calls.text(u"Cust_Tel_Record_ChildPhone");
    Selected = true;
}

// The result of exec is not used: SaveData alone sets Selected and the texts, so a cancelled
// dialog returns false and overwrites the caller's strings with empty ones.
bool TSelectTelRecordForm::SelectTelRecord(TDM_ClientForm& client, QWidget* parent, QString& type,
                                           QString& phone, QString& childPhone)
{
    TSelectTelRecordForm picker(client, parent);
    picker.ActionCode = 0;
    picker.exec();
    type = picker.RecordType;
    phone = picker.RecordPhone;
    childPhone = picker.RecordChildPhone;
    return picker.Selected;
}
