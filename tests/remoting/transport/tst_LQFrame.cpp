#include "LQFrame.h"
#include "TLQFrameReader.h"

#include <QRegularExpression>
#include <QTest>

namespace {
const QByteArray Headers = "HTTP/1.1 200 OK\r\nConnection: keep-alive\r\nContent-Type: "
                           "text/html\r\nContent-Length: 4\r\nServer: LQTCPServer\r\n";
const QByteArray Marker = "{E3C04630-FD33-4CA3-847D-4FE00AA8D2AC}";

QByteArrayList readAll(const QByteArray& stream)
{
    TLQFrameReader reader;
    reader.Feed(stream);
    QByteArrayList messages;
    while (reader.HasMessage())
        messages.append(reader.TakeMessage());
    return messages;
}
} // namespace

class TestLQFrame : public QObject
{
    Q_OBJECT
private slots:
    void composedFrameIsExactlyTheWireForm()
    {
        const QByteArray text = LQFrame::ComposeMessage(LQFrame::RequestKind, "{GUID}",
                                                        "line one\r\nline two  \r\n\r\n");
        QCOMPARE(text, QByteArray("Request: From Hal-Vorn Remoting client\r\n{GUID}\r\nline "
                                  "one\r\nline two"));
        QCOMPARE(LQFrame::ComposeFrame(text), Headers + text + "\r\n" + Marker + "\r\n");
    }

    void callGuidIsBracedUpperCase()
    {
        const QByteArray guid = LQFrame::NewCallGuid();
        QVERIFY(QRegularExpression(
                    QStringLiteral(
                        "^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"))
                    .match(QString::fromLatin1(guid))
                    .hasMatch());
        QVERIFY(guid != LQFrame::NewCallGuid());
    }

    void trimRemovesCodesUpTo32()
    {
        QCOMPARE(LQFrame::Trim(QByteArray("\x01\t \r\nabc \x1f\x00", 11)), QByteArray("abc"));
        QCOMPARE(LQFrame::Trim("\r\n \r\n"), QByteArray());
        QCOMPARE(LQFrame::Trim("a \r\n b"), QByteArray("a \r\n b"));
    }

    void markerLineIsFound_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("found");
        QTest::newRow("alone") << Marker << true;
        QTest::newRow("a line inside") << "a\r\n" + Marker + "\r\nb" << true;
        QTest::newRow("bare LF line") << "a\n" + Marker + "\nb" << true;
        QTest::newRow("last line") << "a\r\n" + Marker << true;
        QTest::newRow("inside a line") << "x" + Marker + "\r\n" << false;
        QTest::newRow("trailing blank") << "a\r\n" + Marker + " \r\n" << false;
        QTest::newRow("lower case") << "a\r\n" + Marker.toLower() << false;
    }
    void markerLineIsFound()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, found);
        QCOMPARE(LQFrame::ContainsMarkerLine(text), found);
    }

    void classifyComparesKindsExactly_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("guid");
        QTest::addColumn<QByteArray>("payload");
        using K = LQFrame::TLQMessage::Kind;
        QTest::newRow("request") << QByteArray(
                                        "Request: From Hal-Vorn Remoting client\r\n{G}\r\na\r\nb")
                                 << int(K::Request) << QByteArray("{G}") << QByteArray("a\r\nb");
        QTest::newRow("response") << QByteArray(
                                         "Response: From Hal-Vorn Remoting Server\r\n{G}\r\na\r\nb")
                                  << int(K::Response) << QByteArray("{G}")
                                  << QByteArray("a\r\nb\r\n");
        QTest::newRow("response without payload")
            << QByteArray("Response: From Hal-Vorn Remoting Server\r\n{G}") << int(K::Response)
            << QByteArray("{G}") << QByteArray();
        QTest::newRow("trailing blank on kind")
            << QByteArray("Response: From Hal-Vorn Remoting Server \r\n{G}\r\na") << int(K::Notice)
            << QByteArray() << QByteArray();
        QTest::newRow("other case")
            << QByteArray("request: From Hal-Vorn Remoting client\r\n{G}\r\na") << int(K::Notice)
            << QByteArray() << QByteArray();
        QTest::newRow("relay notice") << QByteArray("{1FF0E882-23BE-4CC2-9A3D-A4B14CA9BF44},2")
                                      << int(K::Notice) << QByteArray() << QByteArray();
    }
    void classifyComparesKindsExactly()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, kind);
        QFETCH(QByteArray, guid);
        QFETCH(QByteArray, payload);
        const LQFrame::TLQMessage message = LQFrame::Classify(text);
        QCOMPARE(int(message.kind), kind);
        QCOMPARE(message.guid, guid);
        QCOMPARE(message.payload, payload);
        // A call's or an answer's text goes into GUID and payload; a notice stays whole.
        QCOMPARE(message.text,
                 kind == int(LQFrame::TLQMessage::Kind::Notice) ? text : QByteArray());
    }

    void readerRules_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QByteArrayList>("messages");
        QTest::newRow("plain") << Headers + "K\r\n{G}\r\np\r\n" + Marker + "\r\n"
                               << QByteArrayList{"K\r\n{G}\r\np"};
        QTest::newRow("header content ignored")
            << QByteArray("1\r\n2\r\n\r\nanything\r\n5\r\nK\r\n{G}\r\np\r\n") + Marker + "\r\n"
            << QByteArrayList{"K\r\n{G}\r\np"};
        QTest::newRow("trailing blanks and blank lines trimmed, inner blank lines kept")
            << Headers + "K\r\n{G}\r\na\r\n\r\n\r\nb  \r\n\r\n \r\n" + Marker + "\r\n"
            << QByteArrayList{"K\r\n{G}\r\na\r\n\r\n\r\nb"};
        QTest::newRow("bare LF arrives as CR LF") << Headers + "K\n{G}\na\nb\n" + Marker + "\n"
                                                  << QByteArrayList{"K\r\n{G}\r\na\r\nb"};
        QTest::newRow("only the CR before LF goes")
            << Headers + "K\r\n{G}\r\na\rb\r\r\nc\r\n" + Marker + "\r\n"
            << QByteArrayList{"K\r\n{G}\r\na\rb\r\r\nc"};
        QTest::newRow("end marker inside a payload ends the message early")
            << Headers + "K\r\n{G}\r\nbefore\r\n" + Marker + "\r\nh1\r\nh2\r\nh3\r\nh4\r\nh5\r\n" +
                   "after\r\n" + Marker + "\r\n"
            << QByteArrayList{"K\r\n{G}\r\nbefore", "after"};
        QTest::newRow("two frames back to back")
            << Headers + "A\r\n" + Marker + "\r\n" + Headers + "B\r\n" + Marker + "\r\n"
            << QByteArrayList{"A", "B"};
        QTest::newRow("incomplete frame waits")
            << Headers + "K\r\n{G}\r\npartial" << QByteArrayList{};
    }
    void readerRules()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QByteArrayList, messages);
        QCOMPARE(readAll(stream), messages);
        // Byte by byte gives the same messages.
        TLQFrameReader reader;
        QByteArrayList oneByOne;
        for (char c : stream) {
            QVERIFY(reader.Feed(&c, 1));
            while (reader.HasMessage())
                oneByOne.append(reader.TakeMessage());
        }
        QCOMPARE(oneByOne, messages);
    }

    void composedFrameReadsBack()
    {
        const QByteArray payload = "<?xml SoapAction=\"urn:x#y\"?>\r\n<a>\xe4\xb8\xad</a>";
        const QByteArray text = LQFrame::ComposeMessage(LQFrame::ResponseKind, "{G}", payload);
        QCOMPARE(readAll(LQFrame::ComposeFrame(text)), QByteArrayList{text});
    }

    void limitsEndTheStream_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<bool>("fails");
        QTest::newRow("line at the limit") << Headers + QByteArray(64, 'x') + "\r\n" << false;
        QTest::newRow("complete line beyond the limit") << Headers + QByteArray(65, 'x') + "\r\n"
                                                        << true;
        QTest::newRow("partial line beyond the limit") << Headers + QByteArray(200, 'x') << true;
        QTest::newRow("frame beyond its limit")
            << Headers + (QByteArray(60, 'x') + "\r\n").repeated(4) << true;
    }
    void limitsEndTheStream()
    {
        QFETCH(QByteArray, stream);
        QFETCH(bool, fails);
        TLQFrameReader reader(64, 300);
        QCOMPARE(!reader.Feed(stream), fails);
        QCOMPARE(reader.Failed(), fails);
        if (fails)
            QVERIFY(!reader.Feed("more"));
    }

    void defaultLimitsCarryATenMebibyteDocument()
    {
        // 10 MiB as base64 on one line, inside an envelope, arriving in socket-sized pieces.
        const QByteArray base64 = QByteArray(10 * 1024 * 1024, 'z').toBase64();
        const QByteArray text = "K\r\n{G}\r\n<e>" + base64 + "</e>";
        const QByteArray frame = LQFrame::ComposeFrame(text);
        TLQFrameReader reader;
        for (qsizetype at = 0; at < frame.size(); at += 256 * 1024)
            QVERIFY(reader.Feed(frame.mid(at, 256 * 1024)));
        QVERIFY(reader.HasMessage());
        QCOMPARE(reader.TakeMessage().size(), text.size());
    }
};

QTEST_GUILESS_MAIN(TestLQFrame)
#include "tst_LQFrame.moc"
