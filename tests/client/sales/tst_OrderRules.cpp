// The order windows' calculations, checks and list conditions as plain functions.
#include <OrderRules.h>

#include <QTest>

using namespace OrderRules;

// Lets the check structures travel as columns of a data-driven test; addColumn and QFETCH need
// their types known to the meta-type system.
Q_DECLARE_METATYPE(OrderRules::OrderCheck)
Q_DECLARE_METATYPE(OrderRules::PaymentCheck)

namespace {

// Stands in for the lookup of field captions. The angle brackets make visible in the expected
// messages which field name a check asked for.
QString caption(const QString& field)
{
    return QStringLiteral("<") + field + QStringLiteral(">");
}

// An order that passes all checks, with payments exactly equal to the total because that is still
// allowed. The rows of the test start from it and spoil one thing at a time.
OrderCheck passingOrder()
{
    OrderCheck c;
    c.lineCount = 1;
    c.paymentsSum = 100;
    c.orderTotal = 100;
    c.responsible = QStringLiteral("张三");
    return c;
}

// The counterpart for payments: all required entries are filled in and the balance is left at its
// default.
PaymentCheck passingPayment()
{
    PaymentCheck p;
    p.money = QStringLiteral("100");
    p.mode = QStringLiteral("现金");
    p.date = p.buildDate = QStringLiteral("2024-03-01");
    p.buildMan = p.user = QStringLiteral("张三");
    return p;
}

} // namespace

// The functions under test take plain values and return results or messages, so no client,
// database or window is needed. Where a rule has many cases, they stand as rows in the matching
// _data function.
class TestOrderRules : public QObject
{
    Q_OBJECT
private slots:
    void salesLineAndTotals();
    void lineKeepsRateAtZeroAmount();
    void lineNeedsEveryFactor();
    void purchaseLine();
    void clamps_data();
    void clamps();
    void typedTotal_data();
    void typedTotal();
    void timeSpan_data();
    void timeSpan();
    void orderCheck_data();
    void orderCheck();
    void balances_data();
    void balances();
    void paymentCheck_data();
    void paymentCheck();
    void listConditions();
    void listConditionsQuoteNames();
};

void TestOrderRules::salesLineAndTotals()
{
    // The first four members are price, discount percent, quantity and amount. 10 at 90 percent
    // times 3 is 27; without a fee the whole amount is profit and the rate is 1.
    Line line{10.0, 90.0, 3.0, {}, {}, {}, {}};
    QVERIFY(applySalesLineChange(line, LineField::Num));
    QCOMPARE(*line.money, 27.0);
    QCOMPARE(*line.profit, 27.0);
    QCOMPARE(*line.rate, 1.0);
    QCOMPARE(lineRateText(line.rate), QStringLiteral("100.00%"));

    // 27 - 7 = 20, and 20 / 27 is 74.07 percent.
    line.fee = 7.0;
    QVERIFY(applySalesLineChange(line, LineField::Fee));
    QCOMPARE(*line.profit, 20.0);
    QCOMPARE(*line.rate, 20.0 / 27.0);
    QCOMPARE(lineRateText(line.rate), QStringLiteral("74.07%"));

    // The order discount of 50 percent halves the amount to 13.5 but not the fee, so 6.5 is left.
    // The order's rate text has no percent sign, unlike that of a line.
    const Totals t = orderTotals(50, *line.money, *line.fee, std::nullopt);
    QCOMPARE(t.sumMoney, 13.5);
    QCOMPARE(t.sumFee, 7.0);
    QCOMPARE(t.sumProfit, 6.5);
    QCOMPARE(*t.sumRate, 6.5 / 13.5);
    QCOMPARE(orderRateText(t.sumRate), QStringLiteral("48.15"));

    // A typed amount runs the profit rule, not the amount rule.
    line.money = 40.0;
    QVERIFY(applySalesLineChange(line, LineField::Money));
    QCOMPARE(*line.profit, 33.0);
    QCOMPARE(*line.money, 40.0);
}

// With an amount of 0 there is no rate to compute, as it would divide by zero. The line keeps its
// earlier rate of 1, and the order totals keep the rate passed in as the last argument, here 0.25.
void TestOrderRules::lineKeepsRateAtZeroAmount()
{
    Line line{10.0, 100.0, 1.0, {}, {}, {}, {}};
    QVERIFY(applySalesLineChange(line, LineField::Price));
    line.price = 0.0;
    QVERIFY(applySalesLineChange(line, LineField::Price));
    QCOMPARE(*line.money, 0.0);
    QCOMPARE(*line.rate, 1.0);
    const Totals t = orderTotals(100, 0, 0, 0.25);
    QCOMPARE(*t.sumRate, 0.25);
}

void TestOrderRules::lineNeedsEveryFactor()
{
    // Without a price nothing can be computed: the function reports false and leaves the amount of
    // 5 as it was. A changed amount that is itself empty is refused in the same way.
    Line line{{}, 100.0, 2.0, 5.0, {}, {}, {}};
    QVERIFY(!applySalesLineChange(line, LineField::Price));
    QCOMPARE(*line.money, 5.0);
    line.money.reset();
    QVERIFY(!applySalesLineChange(line, LineField::Money));
}

void TestOrderRules::purchaseLine()
{
    // A quantity of 0 is a value like any other and yields the amount 0; a missing one would not
    // compute. With 4 pieces the amount is 25 x 0.9 x 4 = 90.
    Line line{25.0, 90.0, 0.0, {}, {}, {}, {}};
    QVERIFY(applyPurchaseLine(line));
    QCOMPARE(*line.money, 0.0);
    line.num = 4.0;
    QVERIFY(applyPurchaseLine(line));
    QCOMPARE(*line.money, 90.0);
    QCOMPARE(orderTotals(100, *line.money, 0, {}).sumMoney, 90.0);
    // Here a purchase line differs from a sales line: a missing factor also clears the amount, so
    // no outdated figure remains.
    line.price.reset();
    QVERIFY(!applyPurchaseLine(line));
    QVERIFY(!line.money);
}

void TestOrderRules::clamps_data()
{
    QTest::addColumn<int>("typed");
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("limit");
    // The percentage is held between 0 and 100, whereas the time limit has just the lower bound of
    // 0, so 200 passes there unchanged.
    QTest::newRow("above") << 200 << 100 << 200;
    QTest::newRow("below") << -5 << 0 << 0;
    QTest::newRow("inside") << 83 << 83 << 83;
}

void TestOrderRules::clamps()
{
    QFETCH(int, typed);
    QFETCH(int, percent);
    QFETCH(int, limit);
    QCOMPARE(clampPercent(typed), percent);
    QCOMPARE(clampTimeLimit(typed), limit);
}

void TestOrderRules::typedTotal_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("lines");
    QTest::addColumn<int>("agio"); // -1: none
    QTest::addColumn<QString>("error");
    QTest::newRow("250 over 300") << "250" << 300.0 << 83 << "";
    // 125 of 1000 is 12.5 percent and becomes 12, while 13.5 becomes 14: exact halves go to the
    // even neighbour. Rounding halves up would give 13 in the first case.
    QTest::newRow("half to even down") << "125" << 1000.0 << 12 << "";
    QTest::newRow("half to even up") << "135" << 1000.0 << 14 << "";
    // With a line sum of 0 a percentage would divide by zero; there is no discount then, but no
    // error either.
    QTest::newRow("no lines") << "250" << 0.0 << -1 << "";
    QTest::newRow("not a number") << "12a" << 300.0 << -1 << "金额必须是数字!";
}

void TestOrderRules::typedTotal()
{
    QFETCH(QString, text);
    QFETCH(double, lines);
    QFETCH(int, agio);
    QFETCH(QString, error);
    // Qualified because the test method of the same name hides the function inside the class.
    const TypedTotal r = OrderRules::typedTotal(text, lines);
    QCOMPARE(r.error, error);
    QCOMPARE(r.agio.value_or(-1), agio);
}

void TestOrderRules::timeSpan_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("days"); // -1: none
    QTest::addColumn<QString>("error");
    QTest::newRow("one day") << "2024-03-01"
                             << "2024-03-01" << 1 << "";
    // 2024 is a leap year, so 28 and 29 February and 1 March make 3 days, both ends included.
    QTest::newRow("over month end") << "2024-02-28"
                                    << "2024-03-01" << 3 << "";
    // An empty date is not a mistake; there is just no number of days yet.
    QTest::newRow("end empty") << "2024-03-01"
                               << "" << -1 << "";
    // Well formed, but February has no 30th, so the check has to look at the calendar and not
    // merely at the pattern.
    QTest::newRow("bad start") << "2024-02-30"
                               << "2024-03-01" << -1 << "开始日期不是有效的日期格式";
    QTest::newRow("bad end") << "2024-03-01"
                             << "x" << -1 << "结束日期不是有效的日期格式";
}

void TestOrderRules::timeSpan()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(int, days);
    QFETCH(QString, error);
    const Span s = OrderRules::timeSpan(start, end);
    QCOMPARE(s.error, error);
    QCOMPARE(s.days.value_or(-1), days);
}

void TestOrderRules::orderCheck_data()
{
    QTest::addColumn<OrderCheck>("input");
    QTest::addColumn<QString>("message");
    // Streaming into a row copies c, so it can be changed further for the next row. Where it is
    // not reset to passingOrder(), the previous fault is kept on purpose to show the purchase
    // variant.
    OrderCheck c = passingOrder();
    QTest::newRow("passes") << c << "";
    c.lineCount = 0;
    QTest::newRow("no lines") << c << "销售列表不能为空！";
    c.purchase = true;
    QTest::newRow("no purchase lines") << c << "采购列表不能为空！";
    c = passingOrder();
    c.everyLineComputed = false;
    QTest::newRow("uncomputed line")
        << c << "还有 <Product_Name> 没有计算<Sale_Order_Detail_Money>！请检查。";
    c = passingOrder();
    c.paymentsSum = 100.5;
    QTest::newRow("collections above total") << c << "收款金额不能大于销售总额！请检查。";
    c.purchase = true;
    QTest::newRow("payments above total") << c << "付款金额不能大于采购总额！请检查。";
    c = passingOrder();
    c.numberTaken = true;
    QTest::newRow("number taken") << c << "该 <Sale_Order_ID> 已经存在，请检查！";
    c = passingOrder();
    c.storedApproved = true;
    QTest::newRow("approved meanwhile") << c << "已经审核，不能修改！";
    c = passingOrder();
    c.responsible.clear();
    QTest::newRow("no responsible") << c << "请选择负责人！";
    // The responsible person is still empty here, which a purchase order accepts.
    c.purchase = true;
    QTest::newRow("purchase has none") << c << "";
}

void TestOrderRules::orderCheck()
{
    QFETCH(OrderCheck, input);
    QFETCH(QString, message);
    QCOMPARE(checkOrder(input, caption), message);
}

void TestOrderRules::balances_data()
{
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("others");
    QTest::addColumn<int>("otherCount");
    QTest::addColumn<QString>("typed"); // empty: the offered amount
    QTest::addColumn<double>("balance");
    // An empty typed amount takes the offered one: 1000 for the first payment, so 0 stays open,
    // and 0 for a later one, so 1000 - 400 = 600 stays open.
    QTest::newRow("first of 1000") << 1000.0 << 0.0 << 0 << "" << 0.0;
    QTest::newRow("second after 400") << 1000.0 << 400.0 << 1 << "" << 600.0;
    QTest::newRow("700 after 400") << 1000.0 << 400.0 << 1 << "700" << -100.0;
    // Editing the 400 to 300: the copy of the others lacks the record itself.
    QTest::newRow("400 edited to 300") << 1000.0 << 0.0 << 0 << "300" << 700.0;
    // Text that is not a number counts as 0 in the balance, leaving 600.
    QTest::newRow("not a number") << 1000.0 << 400.0 << 1 << "12a" << 600.0;
}

void TestOrderRules::balances()
{
    QFETCH(double, total);
    QFETCH(double, others);
    QFETCH(int, otherCount);
    QFETCH(QString, typed);
    QFETCH(double, balance);
    const QString amount =
        typed.isEmpty() ? QString::number(newRecordAmount(total, otherCount)) : typed;
    QCOMPARE(balanceAfter(total, others, amount), balance);
}

void TestOrderRules::paymentCheck_data()
{
    QTest::addColumn<PaymentCheck>("input");
    QTest::addColumn<QString>("message");
    PaymentCheck p = passingPayment();
    QTest::newRow("passes") << p << "";
    p.balance = -100;
    QTest::newRow("negative balance") << p << "<Sale_Gathering_Balance> 不能为负数，请检查！";
    p = passingPayment();
    p.money.clear();
    QTest::newRow("no money") << p << "请输入 <Sale_Gathering_Money>";
    p = passingPayment();
    p.user.clear();
    QTest::newRow("no collector") << p << "请选择收款人！";
    // The collector is still missing from the row before; a purchase payment does not ask for one
    // but does ask for its maker, as the next row shows.
    p.purchase = true;
    QTest::newRow("purchase has no collector") << p << "";
    p.buildMan.clear();
    QTest::newRow("purchase maker") << p << "请选择 <Stock_Gathering_Build_Man>";
    p = passingPayment();
    p.storedApproved = true;
    QTest::newRow("approved meanwhile") << p << "已经审核，不能修改！";
}

void TestOrderRules::paymentCheck()
{
    QFETCH(PaymentCheck, input);
    QFETCH(QString, message);
    QCOMPARE(checkPayment(input, caption), message);
}

void TestOrderRules::listConditions()
{
    // Even with no filter chosen, the list is limited to the users of the department plus the
    // current user. The names form one quoted list as a single value, and the field name carries
    // the trailing "in" as its operator.
    ListQuery all;
    all.departmentUsers = {QStringLiteral("李四")};
    all.currentUser = QStringLiteral("张三");
    Conditions c = buildConditions(all);
    QCOMPARE(c.fields, QStringLiteral("User_Sale_Man.User_Sale_Man_Namein"));
    QCOMPARE(c.values, QVariantList{QStringLiteral("'李四','张三'")});

    // A chosen filter is put in front of the user condition, and its value stands at the same
    // place in values as its field in fields.
    ListQuery maker = all;
    maker.maker = QStringLiteral("王五");
    c = buildConditions(maker);
    QVERIFY(c.fields.startsWith(QStringLiteral("sale_order.Sale_Order_MadeMan,")));
    QCOMPARE(c.values.first().toString(), QStringLiteral("王五"));

    ListQuery march = all;
    march.period = QStringLiteral("本月");
    march.from = QDate(2024, 3, 1);
    // The last day is meant to be included, so the upper bound becomes "before 1 April" instead of
    // "up to 31 March".
    march.to = QDate(2024, 3, 31);
    march.region = QStringLiteral("华东");
    march.country = QStringLiteral("中国");
    march.province = QStringLiteral("江苏");
    c = buildConditions(march);
    QCOMPARE(c.fields, QStringLiteral("Base_Cust_Region.Base_Cust_Region_Name,"
                                      "Base_Cust_Area.Base_Cust_Area_Country,"
                                      "Base_Cust_Area.Base_Cust_Area_Province,"
                                      "Sale_Order_Date>=,Sale_Order_Date<,"
                                      "User_Sale_Man.User_Sale_Man_Namein"));
    // Skips the values for region, country and province, which precede the two dates.
    QCOMPARE(c.values.mid(3, 2),
             (QVariantList{QStringLiteral("2024-03-01"), QStringLiteral("2024-04-01")}));

    ListQuery one = all;
    one.department = QStringLiteral("销售部");
    // A chosen salesperson replaces the list of users: one plain comparison by name remains and no
    // "in" condition.
    one.salesperson = QStringLiteral("李四");
    c = buildConditions(one);
    QCOMPARE(c.fields, QStringLiteral("User_Sale_Man.User_Sale_Man_Name"));
}

void TestOrderRules::listConditionsQuoteNames()
{
    ListQuery q;
    // The apostrophe is doubled because the names are placed inside quoted SQL text. The empty
    // current user adds no entry to the list.
    q.departmentUsers = {QStringLiteral("O'Brien")};
    Conditions c = buildConditions(q);
    QCOMPARE(c.values, QVariantList{QStringLiteral("'O''Brien'")});
    // With no names at all the condition remains and carries kNoUser. Dropping it would lift the
    // limit to certain users.
    q.departmentUsers.clear();
    c = buildConditions(q);
    QCOMPARE(c.values, QVariantList{kNoUser});
}

QTEST_GUILESS_MAIN(TestOrderRules)
#include "tst_OrderRules.moc"
