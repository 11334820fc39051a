// The analysis windows' condition lists and query fragments as plain functions.
#include <AnalyseRawForms.h>
#include <AnalyseRules.h>
#include <ClientError.h>

#include <QTest>

using namespace AnalyseRules;
using kestrel::AnalyseRawForms;

// Qt needs these types registered before they can be test data columns. The macro must stand at
// global scope, ahead of the first use in addColumn or QFETCH.
Q_DECLARE_METATYPE(AnalyseRules::FilterValues)
Q_DECLARE_METATYPE(AnalyseRules::CustomerFilter)
Q_DECLARE_METATYPE(AnalyseRules::GroupQuery)

namespace {

// The list entry for "no restriction". Most filters then add no condition, but the customer
// conditions still send their date bounds.
const QString kAll = QStringLiteral("[全部]");

// The visible pairs hold a department ID and a user name. Department 3 has no visible user, and
// the signed-in Zhang is not among the visible ones, so the tests can tell when that name has been
// added.
People people()
{
    People p;
    p.departments = {{QStringLiteral("1"), QStringLiteral("销售部")},
                     {QStringLiteral("2"), QStringLiteral("市场部")},
                     {QStringLiteral("3"), QStringLiteral("财务部")}};
    p.visible = {{QStringLiteral("1"), QStringLiteral("Wang")},
                 {QStringLiteral("2"), QStringLiteral("O'Li")},
                 {QStringLiteral("1"), QStringLiteral("Zhou")}};
    p.currentUser = QStringLiteral("Zhang");
    return p;
}

// The neutral starting point for the data rows. The wide date range shows whether a builder
// ignores the dates when the period is "[全部]" or sends them. dbKind keeps its default, which the
// rows below expect to act like the server kind.
FilterValues allFilters()
{
    FilterValues f;
    f.region = f.country = f.province = f.city = f.period = f.department = f.salesman = kAll;
    f.from = QDate(1900, 1, 1);
    f.to = QDate(2050, 12, 31);
    f.dateField = QStringLiteral("Cust_RegTime");
    f.departmentLabel = QStringLiteral("部门");
    return f;
}

// The visible users in their given order, then the signed-in user, with the quote in O'Li doubled.
// Order matters, as the whole string is compared.
const QString kEveryone = QStringLiteral("'Wang','O''Li','Zhou','Zhang'");

} // namespace

// Most tests pair a _data function, which lists inputs and expected texts, with a body that runs
// once per row. They need neither a window nor a database, because the rules return plain values.
class TestAnalyseRules : public QObject
{
    Q_OBJECT
private slots:
    void baseConditions_data();
    void baseConditions();
    void unknownDepartmentIsRefused();
    void customerConditions_data();
    void customerConditions();
    void longestListFillsTheSlots();
    void fragments_data();
    void fragments();
    void forgedFragmentsAreNotForms_data();
    void forgedFragmentsAreNotForms();
    void displayTexts();
    void classItemsMapByTheirPlace();
    void pageQueries_data();
    void pageQueries();
    void activityItemsMapByTheirPlace();
};

// The filter f is changed from row to row and reset by allFilters() just where that call stands.
// Rows after a change inherit it: "one salesperson" still has the department of the row before.
// Check the rows below before moving or editing one.
void TestAnalyseRules::baseConditions_data()
{
    QTest::addColumn<FilterValues>("filter");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QVariantList>("values");

    // The salesperson condition closes the base list. The trailing "in" belongs to the field text
    // and marks a list of names, not a single value.
    const QString inList = QStringLiteral("User_Sale_Man.User_Sale_Man_Namein");
    FilterValues f = allFilters();
    QTest::newRow("all") << f << inList << QVariantList{kEveryone};

    f = allFilters();
    // No visible user belongs to this department, but the signed-in user is added, so the name
    // list is not empty.
    f.department = QStringLiteral("财务部");
    QTest::newRow("department without visible users")
        << f << inList << QVariantList{QStringLiteral("'Zhang'")};

    f = allFilters();
    f.department = QStringLiteral("销售部");
    QTest::newRow("department, every salesperson")
        << f << inList << QVariantList{QStringLiteral("'Wang','Zhou','Zhang'")};

    // A single name turns the list into a plain comparison: the field loses its "in" and the value
    // its quotes.
    f.salesman = QStringLiteral("Zhou");
    QTest::newRow("one salesperson") << f << QStringLiteral("User_Sale_Man.User_Sale_Man_Name")
                                     << QVariantList{QStringLiteral("Zhou")};

    f = allFilters();
    f.period = QStringLiteral("今天");
    // One day is sent as from 5 March up to but excluding 6 March, so times later on 5 March are
    // still included.
    f.from = f.to = QDate(2024, 3, 5);
    QTest::newRow("today, server")
        << f << QStringLiteral("Cust_RegTime>=,Cust_RegTime<,") + inList
        << QVariantList{QStringLiteral("2024-03-05"), QStringLiteral("2024-03-06"), kEveryone};
    // Kind 0 alone changes nothing for the registration date. The "#" form and the quoted dates
    // appear when it meets the call record date in the next row.
    f.dbKind = 0;
    QTest::newRow("today, file, registration date")
        << f << QStringLiteral("Cust_RegTime>=,Cust_RegTime<,") + inList
        << QVariantList{QStringLiteral("2024-03-05"), QStringLiteral("2024-03-06"), kEveryone};
    f.dateField = QStringLiteral("Cust_Tel_Record_Date");
    QTest::newRow("today, file, call records")
        << f << QStringLiteral("Cust_Tel_Record_Date>=#,Cust_Tel_Record_Date<#,") + inList
        << QVariantList{QStringLiteral("'2024-03-05'"), QStringLiteral("'2024-03-06'"), kEveryone};
    f.dbKind = 1;
    QTest::newRow("today, server, call records")
        << f << QStringLiteral("Cust_Tel_Record_Date>=,Cust_Tel_Record_Date<,") + inList
        << QVariantList{QStringLiteral("2024-03-05"), QStringLiteral("2024-03-06"), kEveryone};

    f = allFilters();
    f.country = QStringLiteral("中国");
    // The city is set while the province is "all", so it is left out: a lower area level counts
    // only if the one above it is chosen.
    f.city = QStringLiteral("杭州");
    QTest::newRow("country, province all")
        << f << QStringLiteral("Base_Cust_Area.Base_Cust_Area_Country,") + inList
        << QVariantList{QStringLiteral("中国"), kEveryone};
    f.province = QStringLiteral("浙江");
    // The region goes ahead of the area fields. The city set two rows earlier now takes effect,
    // because a province is chosen.
    f.region = QStringLiteral("华东");
    QTest::newRow("region and full area")
        << f
        << QStringLiteral("Base_Cust_Region.Base_Cust_Region_Name,"
                          "Base_Cust_Area.Base_Cust_Area_Country,"
                          "Base_Cust_Area.Base_Cust_Area_Province,"
                          "Base_Cust_Area.Base_Cust_Area_City,") +
               inList
        << QVariantList{QStringLiteral("华东"), QStringLiteral("中国"), QStringLiteral("浙江"),
                        QStringLiteral("杭州"), kEveryone};
    f.city = kAll;
    QTest::newRow("province, city all")
        << f
        << QStringLiteral("Base_Cust_Region.Base_Cust_Region_Name,"
                          "Base_Cust_Area.Base_Cust_Area_Country,"
                          "Base_Cust_Area.Base_Cust_Area_Province,") +
               inList
        << QVariantList{QStringLiteral("华东"), QStringLiteral("中国"), QStringLiteral("浙江"),
                        kEveryone};
}

// Fields and values are matched by place, so both are compared in full. index() is the place of
// the last entry: one value gives 0, five give 4.
void TestAnalyseRules::baseConditions()
{
    QFETCH(FilterValues, filter);
    QFETCH(QString, fields);
    QFETCH(QVariantList, values);
    const Conditions c = buildBaseConditions(filter, people());
    QCOMPARE(c.fields(), fields);
    QCOMPARE(c.filled(), values);
    QCOMPARE(c.index(), values.size() - 1);
    const QVariantList padded = c.slotValues();
    QCOMPARE(padded.size(), kConditionSlots);
    // The first slot after the filled ones must be an invalid QVariant. Reading it needs a list
    // shorter than kConditionSlots, which holds for the rows above.
    QVERIFY(!padded.at(values.size()).isValid());
}

// A department missing from the list must raise an error and not quietly widen or empty the
// result. The message ends with the filter's departmentLabel, here 部门.
void TestAnalyseRules::unknownDepartmentIsRefused()
{
    FilterValues f = allFilters();
    f.department = QStringLiteral("已撤销的部门");
    try {
        buildBaseConditions(f, people());
        // Reached when nothing was thrown; without it the test would pass on a silently accepted
        // department.
        QFAIL("a department outside the list gave a condition list");
    } catch (const ClientError& error) {
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("无法定位：部门"));
    }
}

// Customer entries follow the base ones. As in baseConditions_data, f and c carry their changes on
// to the later rows.
void TestAnalyseRules::customerConditions_data()
{
    QTest::addColumn<FilterValues>("filter");
    QTest::addColumn<CustomerFilter>("customer");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QVariantList>("values");

    const QString inList = QStringLiteral("User_Sale_Man.User_Sale_Man_Namein");
    FilterValues f = allFilters();
    CustomerFilter c;
    c.customerType = c.contactWay = c.contactNature = c.followUpPerson = kAll;
    // "[全部]" still bounds the registration date, so customers without one stay out.
    QTest::newRow("all periods keep the date bounds")
        << f << c << QStringLiteral("Cust_RegTime>=,Cust_RegTime<=,") + inList
        << QVariantList{QStringLiteral("1900-01-01"), QStringLiteral("2050-12-31"), kEveryone};

    f.period = QStringLiteral("本月");
    f.from = QDate(2024, 3, 1);
    // Here the upper bound is "<=" with the to-date itself, so March ends with 2024-03-31. The
    // base conditions send "<" with the following day instead.
    f.to = QDate(2024, 3, 31);
    c.customerType = QStringLiteral("大客户");
    QTest::newRow("to-date included, customer type")
        << f << c
        << QStringLiteral("Cust_RegTime>=,Cust_RegTime<=,") + inList +
               QStringLiteral(",Base_Cust_Type.Base_Cust_Type_Name")
        << QVariantList{QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"), kEveryone,
                        QStringLiteral("大客户")};

    f.dateField = QStringLiteral("Cust_Keep_TrackDate");
    c.customerType = kAll;
    // The follow-up page puts no date bounds in this list; its dates go into the query as a
    // followUpRange fragment. The contact nature is still "all" and adds nothing.
    c.followUpPage = true;
    c.contactWay = QStringLiteral("电话");
    c.followUpPerson = QStringLiteral("Wang");
    QTest::newRow("follow-up page, contacted")
        << f << c
        << inList + QStringLiteral(",Cust_Keep.Cust_Fashion_Name,Cust_Keep.User_Sale_Man_Name")
        << QVariantList{kEveryone, QStringLiteral("电话"), QStringLiteral("Wang")};

    // Contact way and person are still set from the row before, but they are dropped when
    // customers without contact are asked for.
    c.contacted = false;
    QTest::newRow("follow-up page, not contacted") << f << c << inList << QVariantList{kEveryone};
}

void TestAnalyseRules::customerConditions()
{
    QFETCH(FilterValues, filter);
    QFETCH(CustomerFilter, customer);
    QFETCH(QString, fields);
    QFETCH(QVariantList, values);
    const Conditions c = buildCustomerConditions(filter, people(), customer);
    QCOMPARE(c.fields(), fields);
    QCOMPARE(c.filled(), values);
}

// Region, three area levels, two date bounds and the name list make seven entries, so the index is
// 6. Six more fill all thirteen slots, and slotValues() then equals filled() because no padding is
// left.
void TestAnalyseRules::longestListFillsTheSlots()
{
    FilterValues f = allFilters();
    f.region = QStringLiteral("华东");
    f.country = QStringLiteral("中国");
    f.province = QStringLiteral("浙江");
    f.city = QStringLiteral("杭州");
    f.period = QStringLiteral("本年");
    Conditions c = buildBaseConditions(f, people());
    QCOMPARE(c.index(), 6);
    // A descendant appends its own entries after the base's; thirteen fill every slot.
    for (int i = 0; i < 6; ++i)
        c.append(QStringLiteral("F%1").arg(i), i);
    QCOMPARE(c.index(), kConditionSlots - 1);
    QCOMPARE(c.slotValues(), c.filled());
}

// The expected texts are written out in full because the same class both builds and recognises
// these fragments. A change to the wording has to be made in the builder and in isComposed
// together.
void TestAnalyseRules::fragments_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const QDate from(2024, 3, 1);
    const QDate to(2024, 3, 31);
    QTest::newRow("follow-up range")
        << AnalyseRawForms::followUpRange(from, to)
        << QStringLiteral(
               "Cust_Keep_TrackDate>='2024-03-01' and Cust_Keep_TrackDate<='2024-03-31'");
    QTest::newRow("revisit range")
        << AnalyseRawForms::revisitRange(from, to)
        << QStringLiteral("Cust_ReVisit_Date>='2024-03-01' and Cust_ReVisit_Date<='2024-03-31'");
    QTest::newRow("service range")
        << AnalyseRawForms::serviceRange(from, to)
        << QStringLiteral("Cust_Service_Date>='2024-03-01' and Cust_Service_Date<='2024-03-31'");
    // True for a customer with no follow-up at all, with the latest one before 1 March, or with
    // the earliest one after 31 March. The last comparison ties the subquery to the customer row
    // of the outer query.
    QTest::newRow("not contacted")
        << AnalyseRawForms::notContacted(from, to)
        << QStringLiteral("(select count(cust_keep_id)<1 or max(Cust_Keep_TrackDate)<'2024-03-01' "
                          "or min(Cust_Keep_TrackDate)>'2024-03-31' from cust_keep where "
                          "Cust_ID=cust.cust_id)");
    // The name is matched anywhere in the user list, with its quote doubled inside the pattern.
    QTest::newRow("service user") << AnalyseRawForms::serviceUser(QStringLiteral("O'Li"))
                                  << QStringLiteral("Cust_Service_UserList like '%O''Li%'");
    // An empty name means no restriction, so the fragment is a condition that is true for all
    // rows.
    QTest::newRow("every service user")
        << AnalyseRawForms::serviceUser(QString()) << QStringLiteral("1=1");
}

void TestAnalyseRules::fragments()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
    QVERIFY(AnalyseRawForms::isComposed(text));
}

// The rows stay close to an accepted fragment and break it in one place, so each shows a separate
// rule of isComposed.
void TestAnalyseRules::forgedFragmentsAreNotForms_data()
{
    QTest::addColumn<QString>("text");
    // The start is a valid range, so the whole text has to match, not just its beginning.
    QTest::newRow("extra clause") << QStringLiteral(
        "Cust_Keep_TrackDate>='2024-03-01' and Cust_Keep_TrackDate<='2024-03-31' "
        "or 1=1");
    QTest::newRow("other column") << QStringLiteral(
        "Cust_Password>='2024-03-01' and Cust_Password<='2024-03-31'");
    // A value in the right place is not enough; it must also look like a date.
    QTest::newRow("no date") << QStringLiteral(
        "Cust_Keep_TrackDate>='x' and Cust_Keep_TrackDate<='2024-03-31'");
    QTest::newRow("quote not doubled")
        << QStringLiteral("Cust_Service_UserList like '%a' or '1'='1%'");
    // serviceUser turns an empty name into "1=1", so an empty pattern does not come from the
    // builder and is refused.
    QTest::newRow("empty user") << QStringLiteral("Cust_Service_UserList like '%%'");
    // "1=1" is accepted alone, but not with more text after it.
    QTest::newRow("statement") << QStringLiteral("1=1; drop table Cust");
}

void TestAnalyseRules::forgedFragmentsAreNotForms()
{
    QFETCH(QString, text);
    QVERIFY(!AnalyseRawForms::isComposed(text));
}

// percentText takes a number that is already a percentage: 33.3333 becomes "33.33%", without
// multiplying by 100. A null value reads as zero. yesNoText translates booleans and passes other
// text through, so one hook can serve a column that holds either.
void TestAnalyseRules::displayTexts()
{
    QCOMPARE(daysText(12.345), QStringLiteral("12.35天"));
    QCOMPARE(percentText(QVariant()), QStringLiteral("0.00%"));
    QCOMPARE(percentText(33.3333), QStringLiteral("33.33%"));
    QCOMPARE(yesNoText(true), QStringLiteral("是"));
    QCOMPARE(yesNoText(false), QStringLiteral("否"));
    QCOMPARE(yesNoText(QStringLiteral("A级")), QStringLiteral("A级"));
}

void TestAnalyseRules::classItemsMapByTheirPlace()
{
    // Two custom captions made equal: each entry still stands for its own table.
    const auto tableCaption = [](const QString& table) {
        return table.startsWith(QLatin1String("Base_Cust_Select")) ? QStringLiteral("自定义")
                                                                   : table;
    };
    // The added "#" shows that a caption came from the field function and not from the table
    // function.
    const auto fieldCaption = [](const QString& field) { return field + QStringLiteral("#"); };
    const QList<ClassItem> items = customerClassItems(tableCaption, fieldCaption);
    QCOMPARE(items.size(), 34);
    QCOMPARE(items.at(7).caption, items.at(8).caption);
    // Entry 8 shares its caption with entry 7 but must still give Base_Cust_Select2. A table entry
    // needs three values: the table, its _Name column and its _ID column.
    const GroupQuery second = customerGroupQuery(items.at(8));
    QCOMPARE(second.queryName, QStringLiteral("pmx_AnalyseCustGroupby2"));
    QCOMPARE(second.paramNames, QStringLiteral("&TableName,&FieldName,&FieldID"));
    QCOMPARE(second.paramValues,
             (QVariantList{"Base_Cust_Select2", "Base_Cust_Select2_Name", "Base_Cust_Select2_ID"}));
    // A plain field needs no joined table, so it uses another query with the field as its one
    // value.
    const GroupQuery demand = customerGroupQuery(items.last());
    QCOMPARE(demand.queryName, QStringLiteral("pmx_AnalyseCustGroupby1"));
    QCOMPARE(demand.paramValues, QVariantList{"Cust_Demand18"});
    QCOMPARE(items.at(13).caption, QStringLiteral("Base_Cust_Area_Country#"));
}

// Parameter names and values are matched by place. Names with "@" stand for values such as the
// user ID, while those with "&" stand for pieces of SQL text such as a column name or a range.
void TestAnalyseRules::pageQueries_data()
{
    QTest::addColumn<GroupQuery>("query");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("params");
    QTest::addColumn<QVariantList>("values");
    ActivityFilter f;
    f.from = QDate(2024, 3, 1);
    f.to = QDate(2024, 3, 31);
    f.serviceUser = kAll;
    const QString followUp = AnalyseRawForms::followUpRange(f.from, f.to);
    QTest::newRow("follow-up, contacted")
        << followUpDetailsQuery(f) << "pmx_AnalyseCust_Keep"
        << "&FirstDate"
        << QVariantList{QStringLiteral(
               "Cust_Keep_TrackDate>='2024-03-01' and Cust_Keep_TrackDate<='2024-03-31'")};
    // A copy, so that the rows using f keep asking for contacted customers.
    ActivityFilter notContacted = f;
    notContacted.contacted = false;
    QTest::newRow("follow-up, not contacted")
        << followUpDetailsQuery(notContacted) << "pmx_AnalyseCust_Keep"
        << "&FirstDate" << QVariantList{AnalyseRawForms::notContacted(f.from, f.to)};
    // The statistics keep the plain date range even when the filter asks for customers not
    // contacted; the details query above switches to the notContacted fragment.
    QTest::newRow("follow-up statistics by nature")
        << followUpStatisticsQuery(false, notContacted) << "pmx_AnalyseCust_KeepByFashNature"
        << "&FirstDate" << QVariantList{followUp};
    // The list pages put the user and the rights group ahead of the date fragment. The three pages
    // differ in the query name and in the date column of that fragment.
    QTest::newRow("follow-up list")
        << activityListQuery(kCustFollowUpPage, "U9", "G9", f) << "wkt_Cust_keepAnalyse"
        << "@User_Sale_Man_ID,@Right_Module_ID,&FirstDate" << QVariantList{"U9", "G9", followUp};
    QTest::newRow("revisit list") << activityListQuery(kCustRevisitPage, "U9", "G9", f)
                                  << "wkt_Cust_Revisit_Analyse"
                                  << "@User_Sale_Man_ID,@Right_Module_ID,&FirstDate"
                                  << QVariantList{"U9", "G9",
                                                  AnalyseRawForms::revisitRange(f.from, f.to)};
    QTest::newRow("service list") << activityListQuery(kCustServicePage, "U9", "G9", f)
                                  << "wkt_Cust_Service_Analyse"
                                  << "@User_Sale_Man_ID,@Right_Module_ID,&FirstDate"
                                  << QVariantList{
                                         "U9", "G9",
                                         QStringLiteral("Cust_Service_Date>='2024-03-01' and "
                                                        "Cust_Service_Date<='2024-03-31'")};
    QTest::newRow("revisit details")
        << revisitDetailsQuery(f) << "pmx_AnalyseCust_ReVisit"
        << "&date" << QVariantList{AnalyseRawForms::revisitRange(f.from, f.to)};
    QTest::newRow("service details, every user")
        << serviceDetailsQuery(f) << "pmx_AnalyseCust_Service"
        << "&date,&ServiceUser" << QVariantList{AnalyseRawForms::serviceRange(f.from, f.to), "1=1"};
    // Sets a user on a copy, so the service row above still covers "[全部]", which becomes "1=1".
    ActivityFilter oneUser = f;
    oneUser.serviceUser = QStringLiteral("O'Li");
    // The last member tells a table from a plain field. With true the query takes the name plus
    // "_Name", with false the name as it stands, as the revisit rows below show.
    const ClassItem state{QStringLiteral("服务状态"), QStringLiteral("Cust_Service_State"), true};
    QTest::newRow("service statistics, one user")
        << serviceGroupQuery(state, oneUser) << "pmx_AnalyseCustGroupbyService"
        << "&FieldName,&ServiceUser"
        << QVariantList{"Cust_Service_State_Name", "Cust_Service_UserList like '%O''Li%'"};
    QTest::newRow("revisit flag") << revisitGroupQuery({QStringLiteral("回访状态3"),
                                                        QStringLiteral("Cust_ReVisit_State3"),
                                                        false})
                                  << "pmx_AnalyseCustGroupbyRevisit"
                                  << "&FieldName" << QVariantList{"Cust_ReVisit_State3"};
    QTest::newRow("revisit type") << revisitGroupQuery({QStringLiteral("回访方式"),
                                                        QStringLiteral("Cust_ReVisit_Type"), true})
                                  << "pmx_AnalyseCustGroupbyRevisit"
                                  << "&FieldName" << QVariantList{"Cust_ReVisit_Type_Name"};
    // The numbering runs opposite to customerGroupQuery: here a plain field goes to the query
    // ending in 2 and a table to the one ending in 1.
    QTest::newRow("contribution by a field")
        << contributionQuery({QStringLiteral("客户需求1"), QStringLiteral("Cust_Demand1"), false})
        << "pmx_AnalyseCustGroupbySale2"
        << "&TableName,&FieldName,&FieldID"
        << QVariantList{QString(""), "Cust_Demand1", QString("")};
    QTest::newRow("contribution by a table")
        << contributionQuery({QStringLiteral("客户等级"), QStringLiteral("Base_Cust_Rate"), true})
        << "pmx_AnalyseCustGroupbySale1"
        << "&TableName,&FieldName,&FieldID"
        << QVariantList{"Base_Cust_Rate", "Base_Cust_Rate_Name", "Base_Cust_Rate_ID"};
    // The column is given with its table in front, Cust_SaleWren_State.Cust_SaleWren_State_Name,
    // unlike the service and revisit groupings.
    QTest::newRow("opportunities by state")
        << opportunityGroupQuery(
               {QStringLiteral("阶段"), QStringLiteral("Cust_SaleWren_State"), true})
        << "pmx_AnalyseCust_SaleWrenGroup"
        << "&FieldName" << QVariantList{"Cust_SaleWren_State.Cust_SaleWren_State_Name"};
}

void TestAnalyseRules::pageQueries()
{
    QFETCH(GroupQuery, query);
    QFETCH(QString, name);
    QFETCH(QString, params);
    QFETCH(QVariantList, values);
    QCOMPARE(query.queryName, name);
    QCOMPARE(query.paramNames, params);
    QCOMPARE(query.paramValues, values);
    // Every fragment the pages send is one the server recognises.
    for (const QVariant& value : values) {
        const QString text = value.toString();
        // Picks out the SQL fragments by their inner quotes. Plain IDs and column names have none,
        // and a text that starts with a quote would be a name list. "1=1" has no quote either, so
        // it is not checked here; fragments() covers it.
        if (text.contains(QLatin1Char('\'')) && !text.startsWith(QLatin1Char('\'')))
            QVERIFY2(AnalyseRawForms::isComposed(text), qPrintable(text));
    }
}

// Same idea as classItemsMapByTheirPlace, for the revisit, service and opportunity lists.
void TestAnalyseRules::activityItemsMapByTheirPlace()
{
    // Every caption made equal: each place still stands for its own table or flag.
    const auto same = [](const QString&) { return QStringLiteral("同名"); };
    const QList<ClassItem> revisit = revisitClassItems(same, same);
    // Thirteen table entries at places 0 to 12 and eighteen flags at 13 to 30 make 31. Inserting
    // an entry in the middle shifts the places checked below.
    QCOMPARE(revisit.size(), 31);
    QCOMPARE(revisitGroupQuery(revisit.at(0)).paramValues, QVariantList{"Cust_ReVisit_Type_Name"});
    QCOMPARE(revisitGroupQuery(revisit.at(12)).paramValues,
             QVariantList{"Cust_ReVisit_Select12_Name"});
    // The flags start right after the tables: State1 is at 13 and State18 at 30. They keep their
    // bare name, while the tables before them get "_Name".
    QCOMPARE(revisitGroupQuery(revisit.at(13)).paramValues, QVariantList{"Cust_ReVisit_State1"});
    QCOMPARE(revisitGroupQuery(revisit.last()).paramValues, QVariantList{"Cust_ReVisit_State18"});
    const QList<ClassItem> service = serviceClassItems(same);
    QStringList names;
    // An empty filter is enough, because just the first value, the column name, is read.
    for (const ClassItem& item : service)
        names << serviceGroupQuery(item, {}).paramValues.first().toString();
    QCOMPARE(names,
             (QStringList{"User_Sale_Man_Name", "Cust_Service_Source_Name",
                          "Cust_Service_State_Name", "Cust_Service_Class_Name", "Product_Name"}));
    const QList<ClassItem> chances = opportunityClassItems(same);
    QCOMPARE(chances.size(), 2);
    QCOMPARE(opportunityGroupQuery(chances.at(0)).paramValues,
             QVariantList{"Cust_SaleWren_Rate.Cust_SaleWren_Rate_Name"});
}

// Runs without a GUI application, so widgets cannot be created in this test. The moc file is
// included below because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestAnalyseRules)
#include "tst_AnalyseRules.moc"
