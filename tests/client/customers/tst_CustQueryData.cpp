// The customer query window's named queries on a fresh SQLite database, through the local
// data path: each condition row meets the queries' aliases, the count agrees with the
// result, and the tab sets hold every record of the customers found.

#include "ClientTestMain.h"
#include "CustQueryBed.h"
#include "RightsFixture.h"

#include <QtTest>

using rightsfixture::LocalClient;

class TestCustQueryData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void customers_data();
    void customers();

private:
    std::unique_ptr<LocalClient> m_local;
};

void TestCustQueryData::initTestCase()
{
    m_local = std::make_unique<LocalClient>();
    QVERIFY(m_local->ok());
    QVERIFY(custquerybed::fill(m_local->db(), m_local->form->CurrentUserID,
                               m_local->form->RightModuleID()));
}

void TestCustQueryData::customers_data()
{
    QTest::addColumn<QList<CustQueryRules::ConditionRow>>("rows");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("contactRecords");
    for (const custquerybed::Case& c : custquerybed::cases())
        QTest::newRow(c.name) << c.rows << c.customers << c.contactRecords;
}

void TestCustQueryData::customers()
{
    QFETCH(QList<CustQueryRules::ConditionRow>, rows);
    QFETCH(QStringList, expected);
    QFETCH(int, contactRecords);
    const custquerybed::Found found = custquerybed::run(*m_local->form, rows);
    QCOMPARE(found.customers, expected);
    QCOMPARE(found.count, qint64(expected.size()));
    QCOMPARE(found.contactRecords, contactRecords);
}

KESTREL_CLIENT_TEST_MAIN(TestCustQueryData)
#include "tst_CustQueryData.moc"
