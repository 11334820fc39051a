/*
 * Qt Test program without a GUI; its class declares no slots.
 */
#include <QTest>
class TestDataSetModel : public QObject
{
    Q_OBJECT
};
QTEST_GUILESS_MAIN(TestDataSetModel)
#include "TestDataSetModel.moc"
