// The goods windows' checks and filters as plain functions.
#include <GoodsRules.h>

#include <QTest>

using Op = GoodsRules::Operation;

namespace {

// Wraps the field name it is given, so an expected message such as "请输入<Product_Name>" shows which
// field the rule asked for, independent of any display text.
QString caption(const QString& field)
{
    return QStringLiteral("<") + field + QStringLiteral(">");
}

// A product that passes every rule. Each row of productCheck changes at most one field of it, so a
// refusal can come only from that field or from the duplicate count.
GoodsRules::ProductInput validProduct()
{
    GoodsRules::ProductInput p;
    p.name = QStringLiteral("螺栓");
    p.typeText = QStringLiteral("五金");
    // Prices and storage limits are text, as an input field delivers them, which lets the rows
    // also try empty and non-numeric values. Equal lower and upper values are accepted.
    p.stockTiptopPrice = p.stockStandardPrice = p.saleLowestPrice = p.saleStandardPrice =
        p.lowestStorage = p.tiptopStorage = QStringLiteral("1");
    return p;
}

} // namespace

// Each rule gets all it needs as arguments, including the caption function and the number of
// duplicates, so no database or window takes part and the tests share no state. The check
// functions return the message to show, and an empty text means the input passed. Most tests come
// as a pair, where the _data method lists the cases and its partner makes the one call and
// compares.
class TestGoodsRules : public QObject
{
    Q_OBJECT
private slots:
    void adjustmentCheck_data();
    void adjustmentCheck();
    void adjustmentCount();
    void productCheck_data();
    void productCheck();
    void productTypeCheck_data();
    void productTypeCheck();
    void productFilter_data();
    void productFilter();
    void adjustmentFilter_data();
    void adjustmentFilter();
    void typeTreeChoices();
};

// The operation travels as an int column and is cast back to Op in adjustmentCheck. Each refused
// row breaks a single rule and keeps the other inputs valid, so the expected message belongs to
// that rule alone.
void TestGoodsRules::adjustmentCheck_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<double>("stock");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("message");
    const QString ok;
    QTest::newRow("no operation") << int(Op::None) << 5 << 10.0 << "r"
                                  << "请选择操作类型！";
    QTest::newRow("zero increase") << int(Op::Increase) << 0 << 10.0 << "r"
                                   << "调整数量不能为0，请检查！";
    QTest::newRow("zero decrease") << int(Op::Decrease) << 0 << 10.0 << "r"
                                   << "调整数量不能为0，请检查！";
    // The stock is an inclusive limit: taking 10 from 10 leaves 0 and passes, while 11 in the next
    // row would leave -1 and is refused.
    QTest::newRow("decrease equal to stock") << int(Op::Decrease) << 10 << 10.0 << "r" << ok;
    QTest::newRow("decrease one more") << int(Op::Decrease) << 11 << 10.0 << "r"
                                       << "调整的数量不能大于库存量，请检查！";
    // The stock limits decreases only; the same 11 against a stock of 10 is fine as an increase.
    QTest::newRow("increase beyond stock") << int(Op::Increase) << 11 << 10.0 << "r" << ok;
    QTest::newRow("empty reason") << int(Op::Increase) << 1 << 0.0 << ""
                                  << "请填写调整原因！";
    // Two spaces pass as a reason because only an empty text is refused. The product name is
    // stricter: there, blanks count as missing.
    QTest::newRow("blank reason counts") << int(Op::Increase) << 1 << 0.0 << "  " << ok;
}

void TestGoodsRules::adjustmentCheck()
{
    QFETCH(int, operation);
    QFETCH(int, quantity);
    QFETCH(double, stock);
    QFETCH(QString, reason);
    QFETCH(QString, message);
    QCOMPARE(GoodsRules::checkAdjustment(Op(operation), quantity, stock, reason), message);
}

// The count carries the sign, so the new stock is always the old stock plus the count: 5 with a
// decrease of 3 gives 5 + (-3) = 2.
void TestGoodsRules::adjustmentCount()
{
    QCOMPARE(GoodsRules::adjustmentCount(Op::Increase, 3), 3.0);
    QCOMPARE(GoodsRules::adjustmentCount(Op::Decrease, 3), -3.0);
}

// The field column names the member to overwrite with value; an empty field leaves the valid
// product as it is.
void TestGoodsRules::productCheck_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("duplicates");
    QTest::addColumn<QString>("message");
    QTest::newRow("valid") << ""
                           << "" << 0 << "";
    QTest::newRow("blank name") << "name"
                                << "  " << 0 << "请输入<Product_Name>";
    QTest::newRow("no type") << "type"
                             << "" << 0 << "请选择<Product_Type_Name>";
    QTest::newRow("negative price") << "stockStandardPrice"
                                    << "-0.5" << 0 << "<Stock_Standard_Price>不能为负数！请检查。";
    // Zero is allowed and anything below it is refused, as -0.5 in the row above shows.
    QTest::newRow("zero price") << "saleLowestPrice"
                                << "0" << 0 << "";
    // An empty number has its own message asking for input, whereas text that is no number, in the
    // next row, gets the same message as a negative one.
    QTest::newRow("empty price") << "saleStandardPrice"
                                 << "" << 0 << "请输入<Sale_Standard_Price>";
    QTest::newRow("not a number") << "tiptopStorage"
                                  << "abc" << 0 << "<Product_Tiptop_Storage>不能为负数！请检查。";
    QTest::newRow("duplicate") << ""
                               << "" << 1 << "'螺栓' 已经存在，请检查！";
    // The rule sees only a number, so whether a stored name is the product's own must already be
    // settled by whoever counts; 0 then passes.
    QTest::newRow("own name") << ""
                              << "" << 0 << "";
}

void TestGoodsRules::productCheck()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(int, duplicates);
    QFETCH(QString, message);
    GoodsRules::ProductInput p = validProduct();
    // A field name without a branch here would leave the product valid, so a row for another field
    // needs its own branch.
    if (field == "name")
        p.name = value;
    else if (field == "type")
        p.typeText = value;
    else if (field == "stockStandardPrice")
        p.stockStandardPrice = value;
    else if (field == "saleLowestPrice")
        p.saleLowestPrice = value;
    else if (field == "saleStandardPrice")
        p.saleStandardPrice = value;
    else if (field == "tiptopStorage")
        p.tiptopStorage = value;
    int asked = 0;
    // Captures by reference so that the number of calls can be read afterwards. "blank name" must
    // end with 0 calls, "duplicate" with 1.
    const QString result = GoodsRules::checkProduct(p, caption, [&](const QString&) {
        ++asked;
        return duplicates;
    });
    QCOMPARE(result, message);
    // The stored names are asked only once every other rule passed.
    QCOMPARE(asked, (message.isEmpty() || duplicates > 0) ? 1 : 0);
}

// Unlike checkProduct, this rule receives the duplicate count as a plain number, so the caller has
// counted before the name is checked for being empty.
void TestGoodsRules::productTypeCheck_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("duplicates");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << "" << 0 << "请输入<Product_Type_Name>！";
    QTest::newRow("duplicate") << "五金" << 1 << "该<Product_Type_Name>已经存在！";
    QTest::newRow("own name") << "五金" << 0 << "";
}

void TestGoodsRules::productTypeCheck()
{
    QFETCH(QString, name);
    QFETCH(int, duplicates);
    QFETCH(QString, message);
    QCOMPARE(GoodsRules::checkProductType(name, duplicates, caption), message);
}

// The first two columns are what the user filters by, the next two the row being tested.
void TestGoodsRules::productFilter_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("rowType");
    QTest::addColumn<QString>("rowName");
    QTest::addColumn<bool>("passes");
    // "[全部]" and, in the next row, an empty type both mean no restriction by type.
    QTest::newRow("nothing set") << "[全部]"
                                 << ""
                                 << "A"
                                 << "x" << true;
    QTest::newRow("empty type") << ""
                                << ""
                                << "A"
                                << "x" << true;
    // This row and the next fix the direction of the match: choosing A also lists type AB, but
    // choosing AB does not list A.
    QTest::newRow("A lists AB") << "A"
                                << ""
                                << "AB"
                                << "x" << true;
    QTest::newRow("AB not A") << "AB"
                              << ""
                              << "A"
                              << "x" << false;
    // The fragment may stand anywhere in the name: "螺" is the second character of "大螺栓".
    QTest::newRow("name fragment") << "[全部]"
                                   << "螺"
                                   << "A"
                                   << "大螺栓" << true;
    // Letter case counts, so "bolt" does not find "Bolt".
    QTest::newRow("letter case") << "[全部]"
                                 << "bolt"
                                 << "A"
                                 << "Bolt" << false;
    // The name matches but type B is not under A, so one fitting condition is not enough.
    QTest::newRow("both must hold") << "A"
                                    << "螺"
                                    << "B"
                                    << "螺栓" << false;
}

void TestGoodsRules::productFilter()
{
    QFETCH(QString, type);
    QFETCH(QString, name);
    QFETCH(QString, rowType);
    QFETCH(QString, rowName);
    QFETCH(bool, passes);
    QCOMPARE(GoodsRules::productPasses(type, name, rowType, rowName), passes);
}

// Each row sets one condition and leaves the others open, so the result depends on that condition
// alone.
void TestGoodsRules::adjustmentFilter_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("passes");
    // The row: 2006-05-17 10:00:00, 张三, 螺栓
    QTest::newRow("a month") << "2006-05"
                             << "[全部]"
                             << "" << true;
    QTest::newRow("another month") << "2006-06"
                                   << "[全部]"
                                   << "" << false;
    QTest::newRow("operator") << ""
                              << "张三"
                              << "" << true;
    QTest::newRow("other operator") << ""
                                    << "李四"
                                    << "" << false;
    // An empty operator restricts nothing, just as "[全部]" does in the month rows.
    QTest::newRow("stored name") << ""
                                 << ""
                                 << "螺" << true;
}

void TestGoodsRules::adjustmentFilter()
{
    QFETCH(QString, date);
    QFETCH(QString, op);
    QFETCH(QString, name);
    QFETCH(bool, passes);
    QCOMPARE(GoodsRules::adjustmentPasses(date, op, name, "2006-05-17 10:00:00", "张三", "螺栓"),
             passes);
}

void TestGoodsRules::typeTreeChoices()
{
    // The root makes a top-level type; the tree's filter lists the exact type only.
    QCOMPARE(GoodsRules::parentOfNewType(false, "T1"), QStringLiteral("-1"));
    // With the flag true the given type becomes the parent; with false, above, the same "T1" is
    // ignored.
    QCOMPARE(GoodsRules::parentOfNewType(true, "T1"), QStringLiteral("T1"));
    // The equality here differs from productPasses, where choosing A also lets AB through.
    QCOMPARE(GoodsRules::typeFilter("T1"), QStringLiteral("Product_Type_ID='T1'"));
    QCOMPARE(GoodsRules::deleteProductQuestion("商品", "螺栓"),
             QStringLiteral("确实要删除商品\"螺栓\"吗？"));
}

// Runs without creating an application object, so a rule tested here must not need an event loop
// or widgets.
QTEST_APPLESS_MAIN(TestGoodsRules)
#include "tst_GoodsRules.moc"
