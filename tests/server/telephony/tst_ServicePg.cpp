/*
 * Supplies the inherited test class with a newly created PostgreSQL database: initTestCase creates
 * it, opens a named connection and installs the schema, database() looks the connection up by
 * name, and cleanupTestCase removes both.
 */
#include "SchemaInstaller.h"
#include "TelephonyFixture.h"
#include "TestPgCluster.h"

#include <QSqlDatabase>
#include <QTest>

// The telephony over a scratch PostgreSQL database with the whole schema.
class tst_TelephonyServicePg : public TelephonyServiceTests
{
    Q_OBJECT

protected:
    QSqlDatabase database() override { return QSqlDatabase::database("telephony_pg"); }

private slots:
    void initTestCase()
    {
        KESTREL_REQUIRE_PG();
        m_name = TestPgCluster::createScratchDatabase("telephony");
        QVERIFY(!m_name.isEmpty());
        TestPgCluster::addConnection("telephony_pg", m_name);
        QSqlDatabase db = database();
        QVERIFY(db.open());
        QString error;
        QVERIFY2(SchemaInstaller().install(db, &error), qPrintable(error));
    }

    void cleanupTestCase()
    {
        // The name stays empty when setup stopped before a database was created, and then there is
        // nothing to take down.
        if (m_name.isEmpty())
            return;
        QSqlDatabase::database("telephony_pg").close();
        QSqlDatabase::removeDatabase("telephony_pg");
        TestPgCluster::dropDatabase(m_name);
    }

private:
    QString m_name;
};

QTEST_GUILESS_MAIN(tst_TelephonyServicePg)
#include "tst_ServicePg.moc"
