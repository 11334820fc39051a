#include "LQFrame.h"
#include "TLQFrameReader.h"

#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <cstring>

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

// The stream as a socket delivers it: reads of at most readSize bytes straight into the
// reader's buffer, messages taken as they complete.
QByteArrayList readInPieces(TLQFrameReader& reader, const QByteArray& stream, qsizetype readSize)
{
    QByteArrayList messages;
    for (qsizetype at = 0; at < stream.size();) {
        qsizetype room = 0;
        char* space = reader.ReadSpace(readSize, room);
        const qsizetype got = std::min({room, readSize, stream.size() - at});
        std::memcpy(space, stream.constData() + at, got);
        at += got;
        if (!reader.Commit(got))
            break;
        while (reader.HasMessage())
            messages.append(reader.TakeMessage());
    }
    return messages;
}

// A whole frame of exactly size bytes holding one message line of x.
QByteArray frameOfSize(qsizetype size)
{
    const QByteArray around = Headers + "K\r\n" + "\r\n" + Marker + "\r\n";
    return Headers + "K\r\n" + QByteArray(size - around.size(), 'x') + "\r\n" + Marker + "\r\n";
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
        // So do reads that split lines and headers anywhere.
        for (qsizetype readSize : {2, 7, 64}) {
            TLQFrameReader pieces;
            QCOMPARE(readInPieces(pieces, stream, readSize), messages);
        }
    }

    // Messages large enough to leave with the buffer they were read into, among small ones,
    // arriving in reads of any size: each comes out whole, and what was read past it starts
    // the next message.
    void largeMessagesKeepTheirNeighbours_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QByteArrayList>("messages");
        const QByteArray big = "K\r\n{G}\r\n" + QByteArray(200 * 1024, 'b');
        const QByteArray huge = "K\r\n{G}\r\n" + QByteArray(3 * 1024 * 1024, 'h');
        const auto frame = [](const QByteArray& text) { return LQFrame::ComposeFrame(text); };
        QTest::newRow("large then small")
            << frame(big) + frame("small") << QByteArrayList{big, "small"};
        QTest::newRow("small, large, small")
            << frame("one") + frame(big) + frame("two") << QByteArrayList{"one", big, "two"};
        QTest::newRow("large with bare LF lines")
            << Headers + "K\n{G}\n" + QByteArray(100 * 1024, 'l') + "\nend\n" + Marker + "\n" +
                   frame("next")
            << QByteArrayList{"K\r\n{G}\r\n" + QByteArray(100 * 1024, 'l') + "\r\nend", "next"};
        QTest::newRow("the same wide answer twice")
            << frame(huge) + frame(huge) << QByteArrayList{huge, huge};
    }
    void largeMessagesKeepTheirNeighbours()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QByteArrayList, messages);
        for (qsizetype readSize : {qsizetype(4096), qsizetype(64 * 1024 + 3), stream.size()}) {
            TLQFrameReader reader;
            const QByteArrayList read = readInPieces(reader, stream, readSize);
            QVERIFY2(!reader.Failed(), qPrintable(reader.Error()));
            QCOMPARE(read.size(), messages.size());
            for (qsizetype i = 0; i < read.size(); ++i)
                QVERIFY2(read.at(i) == messages.at(i), qPrintable(QString::number(i)));
            QVERIFY(!reader.InFrame());
        }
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
        QTest::newRow("frame exactly at its limit") << frameOfSize(200) << false;
        QTest::newRow("frame a byte beyond its limit") << frameOfSize(201) << true;
        QTest::newRow("frames at the limit back to back")
            << frameOfSize(200) + frameOfSize(200) << false;
    }
    void limitsEndTheStream()
    {
        QFETCH(QByteArray, stream);
        QFETCH(bool, fails);
        for (qsizetype readSize : {qsizetype(1), qsizetype(13), stream.size()}) {
            TLQFrameReader reader(64, 200);
            readInPieces(reader, stream, readSize);
            QCOMPARE(reader.Failed(), fails);
            if (fails)
                QVERIFY(!reader.Feed("more"));
        }
    }

    // The default frame limit: a frame of exactly 64 MiB is read, one byte more ends the link
    // before the reader holds more than the limit.
    void defaultFrameLimitIsSixtyFourMebibytes()
    {
        const qsizetype limit = TLQFrameReader::DefaultMaxFrameSize;
        QCOMPARE(limit, qsizetype(64) * 1024 * 1024);
        QByteArray frame = Headers + "K\r\n" + QByteArray(limit / 2, 'x') + "\r\n";
        frame +=
            QByteArray(limit - frame.size() - Marker.size() - 4, 'y') + "\r\n" + Marker + "\r\n";
        QCOMPARE(frame.size(), limit);
        {
            TLQFrameReader reader;
            const QByteArrayList read = readInPieces(reader, frame, 256 * 1024);
            QVERIFY2(!reader.Failed(), qPrintable(reader.Error()));
            QCOMPARE(read.size(), 1);
            QCOMPARE(read.first().size(), limit - Headers.size() - Marker.size() - 4);
        }
        frame.insert(Headers.size() + 3, 'x');
        TLQFrameReader reader;
        QVERIFY(readInPieces(reader, frame, 256 * 1024).isEmpty());
        QVERIFY(reader.Failed());
        QVERIFY(reader.PeakBytes() <= limit);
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
