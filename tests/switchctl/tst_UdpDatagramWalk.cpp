/*
 * Tests how a UDP datagram is let in and split up: accepts decides by sender and size, and walk
 * cuts the bytes into frames and returns those to be handed on. Walk moves ahead by each frame's
 * length field, so the rows spoil length or checksum in turn to show which damage skips one frame
 * and which loses the rest. Results are compared as complete lists, order included.
 */
#include "SwitchAnswerFrames.h"
#include "SwitchPacket.h"
#include "UdpDatagramWalk.h"

#include <QtTest>

using namespace SwitchPacket;
namespace F = SwitchAnswerFrames;

class tst_UdpDatagramWalk : public QObject
{
    Q_OBJECT

private slots:
    void onlyTheConfiguredSenderIsHeard_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("same text") << "127.0.0.1"
                                   << "127.0.0.1" << 24 << true;
        // The texts are compared as they stand, with no name lookup, so a host name does not match
        // its own address.
        QTest::newRow("same host written differently") << "127.0.0.1"
                                                       << "localhost" << 24 << false;
        // An empty setting means that nobody is heard, not everybody.
        QTest::newRow("nothing configured") << "127.0.0.1"
                                            << "" << 24 << false;
        QTest::newRow("15 bytes") << "127.0.0.1"
                                  << "127.0.0.1" << 15 << false;
        QTest::newRow("16 bytes") << "127.0.0.1"
                                  << "127.0.0.1" << 16 << true;
    }

    void onlyTheConfiguredSenderIsHeard()
    {
        QFETCH(QString, sender);
        QFETCH(QString, expected);
        QFETCH(int, size);
        QFETCH(bool, accepted);
        QCOMPARE(UdpDatagramWalk::accepts(sender, expected, size), accepted);
    }

    void walk_data()
    {
        // The damaged frames are copies, so a and b stay whole. badSum and shortLength are changed
        // without a new checksum; tooLong and pastEnd get one after their length is set, which
        // leaves the length as the reason they are dropped.
        const QByteArray a = F::udpShortState(3, 4, 2, 9, 0, 0);
        const QByteArray b = F::udpShortState(4, 4, 1, 0, 0, 7);
        const QByteArray link = F::linkTest();
        QByteArray badSum = a;
        badSum[22] = 1;
        QByteArray shortLength = a;
        writeI16(shortLength, LengthOffset, 11);
        QByteArray tooLong = a;
        writeI16(tooLong, LengthOffset, 200);
        FillPackSum(tooLong);
        QByteArray pastEnd = b;
        writeI16(pastEnd, LengthOffset, 40);
        FillPackSum(pastEnd);

        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<QList<QByteArray>>("handed");
        QTest::newRow("one frame") << a << QList<QByteArray>{a};
        QTest::newRow("two frames") << a + b << QList<QByteArray>{a, b};
        // The link test is stepped over and not handed on, and the four zero bytes at the end add
        // nothing.
        QTest::newRow("link test then line state")
            << link + F::udpShortState(5, 4, 7, 1, 1, 0) + QByteArray(4, 0)
            << QList<QByteArray>{F::udpShortState(5, 4, 7, 1, 1, 0)};
        QTest::newRow("wrong checksum skipped") << badSum + b << QList<QByteArray>{b};
        // Even the intact a behind it is lost: 11 is under the 12-byte header, so there is no
        // usable step to the next frame. After a wrong checksum the length still leads on to b.
        QTest::newRow("length below the header ends the walk")
            << shortLength + a << QList<QByteArray>{};
        // A step of 200 goes beyond the whole datagram, so b is never reached.
        QTest::newRow("length beyond the datagram skips the rest")
            << tooLong + b << QList<QByteArray>{};
        QTest::newRow("frame running past the end skipped") << a + pastEnd << QList<QByteArray>{a};
        // These six bytes begin with the sync, yet are too few to be taken as a frame.
        QTest::newRow("tail under 16 bytes ignored")
            << a + QByteArray::fromHex("121910390000") << QList<QByteArray>{a};
        QTest::newRow("other call-control frame skipped")
            << F::callControl(133, 3, 4, 100) + a << QList<QByteArray>{a};
    }

    void walk()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(QList<QByteArray>, handed);
        QCOMPARE(UdpDatagramWalk::walk(datagram), handed);
    }
};

QTEST_GUILESS_MAIN(tst_UdpDatagramWalk)
#include "tst_UdpDatagramWalk.moc"
