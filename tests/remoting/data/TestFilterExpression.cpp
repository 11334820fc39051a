/*
 * Qt Test program without a GUI; its class declares no slots.
 */
#include <QTest>
class TestFilterExpression : public QObject
{
    Q_OBJECT
};
QTEST_GUILESS_MAIN(TestFilterExpression)
#include "TestFilterExpression.moc"
