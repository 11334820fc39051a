// The channel analysis rules without a window: the classification list's grouping names,
// the follow-up conditions, the month grouping per database kind and the ratio column.
#include <ChannelRules.h>

#include <AnalyseRawForms.h>
#include <DataSet.h>

#include <QTest>

using kestrel::DataField;
using kestrel::DataSet;
using kestrel::FieldKind;

// Checks the ChannelRules functions on plain values and in-memory data sets, with no window,
// client or database. The data-driven tests read their cases from the matching _data() method,
// whose column names must agree with the QFETCH names. Conditions and ratios are compared as
// finished lists, so order counts as well as content.
class TestChannelRules : public QObject
{
    Q_OBJECT
private slots:
    void classItems_data();
    void classItems();
    void followUp_data();
    void followUp();
    void monthGroup();
    void ratios_data();
    void ratios();
};

void TestChannelRules::classItems_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("field");
    // The rows sit on the edges of the list: its first entry, the last fixed one, and the first
    // and last custom ones. A custom caption carries the index, its column the index less 6: entry
    // 7 is Select1, entry 12 is Select6.
    QTest::newRow("first") << 0 << "渠道等级"
                           << "Channel_Rate_Name";
    QTest::newRow("region") << 6 << "区域"
                            << "Channel_Region_Name";
    QTest::newRow("custom 7") << 7 << "自定义7"
                              << "Base_Channel_Select1_Name";
    QTest::newRow("custom 12") << 12 << "自定义12"
                               << "Base_Channel_Select6_Name";
}

void TestChannelRules::classItems()
{
    QFETCH(int, index);
    QFETCH(QString, caption);
    QFETCH(QString, field);
    const QList<ChannelRules::ClassItem> items = ChannelRules::classItems();
    // Checked before at(index), which needs an index within the list.
    QCOMPARE(items.size(), 13);
    QCOMPARE(items.at(index).caption, caption);
    QCOMPARE(items.at(index).groupField, field);
}

void TestChannelRules::followUp_data()
{
    QTest::addColumn<QStringList>("lists"); // way, nature, person
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QVariantList>("values");
    // The "[全部]" entry stands for no restriction, so a list set to it must add neither a field nor
    // a value.
    const QString all = AnalyseRules::allItem();
    QTest::newRow("all three [全部]: the base's only")
        << QStringList{all, all, all} << "Base" << QVariantList{"x"};
    // The skipped nature leaves no gap: fields and values both go from way straight to person. The
    // apostrophe in O'Li stays single, as the name travels as a value and not as SQL text.
    QTest::newRow("way and person")
        << QStringList{"电话", all, "O'Li"}
        << "Base,Cust_Keep.Cust_Fashion_Name,Cust_Keep.User_Sale_Man_Name"
        << QVariantList{"x", "电话", "O'Li"};
    QTest::newRow("nature") << QStringList{all, "初次", all}
                            << "Base,Cust_Keep.Cust_FashNature_Name" << QVariantList{"x", "初次"};
}

void TestChannelRules::followUp()
{
    QFETCH(QStringList, lists);
    QFETCH(QString, fields);
    QFETCH(QVariantList, values);
    AnalyseRules::Conditions c;
    // A condition that is already there shows that appendFollowUp() adds behind it and does not
    // start the list afresh.
    c.append(QStringLiteral("Base"), QStringLiteral("x"));
    ChannelRules::appendFollowUp(c, {lists[0], lists[1], lists[2]});
    QCOMPARE(c.fields(), fields);
    QCOMPARE(c.filled(), values);
}

void TestChannelRules::monthGroup()
{
    // Both spellings keep the first seven characters, so a time such as 2024-01-15 is grouped
    // under 2024-01.
    QCOMPARE(ChannelRules::monthGroup(1), QStringLiteral("left(Channel_RegTime,7)"));
    QCOMPARE(ChannelRules::monthGroup(0), QStringLiteral("substr(Channel_RegTime,1,7)"));
    // Both texts must also be recognised as the channelMonth form, so a change to monthGroup() has
    // to be matched in AnalyseRawForms.
    for (int kind : {0, 1})
        QVERIFY(kestrel::AnalyseRawForms::isComposed(QStringLiteral("channelMonth"),
                                                     ChannelRules::monthGroup(kind)));
}

void TestChannelRules::ratios_data()
{
    QTest::addColumn<QVariantList>("counts");
    QTest::addColumn<QStringList>("texts");
    // The sum is 4, so 2 gives 2/4 = 50.00% and each 1 gives 25.00%.
    QTest::newRow("shares of the sum")
        << QVariantList{2, 1, 1} << QStringList{"50.00%", "25.00%", "25.00%"};
    // Each share is rounded on its own, and the column may add up to 99.99%; no row takes up the
    // difference.
    QTest::newRow("thirds round") << QVariantList{1, 1, 1}
                                  << QStringList{"33.33%", "33.33%", "33.33%"};
    // The empty count adds nothing to the sum, which is 0 + 4, so the other row holds the full
    // 100.00%.
    QTest::newRow("empty count reads 0")
        << QVariantList{QVariant(), 4} << QStringList{"0.00%", "100.00%"};
    // With a sum of 0 there is nothing to divide by; the rows still get a text, 0.00%.
    QTest::newRow("all zero") << QVariantList{0, 0} << QStringList{"0.00%", "0.00%"};
}

void TestChannelRules::ratios()
{
    QFETCH(QVariantList, counts);
    QFETCH(QStringList, texts);
    DataSet result;
    result.setFields({DataField(QStringLiteral("GroupName"), FieldKind::Text, 20),
                      DataField(QStringLiteral("GroupCount"), FieldKind::Integer)});
    result.open();
    for (int i = 0; i < counts.size(); ++i)
        result.appendRecord({QStringLiteral("G%1").arg(i), counts[i]});
    // Handed over without fields or records: withRatios() has to set up the columns as well as
    // fill the rows.
    DataSet target;
    ChannelRules::withRatios(result, target);
    QCOMPARE(target.recordCount(), counts.size());
    QStringList got;
    for (int row = 0; row < target.recordCount(); ++row) {
        // The group name stays in the first column and the rows keep their order, which lets the
        // texts be compared by position.
        QCOMPARE(target.textAt(row, 0), QStringLiteral("G%1").arg(row));
        got << target.textAt(row, target.fieldIndex(ChannelRules::ratioField()));
    }
    QCOMPARE(got, texts);
}

QTEST_GUILESS_MAIN(TestChannelRules)
#include "tst_ChannelRules.moc"
