/*
 * Checks two pure functions of PrintLabelRules, one that turns the search conditions of the label
 * wizard into a list of fields with their values, and one that decides whether an area row matches
 * a country and province. Both tests are table-driven: a _data method supplies named rows and the
 * test method runs once for each. No database is needed, because QueryCustomers receives its
 * lookup as a function and the tests pass in the local locate with a few fixed answers. An empty
 * answer from it means that the text is unknown.
 */
#include "PrintLabelRules.h"

#include <QTest>

using Rules = PrintLabelRules;
// Lets Conditions travel through a test column, which stores its values as QVariant.
Q_DECLARE_METATYPE(PrintLabelRules::Conditions)

namespace {

// The base data the lookups find: rate "重要" (R1), owner "张三" (U1), and the areas
// 中国/广东/深圳 and 中国/广东/广州.
QString locate(const QString& dataSet, const QString& nameField, const QString& keyField,
               const QString& text)
{
    // Both field names are compared as well, so rules that asked for the wrong column would get no
    // R1 and fail the test.
    if (dataSet == QLatin1String("pmx_Cust_Rate") &&
        nameField == QLatin1String("Base_Cust_Rate_Name") &&
        keyField == QLatin1String("Base_Cust_Rate_ID") && text == QStringLiteral("重要"))
        return QStringLiteral("R1");
    if (dataSet == QLatin1String("pmx_Cust_Region") && text == QStringLiteral("华南"))
        return QStringLiteral("G1");
    if (dataSet == QLatin1String("pmx_User_Sale_Man") && text == QStringLiteral("张三"))
        return QStringLiteral("U1");
    // For areas the name column is also the key column, so a known text is returned as its own
    // key. The level is told by the end of the column name; whatever is neither Country nor
    // Province counts as a city.
    if (dataSet == QLatin1String("pmx_Cust_Area") && nameField == keyField) {
        const QStringList known = nameField.endsWith(QLatin1String("Country"))
                                      ? QStringList{QStringLiteral("中国")}
                                  : nameField.endsWith(QLatin1String("Province"))
                                      ? QStringList{QStringLiteral("广东")}
                                      : QStringList{QStringLiteral("深圳"), QStringLiteral("广州")};
        return known.contains(text) ? text : QString();
    }
    return {};
}

} // namespace

class tst_PrintLabelRules : public QObject
{
    Q_OBJECT

private slots:
    void queryCustomers_data();
    void queryCustomers();
    void areaCopyFilter_data();
    void areaCopyFilter();
};

void tst_PrintLabelRules::queryCustomers_data()
{
    QTest::addColumn<Rules::Conditions>("conditions");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QStringList>("values");

    const Rules::Conditions none;
    QTest::newRow("nothing") << none << QString() << QStringList();

    Rules::Conditions texts;
    // A text of two blanks is still a condition and is passed on untrimmed.
    texts.texts[Rules::CustName] = QStringLiteral("  ");
    texts.texts[Rules::CustBack] = QStringLiteral("139");
    QTest::newRow("texts, blanks kept")
        << texts << "%Customers.Cust_Name%,%Customers.Cust_Back%" << QStringList{"  ", "139"};

    Rules::Conditions lookups;
    lookups.lookups[Rules::Rate] = QStringLiteral("重要");
    // locate does not know this text, so Habit leaves no gap: G1 follows R1 directly in the second
    // slot.
    lookups.lookups[Rules::Habit] = QStringLiteral("不存在");
    lookups.lookups[Rules::Region] = QStringLiteral("华南");
    QTest::newRow("lookups, unknown text adds nothing")
        << lookups << "Customers.Base_Cust_Rate_ID,Customers.Base_Cust_Region_ID"
        << QStringList{"R1", "G1"};

    auto area = [](const char* country, const char* province, const char* city) {
        Rules::Conditions c;
        c.country = QString::fromUtf8(country);
        c.province = QString::fromUtf8(province);
        c.city = QString::fromUtf8(city);
        return c;
    };
    QTest::newRow("country") << area("中国", "", "") << "Base_Cust_Area.Base_Cust_Area_Country"
                             << QStringList{"中国"};
    // The deepest level given is the one that counts: 中国 with 广东 yields the province field alone,
    // and adding 深圳 yields the city field alone.
    QTest::newRow("province") << area("中国", "广东", "")
                              << "Base_Cust_Area.Base_Cust_Area_Province" << QStringList{"广东"};
    QTest::newRow("city") << area("中国", "广东", "深圳") << "Base_Cust_Area.Base_Cust_Area_City"
                          << QStringList{"深圳"};
    QTest::newRow("no country, no area") << area("", "广东", "深圳") << QString() << QStringList();
    QTest::newRow("unknown country") << area("火星", "", "") << QString() << QStringList();

    Rules::Conditions dates;
    // The leading true means all dates, so this range is ignored although both ends are set.
    // RegTime has a blank end and is dropped entirely, not searched from one side. KeepTrackDate
    // is complete and gives two fields.
    dates.dates[Rules::NextTime] = {true, "2026-01-01", "2026-12-31"};
    dates.dates[Rules::RegTime] = {false, "2026-01-01", " "};
    dates.dates[Rules::KeepTrackDate] = {false, "2026-02-01", "2026-02-28"};
    QTest::newRow("dates: all, one-sided, a range")
        << dates << "cust_keep.Cust_Keep_TrackDate>=,cust_keep.Cust_Keep_TrackDate<="
        << QStringList{"2026-02-01", "2026-02-28"};

    // The conditions are set in another order than they must come out: texts, lookups, area,
    // dates, owner. The values have to follow the same order as the fields.
    Rules::Conditions everything = area("中国", "广东", "");
    everything.texts[Rules::CustAddress] = QStringLiteral("路");
    everything.lookups[Rules::Rate] = QStringLiteral("重要");
    everything.dates[Rules::RegTime] = {false, "2026-01-01", "2026-06-30"};
    everything.owner = QStringLiteral("张三");
    QTest::newRow("in order") << everything
                              << "%Customers.Cust_Address%,Customers.Base_Cust_Rate_ID,"
                                 "Base_Cust_Area.Base_Cust_Area_Province,Customers.Cust_RegTime>=,"
                                 "Customers.Cust_RegTime<=,Customers.User_Sale_Man_ID"
                              << QStringList{"路", "R1", "广东", "2026-01-01", "2026-06-30", "U1"};

    Rules::Conditions unknownOwner;
    unknownOwner.owner = QStringLiteral("李四");
    QTest::newRow("unknown owner") << unknownOwner << QString() << QStringList();
}

void tst_PrintLabelRules::queryCustomers()
{
    QFETCH(Rules::Conditions, conditions);
    QFETCH(QString, fields);
    QFETCH(QStringList, values);

    const Rules::Query query = Rules::QueryCustomers(conditions, locate);
    QCOMPARE(query.condFields, fields);
    QCOMPARE(query.values.size(), Rules::ValueSlots);
    // The value list has a fixed length whatever the conditions. With two values, slots 0 and 1
    // are compared with them and the remaining slots must be empty.
    for (int i = 0; i < Rules::ValueSlots; ++i)
        QCOMPARE(query.values.at(i).toString(), i < values.size() ? values.at(i) : QString());
}

void tst_PrintLabelRules::areaCopyFilter_data()
{
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("province");
    QTest::addColumn<bool>("accepted");

    // The row: 中华民国 / 台湾省.
    QTest::newRow("exact") << "中华民国"
                           << "台湾省" << true;
    // The given text may be part of the row's name: 中华民国 contains 中华, and 台湾省 contains 台湾.
    QTest::newRow("part of the name") << "中华"
                                      << "台湾" << true;
    QTest::newRow("other province") << "中华民国"
                                    << "广东" << false;
    // Each string contains the empty one, so a plain search for a part would accept this row; an
    // empty country or province has to be refused separately.
    QTest::newRow("empty country") << ""
                                   << "台湾省" << false;
    QTest::newRow("empty province") << "中华民国"
                                    << "" << false;
}

void tst_PrintLabelRules::areaCopyFilter()
{
    QFETCH(QString, country);
    QFETCH(QString, province);
    QFETCH(bool, accepted);
    QCOMPARE(Rules::AreaCopyFilter(country, province, QStringLiteral("中华民国"),
                                   QStringLiteral("台湾省")),
             accepted);
}

// The rules need no widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(tst_PrintLabelRules)
#include "tst_PrintLabelRules.moc"
