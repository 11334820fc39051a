// The expense sheets' states, editor checks, review marks and list filter.
#include <ExpenseRules.h>

#include <DataSet.h>

#include <QTest>

using kestrel::DataField;
using kestrel::DataSet;
using kestrel::FieldKind;
using R = ExpenseRules;

// Lets a PostingFilter travel as a test data column. The macro has to stand at global scope,
// outside the unnamed namespace, and before the first use of the type in addColumn() or QFETCH.
Q_DECLARE_METATYPE(ExpenseRules::PostingFilter)

namespace {

// Wraps the field name in angle brackets, so an expected message shows which field was asked for
// its caption: Cust_Expenses_ID turns into <Cust_Expenses_ID>.
QString caption(const QString& name)
{
    return QStringLiteral("<") + name + QStringLiteral(">");
}

// Sheets: date, type, applicant, customer.
void fillSheets(DataSet& ds, const QList<QStringList>& rows)
{
    // The date is a text field too. In year-month-day form text order equals date order, so a
    // period can be compared as text.
    QList<DataField> fields;
    for (const char* f : {"Cust_Expenses_Date", "Cust_Expenses_Type_Name", "User_Sale_Man_Name",
                          "Cust_Expenses_Cust_Name"})
        fields << DataField(QString::fromLatin1(f), FieldKind::Text, 200);
    ds.setFields(fields);
    ds.open();
    // Each row must bring four cells in the order of the fields above, because they are read by
    // index.
    for (const QStringList& row : rows)
        ds.appendRecord({row[0], row[1], row[2], row[3]});
    ds.mergeChangeLog();
}

} // namespace

// Checks the rules as plain functions, without a window or a database. Each _data slot fills a
// table and Qt Test runs the slot of the same name once per row, so a new case is usually just a
// new row. Column names and types must match the QFETCH lines exactly.
class TestExpenseRules : public QObject
{
    Q_OBJECT
private slots:
    void statesAndCaptions_data();
    void statesAndCaptions();
    void reviewMarks();
    void check_data();
    void check();
    void filter_data();
    void filter();
    void accountingConditions_data();
    void accountingConditions();
};

void TestExpenseRules::statesAndCaptions_data()
{
    QTest::addColumn<bool>("submitted");
    QTest::addColumn<bool>("reviewed");
    // The state goes through the table as an int, which spares the enum a metatype declaration;
    // both sides are cast alike.
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("submit");
    QTest::addColumn<QString>("review");
    QTest::addColumn<QString>("editTitle");
    QTest::newRow("draft") << false << false << int(R::State::Draft) << "提 交"
                           << "审 核"
                           << "编辑费用";
    QTest::newRow("submitted") << true << false << int(R::State::Submitted) << "取消提交"
                               << "审 核"
                               << "编辑费用";
    QTest::newRow("reviewed") << true << true << int(R::State::Reviewed) << "取消提交"
                              << "取消审核"
                              << "查看费用";
    // A sheet reviewed but not submitted (older data) is fixed, yet offers the review.
    QTest::newRow("reviewed unsubmitted") << false << true << int(R::State::Reviewed) << "提 交"
                                          << "审 核"
                                          << "查看费用";
}

void TestExpenseRules::statesAndCaptions()
{
    QFETCH(bool, submitted);
    QFETCH(bool, reviewed);
    QFETCH(int, state);
    QFETCH(QString, submit);
    QFETCH(QString, review);
    QFETCH(QString, editTitle);
    QCOMPARE(int(R::state(submitted, reviewed)), state);
    QCOMPARE(R::submitCaption(submitted), submit);
    // The review caption needs both flags: "取消审核" appears only on a sheet that is submitted and
    // reviewed. The submit caption follows the first flag alone, the edit title and editable() the
    // second.
    QCOMPARE(R::reviewCaption(submitted, reviewed), review);
    QCOMPARE(R::editorTitle(R::EditSheet, reviewed, "费用"), editTitle);
    QCOMPARE(R::editMenuCaption(reviewed, "费用"), editTitle);
    // A new sheet keeps its title whatever the reviewed flag says, as the rows with reviewed set
    // to true show.
    QCOMPARE(R::editorTitle(R::NewSheet, reviewed, "费用"), QStringLiteral("新增费用"));
    QCOMPARE(R::editable(reviewed), !reviewed);
}

void TestExpenseRules::reviewMarks()
{
    const QDate day(2026, 3, 9);
    // The second argument is false, yet both marks come back set: a review leaves the sheet
    // submitted as well.
    const R::ReviewMarks review = R::reviewMarks(R::ReviewSheet, false, day, "王经理");
    QVERIFY(review.submitted && review.reviewed);
    QCOMPARE(review.date.toString(), QStringLiteral("2026-03-09"));
    QCOMPARE(review.reviewer.toString(), QStringLiteral("王经理"));

    // Cancelling takes back the review but not the submission. Date and reviewer come back null,
    // not empty, so that the stored columns can be cleared.
    const R::ReviewMarks cancel = R::reviewMarks(R::CancelReview, true, day, "王经理");
    QVERIFY(cancel.submitted);
    QVERIFY(!cancel.reviewed);
    QVERIFY(cancel.date.isNull() && cancel.reviewer.isNull());

    QVERIFY(R::reviewButtonVisible(R::ReviewSheet) && R::reviewButtonVisible(R::CancelReview));
    QVERIFY(!R::reviewButtonVisible(R::NewSheet) && !R::reviewButtonVisible(R::EditSheet));
    // A mode without a review step has no question to put.
    QVERIFY(R::reviewQuestion(R::EditSheet).isEmpty());
    QCOMPARE(R::reviewQuestion(R::CancelReview), QStringLiteral("确实要取消审核该费用单吗？"));
}

// The rows fix the order of the checks: number taken, date, type, amount, and last whether the
// stored sheet was reviewed. Where an early check fails, the later inputs are often wrong too,
// which shows that the first message wins.
void TestExpenseRules::check_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("type");
    QTest::addColumn<double>("amount");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<bool>("storedReviewed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("asked"); // the server questions asked, in order
    const QString d = "2026-03-09";
    QTest::newRow("passes") << d << "差旅费" << 12.5 << false << false << ""
                            << "NR";
    // Date, type and amount are wrong here as well, but only the number is reported and the second
    // question is never asked.
    QTest::newRow("number taken, nothing else asked")
        << ""
        << "" << 0.0 << true << true << "该 <Cust_Expenses_ID> 已经存在，请检查！"
        << "N";
    // The message has two spaces after 请选择, the one for the type a single space. The comparison is
    // exact, so the difference counts.
    QTest::newRow("no date") << ""
                             << "差旅费" << 1.0 << false << true << "请选择  <Cust_Expenses_Date>"
                             << "N";
    QTest::newRow("no type") << d << "" << 1.0 << false << true
                             << "请选择 <Cust_Expenses_Type_Name>"
                             << "N";
    // The stored sheet counts as reviewed in this row, yet the amount is reported: the review is
    // asked about only after the fields have passed.
    QTest::newRow("zero amount") << d << "差旅费" << 0.0 << false << true
                                 << "<Cust_Expenses_Sum_Money>不能小于或等于零！"
                                 << "N";
    QTest::newRow("negative amount")
        << d << "差旅费" << -3.0 << false << false << "<Cust_Expenses_Sum_Money>不能小于或等于零！"
        << "N";
    QTest::newRow("reviewed meanwhile")
        << d << "差旅费" << 1.0 << false << true << "已经审核，不能修改！"
        << "NR";
}

void TestExpenseRules::check()
{
    QFETCH(QString, date);
    QFETCH(QString, type);
    QFETCH(double, amount);
    QFETCH(bool, taken);
    QFETCH(bool, storedReviewed);
    QFETCH(QString, message);
    QFETCH(QString, asked);
    // Each callback adds its letter when called, so "NR" means both questions in that order and
    // "N" that the check stopped before the second.
    QString seen;
    const QString result = R::checkSheet(
        {"FY0001", date, type, amount}, caption,
        [&] {
            seen += 'N';
            return taken;
        },
        [&] {
            seen += 'R';
            return storedReviewed;
        });
    QCOMPARE(result, message);
    QCOMPARE(seen, asked);
    // A new sheet has no stored sheet to ask about.
    QVERIFY(R::checkSheet({"FY0001", "2026-03-09", "差旅费", 1}, caption, {}, {}).isEmpty());
}

void TestExpenseRules::filter_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("saleMan");
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QStringList>("dates"); // of the passing sheets, in list order
    // The entry "[全部]" and an empty customer set no condition. Of the five sheets, those of
    // 2026-02-28 and 2026-04-01 fall one day outside the period.
    QTest::newRow("period only, both days included")
        << "[全部]"
        << "[全部]"
        << "" << QStringList{"2026-03-01", "2026-03-15", "2026-03-31"};
    // The sheet of 2026-04-01 has this type too but stays out, so the type narrows the period and
    // does not replace it.
    QTest::newRow("type") << "餐费"
                          << "[全部]"
                          << "" << QStringList{"2026-03-15"};
    QTest::newRow("applicant") << "[全部]"
                               << "李四"
                               << "" << QStringList{"2026-03-31"};
    // The name holds two quotes, and both must be escaped for the filter text to stay one literal.
    QTest::newRow("customer with a quote")
        << "[全部]"
        << "[全部]"
        << "O'Brien's" << QStringList{"2026-03-01", "2026-03-31"};
    // The whole text has to be compared as a name, which no sheet has. Read as part of the
    // expression, its second half would be true for each row.
    QTest::newRow("quote that tries an operator") << "[全部]"
                                                  << "[全部]"
                                                  << "x' or '1'='1" << QStringList{};
    QTest::newRow("all criteria") << "差旅费"
                                  << "李四"
                                  << "O'Brien's" << QStringList{"2026-03-31"};
}

void TestExpenseRules::filter()
{
    QFETCH(QString, type);
    QFETCH(QString, saleMan);
    QFETCH(QString, customer);
    QFETCH(QStringList, dates);
    DataSet sheets;
    fillSheets(sheets, {{"2026-02-28", "差旅费", "张三", "O'Brien's"},
                        {"2026-03-01", "差旅费", "张三", "O'Brien's"},
                        {"2026-03-15", "餐费", "张三", "甲公司"},
                        {"2026-03-31", "差旅费", "李四", "O'Brien's"},
                        {"2026-04-01", "餐费", "李四", "O'Brien's"}});
    // setFilter() supplies the expression and setFiltered(true) switches it on. From then on
    // recordCount() and the row numbers refer to the passing sheets only.
    sheets.setFilter(
        R::sheetFilter({QDate(2026, 3, 1), QDate(2026, 3, 31), type, saleMan, customer}));
    sheets.setFiltered(true);
    QStringList passed;
    for (int row = 0; row < sheets.recordCount(); ++row)
        passed << sheets.textAt(row, sheets.indexOf(u"Cust_Expenses_Date"));
    QCOMPARE(passed, dates);
}

// Fields and values are parallel lists: the n-th comma-separated field takes the n-th value. The
// operator is written into the field name, with % on the side where the match is open, so FAcctID%
// is a prefix match.
void TestExpenseRules::accountingConditions_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<R::PostingFilter>("filter");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QString>("amount");

    const QDate from(2026, 1, 1);
    const QDate to(2026, 3, 31);
    // The four empty boxes add neither a field nor a value, which leaves three of each.
    QTest::newRow("kind 1, dates only")
        << 1 << R::PostingFilter{from, to, {}, {}, {}, {}}
        << "FAcctID%,FDate>=,FDate<=" << QVariantList{"550", "2026-01-01", "2026-03-31"}
        << "FDebit";
    // Seven fields and seven values. The order is fixed because the values are matched by
    // position.
    QTest::newRow("kind 2, every box, in the fixed order")
        << 2 << R::PostingFilter{from, to, "差旅费", "销售部", "张三", "O'Brien"}
        << "FAcctID%,FDate>=,FDate<=,%FAcctName%,%FDeptName%,%FEmplName%,%FCustName%"
        << QVariantList{"550", "2026-01-01", "2026-03-31", "差旅费", "销售部", "张三", "O'Brien"}
        << "FAmount";
    // A box filled after three empty ones moves up to fourth place, so no gap is left in either
    // list.
    QTest::newRow("kind 3: prefix 5 on ccode, dbill_date")
        << 3 << R::PostingFilter{from, to, {}, {}, {}, "甲"}
        << "ccode%,dbill_date>=,dbill_date<=,%FCustName%"
        << QVariantList{"5", "2026-01-01", "2026-03-31", "甲"} << "md";
    // One box is filled on purpose: with the link off even that must not produce a condition.
    QTest::newRow("kind 0: the link is off") << 0 << R::PostingFilter{from, to, "x", {}, {}, {}}
                                             << QString() << QVariantList{} << QString();
    QTest::newRow("kind 4: the link is off") << 4 << R::PostingFilter{from, to, {}, {}, {}, {}}
                                             << QString() << QVariantList{} << QString();
}

void TestExpenseRules::accountingConditions()
{
    QFETCH(int, kind);
    QFETCH(R::PostingFilter, filter);
    QFETCH(QString, fields);
    QFETCH(QVariantList, values);
    QFETCH(QString, amount);
    const R::Conditions c = R::postingConditions(kind, filter);
    QCOMPARE(c.fields, fields);
    QCOMPARE(c.values, values);
    QCOMPARE(R::linkAmountField(kind), amount);
    // linkOn() has to agree with postingConditions(): a kind has conditions exactly when its link
    // is on.
    QCOMPARE(R::linkOn(kind), !fields.isEmpty());
    // The load sends the account prefix alone.
    const R::Conditions load = R::accountCondition(kind);
    // The first field of the full conditions, for example FAcctID% with 550 for kind 1. For a kind
    // whose link is off, section() of an empty string is empty as well, and mid() takes no value.
    QCOMPARE(load.fields, fields.section(QLatin1Char(','), 0, 0));
    QCOMPARE(load.values, values.mid(0, values.isEmpty() ? 0 : 1));
}

// The guiless main creates no GUI application, so the rules tested here must stay free of widgets.
QTEST_GUILESS_MAIN(TestExpenseRules)
#include "tst_ExpenseRules.moc"
