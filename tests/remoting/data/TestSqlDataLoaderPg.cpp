/*
 * Qt Test program without a GUI; its class declares no slots.
 */
#include <QTest>
class TestSqlDataLoaderPg : public QObject
{
    Q_OBJECT
};
QTEST_GUILESS_MAIN(TestSqlDataLoaderPg)
#include "TestSqlDataLoaderPg.moc"
