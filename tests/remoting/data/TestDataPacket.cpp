/*
 * Qt Test program without a GUI; its class declares no slots.
 */
#include <QTest>
class TestDataPacket : public QObject
{
    Q_OBJECT
};
QTEST_GUILESS_MAIN(TestDataPacket)
#include "TestDataPacket.moc"
