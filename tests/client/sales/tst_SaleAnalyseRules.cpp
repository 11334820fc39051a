// The condition lists and query parameters of the sales analysis and of the receivables and
// payables query, apart from any window.
#include <AnalyseRawForms.h>
#include <AnalyseRules.h>
#include <ClientError.h>

#include <QTest>

using namespace AnalyseRules;

namespace {

// Filter fields left at this value add no condition: with all six of them set to it in
// allFilters(), the expected lists below hold the date bounds and the list of people but no
// region, city or department.
const QString kAll = QStringLiteral("[全部]");

// Each entry serves a case: D1 has two visible users, one with a quote in the name so that
// escaping shows, D2 has one, and D3 has none. The current user "Me" is missing from the visible
// list, so a result shows whether it was added separately.
People people()
{
    People p;
    p.departments = {{QStringLiteral("D1"), QStringLiteral("销售部")},
                     {QStringLiteral("D2"), QStringLiteral("财务部")},
                     {QStringLiteral("D3"), QStringLiteral("空部门")}};
    p.visible = {{QStringLiteral("D1"), QStringLiteral("Wang")},
                 {QStringLiteral("D1"), QStringLiteral("O'Li")},
                 {QStringLiteral("D2"), QStringLiteral("Zhou")}};
    p.currentUser = QStringLiteral("Me");
    return p;
}

// Every choice stands at "all" and only the date range narrows. The range ends on 31 March so that
// an exclusive upper bound has to roll over into the next month.
FilterValues allFilters()
{
    FilterValues f;
    f.region = f.country = f.province = f.city = f.department = f.salesman = kAll;
    f.period = QStringLiteral("自定义");
    f.from = QDate(2024, 3, 1);
    f.to = QDate(2024, 3, 31);
    // No expected list contains this column. If the builder took its date field from here, the
    // comparison of fields() would fail in every row of salesConditions.
    f.dateField = QStringLiteral("Cust_RegTime"); // the window sets its own
    return f;
}

// Type A covers P1 and P2, type B covers P3, and type C, which one row asks for, has no product at
// all.
const QList<ProductRow> kProducts = {{QStringLiteral("P1"), QStringLiteral("A")},
                                     {QStringLiteral("P2"), QStringLiteral("A")},
                                     {QStringLiteral("P3"), QStringLiteral("B")}};

} // namespace

// Most tests compare Conditions, whose fields() and filled() must stay in step, or a GroupQuery,
// whose paramNames and paramValues must. Order is therefore part of what is checked, not just
// content.
class TestSaleAnalyseRules : public QObject
{
    Q_OBJECT
private slots:
    void salesConditions_data();
    void salesConditions();
    void longestListFillsEverySlot();
    void productTravelsAsParameter_data();
    void productTravelsAsParameter();
    void labelsFollowTheDatabaseKind();
    void moneyConditions_data();
    void moneyConditions();
    void unknownDepartmentIsRefused();
    void moneyParametersAreLiterals();
};

// Each row states the complete field list but only the values after the first three, because the
// two dates and the people are the same in every row and are checked in the test body.
void TestSaleAnalyseRules::salesConditions_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("ranking");
    QTest::addColumn<QString>("productType");
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QVariantList>("added"); // values after the base's

    // fields() joins each column with its operator and separates the entries by commas, so
    // "Namein" is the column User_Sale_Man_Name followed by the operator "in".
    const QString base = QStringLiteral("Sale_Order_Date>=,Sale_Order_Date<,"
                                        "User_Sale_Man.User_Sale_Man_Namein");
    const QString contractBase = QStringLiteral("Cust_Contract_InureDate>=,"
                                                "Cust_Contract_InureDate<,"
                                                "User_Sale_Man.User_Sale_Man_Namein");
    QTest::newRow("product is a condition on the order lines")
        << int(kOrderLinesPage) << 0 << kAll << QStringLiteral("螺栓")
        << base + ",customers.Cust_Name,Product_Name" << QVariantList{"甲", "螺栓"};
    QTest::newRow("product is a condition of the department ranking")
        << int(kSalesRankingPage) << int(kRankDepartments) << kAll << QStringLiteral("螺栓")
        << base + ",customers.Cust_Name,Product_Name" << QVariantList{"甲", "螺栓"};
    // The product given here must not appear among the conditions. productTravelsAsParameter
    // checks the other half, that salesRankingQuery hands it over as a parameter for this ranking.
    QTest::newRow("customer ranking takes the product as parameter, not condition")
        << int(kSalesRankingPage) << int(kRankCustomers) << kAll << QStringLiteral("螺栓")
        << base + ",customers.Cust_Name" << QVariantList{"甲"};
    QTest::newRow("trend: product not sent")
        << int(kSalesTrendPage) << 0 << kAll << QStringLiteral("螺栓")
        << base + ",customers.Cust_Name" << QVariantList{"甲"};
    QTest::newRow("classification: product not a condition")
        << int(kSalesClassPage) << 0 << kAll << QStringLiteral("螺栓")
        << base + ",customers.Cust_Name" << QVariantList{"甲"};
    // A product type is resolved through kProducts into the ids of its products: "A" becomes the
    // quoted list 'P1','P2' for an "in" condition on Product_ID.
    QTest::newRow("type with products")
        << int(kSalesSummaryPage) << 0 << QStringLiteral("A") << QString()
        << base + ",customers.Cust_Name,Product_IDin" << QVariantList{"甲", "'P1','P2'"};
    // No product has type C. The condition is kept with a placeholder id, since dropping it would
    // show all products and an empty "in ()" is not valid standard SQL.
    QTest::newRow("type without products gives the placeholder")
        << int(kSalesSummaryPage) << 0 << QStringLiteral("C") << QString()
        << base + ",customers.Cust_Name,Product_IDin"
        << QVariantList{"甲", "'{83087C91-E0BA-4F32-8BB2-9E291413ECDA}'"};
    // Both a type and a product are set, yet only the customer is added, and the date column
    // changes to the contract's own.
    QTest::newRow("contract pages: only the customer of the added inputs")
        << int(kContractTopPage) << 0 << QStringLiteral("A") << QStringLiteral("螺栓")
        << contractBase + ",customers.Cust_Name" << QVariantList{"甲"};
}

void TestSaleAnalyseRules::salesConditions()
{
    QFETCH(int, page);
    QFETCH(int, ranking);
    QFETCH(QString, productType);
    QFETCH(QString, product);
    QFETCH(QString, fields);
    QFETCH(QVariantList, added);
    SalesFilter sales;
    sales.page = page;
    sales.ranking = ranking;
    sales.customer = QStringLiteral("甲");
    sales.productType = productType;
    // These two stand at "all" and the order line number stays unset, so none of the three may add
    // a field to any row.
    sales.maker = sales.personInCharge = kAll;
    sales.product = product;
    const Conditions c = buildSalesConditions(allFilters(), people(), sales, kProducts);
    QCOMPARE(c.fields(), fields);
    // The first three values belong to the shared base, so the row's own values start at index 3.
    QCOMPARE(c.filled().mid(3), added);
    QCOMPARE(c.filled().at(0).toString(), QStringLiteral("2024-03-01"));
    // The filter ends on 2024-03-31, but the condition is "<", so the bound is the following day.
    // That keeps records of 31 March that carry a time of day.
    QCOMPARE(c.filled().at(1).toString(), QStringLiteral("2024-04-01"));
    // With no department or salesperson chosen, the list holds all visible users and then the
    // current one. The quote in O'Li is doubled because the names are written as SQL literals.
    QCOMPARE(c.filled().at(2).toString(), QStringLiteral("'Wang','O''Li','Zhou','Me'"));
    // The number of slots stays the same however few conditions are filled, as these rows fill at
    // most five.
    QCOMPARE(c.slotValues().size(), kConditionSlots);
}

// Sets every filter that can add a condition to this page, so that the list reaches its full
// length. Another condition added to the builder would need a further slot, and this test would
// show it.
void TestSaleAnalyseRules::longestListFillsEverySlot()
{
    FilterValues f = allFilters();
    f.region = QStringLiteral("华南");
    f.country = QStringLiteral("中国");
    f.province = QStringLiteral("广东");
    f.city = QStringLiteral("广州");
    // Department and salesperson are both set, but only the salesperson appears in the expected
    // list, compared by name instead of through an "in" list.
    f.department = QStringLiteral("销售部");
    f.salesman = QStringLiteral("Wang");
    SalesFilter sales;
    sales.customer = QStringLiteral("甲");
    sales.orderLineNumber = QStringLiteral("B-7");
    sales.productType = QStringLiteral("A");
    sales.maker = QStringLiteral("O'Li");
    sales.personInCharge = QStringLiteral("Wang");
    sales.product = QStringLiteral("螺栓");
    const Conditions c = buildSalesConditions(f, people(), sales, kProducts);
    // index() counts from zero, so this value means that the last slot is in use.
    QCOMPARE(c.index(), kConditionSlots - 1);
    QCOMPARE(c.fields(),
             QStringLiteral("Base_Cust_Region.Base_Cust_Region_Name,"
                            "Base_Cust_Area.Base_Cust_Area_Country,"
                            "Base_Cust_Area.Base_Cust_Area_Province,"
                            "Base_Cust_Area.Base_Cust_Area_City,Sale_Order_Date>=,"
                            "Sale_Order_Date<,User_Sale_Man.User_Sale_Man_Name,"
                            "customers.Cust_Name,sale_order_detail.Sale_Order_Detail_Number,"
                            "Product_IDin,Sale_Order_MadeMan,Sale_Order.User_Sale_Man_Name,"
                            "Product_Name"));
    // The product is the last condition added, so finding it in the last slot shows that nothing
    // was cut off or shifted.
    QCOMPARE(c.slotValues().last().toString(), QStringLiteral("螺栓"));
}

void TestSaleAnalyseRules::productTravelsAsParameter_data()
{
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("fragment");
    // The fragment brings its own leading " and ", so it can follow an existing condition in the
    // query text. As it is text and not a bound value, the quote in O'Ring has to be doubled.
    QTest::newRow("a product") << QStringLiteral("O'Ring")
                               << QStringLiteral(" and Sale_Order_Detail.Product_Name='O''Ring'");
    // Without a product the parameter is still sent, with empty text, so the number of values
    // keeps matching the names.
    QTest::newRow("no product: empty text") << QString() << QString();
}

void TestSaleAnalyseRules::productTravelsAsParameter()
{
    QFETCH(QString, product);
    QFETCH(QString, fragment);
    // One base name yields three of the parameters: "Base_Cust_Rate" gives the name column, the id
    // column and the table itself.
    const ClassItem rate{QStringLiteral("等级"), QStringLiteral("Base_Cust_Rate"), true};
    const GroupQuery byClass = salesClassQuery(rate, product);
    QCOMPARE(byClass.queryName, QStringLiteral("qel_QuerySale_SalesType"));
    QCOMPARE(byClass.paramNames, QStringLiteral("&FieldName,&FieldID,&TableName,&Product_Name"));
    QCOMPARE(byClass.paramValues, (QVariantList{"Base_Cust_Rate_Name", "Base_Cust_Rate_ID",
                                                "Base_Cust_Rate", fragment}));
    const GroupQuery customers = salesRankingQuery(kRankCustomers, product);
    QCOMPARE(customers.paramValues, QVariantList{fragment});
    // These rankings take no parameter. For departments, salesConditions shows the product going
    // in as a condition instead.
    for (int ranking : {int(kRankDepartments), int(kRankPeople), int(kRankProducts)})
        QVERIFY(salesRankingQuery(ranking, product).paramNames.isEmpty());
}

// The second argument of the trend queries selects the SQL expression for the database kind. A
// quarter needs such an expression for contracts, while the sales quarter query takes no
// parameter.
void TestSaleAnalyseRules::labelsFollowTheDatabaseKind()
{
    using kestrel::AnalyseRawForms;
    QCOMPARE(salesTrendQuery(kTrendWeek, 0).paramValues,
             QVariantList{AnalyseRawForms::salesWeek(0)});
    QCOMPARE(salesTrendQuery(kTrendWeek, 1).paramValues,
             QVariantList{AnalyseRawForms::salesWeek(1)});
    QVERIFY(salesTrendQuery(kTrendQuarter, 0).paramNames.isEmpty());
    QCOMPARE(contractTrendQuery(kTrendQuarter, 1).paramValues,
             QVariantList{AnalyseRawForms::contractQuarter(1)});
    QCOMPARE(contractTopQuery(kRankPeople).paramValues,
             QVariantList{"User_Sale_Man.User_Sale_Man_Name"});
    // Equal captions still map by place.
    const QList<ClassItem> items =
        contractClassItems([](const QString&) { return QStringLiteral("自定义"); });
    // All captions are the same here, so a lookup by caption could not tell the items apart. The
    // third item must still lead to the second custom column.
    QCOMPARE(contractClassQuery(items.at(2)).paramValues,
             QVariantList{"Cust_Contract_SelectCustom2Name"});
}

void TestSaleAnalyseRules::moneyConditions_data()
{
    QTest::addColumn<bool>("payables");
    QTest::addColumn<QString>("department");
    QTest::addColumn<QString>("salesman");
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QString>("people"); // the salesperson value

    // Unlike the sales conditions, this list leaves out "Me", and the upper date is compared with
    // "<=".
    QTest::newRow("no department: every visible user, not the current one")
        << false << QString() << QString() << QString()
        << QStringLiteral("sale_order_date>=,sale_order_date<=,User_Sale_Man_Namein")
        << QStringLiteral("'Wang','O''Li','Zhou'");
    // payables switches the date column to that of the stock orders, and a customer name adds a
    // pattern condition after the people.
    QTest::newRow("department: its visible users")
        << true << QStringLiteral("销售部") << QString() << QStringLiteral("甲")
        << QStringLiteral("Stock_Order_Date>=,Stock_Order_Date<=,User_Sale_Man_Namein,"
                          "%Cust_Name%")
        << QStringLiteral("'Wang','O''Li'");
    QTest::newRow("department nobody visible belongs to: the placeholder")
        << false << QStringLiteral("空部门") << QString() << QString()
        << QStringLiteral("sale_order_date>=,sale_order_date<=,User_Sale_Man_Namein")
        << QStringLiteral("'{83087C91-E0BA-4F32-8BB2-9E291413ECDA}'");
    // A chosen salesperson takes precedence over the department. The operator is then no longer
    // "in", so the value is the plain name without quotes.
    QTest::newRow("salesperson chosen")
        << false << QStringLiteral("销售部") << QStringLiteral("Wang") << QString()
        << QStringLiteral("sale_order_date>=,sale_order_date<=,User_Sale_Man_Name")
        << QStringLiteral("Wang");
}

void TestSaleAnalyseRules::moneyConditions()
{
    QFETCH(bool, payables);
    QFETCH(QString, department);
    QFETCH(QString, salesman);
    QFETCH(QString, customer);
    QFETCH(QString, fields);
    QFETCH(QString, people);
    MoneyFilter f;
    f.payables = payables;
    f.from = QDate(1900, 1, 1);
    f.to = QDate(2050, 12, 31);
    f.department = department;
    f.salesman = salesman;
    f.customer = customer;
    // The leading "::" is needed because the fetched variable people hides the function of the
    // same name.
    const Conditions c = buildMoneyConditions(f, ::people());
    QCOMPARE(c.fields(), fields);
    // The to-date itself is the upper bound.
    QCOMPARE(c.filled().mid(0, 3), (QVariantList{"1900-01-01", "2050-12-31", people}));
    // The list is padded to a fixed length even when just three or four conditions are filled.
    QCOMPARE(paddedValues(c, kMoneyConditionSlots).size(), kMoneyConditionSlots);
}

// A department name that is not in the list raises an error. That differs from an empty name,
// which means no restriction, and from a known department without visible users, which gives the
// placeholder.
void TestSaleAnalyseRules::unknownDepartmentIsRefused()
{
    MoneyFilter f;
    f.department = QStringLiteral("不存在");
    try {
        buildMoneyConditions(f, people());
        QFAIL("no error");
    } catch (const ClientError&) {
        // std::current_exception() yields the error only while it is being handled, so the text
        // has to be read inside the catch block.
        QCOMPARE(ClientError::textOf(std::current_exception()), QStringLiteral("无法定位部门"));
    }
}

// The values carry their own quotes, with inner ones doubled, so G'1 becomes 'G''1' and can be
// placed in the query text as it stands.
void TestSaleAnalyseRules::moneyParametersAreLiterals()
{
    const GroupQuery q = moneyQuery(true, QStringLiteral("G'1"), QStringLiteral("U1"));
    QCOMPARE(q.queryName, QStringLiteral("pmx_QueryStockMoney"));
    QCOMPARE(q.paramNames, QStringLiteral("&right_module_id,&user_sale_man_id"));
    QCOMPARE(q.paramValues, (QVariantList{"'G''1'", "'U1'"}));
}

QTEST_GUILESS_MAIN(TestSaleAnalyseRules)
#include "tst_SaleAnalyseRules.moc"
