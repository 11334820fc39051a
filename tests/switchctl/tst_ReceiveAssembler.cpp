/*
 * Feeds byte sequences to a ReceiveAssembler and checks which frames come out, in what order and
 * with which log lines. Frames are built with a valid checksum by frameOf() and then cut, joined
 * or damaged; a Collector gathers what the assembler passes on. feed() calls the sink before it
 * returns, so there is no socket and nothing to wait for.
 */
#include "ReceiveAssembler.h"
#include "SwitchPacket.h"

#include <QtTest>

using namespace SwitchPacket;

namespace {

// The length includes the header, so 12 gives a frame without payload. The checksum is filled in
// last because it also covers the payload bytes.
QByteArray frameOf(qint16 type, qint16 line, int length, char fill = 0)
{
    QByteArray frame = makeFrame(type, line, length);
    for (int i = HeaderSize; i < length; ++i)
        frame[i] = fill;
    FillPackSum(frame);
    return frame;
}

// The sink holds a pointer to its Collector, so the Collector has to stay alive and in place while
// frames are being fed.
struct Collector
{
    QList<QByteArray> frames;
    ReceiveAssembler::FrameSink sink()
    {
        return [this](const QByteArray& f) { frames.append(f); };
    }
};

} // namespace

class tst_ReceiveAssembler : public QObject
{
    Q_OBJECT

private slots:
    // The cuts fall after byte 5, inside the header, and after byte 45, inside the payload. The
    // frame may be handed on only with the last 55 bytes, after which the state is back to 0.
    void frameSplitOverThreeReadsArrivesOnce()
    {
        const QByteArray frame = frameOf(CallControl, 3, 100, 7);
        ReceiveAssembler a;
        Collector c;
        a.feed(frame.left(5), c.sink());
        a.feed(frame.mid(5, 40), c.sink());
        QVERIFY(c.frames.isEmpty());
        a.feed(frame.mid(45), c.sink());
        QCOMPARE(c.frames.size(), 1);
        QCOMPARE(c.frames.first(), frame);
        QCOMPARE(a.state(), 0);
    }

    void severalFramesInOneReadKeepTheirOrder()
    {
        const QByteArray first = frameOf(CallControl, 1, 20, 1);
        const QByteArray second = frameOf(OtherLine, 2, 68, 2);
        const QByteArray third = frameOf(LinkTest, 0, 12);
        ReceiveAssembler a;
        Collector c;
        a.feed(first + second + third.left(6), c.sink());
        QCOMPARE(c.frames, (QList<QByteArray>{first, second}));
        a.feed(third.mid(6), c.sink());
        QCOMPARE(c.frames.size(), 3);
        QCOMPARE(c.frames.last(), third);
    }

    // The bytes in front include 39, 19 and 10 from the sync 12 19 10 39, but in the wrong order
    // and without the 12 that begins it.
    void bytesBeforeTheSyncAreSkipped()
    {
        const QByteArray frame = frameOf(Version, 0, 12);
        ReceiveAssembler a;
        Collector c;
        a.feed(QByteArray::fromHex("0011ff391910") + frame, c.sink());
        QCOMPARE(c.frames, QList<QByteArray>{frame});
    }

    void aByteThatBreaksTheSyncIsNotReexamined()
    {
        // 12 12 19 10 39: the second 0x12 breaks the first sync and is dropped, so the
        // frame starting there is lost.
        const QByteArray frame = frameOf(Version, 0, 12);
        ReceiveAssembler a;
        Collector c;
        a.feed(QByteArray(1, 0x12) + frame, c.sink());
        QVERIFY(c.frames.isEmpty());
        // The assembler is looking for a sync again, so an undamaged copy gets through.
        a.feed(frame, c.sink());
        QCOMPARE(c.frames.size(), 1);
    }

    // With no payload to wait for, the frame must be passed on by the header's last byte and not
    // by the next byte to arrive.
    void headerOnlyFrameCompletesOnItsTwelfthByte()
    {
        ReceiveAssembler a;
        Collector c;
        a.feed(frameOf(LinkTest, 0, 12), c.sink());
        QCOMPARE(c.frames.size(), 1);
        QCOMPARE(a.state(), 0);
        QCOMPARE(a.count(), 0);
    }

    // Lengths from 12, the bare header, to 450 are valid; the rows test both edges and the values
    // just outside. 0xFFFF fills all 16 bits of the field.
    void lengthField_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("11") << 11 << false;
        QTest::newRow("12") << 12 << true;
        QTest::newRow("450") << 450 << true;
        QTest::newRow("451") << 451 << false;
        QTest::newRow("0xFFFF") << 0xFFFF << false;
        QTest::newRow("0") << 0 << false;
    }

    void lengthField()
    {
        QFETCH(int, length);
        QFETCH(bool, accepted);
        // The buffer stays within 12 to 450 bytes while the field gets the row's value: for 451
        // there are 450 bytes whose header claims one more.
        QByteArray frame = makeFrame(CallControl, 4, qBound(12, length, 450));
        writeI16(frame, LengthOffset, static_cast<qint16>(length));
        // Filled in after the length is written, so that the accepted rows carry a matching
        // checksum.
        FillPackSum(frame);
        const QByteArray next = frameOf(LinkTest, 0, 12);
        ReceiveAssembler a;
        Collector c;
        // A rejected head must not swallow the good frame behind it.
        a.feed(frame + next, c.sink());
        if (accepted)
            QCOMPARE(c.frames, (QList<QByteArray>{frame, next}));
        else
            QCOMPARE(c.frames, QList<QByteArray>{next});
    }

    void wrongChecksumDropsOnlyThatFrame()
    {
        QByteArray bad = frameOf(CallControl, 1, 16);
        // Changes the last payload byte after the checksum was made. The length is still right, so
        // the next frame starts where the assembler expects it.
        bad[15] = 9;
        const QByteArray good = frameOf(CallControl, 2, 16);
        ReceiveAssembler a;
        Collector c;
        a.feed(bad + good, c.sink());
        QCOMPARE(c.frames, QList<QByteArray>{good});
    }

    // The longest valid frame in 450 separate reads, so sync, header and payload all have to be
    // carried over from one call to the next.
    void stateSurvivesAcrossReadsByteByByte()
    {
        const QByteArray frame = frameOf(CallControl, 9, 450, 0x5a);
        ReceiveAssembler a;
        Collector c;
        for (char b : frame)
            a.feed(QByteArray(1, b), c.sink());
        QCOMPARE(c.frames, QList<QByteArray>{frame});
    }

    // Level 98 logs just the dump of the input, level 99 adds a line for each step. The input is
    // 12 + 20 + 3 = 35 bytes, and the good frame ends at 12 + 20 = 32, the nextPos in its line.
    void diagnostics_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QStringList>("expectedPrefixes");
        QTest::newRow("off") << 0 << QStringList{};
        QTest::newRow("dump only") << 98 << QStringList{"rcvBuf len(35)0x12 0x19 0x10 0x39 "};
        QTest::newRow("every line")
            << 99
            << QStringList{"rcvBuf len(35)",
                           "msgPack.len=451 <12 or >450",
                           "正在处理报文[0] typeCode=18 ID=5",
                           "报文[0]指针 msgPack.buf: ptr=20 packLen=20 rcvBuf:nextPos=32",
                           "报文[0]数据 msgPack.Buf[0x12 0x19 0x10 0x39 ",
                           "总共收到[1]个报文"};
    }

    void diagnostics()
    {
        QFETCH(int, level);
        QFETCH(QStringList, expectedPrefixes);
        // A bare header claiming 451 bytes. It yields the length message, but the closing total
        // counts just the good frame after it.
        QByteArray tooLong = makeFrame(CallControl, 5, 12);
        writeI16(tooLong, LengthOffset, 451);
        const QByteArray good = frameOf(CallControl, 5, 20);
        ReceiveAssembler a;
        a.setDiagnosticsLevel(level);
        QStringList lines;
        a.setLogSink([&lines](const QString& l) { lines.append(l); });
        Collector c;
        // The three zero bytes at the end are part of the dumped length but belong to no frame.
        a.feed(tooLong + good + QByteArray(3, 0), c.sink());
        QCOMPARE(c.frames.size(), 1);
        QCOMPARE(lines.size(), expectedPrefixes.size());
        for (int i = 0; i < lines.size(); ++i)
            QVERIFY2(lines.at(i).startsWith(expectedPrefixes.at(i)), qPrintable(lines.at(i)));
    }

    void wrongChecksumIsLoggedAtLevel99()
    {
        QByteArray bad = frameOf(CallControl, 1, 16);
        bad[15] = 9;
        ReceiveAssembler a;
        a.setDiagnosticsLevel(99);
        QStringList lines;
        a.setLogSink([&lines](const QString& l) { lines.append(l); });
        // A frame with a wrong checksum isn't passed on, so an empty sink is enough here.
        a.feed(bad, {});
        // Both positions are 16: the frame is read to its end before its checksum is judged.
        QVERIFY(lines.contains("报文[0]数据检验时出错ptr=16 packLen=16nextPos=16"));
    }
};

QTEST_GUILESS_MAIN(tst_ReceiveAssembler)
#include "tst_ReceiveAssembler.moc"
