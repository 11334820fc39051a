/*
 * Supplies the inherited test class with an SQLite file in a temporary directory: initTestCase
 * opens the named connection and installs the schema into it, and database() hands out that same
 * connection by its name.
 */
#include "SchemaInstaller.h"
#include "TelephonyFixture.h"

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

// The telephony over an SQLite database with the whole schema.
class tst_TelephonyService : public TelephonyServiceTests
{
    Q_OBJECT

protected:
    QSqlDatabase database() override { return QSqlDatabase::database("telephony"); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "telephony");
        db.setDatabaseName(m_dir.filePath("telephony.db"));
        QVERIFY(db.open());
        QString error;
        QVERIFY2(SchemaInstaller().install(db, &error), qPrintable(error));
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(tst_TelephonyService)
#include "tst_Service.moc"
