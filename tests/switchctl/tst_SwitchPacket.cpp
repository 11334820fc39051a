/*
 * Pins the byte layout that the packet helpers read and write: sync bytes, checksum, little-endian
 * integers and GBK text fields. FillPackSum has to run after the last covered byte is set, and
 * CheckPackSum then judges the result. Text takes the path textBytes, writeBytes, readText, so
 * fitting and decoding are tested both apart and as a round trip. The tests share no state.
 */
#include "SwitchPacket.h"

#include <QtTest>

using namespace SwitchPacket;

class tst_SwitchPacket : public QObject
{
    Q_OBJECT

private slots:
    void versionRequestMatchesTheKnownBytes()
    {
        QByteArray frame = makeFrame(Version, 0, 12);
        FillPackSum(frame);
        QCOMPARE(frame.toHex(' '), QByteArray("12 19 10 39 f0 00 04 00 00 00 0c 00"));
        QVERIFY(CheckPackSum(frame));
    }

    void headHoldsOnlyTheSync()
    {
        QCOMPARE(BuildPackHead().toHex(), QByteArray("121910390000000000000000"));
    }

    void anyCoveredByteChangedFailsTheCheck_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("stillPasses");
        // The sync bytes lie outside the sum; everything from the checksum on is covered,
        // byte 5 included.
        for (int i = 0; i < 12; ++i)
            QTest::addRow("byte %d", i) << i << (i < 4);
    }

    void anyCoveredByteChangedFailsTheCheck()
    {
        QFETCH(int, offset);
        QFETCH(bool, stillPasses);
        QByteArray frame = makeFrame(Version, 0, 12);
        FillPackSum(frame);
        frame[offset] = static_cast<char>(frame.at(offset) + 1);
        QCOMPARE(CheckPackSum(frame), stillPasses);
    }

    void byteFiveIsCheckedButNotFilled()
    {
        QByteArray frame = makeFrame(CallControl, 7, 16);
        // FillPackSum leaves byte 5 out of its sum while CheckPackSum counts it, so the two agree
        // only when this byte is zero; 1 puts the sum off by one.
        frame[5] = 1;
        FillPackSum(frame);
        QVERIFY(!CheckPackSum(frame));
    }

    void integersAreLittleEndian()
    {
        QByteArray frame(16, '\0');
        writeI16(frame, 10, -2);
        QCOMPARE(frame.mid(10, 2).toHex(), QByteArray("feff"));
        QCOMPARE(readI16(frame, 10), qint16(-2));
        QCOMPARE(readU16(frame, 10), quint16(0xFFFE));
        writeI16(frame, 12, 0x1234);
        QCOMPARE(frame.mid(12, 2).toHex(), QByteArray("3412"));
    }

    void readsBeyondTheFrameGiveZero()
    {
        const QByteArray frame = QByteArray::fromHex("0102");
        // Byte 1 is the last one, so the low half reads 02 and the missing high half counts as
        // zero.
        QCOMPARE(readI16(frame, 1), qint16(0x02));
        QCOMPARE(readI16(frame, 2), qint16(0));
        QCOMPARE(readText(frame, 5, 10), QString());
    }

    void textFieldsStopAtZeroAndAreTrimmed_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("text");
        // The explicit length keeps the bytes after the zero in the array; without it the literal
        // would end there and the row would not show that readText stops.
        QTest::newRow("zero ends") << QByteArray("8001\0xyz", 8) << 8 << "8001";
        QTest::newRow("blanks trimmed") << QByteArray("  8001 \0", 8) << 8 << "8001";
        QTest::newRow("width ends") << QByteArray("80012345") << 4 << "8001";
        QTest::newRow("frame end ends") << QByteArray("80") << 10 << "80";
        QTest::newRow("chinese is gbk") << QByteArray("\xd5\xc5\xc8\xfd\0\0", 6) << 21 << "张三";
        QTest::newRow("chinese padded") << QByteArray(" \xc7\xb0\xcc\xa8 \0x", 7) << 7 << "前台";
    }

    void textFieldsStopAtZeroAndAreTrimmed()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, width);
        QFETCH(QString, text);
        QCOMPARE(readText(bytes, 0, width), text);
    }

    // The switch reads GBK: every Chinese character two bytes, never split at a field's end.
    void textGoesOutAsGbk_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxBytes");
        QTest::addColumn<QByteArray>("gbk");
        QTest::addColumn<QString>("readBack");
        QTest::newRow("chinese") << "你好" << 21 << QByteArray("c4e3bac3") << "你好";
        QTest::newRow("mixed") << "8001前台" << 21 << QByteArray("38303031c7b0cca8") << "8001前台";
        // Three bytes hold one character of two; the second would need bytes 3 and 4, so it is
        // dropped whole.
        QTest::newRow("cut before a character") << "你好" << 3 << QByteArray("c4e3") << "你";
        QTest::newRow("cut after ascii") << "a你" << 2 << QByteArray("61") << "a";
        QTest::newRow("euro sign") << "€" << 21 << QByteArray("80") << "€";
        // The emoji is two UTF-16 units but becomes a single question mark.
        QTest::newRow("outside gbk") << "😀" << 21 << QByteArray("3f") << "?";
    }

    void textGoesOutAsGbk()
    {
        QFETCH(QString, text);
        QFETCH(int, maxBytes);
        QFETCH(QByteArray, gbk);
        QFETCH(QString, readBack);
        const QByteArray bytes = textBytes(text, maxBytes);
        QCOMPARE(bytes.toHex(), gbk);
        QByteArray frame(30, '\0');
        // A field of 21 bytes at 12 would reach 33, past the 30-byte frame. The write must still
        // succeed, because what counts is the text itself, at most 8 bytes here, ending at 20.
        QVERIFY(writeBytes(frame, 12, maxBytes, bytes));
        QCOMPARE(readText(frame, 12, maxBytes), readBack);
    }

    void writeBytesRefusesWhatDoesNotFit()
    {
        QByteArray frame(20, '\0');
        QVERIFY(writeBytes(frame, 12, 4, "8001"));
        // Four bytes for a field of three are refused, not shortened; in the next call 18 + 4 = 22
        // exceeds the 20-byte frame.
        QVERIFY(!writeBytes(frame, 12, 3, "8001"));
        QVERIFY(!writeBytes(frame, 18, 4, "8001"));
        QCOMPARE(frame.mid(12, 4), QByteArray("8001"));
    }

    void firstNulField()
    {
        QCOMPARE(FirstNulField(QString::fromUtf8("abc\0def", 7)), QString("abc"));
        QCOMPARE(FirstNulField("abc"), QString("abc"));
    }

    void dumps()
    {
        const QByteArray bytes = QByteArray::fromHex("00090aff");
        // 9 gets a leading zero here and 10 does not; both dumps leave a blank after the last
        // byte.
        QCOMPARE(receiveDump(bytes), QString("0x00 0x09 0xA 0xFF "));
        QCOMPARE(plainDump(bytes), QString("0x0 0x9 0xA 0xFF "));
    }
};

QTEST_GUILESS_MAIN(tst_SwitchPacket)
#include "tst_SwitchPacket.moc"
