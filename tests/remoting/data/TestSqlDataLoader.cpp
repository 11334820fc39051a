/*
 * Qt Test program without a GUI; its class declares no slots.
 */
#include <QTest>
class TestSqlDataLoader : public QObject
{
    Q_OBJECT
};
QTEST_GUILESS_MAIN(TestSqlDataLoader)
#include "TestSqlDataLoader.moc"
