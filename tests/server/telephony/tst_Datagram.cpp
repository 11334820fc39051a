/*
 * Pins the bytes of the telephony datagrams: a type byte, then a body of little-endian integers
 * and fixed-width text fields padded with zeros. Encoded data is compared with literal offsets and
 * bytes as well as decoded again, since a round trip alone would miss an error made the same way
 * in both directions. Decoding is also fed bodies that are cut short or too long, which must still
 * give the fields that are there.
 */
#include "TelephonyDatagram.h"

#include <QTest>
#include <QtEndian>

using namespace kestrel::telephony;

class tst_TelephonyDatagram : public QObject
{
    Q_OBJECT

private slots:
    void recordLayout();
    void textFields_data();
    void textFields();
    void shortBodies_data();
    void shortBodies();
    void integerDatagrams_data();
    void integerDatagrams();
    void channelTable();
};

// The byte layout the clients' listener reads.
void tst_TelephonyDatagram::recordLayout()
{
    TelCallRecord r;
    // Four different bytes, so that a wrong byte order shows: the value must be sent as 04 03 02
    // 01.
    r.connectionHandle = 0x01020304;
    r.customerId = QStringLiteral("C-1");
    r.contactId = QStringLiteral("B-2");
    r.phone = QStringLiteral("13800000001");
    r.extension = QStringLiteral("801");
    const QByteArray d = callDatagram(CustomerCall, r);
    // One type byte and a body of 224 bytes.
    QCOMPARE(d.size(), 225);
    QCOMPARE(quint8(d.at(0)), quint8(10));
    QCOMPARE(d.mid(1, 4), QByteArray("\x04\x03\x02\x01", 4));
    // The 1 skips the type byte; the second number is the offset in the body. The text fields
    // start at 4, 55, 106 and 207, which leaves 51, 51, 101 and 17 bytes for them.
    QCOMPARE(d.mid(1 + 4, 4), QByteArray("C-1\0", 4));
    QCOMPARE(d.mid(1 + 55, 4), QByteArray("B-2\0", 4));
    QCOMPARE(d.mid(1 + 106, 12), QByteArray("13800000001\0", 12));
    QCOMPARE(d.mid(1 + 207, 4), QByteArray("801\0", 4));
    // Every byte not written is zero.
    QByteArray rest = d.mid(1);
    for (const auto& [offset, size] : {std::pair{0, 4}, {4, 3}, {55, 3}, {106, 11}, {207, 3}})
        rest.replace(offset, size, QByteArray(size, '\0'));
    QCOMPARE(rest, QByteArray(224, '\0'));
    QCOMPARE(decodeCallRecord(datagramBody(d)), r);
}

// A field holds one byte less than its width, as the last is kept for the NUL: 100 for the number,
// 16 for the extension. The limit counts bytes, not characters. Six Chinese characters of 3 bytes
// each need 18, so five are kept, 15 bytes, and the sixteenth stays unused.
void tst_TelephonyDatagram::textFields_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("phoneRead");
    QTest::addColumn<QString>("extensionRead");
    QTest::newRow("fits") << "01088886666"
                          << "8001"
                          << "01088886666"
                          << "8001";
    QTest::newRow("100-character number kept")
        << QString(100, '1') << "1" << QString(100, '1') << "1";
    QTest::newRow("longer number cut to 100")
        << QString(130, '2') << "1" << QString(100, '2') << "1";
    QTest::newRow("extension cut to 16") << "1" << QString(20, '3') << "1" << QString(16, '3');
    // Chinese text is UTF-8 on the wire; a cut never splits a character.
    QTest::newRow("cut on a whole character")
        << "1" << QStringLiteral("分机分机分机") << "1" << QStringLiteral("分机分机分");
    QTest::newRow("empty") << ""
                           << ""
                           << ""
                           << "";
}

void tst_TelephonyDatagram::textFields()
{
    QFETCH(QString, phone);
    QFETCH(QString, extension);
    QFETCH(QString, phoneRead);
    QFETCH(QString, extensionRead);
    TelCallRecord r;
    r.phone = phone;
    r.extension = extension;
    const QByteArray body = encodeCallRecord(r);
    QCOMPARE(body.size(), kCallRecordSize);
    // Even a text that was cut leaves the last byte of its field as NUL.
    QCOMPARE(body.at(kPhoneOffset + kPhoneSize - 1), '\0');
    QCOMPARE(body.at(kExtensionOffset + kExtensionSize - 1), '\0');
    const TelCallRecord back = decodeCallRecord(body);
    QCOMPARE(back.phone, phoneRead);
    QCOMPARE(back.extension, extensionRead);
}

// Missing bytes read as zero and missing text as empty, so a body of any length gives a record.
void tst_TelephonyDatagram::shortBodies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<qint32>("handle");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("extension");
    QByteArray full = encodeCallRecord({7, "C", "B", "555", "801"});
    QTest::newRow("empty") << QByteArray() << 0 << ""
                           << "";
    // Only the low two bytes of the handle are present; the other two count as zero, which gives
    // 7.
    QTest::newRow("half a handle") << QByteArray("\x07\x00", 2) << 7 << ""
                                   << "";
    // Two of the three digits of 555 are inside the cut, and the extension lies wholly beyond it.
    QTest::newRow("ends inside the number") << full.left(kPhoneOffset + 2) << 7 << "55"
                                            << "";
    QTest::newRow("ends inside the extension") << full.left(kExtensionOffset + 1) << 7 << "555"
                                               << "8";
    // A field without its NUL ends at the end of the field.
    QByteArray noNul = full;
    // Overwrites all 17 bytes, the closing NUL included, so the reader returns 17 characters, one
    // more than the encoder ever writes.
    noNul.replace(kExtensionOffset, kExtensionSize, QByteArray(kExtensionSize, '9'));
    QTest::newRow("extension without NUL") << noNul << 7 << "555" << QString(17, '9');
    QTest::newRow("longer than a record") << full + "junk" << 7 << "555"
                                          << "801";
}

void tst_TelephonyDatagram::shortBodies()
{
    QFETCH(QByteArray, body);
    QFETCH(qint32, handle);
    QFETCH(QString, phone);
    QFETCH(QString, extension);
    const TelCallRecord r = decodeCallRecord(body);
    QCOMPARE(r.connectionHandle, handle);
    QCOMPARE(r.phone, phone);
    QCOMPARE(r.extension, extension);
}

// The value is a signed 32-bit integer after the type byte.
void tst_TelephonyDatagram::integerDatagrams_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<int>("type");
    QTest::addColumn<qint32>("value");
    QTest::newRow("dial carried out") << integerDatagram(DialResult, 1) << 14 << 1;
    QTest::newRow("no-disturb failed") << integerDatagram(NoDisturbResult, 0) << 26 << 0;
    QTest::newRow("negative") << integerDatagram(FinanceKindAnswer, -2) << 19 << -2;
    // The type 0x15 is 21, and the bytes 01 02 00 00 make 0x0201; read the other way round they
    // would give a different number.
    QTest::newRow("little-endian") << QByteArray("\x15\x01\x02\x00\x00", 5) << 21 << 0x0201;
    // Only the lowest byte of the value is there, and the rest counts as zero.
    QTest::newRow("short") << QByteArray("\x0e\x01", 2) << 14 << 1;
}

void tst_TelephonyDatagram::integerDatagrams()
{
    QFETCH(QByteArray, datagram);
    QFETCH(int, type);
    QFETCH(qint32, value);
    QCOMPARE(int(datagramType(datagram).value()), type);
    QCOMPARE(datagramInteger(datagram), value);
    // An empty datagram has no type at all, which callers must check before they take the value.
    QVERIFY(!datagramType(QByteArray()).has_value());
}

void tst_TelephonyDatagram::channelTable()
{
    const QList<ChannelRecord> records{{0, 1, -1, 0, 3, 2, 7}, {0, 1, 5, 9, 12, 1, 17}};
    const QByteArray d = channelTableDatagram(records);
    // The header is the type byte and a 4-byte record count; each record takes 40 bytes.
    QCOMPARE(d.size(), 5 + 2 * 40);
    QCOMPARE(quint8(d.at(0)), quint8(17));
    QCOMPARE(datagramInteger(d), 2);
    // Second record: line id at offset 8, state at 12, texts not sent.
    const QByteArray second = d.mid(5 + 40, 40);
    QCOMPARE(qFromLittleEndian<qint16>(second.constData() + 8), qint16(12));
    QCOMPARE(quint8(second.at(12)), quint8(17));
    // Bytes 13 to 39 of the record are the room for the texts and stay zero.
    QCOMPARE(second.mid(13), QByteArray(27, '\0'));
    QCOMPARE(decodeChannelTable(d), records);
    // An empty table is still sent, as type 17 with a count of 0.
    QCOMPARE(channelTableDatagram({}), QByteArray("\x11\0\0\0\0", 5));
}

QTEST_GUILESS_MAIN(tst_TelephonyDatagram)
#include "tst_Datagram.moc"
