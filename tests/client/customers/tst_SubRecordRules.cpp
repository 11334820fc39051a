// The sub-record editors' rules without a window: the age lock of contact records, the
// customer's last contact date, the expense sheet, the quote lines, clamps and the checks.

#include "ClientTestMain.h"

#include <CustomerRules.h>

#include <QtTest>

using namespace CustomerRules;

// Calls the CustomerRules functions directly with literal values and compares the returned value
// or message. Everything a rule depends on is passed in: the current time, the captions through a
// function, and the server's answer through a callback that the tests replace with a counter or a
// flag. Where a rule has several cases, a _data function lists them and the test of the same name
// runs once for each row. Tests of check order leave several entries wrong at once, so the message
// that comes back shows which check ran first.
Q_DECLARE_METATYPE(CustomerRules::ExpenseSheet)

namespace {

// Captions as "[key]" so that a message shows which caption it took.
QString bracket(const QString& key)
{
    return '[' + key + ']';
}

// The starting point that passes every check. Money and expense type are both empty, which is
// allowed: a type is asked for only when there is an amount.
ContactRecordEntries completeRecord()
{
    return {"2026-12-17 10:00:00", "电话联系", "我方联系", "问候", "", "", "13:00:00"};
}

} // namespace

// The slots share no state and can run in any order. Qt Test pairs a slot with its _data function
// by name, so the two must be renamed together.
class TestSubRecordRules : public QObject
{
    Q_OBJECT

private slots:
    void sevenDayRule_data();
    void sevenDayRule();
    void lastTime_data();
    void lastTime();
    void expenseSheet_data();
    void expenseSheet();
    void lineMoney_data();
    void lineMoney();
    void lineCalcDoesNotRecurse();
    void clampsAndBirthday();
    void contactRecordCheckOrder_data();
    void contactRecordCheckOrder();
    void contactPersonAsksServerLast();
    void quoteCheck_data();
    void quoteCheck();
    void contractCheckOrder();
    void smallEditorsCheckOrder();
};

void TestSubRecordRules::sevenDayRule_data()
{
    QTest::addColumn<QString>("trackDate");
    QTest::addColumn<bool>("mayDelete");
    QTest::addColumn<bool>("editable");

    // now: 2026-12-17 12:00:00
    QTest::newRow("exactly 7 days") << "2026-12-10 12:00:00" << false << false;
    // From 13:00 on the 10th to 12:00 on the 17th is one hour short of seven days, so the record
    // is still open. With the row before it this fixes the limit: exactly seven days already
    // locks.
    QTest::newRow("6 days 23 hours") << "2026-12-10 13:00:00" << false << true;
    // The right to delete overrides the age lock, however old the record is.
    QTest::newRow("a year old, may delete") << "2025-12-10 12:00:00" << true << true;
    QTest::newRow("date only, 8 days") << "2026-12-09" << false << false;
    // A date that cannot be read gives no age, and the rule then leaves the record editable.
    QTest::newRow("unreadable date") << "gestern" << false << true;
}

void TestSubRecordRules::sevenDayRule()
{
    QFETCH(QString, trackDate);
    QFETCH(bool, mayDelete);
    QFETCH(bool, editable);
    // The time is fixed and passed in, so the rows at the limit do not depend on when the test
    // runs.
    const QDateTime now(QDate(2026, 12, 17), QTime(12, 0));
    QCOMPARE(contactRecordEditable(trackDate, now, mayDelete), editable);
}

void TestSubRecordRules::lastTime_data()
{
    QTest::addColumn<bool>("newRecord");
    QTest::addColumn<QString>("lastTime");
    QTest::addColumn<QString>("trackDate");
    QTest::addColumn<QString>("expected");

    // With no last contact stored, the new record's date is taken as it is.
    QTest::newRow("empty") << true << "" << "2026-12-01 09:00:00" << "2026-12-01 09:00:00";
    // The stored value comes back unchanged, still without a time of day. It is not rewritten in
    // the record's format.
    QTest::newRow("earlier record keeps it") << true << "2026-12-05" << "2026-12-01 09:00:00"
                                             << "2026-12-05";
    QTest::newRow("later record moves it") << true << "2026-12-05" << "2026-12-06 08:00:00"
                                           << "2026-12-06 08:00:00";
    // The track date is later than the stored one here, so only the newRecord flag can keep the
    // old value.
    QTest::newRow("an edit never moves it") << false << "2026-12-05" << "2026-12-09 08:00:00"
                                            << "2026-12-05";
}

void TestSubRecordRules::lastTime()
{
    QFETCH(bool, newRecord);
    QFETCH(QString, lastTime);
    QFETCH(QString, trackDate);
    QFETCH(QString, expected);
    QCOMPARE(Cust_LastTime(newRecord, lastTime, trackDate), expected);
}

void TestSubRecordRules::expenseSheet_data()
{
    QTest::addColumn<bool>("newRecord");
    QTest::addColumn<bool>("found");
    QTest::addColumn<double>("money");
    QTest::addColumn<QString>("type");
    // The enum can be a column type because it is declared as a metatype at the top of the file.
    QTest::addColumn<ExpenseSheet>("expected");

    QTest::newRow("new, money and type") << true << false << 50.0 << "交通费" << ExpenseSheet::Create;
    // A new record needs both an amount and a type for a sheet. This row and the next take away
    // one of them each.
    QTest::newRow("new, money 0") << true << false << 0.0 << "交通费" << ExpenseSheet::None;
    QTest::newRow("new, no type") << true << false << 50.0 << "" << ExpenseSheet::None;
    // A sheet found for a new record comes from an earlier attempt to save. It is updated, so the
    // retry does not create a second one.
    QTest::newRow("new, retry after refusal") << true << true << 50.0 << "交通费"
                                              << ExpenseSheet::Update;
    // An existing sheet is updated even with amount 0 and no type, so clearing the amount in the
    // editor still reaches the sheet.
    QTest::newRow("edit, sheet loaded") << false << true << 0.0 << "" << ExpenseSheet::Update;
    // When no sheet was found, an edit follows the same condition as a new record: 20 with a type
    // creates one, and amount 0 in the next row does not.
    QTest::newRow("edit, sheet not visible") << false << false << 20.0 << "餐费"
                                             << ExpenseSheet::Create;
    QTest::newRow("edit, no sheet, no money") << false << false << 0.0 << "餐费"
                                              << ExpenseSheet::None;
}

void TestSubRecordRules::expenseSheet()
{
    QFETCH(bool, newRecord);
    QFETCH(bool, found);
    QFETCH(double, money);
    QFETCH(QString, type);
    QFETCH(ExpenseSheet, expected);
    QCOMPARE(expenseSheetAction(newRecord, found, money, type), expected);
}

void TestSubRecordRules::lineMoney_data()
{
    QTest::addColumn<QVariant>("price");
    QTest::addColumn<QVariant>("discount");
    QTest::addColumn<QVariant>("quantity");
    QTest::addColumn<QVariant>("money");

    QTest::newRow("full price") << QVariant(12.5) << QVariant(100) << QVariant(4) << QVariant(50.0);
    // The discount is the percentage that is paid: 10 x 80 / 100 x 3 = 24. Read as a reduction it
    // would give 6.
    QTest::newRow("discount 80") << QVariant(10.0) << QVariant(80) << QVariant(3) << QVariant(24.0);
    // Zero is a calculated amount and differs from null, which means not calculated. quoteCheck
    // relies on this difference.
    QTest::newRow("quantity 0 is 0") << QVariant(10.0) << QVariant(100) << QVariant(0)
                                     << QVariant(0.0);
    QTest::newRow("cleared price") << QVariant() << QVariant(100) << QVariant(2) << QVariant();
    // An empty text counts as a missing discount, not as 0, so the amount is null.
    QTest::newRow("empty discount text") << QVariant(5.0) << QVariant(QString()) << QVariant(2)
                                         << QVariant();
}

void TestSubRecordRules::lineMoney()
{
    QFETCH(QVariant, price);
    QFETCH(QVariant, discount);
    QFETCH(QVariant, quantity);
    QFETCH(QVariant, money);
    const QVariant got = quoteLineMoney(price, discount, quantity);
    // Null is compared first because a null QVariant converts to 0.0 and would otherwise look the
    // same as the quantity 0 result.
    QCOMPARE(got.isNull(), money.isNull());
    if (!money.isNull())
        QCOMPARE(got.toDouble(), money.toDouble());
}

void TestSubRecordRules::lineCalcDoesNotRecurse()
{
    LineCalc calc;
    // Counts how often the body is entered. The body passes itself to run() again, so without the
    // guard the calls would nest without end.
    int runs = 0;
    // The calculation's own write triggers the change handler again: it must not run.
    std::function<void()> body = [&] {
        ++runs;
        // The inner call has to report false. A failing QVERIFY in a lambda leaves only the
        // lambda, so the run count is checked separately afterwards.
        QVERIFY(!calc.run(true, body));
    };
    QVERIFY(calc.run(true, body));
    QCOMPARE(runs, 1);
    QVERIFY(calc.LineCalcArmed);
    QVERIFY(!calc.run(false, body)); // no lines
    QVERIFY(calc.LineCalcArmed);
    // A calculation that throws still re-arms.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             calc.run(true, [] { throw std::runtime_error("x"); }));
    // If an exception left the guard unarmed, no later change would be calculated.
    QVERIFY(calc.LineCalcArmed);
}

void TestSubRecordRules::clampsAndBirthday()
{
    // Odds are held within 0 to 100, while money below has only the lower limit 0.
    QCOMPARE(clampOdds(150), 100);
    QCOMPARE(clampOdds(-3), 0);
    QCOMPARE(clampOdds(40), 40);
    QCOMPARE(clampMoney(-10), 0);
    QCOMPARE(clampMoney(2500), 2500);
    QCOMPARE(birthdayToSave("1980-02-29"), QString("1980-02-29"));
    // Only the padded form yyyy-MM-dd is kept; 1980-2-9 is dropped instead of being completed.
    // QString() stands for no text, since null and empty strings compare equal.
    QCOMPARE(birthdayToSave("1980-2-9"), QString());
    QCOMPARE(birthdayToSave(""), QString());
}

void TestSubRecordRules::contactRecordCheckOrder_data()
{
    // Index of the first wrong entry. 0 to 3 are the fields listed in the test, 4 is an amount
    // without a type, 5 is the time, and -1 leaves the record complete.
    QTest::addColumn<int>("blankField");
    QTest::addColumn<QString>("expected");

    QTest::newRow("date first") << 0 << "请选择[Cust_Keep_TrackDate]！";
    QTest::newRow("way") << 1 << "请选择[Cust_Fashion]！";
    QTest::newRow("kind") << 2 << "请选择[Cust_FashNature]！";
    QTest::newRow("content") << 3 << "请填写[Cust_Keep_Content]！";
    QTest::newRow("money without type") << 4 << "请选择[Cust_Keep_Type_Name]！";
    QTest::newRow("bad time") << 5 << "时间的格式不正确，请检查！";
    QTest::newRow("complete") << -1 << "";
}

void TestSubRecordRules::contactRecordCheckOrder()
{
    QFETCH(int, blankField);
    QFETCH(QString, expected);
    ContactRecordEntries e = completeRecord();
    // Everything from the tested field on is wrong, so the order decides the message.
    QList<QString*> fields{&e.trackDate, &e.fashion, &e.fashNature, &e.content};
    // For blankField 2 this empties fashNature and content; below, an amount without a type and a
    // bad time are added. Four entries are then wrong, and the expected message names fashNature.
    for (int i = 0; i < fields.size(); ++i)
        if (blankField >= 0 && i >= blankField)
            *fields[i] = QString();
    // Row 5 must not get an amount, or the missing type would be reported before the time is
    // looked at.
    if (blankField >= 0 && blankField <= 4)
        e.money = "30";
    if (blankField >= 0)
        e.time = "25:99";
    QCOMPARE(contactRecordCheck(e, bracket), expected);

    // An amount of "0" counts like an empty one: no type is asked for.
    ContactRecordEntries zeroMoney = completeRecord();
    zeroMoney.money = "0";
    QCOMPARE(contactRecordCheck(zeroMoney, bracket), QString());
}

void TestSubRecordRules::contactPersonAsksServerLast()
{
    int asked = 0;
    const auto count = [&](int n) {
        return [&asked, n] {
            ++asked;
            return n;
        };
    };
    QCOMPARE(contactPersonCheck("  ", count(1), bracket), QString("[Cust_Bond_Man_Name]不能为空！"));
    // A name of blanks only is refused before the server is asked.
    QCOMPARE(asked, 0);
    // The message quotes the name as it was typed, leading blank included.
    QCOMPARE(contactPersonCheck(" 张三", count(1), bracket), QString("' 张三'已经存在！请检查。"));
    QCOMPARE(contactPersonCheck("张三", count(0), bracket), QString());
    QCOMPARE(asked, 2);
}

void TestSubRecordRules::quoteCheck_data()
{
    QTest::addColumn<bool>("competitor");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QVariantList>("money");
    QTest::addColumn<QString>("expected");

    // The competitor flag decides which product and amount captions the message uses, so both
    // texts are needed.
    const QString own = "还有 [Product_Name] 没有计算[Cust_SaleWren_QuoteMe_Money]！请检查。";
    const QString other =
        "还有 [Competitor_Product_Name] 没有计算[Cust_SaleWren_QuoteOther_Money]！请检查。";
    QTest::newRow("no date") << false << "" << QVariantList{1.0}
                             << "请选择 [Cust_SaleWren_QuoteMe_Date]";
    // A quote without lines is refused with the same message as one with an uncalculated line.
    QTest::newRow("no lines refused") << false << "2026-12-17" << QVariantList{} << own;
    QTest::newRow("uncalculated line") << true << "2026-12-17" << QVariantList{1.0, QVariant()}
                                       << other;
    QTest::newRow("quantity 0 line passes") << false << "2026-12-17" << QVariantList{0.0, 3.0}
                                            << "";
}

void TestSubRecordRules::quoteCheck()
{
    QFETCH(bool, competitor);
    QFETCH(QString, date);
    QFETCH(QVariantList, money);
    QFETCH(QString, expected);
    // The qualification is needed: inside this class the plain name finds the test slot of the
    // same name, not the rule.
    QCOMPARE(CustomerRules::quoteCheck(competitor, date, money, 0, bracket), expected);
}

void TestSubRecordRules::contractCheckOrder()
{
    ContractEntries e{"C1", "李四", "2026-12-01", "2026-12-02", "销售合同", "admin", "HT0007"};
    bool asked = false;
    const auto taken = [&] {
        asked = true;
        return 1;
    };
    // With every entry filled the callback is reached, and its answer of 1 means the contract
    // number is taken.
    QCOMPARE(contractCheck(e, taken, bracket), QString("该 HT0007 已经存在！请检查。"));
    QVERIFY(asked);
    QCOMPARE(contractCheck(e, [] { return 0; }, bracket), QString());
    e.saleMan.clear();
    e.contact.clear();
    // Reset because the first call set it. Contact and salesman are both empty now: the contact is
    // reported first, and the number is not looked up at all.
    asked = false;
    QCOMPARE(contractCheck(e, taken, bracket), QString("请选择 [Cust_Contract_Bond_Man_Name]！"));
    QVERIFY(!asked);
}

void TestSubRecordRules::smallEditorsCheckOrder()
{
    QCOMPARE(stopCheck("", "", bracket), QString("请选择 [Cust_StopReason_Name]"));
    QCOMPARE(stopCheck("倒闭", "", bracket), QString("请选择 [Cust_Stop_DateTime]"));
    QCOMPARE(stopCheck("倒闭", "2026-12-17", bracket), QString());

    // This caption is fixed in the rule and does not go through the caption function, so it
    // appears without brackets.
    QCOMPARE(revisitCheck({"", "", "", ""}, bracket), QString("请选择 经手人"));
    QCOMPARE(revisitCheck({"admin", "2026-12-17", "", ""}, bracket),
             QString("请选择 [Cust_ReVisit_Type]"));
    QCOMPARE(revisitCheck({"admin", "2026-12-17", "电话", ""}, bracket),
             QString("请填写 [Cust_ReVisit_Content]"));

    // Only the first entry is filled, so the state is the next one checked. In the call below just
    // the content is missing, which shows that the earlier entries passed.
    QCOMPARE(serviceCheck({"admin", "", "", "", "", ""}, bracket),
             QString("请选择 [Cust_Service_State]"));
    QCOMPARE(serviceCheck({"admin", "处理中", "咨询", "电话", "2026-12-17", ""}, bracket),
             QString("填写 [Cust_Service_Content]"));

    QCOMPARE(opportunityCheck({"A", "", "", ""}, bracket), QString("请输入 [Cust_SaleWren_State]！"));
    // The third entry is filled and the fourth is empty, so the bargain date asked for here is the
    // fourth.
    QCOMPARE(opportunityCheck({"A", "B", "2026-12-01", ""}, bracket),
             QString("请选择 [Cust_SaleWren_BargainDate]！"));
}

KESTREL_CLIENT_TEST_MAIN(TestSubRecordRules)
#include "tst_SubRecordRules.moc"
