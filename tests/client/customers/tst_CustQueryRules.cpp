// The condition rows of the customer query window and the contact manager, the count
// answers and the hand-over wizard's choosing, without a window.

#include "ClientTestMain.h"

#include <ClientError.h>
#include <CustAssignRules.h>
#include <CustQueryRules.h>
#include <QueryRequestCheck.h>
#include <RawConditionForms.h>

#include <QtTest>

using namespace CustQueryRules;
using CustAssignRules::Customer;

// Lets a CountAnswer travel through the test table, whose cells are QVariants. The macro has to
// stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(CustQueryRules::CountAnswer)

namespace {

// A name without an entry comes back unchanged. That is why the tests can choose Cust_Fax or
// Base_Cust_Habit by the bare name, and why a default row carries Base_Cust_Type as its caption.
QString caption(const QString& name)
{
    static const QMap<QString, QString> captions{
        {"Cust_Name", "客户名称"},          {"Cust_Keep_TrackDate", "联系日期"},
        {"Base_Cust_Rate", "客户等级"},     {"Cust_Prompt", "账期"},
        {"Cust_Demand1", "需求一"},         {"User_Sale_Man", "业务员"},
        {"Cust_Sale_Man_List", "共享列表"}, {"Base_Cust_Area1", "省区名称"},
        {"Base_Cust_Area", "地区"},         {"Base_Cust_Credit", "信用"}};
    return captions.value(name, name);
}

// The table and column pairs that mapCaptionToField searches. The odd spellings are wanted:
// BASE_CUST_RATE_NAME tests matching without regard to case, User_Sale_ManName lacks an
// underscore, and the area has only its city column. Cust_Fax and Base_Cust_Habit are left out for
// the cases where nothing is found.
QList<FieldInfo> fieldInfo()
{
    return {{"Customers", "Cust_Name"},
            {"Cust_Keep", "Cust_Keep_TrackDate"},
            {"Customers", "Cust_Prompt"},
            {"Customers", "Cust_Demand1"},
            {"Base_Cust_Rate", "BASE_CUST_RATE_NAME"},
            {"Base_Cust_Credit", "Base_Cust_Credit_Name"},
            {"User_Sale_Man", "User_Sale_ManName"},
            {"Base_Cust_Area", "Base_Cust_Area_City"}};
}

// Fills the four parts that every row has. Which input the row shows is added afterwards: box()
// and dateRow() do it for theirs, and the demand case sets its check box itself.
ConditionRow plain(const QString& cap, int kind, const QString& field, const QString& op)
{
    ConditionRow row;
    row.caption = cap;
    row.kind = kind;
    row.field = field;
    row.operatorText = op;
    return row;
}

// Empty text is a row where the user typed nothing, and such a row adds no condition.
ConditionRow box(const QString& cap, int kind, const QString& field, const QString& op,
                 const QString& text)
{
    ConditionRow row = plain(cap, kind, field, op);
    row.boxVisible = true;
    row.boxText = text;
    return row;
}

// An empty date, as in the default rows, makes an invalid QDate and counts as nothing entered.
ConditionRow dateRow(const QString& op, const QDate& date)
{
    ConditionRow row = plain("联系日期", kDate, "Cust_Keep.Cust_Keep_TrackDate", op);
    row.dateVisible = true;
    row.date = date;
    return row;
}

// The six default rows with nothing typed.
QList<ConditionRow> defaultRows()
{
    // The cases change rows by position: 0 is the name, 1, 2 and 4 are the contact date with
    // different operators, 3 and 5 are lookups. Moving a row here changes what those cases test.
    return {box("客户名称", kText, "Customers.Cust_Name", "包含", {}),
            dateRow("大于等于", {}),
            dateRow("小于等于", {}),
            box("客户等级", kLookup, "Base_Cust_Rate.Base_Cust_Rate_Name", "等于", {}),
            dateRow("等于", {}),
            box("Base_Cust_Type", kLookup, "Base_Cust_Type.Base_Cust_Type_Name", "等于", {})};
}

// Pads with null values to one slot per condition row, because buildConditions gives six values
// however few rows are filled in. Six empty slots, for instance, go with an empty field list.
QVariantList six(const QVariantList& first)
{
    QVariantList values = first;
    while (values.size() < 6)
        values << QVariant();
    return values;
}

} // namespace

class TestCustQueryRules : public QObject
{
    Q_OBJECT

private slots:
    void fieldChoiceItems_listsAndSeparators();
    void mapCaptionToField_data();
    void mapCaptionToField();
    void buildConditions_data();
    void buildConditions();
    void buildConditions_numberTextRefused();
    void createCondition_birthdayAsMonthDay();
    void lookupDataSetName_data();
    void lookupDataSetName();
    void countAnswers_data();
    void countAnswers();
    void handOverConditions_data();
    void handOverConditions();
    void choosing_keepsCustomersByKey();
};

void TestCustQueryRules::fieldChoiceItems_listsAndSeparators()
{
    const QStringList items = fieldChoiceItems(queryLookupTables(), caption);
    QCOMPARE(textFields().size(), 27);
    // Four groups of entries with three separators between them, 71 items in all.
    QCOMPARE(items.size(), 27 + 6 + 17 + 18 + 3);
    QCOMPARE(items.count(separatorLine()), 3);
    QCOMPARE(items.indexOf(separatorLine()), 27);
    QCOMPARE(items.at(0), QString("客户名称"));
    // Position 51: the 27 text fields, a separator, six entries, another separator and sixteen
    // more entries come before it.
    QCOMPARE(items.at(27 + 1 + 6 + 1 + 16), QString("省区名称"));
    QVERIFY(!fieldChoiceItems(contactLookupTables(), caption).contains("共享列表"));
}

// Covers three kinds of result: no choice at all (maps is false), a choice with a field, and a
// choice whose field is empty. A kind of -1 stands for a choice that carries no kind.
void TestCustQueryRules::mapCaptionToField_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("maps");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("kind");
    QTest::newRow("text") << "客户名称" << true << "Customers.Cust_Name" << int(kText);
    QTest::newRow("prompt is a number")
        << "账期" << true << "Customers.Cust_Prompt" << int(kNumber);
    QTest::newRow("date") << "联系日期" << true << "Cust_Keep.Cust_Keep_TrackDate" << int(kDate);
    QTest::newRow("demand") << "需求一" << true << "Customers.Cust_Demand1" << int(kDemand);
    // The column is found in spite of its case, and the field takes the spelling of fieldInfo(),
    // not that of the lookup table's name.
    QTest::newRow("lookup name ignoring case")
        << "客户等级" << true << "Base_Cust_Rate.BASE_CUST_RATE_NAME" << int(kLookup);
    QTest::newRow("user list by Name")
        << "业务员" << true << "User_Sale_Man.User_Sale_ManName" << int(kLookup);
    QTest::newRow("area by city") << "地区" << true << "Base_Cust_Area.Base_Cust_Area_City"
                                  << int(kLookup);
    // fieldInfo() has no User_Sale_Man_Name, yet the share list maps to it, and the province below
    // likewise maps to a column not listed there. These two do not depend on the caption set.
    QTest::newRow("share list") << "共享列表" << true << "User_Sale_Man.User_Sale_Man_Name"
                                << int(kLookup);
    QTest::newRow("province") << "省区名称" << true << "Base_Cust_Area1.Base_Cust_Area_Province"
                              << int(kLookup);
    QTest::newRow("separator keeps the row") << separatorLine() << false << QString() << -1;
    // The field is empty but the kind is still set to text; the missing lookup in the next case
    // gives no kind either, so the row would keep the one it had.
    QTest::newRow("text field missing from the caption set")
        << "Cust_Fax" << true << QString() << int(kText);
    QTest::newRow("lookup missing from the caption set keeps its kind")
        << "Base_Cust_Habit" << true << QString() << -1;
}

void TestCustQueryRules::mapCaptionToField()
{
    QFETCH(QString, chosen);
    QFETCH(bool, maps);
    QFETCH(QString, field);
    QFETCH(int, kind);
    // The namespace has to be written out: inside the class the bare name finds the test slot of
    // the same name. The same holds for buildConditions and lookupDataSetName further down.
    const auto choice =
        CustQueryRules::mapCaptionToField(chosen, queryLookupTables(), caption, fieldInfo());
    QCOMPARE(choice.has_value(), maps);
    if (!choice)
        return;
    QCOMPARE(choice->field, field);
    QCOMPARE(choice->kind.value_or(-1), kind);
}

// Each expected field list shows how a row is coded: the operator becomes a suffix such as >= or
// <>, equality has none, and "contains" puts a percent sign on both sides. Customers and most
// lookup tables used here turn into the prefix Cust. Values are packed from the first slot on, so
// blank rows leave no gaps.
void TestCustQueryRules::buildConditions_data()
{
    QTest::addColumn<QList<ConditionRow>>("rows");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QVariantList>("values");

    QList<ConditionRow> rows = defaultRows();
    QTest::newRow("default rows send nothing") << rows << QString() << six({});

    rows[0].boxText = "华";
    // The percent signs belong to the field name only; the value goes out as typed.
    QTest::newRow("contains on the name") << rows << "%Cust.Cust_Name%" << six({"华"});

    rows = defaultRows();
    rows[1].date = QDate(2026, 3, 1);
    rows[2].date = QDate(2026, 3, 31);
    // Both limits name the same column, once with each suffix, and the dates travel as text in the
    // form year-month-day.
    QTest::newRow("dates from both sides")
        << rows << "Cust_Keep.Cust_Keep_TrackDate>=,Cust_Keep.Cust_Keep_TrackDate<="
        << six({"2026-03-01", "2026-03-31"});

    rows = defaultRows();
    rows[3].boxText = "A级";
    rows[5].operatorText = "不等于";
    rows[5].boxText = "代理";
    // Rows 3 and 5 are filled, but their values take slots 0 and 1, in the order of the rows.
    QTest::newRow("lookup equal and unequal")
        << rows << "Cust.Base_Cust_Rate_Name,Cust.Base_Cust_Type_Name<>" << six({"A级", "代理"});

    rows = defaultRows();
    // Credit is the exception among the lookups here: its field keeps its own table name instead
    // of moving to Cust.
    rows[3] = box("信用", kLookup, "Base_Cust_Credit.Base_Cust_Credit_Name", "等于", "好");
    QTest::newRow("credit keeps its table")
        << rows << "Base_Cust_Credit.Base_Cust_Credit_Name" << six({"好"});

    rows = defaultRows();
    rows[0] = plain("需求一", kDemand, "Customers.Cust_Demand1", "等于");
    // A demand row is answered by a check box, so its value is a boolean and not text.
    rows[0].checkVisible = true;
    rows[0].checked = true;
    rows[4].date = QDate(2026, 1, 2);
    QTest::newRow("demand box then a date")
        << rows << "Cust.Cust_Demand1,Cust_Keep.Cust_Keep_TrackDate" << six({true, "2026-01-02"});

    rows = defaultRows();
    // The leading blank is wanted: the text has to be read as the number 30.5 and sent as a
    // double.
    rows[0] = box("账期", kNumber, "Customers.Cust_Prompt", "大于等于", " 30.5");
    QTest::newRow("number") << rows << "Cust.Cust_Prompt>=" << six({30.5});

    rows = defaultRows();
    rows[3] =
        box("省区名称", kLookup, "Base_Cust_Area1.Base_Cust_Area_Province", "等于", "O'Hare省");
    rows[5] = box("共享列表", kLookup, "User_Sale_Man.User_Sale_Man_Name", "不等于", "D'Arcy");
    // These two pseudo-fields become "in" or "not in" with a # at the end, and the value is a
    // whole sub-select. The expected text comes from the same RawConditionForms functions, so the
    // case proves which form is sent; the quotes are in the names to carry them through the
    // request check as well.
    QTest::newRow("province and share list with quotes")
        << rows << "Cust.Base_Cust_Area_id in#,Cust.Cust_ID not in#"
        << six({kestrel::RawConditionForms::areasOfProvince("O'Hare省"),
                kestrel::RawConditionForms::customersSharedWith("D'Arcy")});

    rows = defaultRows();
    // The field is the same as in the case before and only the caption differs. The sub-select
    // therefore hangs on the caption 省区名称; under another one the row is an ordinary comparison.
    rows[3] = box("省份", kLookup, "Base_Cust_Area1.Base_Cust_Area_Province", "等于", "江苏");
    QTest::newRow("renamed pseudo-field is no sub-select")
        << rows << "Cust.Base_Cust_Area_Province" << six({"江苏"});

    rows = defaultRows();
    // The operator 大于 is not one that buildConditions knows, so the row is dropped together with
    // its text, and the lookup in row 3 takes the first slot.
    rows[0].operatorText = "大于";
    rows[0].boxText = "lost";
    rows[3].boxText = "A级";
    QTest::newRow("unknown operator yields its slot")
        << rows << "Cust.Base_Cust_Rate_Name" << six({"A级"});
}

void TestCustQueryRules::buildConditions()
{
    QFETCH(QList<ConditionRow>, rows);
    QFETCH(QString, fields);
    QFETCH(QVariantList, values);
    const Conditions built = CustQueryRules::buildConditions(rows);
    QCOMPARE(built.fields, fields);
    QCOMPARE(built.values, values);
    // The server takes every list the window composes.
    QString error;
    QVERIFY2(kestrel::QueryRequestCheck::check({"pmx_CustomersQuery",
                                                built.fields,
                                                built.values,
                                                "@User_Sale_Man_ID,@Right_Module_ID",
                                                {"1", "1"}},
                                               {}, &error),
             qPrintable(error));
}

// Text that is no number raises a ClientError; the row is neither skipped nor sent as zero.
void TestCustQueryRules::buildConditions_numberTextRefused()
{
    QList<ConditionRow> rows = defaultRows();
    rows[0] = box("账期", kNumber, "Customers.Cust_Prompt", "等于", "三十");
    QVERIFY_THROWS_EXCEPTION(ClientError, CustQueryRules::buildConditions(rows));
}

// With the flag true the birthday is left out, yet the list still has eight values: six for the
// rows and two for the limits of the birthday. With the flag false both limits follow directly
// after the conditions in use.
void TestCustQueryRules::createCondition_birthdayAsMonthDay()
{
    QList<ConditionRow> rows = defaultRows();
    rows[0].boxText = "华";
    const Conditions all = createCondition(rows, true, QDate(2026, 12, 14), QDate(2026, 12, 20));
    QCOMPARE(all.fields, QString("%Cust.Cust_Name%"));
    QCOMPARE(all.values.size(), 8);

    const Conditions week = createCondition(rows, false, QDate(2026, 12, 28), QDate(2027, 1, 3));
    const QString md = birthdayMonthDayColumn();
    QCOMPARE(week.fields, "%Cust.Cust_Name%," + md + ">=," + md + "<=");
    // One row is filled, so the limits land in slots 1 and 2 and slot 3 is empty. 2026-12-28
    // becomes 12-28 and 2027-01-03 becomes 01-03; the year is not sent.
    QCOMPARE(week.values.mid(0, 4), QVariantList({"华", "12-28", "01-03", QVariant()}));
    QString error;
    QVERIFY2(kestrel::QueryRequestCheck::check(
                 {"wkt_Cust_Bond_Man_Manage", week.fields, week.values, {}, {}}, {}, &error),
             qPrintable(error));
}

// The data set is named after the table in front of the dot: a leading Base_ is replaced by pmx_,
// as in Base_Cust_Rate to pmx_Cust_Rate. A table without Base_ just gets pmx_ in front, and the
// selection table keeps its Base_ behind it.
void TestCustQueryRules::lookupDataSetName_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("dataSet");
    QTest::newRow("rate") << "Base_Cust_Rate.Base_Cust_Rate_Name"
                          << "pmx_Cust_Rate";
    QTest::newRow("province") << "Base_Cust_Area1.Base_Cust_Area_Province"
                              << "pmx_Cust_Area1";
    QTest::newRow("selection keeps Base_") << "Base_Cust_Select2.Base_Cust_Select2_Name"
                                           << "pmx_Base_Cust_Select2";
    QTest::newRow("users") << "User_Sale_Man.User_Sale_Man_Name"
                           << "pmx_User_Sale_Man";
}

void TestCustQueryRules::lookupDataSetName()
{
    QFETCH(QString, field);
    QFETCH(QString, dataSet);
    QCOMPARE(CustQueryRules::lookupDataSetName(field), dataSet);
}

// Tests both sides of each limit: silent up to 1500, a notice from 1501 to 4999, a question from
// 5000 on. Only the contact manager has a further step and refuses at 10000, where the query
// window still asks.
void TestCustQueryRules::countAnswers_data()
{
    QTest::addColumn<bool>("contacts");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<CountAnswer>("answer");
    for (const bool contacts : {false, true}) {
        // Goes into the row names, so that the two passes of the loop do not produce the same name
        // twice.
        const char* who = contacts ? "contacts " : "query ";
        QTest::addRow("%s1500", who) << contacts << qint64(1500) << CountAnswer::Silent;
        QTest::addRow("%s1501", who) << contacts << qint64(1501) << CountAnswer::Inform;
        QTest::addRow("%s4999", who) << contacts << qint64(4999) << CountAnswer::Inform;
        QTest::addRow("%s5000", who) << contacts << qint64(5000) << CountAnswer::Ask;
        QTest::addRow("%s9999", who) << contacts << qint64(9999) << CountAnswer::Ask;
    }
    QTest::newRow("query 10000 still asks") << false << qint64(10000) << CountAnswer::Ask;
    QTest::newRow("contacts 10000 refused") << true << qint64(10000) << CountAnswer::Refuse;
}

void TestCustQueryRules::countAnswers()
{
    QFETCH(bool, contacts);
    QFETCH(qint64, count);
    QFETCH(CountAnswer, answer);
    QCOMPARE(contacts ? contactCountAnswer(count) : queryCountAnswer(count), answer);
    // The message is empty exactly when the answer is Silent; for the other answers it opens with
    // the number of records.
    QCOMPARE(countMessage(answer, count).isEmpty(), answer == CountAnswer::Silent);
    QVERIFY(answer == CountAnswer::Silent ||
            countMessage(answer, count).startsWith("将要返回" + QString::number(count) + "条记录"));
}

// The current salesman "A" is always the first condition. The other inputs count by position: text
// 0 is the name, text 5 the address, lookup 2 the customer type. Of the area only the deepest
// level filled in is used, and a province without a country adds nothing.
void TestCustQueryRules::handOverConditions_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("lookupIds");
    QTest::addColumn<QStringList>("area");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QVariantList>("values");
    QTest::newRow("name fragment")
        << QStringList{"华"} << QStringList() << QStringList{"", "", ""}
        << "User_Sale_Man_ID,%Customers.Cust_Name%" << QVariantList{"A", "华"};
    QTest::newRow("address, type and country")
        << QStringList{"", "", "", "", "", "路"} << QStringList{"", "", "T1"}
        << QStringList{"中国", "", ""}
        << "User_Sale_Man_ID,%Customers.Cust_Address%,Customers.Base_Cust_Type_ID,"
           "Base_Cust_Area.Base_Cust_Area_Country"
        << QVariantList{"A", "路", "T1", "中国"};
    QTest::newRow("province") << QStringList() << QStringList() << QStringList{"中国", "江苏", ""}
                              << "User_Sale_Man_ID,Base_Cust_Area.Base_Cust_Area_Province"
                              << QVariantList{"A", "江苏"};
    QTest::newRow("city") << QStringList() << QStringList() << QStringList{"中国", "江苏", "南京"}
                          << "User_Sale_Man_ID,Base_Cust_Area.Base_Cust_Area_City"
                          << QVariantList{"A", "南京"};
    QTest::newRow("province without country")
        << QStringList() << QStringList() << QStringList{"", "江苏", ""} << "User_Sale_Man_ID"
        << QVariantList{"A"};
}

void TestCustQueryRules::handOverConditions()
{
    QFETCH(QStringList, texts);
    QFETCH(QStringList, lookupIds);
    QFETCH(QStringList, area);
    QFETCH(QString, fields);
    QFETCH(QVariantList, values);
    // value() gives an empty string beyond the end of a list, so a short area list would mean
    // levels left blank. The type is written out because CustQueryRules has Conditions of its own.
    const CustAssignRules::Conditions built = CustAssignRules::customerConditions(
        {"A", texts, lookupIds, area.value(0), area.value(1), area.value(2)});
    QCOMPARE(built.fields, fields);
    QCOMPARE(built.values, values);
}

void TestCustQueryRules::choosing_keepsCustomersByKey()
{
    // The first two customers share name and salesman and differ only in their key, so a
    // comparison by name would lose one of them.
    const Customer a{"1", "华方", "A"};
    const Customer b{"2", "华方", "A"};
    const Customer c{"3", "东升", "A"};
    QList<Customer> chosen;
    CustAssignRules::chooseSelected(chosen, {a});
    // The first customer is passed a second time and must not appear twice.
    CustAssignRules::chooseSelected(chosen, {a, b});
    QCOMPARE(chosen, (QList<Customer>{a, b})); // one row per customer, namesakes both kept
    // The result follows the order of the list passed in, not the order in which the customers
    // were chosen before.
    CustAssignRules::chooseAll(chosen, {c, a, b});
    QCOMPARE(chosen, (QList<Customer>{c, a, b}));
    CustAssignRules::dropChosen(chosen, {"1", "3"});
    QCOMPARE(chosen, (QList<Customer>{b}));
}

KESTREL_CLIENT_TEST_MAIN(TestCustQueryRules)
#include "tst_CustQueryRules.moc"
