// The contact-person finder's named queries on a fresh SQLite database, through the local
// data path: conditions built by the rows meet the query's aliases, the birthday range
// compares month and day, and the count agrees with the list.

#include "ClientTestMain.h"
#include "RightsFixture.h"

#include <CustQueryRules.h>
#include <DM_Client.h>
#include <DataSet.h>

#include <QtTest>

using namespace CustQueryRules;
using rightsfixture::LocalClient;

namespace {

// Reports the failing SQL and its error text here, because the QVERIFY at the call only sees
// false.
bool exec(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        qWarning() << sql << q.lastError().text();
        return false;
    }
    return true;
}

// Stands in for a filled text row of the finder. The field carries the table prefix because the
// condition goes into a query that joins several tables, and it must name the right one.
ConditionRow nameRow(const QString& text)
{
    ConditionRow row;
    row.caption = QStringLiteral("客户名称");
    row.kind = kText;
    row.field = QStringLiteral("Customers.Cust_Name");
    row.operatorText = QStringLiteral("包含");
    row.boxVisible = true;
    row.boxText = text;
    return row;
}

// Here the date editor is the visible one and the text box is left at its default, so the value
// comes from date. The operator is equality on a day, although the stored column also holds a
// time.
ConditionRow lastTimeRow(const QDate& date)
{
    ConditionRow row;
    row.caption = QStringLiteral("最后联系时间");
    row.kind = kDate;
    row.field = QStringLiteral("Customers.Cust_LastTime");
    row.operatorText = QStringLiteral("等于");
    row.dateVisible = true;
    row.date = date;
    return row;
}

} // namespace

// The queries only read, so all data rows share the database loaded once in initTestCase.
class TestCustFinderData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void contacts_data();
    void contacts();

private:
    QStringList names(const Conditions& conditions, int* count);

    std::unique_ptr<LocalClient> m_local;
};

void TestCustFinderData::initTestCase()
{
    m_local = std::make_unique<LocalClient>();
    QVERIFY(m_local->ok());
    QSqlDatabase db = m_local->db();
    const QString me = rightsfixture::quoted(m_local->form->CurrentUserID);
    // C9 belongs to a user nobody logs in as. Its contact person B9 has the same birthday as B1,
    // so a query that forgot the visibility rule would show 外人 in the week and December cases as
    // well.
    QVERIFY(exec(db, QStringLiteral("insert into Customers (Cust_ID, Cust_Name, User_Sale_Man_ID, "
                                    "Cust_LastTime) values ('C1', '华方科技', %1, "
                                    "'2026-12-15 09:30:00'), ('C2', '东升电器', %1, "
                                    "'2026-12-16 10:00:00'), ('C9', '别人的', 'NOBODY', null)")
                         .arg(me)));
    // Two contact records of C1: the contact persons still come once each.
    QVERIFY(exec(db, QStringLiteral("insert into Cust_Keep (Cust_Keep_ID, Cust_ID, "
                                    "User_Sale_Man_ID) values ('K1', 'C1', %1), ('K2', 'C1', %1)")
                         .arg(me)));
    // The birthdays lie in different years on purpose; a comparison of full dates against a 2026
    // range would find none of them.
    QVERIFY(exec(db, QStringLiteral(
                         "insert into Cust_Bond_Man (Cust_Bond_Man_ID, Cust_ID, User_Sale_Man_ID, "
                         "Cust_Bond_Man_Name, Cust_Bond_Man_Birthday) values "
                         "('B1', 'C1', %1, '王一', '1980-12-16'), "
                         "('B2', 'C1', %1, '王二', '1975-12-31'), "
                         "('B3', 'C2', %1, '李三', '1990-01-02'), "
                         "('B4', 'C2', %1, '李四', '1988-06-01'), "
                         "('B9', 'C9', 'NOBODY', '外人', '1980-12-16')")
                         .arg(me)));
}

// Runs the count query and the list query with identical conditions and parameters, so a
// difference between the two can only come from the queries themselves. The names come back
// sorted; the count goes out through the pointer, which must not be null.
QStringList TestCustFinderData::names(const Conditions& conditions, int* count)
{
    TDM_ClientForm& client = *m_local->form;
    const QString params = QStringLiteral("@User_Sale_Man_ID,@Right_Module_ID");
    // The values pair with the names in params by position, so both must be changed together.
    const QVariantList values{client.CurrentUserID, client.RightModuleID()};
    kestrel::DataSet counted;
    client.OpenNamedQueryEx(counted, QStringLiteral("wkt_Cust_Bond_Man_ManageCount"),
                            conditions.fields, conditions.values, params, values);
    *count = counted.value(u"QueryCount").toInt();
    kestrel::DataSet list;
    client.OpenNamedQueryEx(list, QStringLiteral("wkt_Cust_Bond_Man_Manage"), conditions.fields,
                            conditions.values, params, values);
    QStringList found;
    for (int row = 0; row < list.recordCount(); ++row)
        found << list.textAt(row, list.indexOf(u"Cust_Bond_Man_Name"));
    found.sort();
    return found;
}

void TestCustFinderData::contacts_data()
{
    QTest::addColumn<QList<ConditionRow>>("rows");
    QTest::addColumn<bool>("allPeriods");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("expected");
    const QDate monday(2026, 12, 14);
    // With allPeriods set, the two dates are left invalid. The four names are those of C1 and C2
    // in sorted order.
    QTest::newRow("everyone visible") << QList<ConditionRow>() << true << QDate() << QDate()
                                      << QStringList{"李三", "李四", "王一", "王二"};
    // The range runs from 12-14 to 12-20. Only 王一, born on 12-16, falls inside it.
    QTest::newRow("this week") << QList<ConditionRow>() << false << monday << monday.addDays(6)
                               << QStringList{"王一"};
    // 东升 is C2, whose persons have birthdays on 01-02 and 06-01. Each condition alone finds
    // someone, but together they find nobody, so they are joined with "and".
    QTest::newRow("this week with a name") << QList<ConditionRow>{nameRow("东升")} << false
                                           << monday << monday.addDays(6) << QStringList();
    // By month and day the range starts at 12-28 and ends at 01-05. No value is at once after the
    // first and before the second, so 王二 (12-31) and 李三 (01-02) are both left out.
    QTest::newRow("range across the new year")
        << QList<ConditionRow>() << false << QDate(2026, 12, 28) << QDate(2027, 1, 5)
        << QStringList();
    // Both ends are included: 王一 sits exactly on the first day and 王二 exactly on the last.
    QTest::newRow("december to its end") << QList<ConditionRow>() << false << QDate(2026, 12, 16)
                                         << QDate(2026, 12, 31) << QStringList{"王一", "王二"};
    // C2 was last contacted at 10:00 on that day and must still match a condition that carries
    // only the date. C1's contact was a day earlier.
    QTest::newRow("last contact on that day keeps its time")
        << QList<ConditionRow>{lastTimeRow(QDate(2026, 12, 16))} << true << QDate() << QDate()
        << QStringList{"李三", "李四"};
}

void TestCustFinderData::contacts()
{
    QFETCH(QList<ConditionRow>, rows);
    QFETCH(bool, allPeriods);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, expected);
    int count = -1;
    // The list is compared first, and a mismatch ends the function. The count check below
    // therefore always measures against a list known to be right.
    QCOMPARE(names(createCondition(rows, allPeriods, from, to), &count), expected);
    QCOMPARE(count, expected.size());
}

KESTREL_CLIENT_TEST_MAIN(TestCustFinderData)
#include "tst_CustFinderData.moc"
