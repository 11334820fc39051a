/*
 * Tests the SOAP layer within one process. Values are written into an envelope by roundTrip, read
 * back and compared with SameValue; the codec's form that keeps base64 apart from the XML must
 * splice into the same bytes as the plain form. For calls, a registry joins the interface to
 * EchoServer, TLQInvoker dispatches a request, and faultOf reads the outcome. DirectConveyance
 * puts TLQRIO in front of that invoker, so that a proxy call takes the whole way there and back.
 * Registry and conveyance are set by pointer and must be in place before the first call.
 */
#include "ELQSoapFault.h"
#include "ILQAPPServer.h"
#include "ILQClientInfo.h"
#include "LQEnvelope.h"
#include "LQValue.h"
#include "LQValueCodec.h"
#include "TLQInvoker.h"
#include "TLQRIO.h"
#include "TestValues.h"

#include <DataSet.h>

#include <QTest>

#include <utility>

namespace {

// owned: the envelope is handed over as a received message is, and its longest base64 run is
// decoded in the envelope's own buffer; otherwise the envelope is shared and left as it was.
QVariant roundTrip(const QVariant& value, bool owned = false)
{
    QByteArray envelope = LQEnvelope::WriteRequest(QStringLiteral("urn:t"), QStringLiteral("Op"),
                                                   {{QStringLiteral("V"), value}});
    // Looks idle but decides the case: a second QByteArray on the same data keeps the buffer
    // shared, so reading may not change it in place. It has to live until ReadRequest returns.
    // When owned, it is empty and the moved envelope is the only holder.
    const QByteArray keptByCaller = owned ? QByteArray() : envelope;
    const LQEnvelope::TLQRequest request = LQEnvelope::ReadRequest(std::move(envelope));
    // Gives back a text that no case sends, so a lost argument shows up as a failed comparison;
    // first() must not be called on an empty list.
    if (request.arguments.size() != 1)
        return QStringLiteral("<lost>");
    return request.arguments.first().second;
}

QVariant packet(const char* bytes)
{
    return TLQDataPacket::ToVariant(QByteArray(bytes));
}

// A data-set packet with a column of every kind; every third cell NULL, texts with
// characters outside the BMP.
QByteArray everyKindPacket(int rows)
{
    using namespace kestrel;
    // The values below are in the order of these fields; a new field needs its value at the same
    // place.
    DataSet ds;
    ds.setFields({DataField("t", FieldKind::Text, 20), DataField("w", FieldKind::WideText, 20),
                  DataField("m", FieldKind::Memo), DataField("b", FieldKind::Blob),
                  DataField("o", FieldKind::Boolean), DataField("i", FieldKind::Integer),
                  DataField("f", FieldKind::Float), DataField("c", FieldKind::Currency),
                  DataField("d", FieldKind::DateTime)});
    ds.open();
    // Lengths run through small cycles, 0 to 49 characters for the memo and 0 to 6 bytes for the
    // blob, so empty values occur beside NULL ones. With rows = 0 the packet has fields only.
    for (int r = 0; r < rows; ++r) {
        const QVariantList values{QStringLiteral("客户%1").arg(r),
                                  QStringLiteral("𠀀😀%1").arg(r),
                                  QString(r % 50, QChar(0x4E2D)),
                                  QByteArray(r % 7, char(r)),
                                  r % 2 == 0,
                                  qlonglong(-r),
                                  r / 3.0,
                                  r * 100.25,
                                  QDateTime(QDate(2026, 1, 1), QTime(8, 0)).addSecs(r)};
        QVariantList row;
        // Row 0 has NULL in columns 0, 3 and 6, row 1 in 2, 5 and 8, row 2 in 1, 4 and 7: in any
        // three rows running, each column is NULL once.
        for (int c = 0; c < values.size(); ++c)
            row << ((r + c) % 3 == 0 ? QVariant() : values[c]);
        ds.appendRecord(row);
    }
    return ds.toPacket(false);
}

// A server object for in-process dispatch: echoes and fails on demand.
class EchoServer : public TLQInvokable, public ILQAPPServer
{
public:
    // The text picks the outcome: "fail" throws the library's own error with a line break in it,
    // "std" a standard exception, "null" returns Null, and anything else comes back as a data
    // packet of its UTF-8 bytes.
    QVariant SetSQL(const QString& SQLStr, const QString&) override
    {
        if (SQLStr == u"fail")
            throw ELQError(QStringLiteral("查询失败：表不存在\r\n第二行"));
        if (SQLStr == u"std")
            throw std::runtime_error("plain failure");
        if (SQLStr == u"null")
            return LQValue::Null();
        return TLQDataPacket::ToVariant(SQLStr.toUtf8());
    }
    void UpdateDataTables(const QString&, const QString&, const QVariant&, const QString&) override
    {
    }
    // A fixed time with 9 milliseconds, so the proxy test can compare exactly and notices a lost
    // fraction.
    QDateTime GetDateTime() override { return QDateTime(QDate(2026, 5, 4), QTime(3, 2, 1, 9)); }
    // Returns the number of elements that arrived, which shows whether an array argument came
    // through whole.
    qint32 IsExist(const QString&, const QString&, const QString&, const QString&,
                   const QVariant& FieldsValue, const QString&) override
    {
        return qint32(FieldsValue.toList().size());
    }
    QVariant GetLikeName(const QString& FindName, const QString&, const QString&,
                         const QString&) override
    {
        return FindName;
    }
    void Login(const QString&, const QString&, const QString&, const QString&,
               const QString&) override
    {
    }
    void SendMsg(const QString&, const QString&) override {}
    QVariant GetParam(const QString& ClientID) override { return ClientID; }
};

// Hands the request straight to an invoker: the proxy and invoker without a network.
class DirectConveyance : public ILQConveyance
{
public:
    // Keeps a reference only, so the invoker must be declared before the conveyance and outlive
    // it.
    explicit DirectConveyance(TLQInvoker& invoker) : m_invoker(invoker) {}
    // Returns true even when the response holds a fault: the delivery itself worked, and the proxy
    // finds the fault in the response.
    bool Execute(const QByteArray& request, QByteArray& response) override
    {
        LastRequest = request;
        m_invoker.DispatchRequest(request, response, TLQCallContext{});
        return true;
    }
    // The last request as sent, action line included. It stays empty until the first Execute, by
    // which proxyErrorsBeforeSending tells that nothing was sent.
    QByteArray LastRequest;

private:
    TLQInvoker& m_invoker;
};

// Gives "code|text" for a fault and a null string for a normal answer, so one comparison covers
// both outcomes.
QString faultOf(const QByteArray& response)
{
    const LQEnvelope::TLQResponse answer = LQEnvelope::ReadResponse(response);
    return answer.fault ? answer.faultCode + u'|' + answer.faultString : QString();
}

} // namespace

// Has no members: each dispatch test builds its own registry and invoker, so a registration in one
// can't affect another.
class TestLQSoap : public QObject
{
    Q_OBJECT
private slots:
    // The rows aim at the places where XML or a number's text form could change a value without an
    // error.
    void valuesRoundTripWithTheirKind_data()
    {
        QTest::addColumn<QVariant>("value");
        const QString marker = QStringLiteral("{E3C04630-FD33-4CA3-847D-4FE00AA8D2AC}");
        QTest::newRow("empty") << QVariant();
        QTest::newRow("null") << LQValue::Null();
        QTest::newRow("empty text") << QVariant(QStringLiteral(""));
        QTest::newRow("chinese") << QVariant(QStringLiteral("客户管理：张三、李四（北京）"));
        QTest::newRow("markup") << QVariant(QStringLiteral("<a href=\"x\">&amp;</a> ]]>"));
        // The marker stands on a line of its own inside the value and must still travel as
        // ordinary text.
        QTest::newRow("end marker line in text")
            << QVariant(QStringLiteral("before\r\n") + marker + QStringLiteral("\r\nafter"));
        // An XML reader turns a raw CR or CR LF into LF, so these come back unchanged only if CR
        // is written as a character reference.
        QTest::newRow("bare LF and lone CR") << QVariant(QStringLiteral("a\nb\rc\r\n\r\n"));
        QTest::newRow("blanks kept") << QVariant(QStringLiteral("  padded \t "));
        // XML 1.0 allows none of these three characters, not even as references, so the text can't
        // travel as plain character data.
        QTest::newRow("control characters") << QVariant(QStringLiteral("a\x01\x1f\x0b z"));
        QTest::newRow("outside the BMP") << QVariant(QStringLiteral("𠀀😀"));
        // Half of a surrogate pair has no valid UTF-8 form, yet the text has to come back equal.
        QTest::newRow("lone surrogate") << QVariant(QString(QChar(0xD800)) + u'x');
        QTest::newRow("int min") << QVariant(std::numeric_limits<int>::min());
        QTest::newRow("uint max") << QVariant(std::numeric_limits<uint>::max());
        // This is -(2^53 + 1), which a double can't hold: a detour through double would change the
        // last digit.
        QTest::newRow("long") << QVariant(qlonglong(-9007199254740993LL));
        QTest::newRow("ulong max") << QVariant(std::numeric_limits<qulonglong>::max());
        // Needs 17 significant digits, 0.30000000000000004; a shorter form reads back as another
        // number.
        QTest::newRow("double") << QVariant(0.1 + 0.2);
        // The smallest double above zero, which rounding on the way could turn into 0.
        QTest::newRow("double tiny") << QVariant(4.9e-324);
        QTest::newRow("infinity") << QVariant(-std::numeric_limits<double>::infinity());
        QTest::newRow("nan") << QVariant(std::numeric_limits<double>::quiet_NaN());
        QTest::newRow("true") << QVariant(true);
        QTest::newRow("false") << QVariant(false);
        QTest::newRow("date time")
            << QVariant(QDateTime(QDate(2026, 12, 17), QTime(23, 59, 58, 123)));
        QTest::newRow("date") << QVariant(QDate(1999, 2, 28));
        QTest::newRow("binary") << QVariant(QByteArray("\x00\xff\r\n", 4));
        QTest::newRow("data packet") << packet("\x00\x01packet\r\n");
        // 300002 bytes leave a remainder of 2 on division by 3, so the long base64 run ends in one
        // padding sign.
        QTest::newRow("large data packet")
            << TLQDataPacket::ToVariant(QByteArray(300000, '\x7f') + QByteArray("\0\1", 2));
        QTest::newRow("large binary") << QVariant(QByteArray(5000, '\xfe'));
        // Looks like base64 from end to end and is long enough to be taken for a bulk run, but its
        // kind is text and it must not be decoded.
        QTest::newRow("long text of base64 letters") << QVariant(QString(5000, u'A'));
        QTest::newRow("long digits as text") << QVariant(QString(3000, u'7'));
        // 5000 characters, a full multiple of 4. In the last group AAB= the low two bits of B
        // belong to no byte, so decoding and encoding again would give AAA= and change the text.
        QTest::newRow("long base64 letters with stray bits")
            << QVariant(QString(4996, u'A') + QStringLiteral("AAB="));
        // Only the longest run is decoded in the envelope's buffer: the packet with 26668
        // characters, against 6668 and 9336 for the binaries and 6000 for the text. The runs on
        // either side of it must come out unharmed.
        QTest::newRow("several long runs") << QVariant(QVariantList{
            QByteArray(5000, '\x01'), QString(6000, u'Q'),
            TLQDataPacket::ToVariant(QByteArray(20000, 'd')), QByteArray(7000, '\x02')});
        QTest::newRow("long text with control characters")
            << QVariant(QString(3000, u'\x02') + QStringLiteral("中"));
        QTest::newRow("empty array") << QVariant(QVariantList{});
        QVariantList deltas;
        // Every third slot is Null, 12 of the 36. The nulls must keep their places, or the packets
        // after them would move up.
        for (int i = 0; i < 36; ++i)
            deltas.append(i % 3 == 2 ? LQValue::Null() : packet(QByteArray::number(i).constData()));
        QTest::newRow("36 deltas with null slots") << QVariant(deltas);
        // Holds Null, an invalid QVariant and an empty array side by side, which must not be taken
        // for one another.
        QTest::newRow("mixed nested")
            << QVariant(QVariantList{1, QStringLiteral("二"), 3.5, true, LQValue::Null(),
                                     QVariant(), QVariantList{packet("p"), QVariantList{}}});
    }
    void valuesRoundTripWithTheirKind()
    {
        QFETCH(QVariant, value);
        // Runs each value through both ways of reading, from a shared envelope and from one owned
        // alone.
        for (const bool owned : {false, true}) {
            const QVariant back = roundTrip(value, owned);
            QVERIFY2(SameValue(back, value), qPrintable(back.toString()));
        }
    }

    // Results as the server sends them: real data packets (every field kind, NULLs,
    // characters outside the BMP, no rows), a packet too short to be set aside, several in
    // one array, and odd sizes for the base64 padding.
    void setAsideBase64MakesTheSameDocument_data()
    {
        QTest::addColumn<QVariant>("value");
        // 200 rows take the memo lengths through four full cycles of 50.
        QTest::newRow("every field kind with NULLs")
            << TLQDataPacket::ToVariant(everyKindPacket(200));
        QTest::newRow("empty result") << TLQDataPacket::ToVariant(everyKindPacket(0));
        QTest::newRow("short packet stays inline") << packet("KDSP");
        QTest::newRow("null packet") << QVariant::fromValue(TLQDataPacket{});
        // The number is the remainder, not the count of padding signs: 3000 bytes end without one,
        // 3001 with two and 3002 with one.
        for (int pad : {0, 1, 2})
            QTest::addRow("padding %d", pad)
                << TLQDataPacket::ToVariant(QByteArray(3000 + pad, 'x'));
        QTest::newRow("packets, text and bytes in an array") << QVariant(QVariantList{
            TLQDataPacket::ToVariant(everyKindPacket(30)), QString(2000, u'Q'),
            QByteArray(3001, 'b'), LQValue::Null(), TLQDataPacket::ToVariant(everyKindPacket(3))});
    }

    void setAsideBase64MakesTheSameDocument()
    {
        QFETCH(QVariant, value);
        QByteArray plain;
        {
            // The block ends the writer before its buffer is read; the same holds for the second
            // writer below.
            QXmlStreamWriter writer(&plain);
            LQValueCodec::WriteValue(writer, QStringLiteral("V"), value);
        }
        QByteArray withBulk;
        QByteArrayList bulk;
        {
            // Given a list, the writer puts long base64 runs into it instead of into the XML. The
            // buffer alone is then incomplete, and it takes both parts together to make the
            // document.
            QXmlStreamWriter writer(&withBulk);
            LQValueCodec::WriteValue(writer, QStringLiteral("V"), value, &bulk);
        }
        // The plain form is the measure for both ways of joining, into one buffer and as separate
        // pieces.
        QCOMPARE(LQValueCodec::SpliceBulk(withBulk, bulk), plain);
        QCOMPARE(LQValueCodec::SpliceBulkPieces(withBulk, bulk).Join(), plain);

        // The same value once more as a whole response, so that reading is covered as well as
        // writing.
        const LQEnvelope::TLQResponse back = LQEnvelope::ReadResponse(LQEnvelope::WriteResponse(
            QStringLiteral("urn:t"), QStringLiteral("SetSQL"), true, value));
        QVERIFY(SameValue(back.result, value));
    }

    // A result whose envelope is as long as a frame may be: made in one buffer, the same
    // text as the pieces a request is sent as, and read back whole.
    void envelopeAtTheFrameLimit()
    {
        // 64 MiB, which is 67108864 bytes.
        const qsizetype frameLimit = 64 * 1024 * 1024;
        // Works back from the limit: 67107864 characters of base64 hold 50330898 bytes, and 2 more
        // bytes add a last group of 4. That makes 67107868 characters and leaves 996 for the XML
        // around them.
        QByteArray data((frameLimit - 1000) / 4 * 3 + 2, Qt::Uninitialized);
        // Fills every byte, since the array starts uninitialised. The pattern depends on the
        // position, so a shifted or repeated block would show.
        for (qsizetype i = 0; i < data.size(); ++i)
            data[i] = char((i * 7919) >> 3);
        const QVariant value = TLQDataPacket::ToVariant(data);
        QByteArray withBulk;
        QByteArrayList bulk;
        {
            QXmlStreamWriter writer(&withBulk);
            LQValueCodec::WriteValue(writer, QStringLiteral("return"), value, &bulk);
        }
        const QByteArray spliced = LQValueCodec::SpliceBulk(withBulk, bulk);
        QVERIFY(spliced == LQValueCodec::SpliceBulkPieces(withBulk, bulk).Join());

        QByteArray response = LQEnvelope::WriteResponse(QStringLiteral("urn:t"),
                                                        QStringLiteral("SetSQL"), true, value);
        // The two checks keep the case at the limit: if the envelope text grew past 996 bytes, the
        // first would fail and the data size would have to be lowered.
        QVERIFY(response.size() <= frameLimit);
        QVERIFY(response.size() > frameLimit - 1000);
        // The element written above is named "return" as in the response, so its text must occur
        // there unchanged.
        QVERIFY(response.contains(spliced));
        // Moved in so that the reader is the only holder of the buffer. The checks on response
        // have to come before this line.
        const LQEnvelope::TLQResponse back = LQEnvelope::ReadResponse(std::move(response));
        QVERIFY(back.result.value<TLQDataPacket>().Data == data);
    }

    // Null and an invalid QVariant are two different values on the wire. Each is tested against
    // both predicates, so that neither can come back as the other.
    void nullAndEmptyStayApart()
    {
        QVERIFY(LQValue::IsNull(roundTrip(LQValue::Null())));
        QVERIFY(!LQValue::IsEmpty(roundTrip(LQValue::Null())));
        QVERIFY(LQValue::IsEmpty(roundTrip(QVariant())));
        QVERIFY(!LQValue::IsNull(roundTrip(QVariant())));
        QVERIFY(LQValue::IsDataPacket(roundTrip(packet("x"))));
        // A packet must return as its own type and not as a plain QByteArray with the same bytes.
        QCOMPARE(roundTrip(packet("x")).metaType(), QMetaType::fromType<TLQDataPacket>());
    }

    // Line breaks are written as character references, so no text can put a line of its own into
    // the message, the marker line included. This has to hold for arguments, for texts inside
    // arrays and for fault texts.
    void envelopeIsOneLineWhateverTheText()
    {
        const QString text = QStringLiteral("第一行\r\n{E3C04630-FD33-4CA3-847D-4FE00AA8D2AC}\n\r");
        const QByteArray envelope = LQEnvelope::WriteRequest(
            QStringLiteral("urn:t"), QStringLiteral("Op"),
            {{QStringLiteral("A"), text}, {QStringLiteral("B"), QVariantList{text}}});
        QVERIFY(!envelope.contains('\r'));
        QVERIFY(!envelope.contains('\n'));
        // Shows that the break is still there as references right before the marker, and was not
        // dropped to meet the checks above.
        QVERIFY(envelope.contains("&#13;&#10;{E3C04630"));
        const QByteArray fault = LQEnvelope::WriteFault(QStringLiteral("SOAP-ENV:Server"), text);
        QVERIFY(!fault.contains('\r') && !fault.contains('\n'));
        // The fault text must come back with its line breaks, CR and LF each in its place.
        QCOMPARE(LQEnvelope::ReadResponse(fault).faultString, text);
    }

    // The line carries its own CR LF, since it goes directly in front of the envelope.
    void actionLine()
    {
        QCOMPARE(LQEnvelope::ActionLine(QStringLiteral("urn:Unit2-ILQAPPServer#SetSQL")),
                 QByteArray("<?xml SoapAction=\"urn:Unit2-ILQAPPServer#SetSQL\"?>\r\n"));
    }

    void extractAction_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("rest");
        QTest::newRow("with action line")
            << QByteArray("<?xml SoapAction=\"urn:DM_Server-ILQClientInfo#ReceiveMsg\"?>\r\n<e/>")
            << QStringLiteral("urn:DM_Server-ILQClientInfo#ReceiveMsg") << QByteArray("<e/>");
        // The first line is cut off even when it holds no action: the XML declaration and <e/> go,
        // <f/> remains, and the action is empty.
        QTest::newRow("without action line")
            << QByteArray("<?xml version=\"1.0\"?><e/>\r\n<f/>") << QString() << QByteArray("<f/>");
    }
    void extractAction()
    {
        QFETCH(QByteArray, request);
        QFETCH(QString, action);
        QFETCH(QByteArray, rest);
        // ExtractAction changes its argument, so the comparison of what remains has to follow it.
        QCOMPARE(TLQInvoker::ExtractAction(request), action);
        QCOMPARE(request, rest);
    }

    void hostileEnvelopesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("envelope");
        // Head and tail are well formed and correct, so in the rows that use both the part between
        // or before them is the only ground for refusal.
        const QByteArray head =
            "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
            "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
            "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\"><SOAP-ENV:Body><NS1:Op "
            "xmlns:NS1=\"urn:t\">";
        const QByteArray tail = "</NS1:Op></SOAP-ENV:Body></SOAP-ENV:Envelope>";
        QTest::newRow("dtd") << "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"aaaa\">]>" +
                                    head + "<V>&a;</V>" + tail;
        // 40 arrays inside that of V, each one closed properly: the depth alone must bring the
        // refusal.
        QByteArray deep;
        for (int i = 0; i < 40; ++i)
            deep += "<item xsi:type=\"SOAP-ENC:Array\">";
        for (int i = 0; i < 40; ++i)
            deep += "</item>";
        QTest::newRow("arrays nested too deep")
            << head + "<V xsi:type=\"SOAP-ENC:Array\">" + deep + "</V>" + tail;
        QTest::newRow("unknown type") << head + "<V xsi:type=\"xsd:hexBinary\">00</V>" + tail;
        QTest::newRow("bad base64") << head + "<V xsi:type=\"xsd:base64Binary\">@@@</V>" + tail;
        QTest::newRow("bad integer") << head + "<V xsi:type=\"xsd:int\">12x</V>" + tail;
        // The text stops within the integer; the 12 read so far must not be accepted as a value.
        QTest::newRow("truncated") << head + "<V xsi:type=\"xsd:int\">12";
        QTest::newRow("no envelope") << QByteArray("<a/>");
    }
    void hostileEnvelopesAreRefused()
    {
        QFETCH(QByteArray, envelope);
        QVERIFY_THROWS_EXCEPTION(ELQError, LQEnvelope::ReadRequest(envelope));
    }

    // QPoint has no SOAP form here. roundTrip must end in an error and not hand back a value of
    // another kind.
    void valuesThatCannotTravelAreRefused()
    {
        QVERIFY_THROWS_EXCEPTION(ELQError, roundTrip(QVariant::fromValue(QPoint(1, 2))));
    }

    // The fault column has the form that faultOf returns; a null string means that the call was
    // served.
    void invokerAnswers_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QString>("fault");
        // Kept apart from the envelope so that a row can leave it out or put another in its place.
        const QByteArray action = "<?xml SoapAction=\"urn:Unit2-ILQAPPServer#GetLikeName\"?>\r\n";
        const auto call = [](const QString& op, const LQEnvelope::TLQArguments& args) {
            return LQEnvelope::WriteRequest(QStringLiteral("urn:Unit2-ILQAPPServer"), op, args);
        };
        const LQEnvelope::TLQArguments likeArgs{{QStringLiteral("FindName"), QStringLiteral("张")},
                                                {QStringLiteral("TableName"), QStringLiteral("t")},
                                                {QStringLiteral("FieldName"), QStringLiteral("f")},
                                                {QStringLiteral("ClientID"), QStringLiteral("1")}};
        QTest::newRow("served") << action + call(QStringLiteral("GetLikeName"), likeArgs)
                                << QString();
        QTest::newRow("no action line")
            << call(QStringLiteral("GetLikeName"), likeArgs)
            << QStringLiteral("SOAP-ENV:Client|No SOAPAction in the request");
        // The envelope still names the right namespace and only the action line differs. The fault
        // speaks of urn:Other, so it is the action line that picks the interface.
        QTest::newRow("unknown namespace")
            << "<?xml SoapAction=\"urn:Other#GetLikeName\"?>\r\n" +
                   call(QStringLiteral("GetLikeName"), likeArgs)
            << QStringLiteral("SOAP-ENV:Client|No interface registered for namespace urn:Other");
        QTest::newRow("unknown operation")
            << "<?xml SoapAction=\"urn:Unit2-ILQAPPServer#DropAll\"?>\r\n" +
                   call(QStringLiteral("DropAll"), {})
            << QStringLiteral("SOAP-ENV:Client|Interface ILQAPPServer has no operation DropAll");
        // mid(1) drops the first argument, FindName, and leaves the others in order.
        QTest::newRow("parameter missing")
            << action + call(QStringLiteral("GetLikeName"), likeArgs.mid(1))
            << QStringLiteral("SOAP-ENV:Client|Parameter FindName of GetLikeName missing");
        // A copy, so that likeArgs stays right; FindName becomes the int 7 where the method takes
        // a text.
        LQEnvelope::TLQArguments wrongKind = likeArgs;
        wrongKind[0].second = 7;
        QTest::newRow("parameter of another kind")
            << action + call(QStringLiteral("GetLikeName"), wrongKind)
            << QStringLiteral("SOAP-ENV:Client|FindName 的类型不符: int");
        // An exception from the method gives a Server fault, while a request that can't be
        // dispatched gives a Client fault. The line break must survive in the text.
        QTest::newRow("exception in the method")
            << "<?xml SoapAction=\"urn:Unit2-ILQAPPServer#SetSQL\"?>\r\n" +
                   call(QStringLiteral("SetSQL"),
                        {{QStringLiteral("SQLStr"), QStringLiteral("fail")},
                         {QStringLiteral("ClientID"), QStringLiteral("1")}})
            << QStringLiteral("SOAP-ENV:Server|查询失败：表不存在\r\n第二行");
        // A standard exception is answered in the same way, with its what() as the fault text.
        QTest::newRow("standard exception in the method")
            << "<?xml SoapAction=\"urn:Unit2-ILQAPPServer#SetSQL\"?>\r\n" +
                   call(QStringLiteral("SetSQL"),
                        {{QStringLiteral("SQLStr"), QStringLiteral("std")},
                         {QStringLiteral("ClientID"), QStringLiteral("1")}})
            << QStringLiteral("SOAP-ENV:Server|plain failure");
    }
    void invokerAnswers()
    {
        QFETCH(QByteArray, request);
        QFETCH(QString, fault);
        TLQInvokeRegistry registry;
        // Makes the interface known with its namespace and operations; the next line names the
        // class that serves it. Dispatch needs both.
        ILQAPPServer::Register(registry);
        registry.RegisterInvokable<EchoServer, ILQAPPServer>();
        TLQInvoker invoker;
        invoker.Registry = &registry;
        QByteArray response;
        // Faults are expected in the response and not as exceptions, so a failing call still
        // produces an answer to send.
        invoker.DispatchRequest(request, response, TLQCallContext{});
        QCOMPARE(faultOf(response), fault);
    }

    void proxyThroughTheInvoker()
    {
        TLQInvokeRegistry registry;
        ILQAPPServer::Register(registry);
        // Registered without an implementation, for the last check of this test.
        ILQClientInfo::Register(registry);
        registry.RegisterInvokable<EchoServer, ILQAPPServer>();
        TLQInvoker invoker;
        invoker.Registry = &registry;
        // Registry, invoker, conveyance and rio are declared in the order in which each uses the
        // one before, so they are destroyed in the reverse order and no pointer outlives its
        // target.
        DirectConveyance conveyance(invoker);
        TLQRIO rio;
        rio.Registry = &registry;
        rio.Conveyance = &conveyance;
        QString seenMethod;
        rio.OnBeforeExecute = [&](const QString& method, QByteArray&) { seenMethod = method; };
        ILQAPPServer& server = rio.AppServer();

        const QVariant result = server.SetSQL(QStringLiteral("名称"), QStringLiteral("1"));
        // The request must begin with the action line and go straight on with the XML declaration,
        // which is the form that ExtractAction takes apart.
        QVERIFY(conveyance.LastRequest.startsWith(
            "<?xml SoapAction=\"urn:Unit2-ILQAPPServer#SetSQL\"?>\r\n<?xml version="));
        QCOMPARE(seenMethod, QStringLiteral("SetSQL"));
        QVERIFY(SameValue(result, TLQDataPacket::ToVariant(QStringLiteral("名称").toUtf8())));
        QVERIFY(LQValue::IsNull(server.SetSQL(QStringLiteral("null"), QStringLiteral("1"))));
        QCOMPARE(server.GetDateTime(), QDateTime(QDate(2026, 5, 4), QTime(3, 2, 1, 9)));
        // Three elements, one of them Null: a null dropped on the way would give 2.
        QCOMPARE(server.IsExist({}, {}, {}, {}, QVariantList{1, LQValue::Null(), u"x"_qs}, {}), 3);
        // The error thrown in EchoServer crosses as a fault and is raised again by the proxy as
        // ELQSoapFault, with text and code kept. QFAIL is reached only if the call returns
        // normally.
        try {
            server.SetSQL(QStringLiteral("fail"), QStringLiteral("1"));
            QFAIL("no fault");
        } catch (const ELQSoapFault& fault) {
            QCOMPARE(fault.Message(), QStringLiteral("查询失败：表不存在\r\n第二行"));
            QCOMPARE(fault.FaultCode(), QStringLiteral("SOAP-ENV:Server"));
        }
        // No implementation registered for the client interface: a fault, not a crash.
        QVERIFY_THROWS_EXCEPTION(ELQSoapFault, rio.ClientInfo().CloseClient());
    }

    // Goes through the proxy's checks in turn. The registry stays empty throughout, so the first
    // error shows that the missing conveyance is noticed before the interface is looked up.
    void proxyErrorsBeforeSending()
    {
        TLQInvokeRegistry registry;
        TLQRIO rio;
        rio.Registry = &registry;
        try {
            rio.AppServer().GetDateTime();
            QFAIL("no error");
        } catch (const ELQError& e) {
            QCOMPARE(e.Message(),
                     QStringLiteral("No Message processing node set, Conveyance not set"));
        }
        // Has no registry set, which does no harm because no request is to reach it.
        TLQInvoker invoker;
        DirectConveyance conveyance(invoker);
        rio.Conveyance = &conveyance;
        try {
            rio.AppServer().GetDateTime();
            QFAIL("no error");
        } catch (const ELQError& e) {
            // With a conveyance in place the next check applies: the interface is unknown to the
            // registry and is named by its UUID.
            QCOMPARE(e.Message(), QStringLiteral("Interface not registered, UUID = "
                                                 "{723574F3-3838-4380-8BEE-8D43FFD53169}"));
        }
        // The second call must have failed before anything was handed to the conveyance.
        QVERIFY(conveyance.LastRequest.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLQSoap)
#include "tst_LQSoap.moc"
