/*
 * Checks the binary form in which data sets and their changes are stored and passed on. Sets are
 * built record by record, encoded, decoded into a fresh set and compared by value, by NULL state
 * and by bytes. Other tests assemble packets by hand or alter single bytes of good ones, and
 * expect a DataError with a fitting message. The helpers at the top produce both sorts, so the
 * byte positions used further down depend on the layout they create.
 */
#include "DataError.h"
#include "DataFixtures.h"
#include "DataPacket.h"
#include "DataSet.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>

using namespace kestrel;

namespace {

// A one-field packet "a" of the given kind; rows appended as given.
QByteArray onePacket(FieldKind kind, const QVariantList& rows, bool withLog = false)
{
    DataSet ds;
    ds.setFields({DataField("a", kind, 10, "甲")});
    ds.open();
    for (const QVariant& v : rows)
        ds.appendRecord({v});
    // Appended rows are pending inserts until merged; merging makes them plain records.
    if (!withLog)
        ds.mergeChangeLog();
    return ds.toPacket(withLog);
}

// Lowest byte first, whatever the machine's own order: 10 becomes 0a 00 00 00.
QByteArray le32(quint32 v)
{
    QByteArray b;
    for (int i = 0; i < 4; ++i)
        b.append(char(v >> (8 * i)));
    return b;
}

// header of a data-set packet with one text field "a" and the given row count
QByteArray textHeader(quint32 rows, quint8 kind = 1)
{
    QByteArray b("KDSP");
    // Byte 4 is the version, and byte 6 holds flags; the tests for malformed packets change
    // exactly these two.
    b.append('\x01').append('\x00').append('\x00');
    b.append(le32(1));
    // One field description: kind, size 10 in four bytes, then two texts each led by their length,
    // "a" and an empty one.
    b.append(char(kind)).append(le32(10)).append('\x01').append('a').append('\x00');
    b.append(le32(rows));
    return b;
}

// A set with a column of every kind, built value by value: the slow, generic way into
// the store that a decoded packet must reproduce exactly. Cells are NULL where
// nullEvery divides row + column (0: never); texts hold 4-byte characters.
void fillEveryKind(DataSet& ds, int rows, int nullEvery)
{
    ds.setFields({DataField("t", FieldKind::Text, 20), DataField("w", FieldKind::WideText, 20),
                  DataField("m", FieldKind::Memo), DataField("b", FieldKind::Blob),
                  DataField("o", FieldKind::Boolean), DataField("i", FieldKind::Integer),
                  DataField("f", FieldKind::Float), DataField("c", FieldKind::Currency),
                  DataField("d", FieldKind::DateTime)});
    ds.open();
    // One millisecond before a new century year, so that milliseconds and the change of year are
    // covered. Adding 86399 seconds per row moves the time back by one second a day: row 1 is
    // 2000-01-01 23:59:58.999.
    const QDateTime base(QDate(1999, 12, 31), QTime(23, 59, 59, 999));
    for (int r = 0; r < rows; ++r) {
        // Lengths vary with the row: memos grow by seven characters, blobs run from 0 to 4 bytes.
        // Row 0 therefore has an empty memo and an empty blob, which must not turn into NULL.
        const QVariantList values{
            QStringLiteral("客户%1").arg(r),
            QStringLiteral("𠀀𝄞😀%1").arg(r),
            QString(r * 7, QChar(0x4E2D)),
            QByteArray(r % 5, char(r)),
            r % 2 == 0,
            qlonglong(r % 3 == 0 ? -r * 1000003LL : r),
            r * 0.1 - 3,
            r * 1234.5,
            base.addSecs(qint64(r) * 86399),
        };
        QVariantList row;
        // With nullEvery 2, row 0 loses columns 0, 2, 4, 6 and 8 and row 1 the odd ones; with 1
        // every cell is NULL. The test for zero must come first, as it guards the division.
        for (int c = 0; c < values.size(); ++c)
            row << (nullEvery && (r + c) % nullEvery == 0 ? QVariant() : values[c]);
        ds.appendRecord(row);
    }
}

} // namespace

class TestDataPacket : public QObject
{
    Q_OBJECT

private slots:
    void roundTripsEveryKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("value");
        auto add = [](const char* name, FieldKind k, const QVariant& v) {
            QTest::newRow(name) << int(k) << v;
        };
        add("text", FieldKind::Text, QString("hello"));
        // Empty and NULL are different values, for texts as for blobs, and the packet has to keep
        // them apart.
        add("empty text", FieldKind::Text, QString(""));
        add("chinese text", FieldKind::WideText, QString("客户名称：北京远航科技有限公司"));
        // The length 5 is passed because the text would otherwise end at the NUL.
        add("text with NUL and quotes", FieldKind::Text, QString::fromUtf8("a\0b'\"", 5));
        add("memo", FieldKind::Memo, QString(5000, QChar(0x4E2D)));
        add("blob", FieldKind::Blob, QByteArray("\x00\x01\xff\x80zz", 6));
        add("empty blob", FieldKind::Blob, QByteArray(""));
        add("true", FieldKind::Boolean, true);
        add("false", FieldKind::Boolean, false);
        add("zero", FieldKind::Integer, qlonglong(0));
        add("negative", FieldKind::Integer, qlonglong(-123456789));
        // The two ends of the 64-bit range show that no bit of an integer is lost in its encoding.
        add("int64 max", FieldKind::Integer, qlonglong(std::numeric_limits<qint64>::max()));
        add("int64 min", FieldKind::Integer, qlonglong(std::numeric_limits<qint64>::min()));
        add("float", FieldKind::Float, 3.141592653589793);
        add("tiny float", FieldKind::Float, 1e-300);
        add("currency", FieldKind::Currency, 1234567.891);
        add("date-time", FieldKind::DateTime, QDateTime(QDate(2026, 12, 17), QTime(13, 5, 9, 250)));
        add("old date", FieldKind::DateTime, QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    }

    void roundTripsEveryKind()
    {
        QFETCH(int, kind);
        QFETCH(QVariant, value);
        // The second record is NULL, so each kind is tried both with and without a value.
        const QByteArray packet = onePacket(FieldKind(kind), {value, QVariant()});
        DataSet back;
        back.loadPacket(packet);
        QCOMPARE(back.fieldCount(), 1);
        QCOMPARE(back.field(0), DataField("a", FieldKind(kind), 10, "甲"));
        QCOMPARE(back.recordCount(), 2);
        QVERIFY(!back.isNullAt(0, 0));
        // Compared with the value as converted for the field, because that is the form a set is
        // expected to hold.
        QCOMPARE(back.valueAt(0, 0), convertForField(back.field(0), value));
        QVERIFY(back.isNullAt(1, 0));
        // Encoding the decoded set must give the same bytes again, which also catches losses the
        // value comparison would miss.
        QCOMPARE(back.toPacket(false), packet);
    }

    // Row counts around the 64 slots of one null-bit word, NULL patterns from none to
    // all, with and without a change log.
    void decodingMatchesValueByValueLoad_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("nullEvery");
        QTest::addColumn<bool>("withLog");
        QTest::newRow("empty result") << 0 << 0 << false;
        QTest::newRow("one row, no NULLs") << 1 << 0 << false;
        QTest::newRow("63 rows, every other NULL") << 63 << 2 << false;
        QTest::newRow("64 rows, all NULL") << 64 << 1 << false;
        QTest::newRow("65 rows, some NULLs") << 65 << 7 << false;
        QTest::newRow("130 rows, with a change log") << 130 << 3 << true;
    }

    void decodingMatchesValueByValueLoad()
    {
        QFETCH(int, rows);
        QFETCH(int, nullEvery);
        QFETCH(bool, withLog);
        DataSet source;
        fillEveryKind(source, rows, nullEvery);
        if (withLog) {
            // Makes the filled rows the starting state, so that the log holds just the edit, the
            // deletion and the insertion that follow.
            source.mergeChangeLog();
            source.setRecNo(5);
            source.edit();
            source.setValue(u"m", QStringLiteral("改𠀀"));
            source.setValue(u"i", QVariant());
            source.post();
            // Record 70 lies beyond the first 64 slots, so the deletion touches a later word of
            // null bits.
            source.setRecNo(70);
            source.deleteRecord();
            // Eight values for nine fields: the date-time at the end is not given.
            source.appendRecord({"新", QVariant(), "", QByteArray(), false, 1, 2.5, 3.0});
        }
        const QByteArray packet = source.toPacket(withLog);

        DataSet back;
        back.loadPacket(packet);
        // Equal bytes come first; the cell loops below then show which cell differs if decoding
        // and encoding share a mistake.
        QCOMPARE(back.toPacket(withLog), packet);
        QCOMPARE(back.recordCount(), source.recordCount());
        for (int r = 0; r < source.recordCount(); ++r) {
            for (int c = 0; c < source.fieldCount(); ++c) {
                QCOMPARE(back.isNullAt(r, c), source.isNullAt(r, c));
                QCOMPARE(back.valueAt(r, c), source.valueAt(r, c));
            }
        }
        if (withLog) {
            QCOMPARE(back.delta(), source.delta());
            // Undoing works on both sides only if the old values and the deleted record travelled
            // in the packet too.
            back.cancelUpdates();
            source.cancelUpdates();
            QCOMPARE(back.toPacket(false), source.toPacket(false));
        }
        if (rows > 0) {
            // a loaded set goes on taking edits of every kind of cell
            back.setRecNo(rows / 2);
            // The edit replaces one text and sets one blob to NULL in the middle of the set, which
            // shows that the loaded columns can change length and null state.
            back.edit();
            back.setValue(u"w", QStringLiteral("后来的值😀"));
            back.setValue(u"b", QVariant());
            back.post();
            QCOMPARE(back.text(u"w"), QStringLiteral("后来的值😀"));
            // An edit elsewhere must not shift the text of the first cell.
            QCOMPARE(back.textAt(0, 0), source.textAt(0, 0));
        }
    }

    // Seventeen fields are one more than two bytes can cover with one bit each, so the last field
    // tests the step to a third byte. The set is first sent without records, then with one.
    void manyFieldsAndNoRows()
    {
        QList<DataField> fields;
        for (int i = 0; i < 17; ++i)
            fields << DataField(QStringLiteral("f%1").arg(i),
                                i % 2 ? FieldKind::Integer : FieldKind::Text);
        DataSet ds;
        ds.setFields(fields);
        ds.open();
        DataSet back;
        back.loadPacket(ds.toPacket());
        QCOMPARE(back.fields(), fields);
        QCOMPARE(back.recordCount(), 0);
        QVariantList row;
        // Everything is NULL but the last field, so a wrong bit order or a missing byte would
        // show.
        for (int i = 0; i < 17; ++i)
            row << (i == 16 ? QVariant(QStringLiteral("last")) : QVariant());
        ds.appendRecord(row);
        back.loadPacket(ds.toPacket());
        QCOMPARE(back.valueAt(0, 16).toString(), QStringLiteral("last"));
        QVERIFY(back.isNullAt(0, 15));
    }

    void changeLogTravelsWithThePacket()
    {
        DataSet ds;
        fixtures::fillCustomers(ds);
        // Filling leaves the set on its first record, so this edits c1.
        ds.edit();
        ds.setValue(u"Cust_Name", "改名");
        ds.setValue(u"Cust_Memo", QVariant());
        ds.post();
        ds.locate(u"Cust_ID", "c3");
        ds.deleteRecord();
        ds.appendRecord({"c5", "新"});
        const DataDelta before = ds.delta();

        DataSet back;
        back.loadPacket(ds.toPacket(true));
        // An edit, a deletion and an insertion. Two fields changed within one edit count as one
        // change.
        QCOMPARE(back.changeCount(), 3);
        QCOMPARE(back.delta(), before);
        QCOMPARE(fixtures::column(back, "Cust_ID"), QStringList({"c1", "c2", "c4", "c5"}));
        // The original state returns: c1 has its old name, c3 is back and c5 is gone.
        back.cancelUpdates();
        QCOMPARE(fixtures::column(back, "Cust_Name"),
                 QStringList({"北京远航", "上海星辰", "abc", "ABD"}));

        DataSet plain;
        // Without the log the packet carries the current records as they stand, and the receiver
        // has nothing to undo.
        plain.loadPacket(ds.toPacket(false));
        QCOMPARE(plain.changeCount(), 0);
        QCOMPARE(fixtures::column(plain, "Cust_Name"),
                 QStringList({"改名", "上海星辰", "ABD", "新"}));
    }

    void deltaRoundTrip()
    {
        DataSet ds;
        fixtures::fillCustomers(ds);
        ds.edit();
        // A field set to NULL, a field set to zero and untouched fields must stay three different
        // things in a delta.
        ds.setValue(u"Cust_Level", QVariant());
        ds.setValue(u"Cust_Money", 0.0);
        ds.post();
        // Record numbers start at 0, so this is c2.
        ds.setRecNo(1);
        ds.deleteRecord();
        ds.appendRecord({"c9", "九", 9, QVariant(), true});
        const DataDelta d = ds.delta();
        const QByteArray bytes = DataPacket::encodeDelta(d);
        QVERIFY(DataPacket::isDeltaPacket(bytes));
        QVERIFY(!DataPacket::isDataSetPacket(bytes));
        const DataDelta back = DataPacket::decodeDelta(bytes);
        QCOMPARE(back, d);
        // The positions follow the field list: 2 is Cust_Level, 3 is Cust_Money, 1 is Cust_Name.
        QCOMPARE(back.row(0).changes[2], FieldChange::SetNull);
        QCOMPARE(back.row(0).changes[3], FieldChange::SetValue);
        QCOMPARE(back.row(0).changes[1], FieldChange::Unchanged);
        // Row 1 of the delta is the deletion; it still knows the key of the removed record, and
        // the field name is matched without regard to case.
        QCOMPARE(back.keyValue(1, u"CUST_ID").toString(), QStringLiteral("c2"));
        // A delta made from a key alone, without a data set, has to survive as well.
        QCOMPARE(DataPacket::decodeDelta(DataPacket::encodeDelta(DataDelta::deleteByKey("k", "v"))),
                 DataDelta::deleteByKey("k", "v"));
    }

    void queryCatalogueFile()
    {
        QTemporaryDir dir;
        // The name ends in .dll, but the content is an ordinary packet: loading goes by the
        // content, not by the extension.
        const QString path = dir.filePath("ClientCtrl.dll");
        DataSet cat;
        cat.setFields({DataField("functionname", FieldKind::Text, 100),
                       DataField("query", FieldKind::Memo), DataField("memo", FieldKind::Memo)});
        cat.open();
        cat.appendRecord({"pmx_Right_Class", "select * from Right_Class @where", ""});
        cat.saveToFile(path);
        DataSet back;
        back.loadFromFile(path);
        // The field was defined in lower case, so the lookup must ignore case.
        QVERIFY(back.locate(u"FunctionName", "pmx_Right_Class"));
        QCOMPARE(back.text(u"query"), QStringLiteral("select * from Right_Class @where"));
        // A missing file raises an error and does not pass for an empty catalogue.
        QVERIFY_THROWS_EXCEPTION(DataError, back.loadFromFile(dir.filePath("missing.dll")));
    }

    // Each packet is broken in one place, and the expected message names that fault, so a refusal
    // for another reason does not count.
    void malformedPackets_data()
    {
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<QString>("message");
        const QByteArray good = onePacket(FieldKind::Text, {"xy"});
        QTest::newRow("empty") << QByteArray() << "不是数据集";
        // Everything after the four magic bytes is still valid, so the refusal rests on them
        // alone.
        QTest::newRow("wrong magic") << QByteArray("KDLT").append(good.mid(4)) << "不是数据集";
        QByteArray v2 = good;
        v2[4] = 2;
        QTest::newRow("unknown version") << v2 << "不支持的版本";
        QByteArray flags = good;
        flags[6] = 4;
        QTest::newRow("unknown flag") << flags << "未知的标志";
        // Hexadecimal 2a is the 42 in the message.
        QTest::newRow("unknown kind") << textHeader(0, 0x2a) << "字段类型 42";
        QTest::newRow("kind zero") << textHeader(0, 0) << "字段类型 0";
        // Keeps the first seven bytes and then announces 4294967295 fields with no bytes behind
        // them. Such a count has to be checked against the remaining bytes before memory is
        // reserved for it.
        QByteArray manyFields = good.left(7) + le32(0xffffffffu);
        QTest::newRow("field count beyond the bytes") << manyFields << "字段个数";
        QTest::newRow("row count beyond the bytes") << textHeader(0xffffffffu) << "记录个数";
        // The length says 127 bytes, but three follow.
        QTest::newRow("text length beyond the bytes")
            << textHeader(1).append('\x00').append('\x7f').append("abc") << "超出数据包";
        // A 64-bit integer needs at most ten bytes of seven bits each; eleven that all announce
        // another one must be stopped.
        QTest::newRow("overlong varint")
            << textHeader(1).append('\x00').append(QByteArray(11, '\xff')) << "整数编码";
        // With one field only the lowest bit has a meaning, and 2 sets the next one.
        QTest::newRow("stray null bits") << textHeader(1).append('\x02') << "多余位";
        QTest::newRow("trailing bytes") << good + QByteArray("!") << "多余的 1 字节";
        QTest::newRow("truncated") << good.left(good.size() - 1) << "超出数据包";
        // The value is the packet's last byte, and a boolean may be just 0 or 1.
        QTest::newRow("bad boolean")
            << onePacket(FieldKind::Boolean, {true})
                   .replace(onePacket(FieldKind::Boolean, {true}).size() - 1, 1, "\x07")
            << "布尔值 7";
        // The length 7 is given because the literal contains zero bytes. Names that differ only in
        // case count as the same field.
        QByteArray dup("KDSP\x01\x00\x00", 7);
        dup.append(le32(2));
        for (const char* n : {"ab", "AB"})
            dup.append('\x01').append(le32(0)).append('\x02').append(n).append('\x00');
        dup.append(le32(0));
        QTest::newRow("duplicate field names") << dup << "重复";
        QByteArray noName("KDSP\x01\x00\x00", 7);
        noName.append(le32(1)).append('\x01').append(le32(0)).append('\x00').append('\x00').append(
            le32(0));
        QTest::newRow("empty field name") << noName << "字段名为空";
        QByteArray noFields("KDSP\x01\x00\x00", 7);
        // No fields but three records: such records would take no space of their own, so the count
        // could not be checked by size.
        noFields.append(le32(0)).append(le32(3)).append("abc");
        QTest::newRow("rows without fields") << noFields << "没有字段";
        // The header takes 26 bytes: 7 to start, 4 for the field count, 11 for the field (its
        // label is three bytes in UTF-8) and 4 for the row count. Index 26 is thus the first byte
        // after it.
        QByteArray status = onePacket(FieldKind::Text, {"x"}, true);
        status[26] = 9; // the first row's status
        QTest::newRow("bad row status") << status << "记录状态 9";
        QByteArray date =
            onePacket(FieldKind::DateTime, {QDateTime(QDate(2026, 1, 1), QTime(0, 0))});
        // Keeps the 26 header bytes and the null bits, then puts a ten-byte integer in place of
        // the date. The number itself is well formed, so the refusal must come from the range
        // check.
        date = date.left(27) + QByteArray("\xfe\xff\xff\xff\xff\xff\xff\xff\xff\x01", 10);
        QTest::newRow("date out of range") << date << "日期时间超出范围";
    }

    void malformedPackets()
    {
        QFETCH(QByteArray, packet);
        QFETCH(QString, message);
        DataSet ds;
        // The set is filled beforehand so that a half-finished load would show in its counts.
        fixtures::fillCustomers(ds);
        try {
            ds.loadPacket(packet);
            QFAIL("packet accepted");
        } catch (const DataError& e) {
            // Looks for a part of the message, which leaves room for positions or other details
            // around it.
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
        // a refused packet leaves the data set as it was
        QCOMPARE(ds.recordCount(), 4);
        QCOMPARE(ds.fieldCount(), 6);
    }

    // Cuts both sorts of packet at every length from 0 to one byte short of complete. No prefix
    // may pass as a shorter valid packet, so the decoder must check each read against the end.
    void everyTruncationIsRefused()
    {
        DataSet ds;
        fixtures::fillCustomers(ds);
        ds.edit();
        ds.setValue(u"Cust_Name", "改");
        ds.post();
        const QByteArray packet = ds.toPacket(true);
        const QByteArray delta = DataPacket::encodeDelta(ds.delta());
        for (qsizetype n = 0; n < packet.size(); ++n) {
            // A new set for each cut keeps one attempt from influencing the next.
            DataSet target;
            QVERIFY_THROWS_EXCEPTION(DataError, target.loadPacket(packet.left(n)));
        }
        for (qsizetype n = 0; n < delta.size(); ++n)
            QVERIFY_THROWS_EXCEPTION(DataError, DataPacket::decodeDelta(delta.left(n)));
    }

    void corruptedBytesNeverCrash()
    {
        DataSet ds;
        fixtures::fillCustomers(ds);
        ds.edit();
        ds.setValue(u"Cust_Level", QVariant());
        ds.post();
        ds.setRecNo(2);
        ds.deleteRecord();
        const QByteArray packet = ds.toPacket(true);
        const QByteArray delta = DataPacket::encodeDelta(ds.delta());
        int refused = 0;
        int accepted = 0;
        for (const QByteArray& original : {packet, delta}) {
            for (qsizetype pos = 0; pos < original.size(); ++pos) {
                // Four changes per byte: the lowest bit, the highest bit, all bits, and all but
                // the highest. In a variable-length integer the highest bit says whether another
                // byte follows.
                for (quint8 mask : {0x01, 0x80, 0xff, 0x7f}) {
                    QByteArray bad = original;
                    bad[pos] = char(bad[pos] ^ mask);
                    try {
                        if (&original == &packet) {
                            DataSet target;
                            target.loadPacket(bad);
                            // whatever was accepted must be usable throughout
                            for (int row = 0; row < target.recordCount(); ++row)
                                for (int f = 0; f < target.fieldCount(); ++f)
                                    (void)target.textAt(row, f);
                            (void)target.delta();
                            (void)target.toPacket();
                        } else {
                            (void)DataPacket::encodeDelta(DataPacket::decodeDelta(bad));
                        }
                        ++accepted;
                    } catch (const DataError&) {
                        // Only a DataError counts as a refusal; another exception would leave the
                        // loop and fail the test.
                        ++refused;
                    }
                }
            }
        }
        QVERIFY(refused > 0);
        QVERIFY(accepted > 0); // flipped bits inside text stay valid packets
    }

    void deltaPacketChecks_data()
    {
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<QString>("message");
        const QByteArray good = DataPacket::encodeDelta(DataDelta::deleteByKey("k", "v"));
        QByteArray kind = good;
        kind[kind.size() - 4] = 7; // kind byte of the one row: kind, bitmap, len, 'v'
        QTest::newRow("bad change kind") << kind << "变更类型 7";
        // A well-formed packet of the other sort must be told apart by its magic bytes.
        QTest::newRow("data-set packet") << onePacket(FieldKind::Text, {"x"}) << "不是变更数据包";
        DataDelta d({DataField("k", FieldKind::Text)});
        // One key field with the old value "a", marked as set to the new value "b".
        d.addModified({"a"}, {FieldChange::SetValue}, {"b"});
        QByteArray state = DataPacket::encodeDelta(d);
        state[state.size() - 3] = 5; // state byte, then len, 'b'
        QTest::newRow("bad field state") << state << "字段变更状态 5";
    }

    void deltaPacketChecks()
    {
        QFETCH(QByteArray, packet);
        QFETCH(QString, message);
        try {
            // Decoding alone has to raise the error; no data set is involved that could notice the
            // fault later.
            DataPacket::decodeDelta(packet);
            QFAIL("packet accepted");
        } catch (const DataError& e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
    }
};

QTEST_GUILESS_MAIN(TestDataPacket)
#include "tst_DataPacket.moc"
