/*
 * Checks that a text assembled from plain pieces and base64 runs behaves as if it had been joined
 * into one byte array first. The data rows list pieces; build() turns them into a TLQOutgoingText
 * while plain() makes the reference with Qt's own encoder, and the two are compared for size,
 * content, trimming, partial writes and marker lines. The later cases send such a text through a
 * TLQLink on one end of a socket pair and read the other end, to see which bytes reach the wire or
 * that none do.
 */
#include "ELQError.h"
#include "LQFrame.h"
#include "TLQLink.h"
#include "TLQOutgoingText.h"

#include <QTest>

#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {
// Must be the same text the frame code looks for; the cases that split it in two spell out both
// halves by hand and have to follow any change here.
const QByteArray Marker = "{E3C04630-FD33-4CA3-847D-4FE00AA8D2AC}";

// Pieces as (text, is-binary) pairs, and the text they stand for.
using Pieces = QList<QPair<QByteArray, bool>>;

// Binary pieces are handed over raw and encoded by the text itself, so the row data never holds
// base64.
TLQOutgoingText build(const Pieces& pieces)
{
    TLQOutgoingText text;
    for (const auto& [bytes, binary] : pieces) {
        if (binary)
            text.AppendBase64(bytes);
        else
            text.Append(bytes);
    }
    return text;
}

// Encodes each run on its own, so padding can stand in the middle of the text: a 100-byte run
// gives 136 characters ending in "==".
QByteArray plain(const Pieces& pieces)
{
    QByteArray text;
    for (const auto& [bytes, binary] : pieces)
        text.append(binary ? bytes.toBase64() : bytes);
    return text;
}

QByteArray binary(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // A fixed formula fills the uninitialized buffer, so a failing row fails the same way on each
    // run.
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7919) >> 3);
    return bytes;
}

QByteArray written(const TLQOutgoingText& text, qsizetype begin, qsizetype end)
{
    QByteArray out;
    // Write may hand over the range in several chunks; appending them in order makes the result
    // independent of where the chunks are cut.
    text.Write(begin, end, [&out](const char* data, qsizetype size) { out.append(data, size); });
    return out;
}
} // namespace

class TestTLQOutgoingText : public QObject
{
    Q_OBJECT
private slots:
    void writesExactlyTheJoinedText_data()
    {
        QTest::addColumn<Pieces>("pieces");
        const qsizetype slice = TLQOutgoingText::SliceBytes;
        QTest::newRow("text only") << Pieces{{"  one\r\n", false}, {"two \r\n", false}};
        // One byte over two slices, exactly one slice and a fixed 100 bytes: these cover a short
        // last slice, a run ending right on the slice border and padding in front of more text.
        QTest::newRow("runs of every length past a slice")
            << Pieces{{"<a>", false},     {binary(slice * 2 + 1), true},
                      {"</a><b>", false}, {binary(slice), true},
                      {"</b><c>", false}, {binary(100), true},
                      {"</c>\r\n", false}};
        // The two bytes encode to "YWI=", so the whole text is "xYWI= \r\n", 8 characters long.
        QTest::newRow("short run inline") << Pieces{{"x", false}, {"ab", true}, {" \r\n", false}};
        QTest::newRow("run at both ends")
            << Pieces{{binary(200), true}, {"\r\n", false}, {binary(301), true}};
        // Nothing is left after trimming here, so the range has to come out empty across both
        // pieces.
        QTest::newRow("blank all through") << Pieces{{" \r\n", false}, {"\t\r\n", false}};
    }
    void writesExactlyTheJoinedText()
    {
        QFETCH(Pieces, pieces);
        const TLQOutgoingText text = build(pieces);
        const QByteArray expected = plain(pieces);
        QCOMPARE(text.Size(), expected.size());
        QCOMPARE(text.Join(), expected);
        qsizetype begin = -1;
        qsizetype end = -1;
        text.TrimmedRange(begin, end);
        // Compares the text the range covers, not the two offsets, so an empty range may lie
        // anywhere.
        QCOMPARE(expected.mid(begin, end - begin), LQFrame::Trim(expected));
        // The whole text, one character off both ends, and a stretch in the middle. For "xYWI=
        // \r\n" the last is 2 to 4, "WI", which starts and ends inside a group of four base64
        // characters.
        for (const auto& [from, to] :
             QList<QPair<qsizetype, qsizetype>>{{0, expected.size()},
                                                {1, expected.size() - 1},
                                                {expected.size() / 3, expected.size() / 2}})
            QCOMPARE(written(text, from, to), expected.mid(from, to - from));
    }

    void findsTheMarkerOnlyAsAWholeLine_data()
    {
        QTest::addColumn<Pieces>("pieces");
        QTest::addColumn<bool>("found");
        QTest::newRow("own line") << Pieces{{"a\r\n" + Marker + "\r\nb", false}} << true;
        // No line break follows the marker: the end of the text closes a line too.
        QTest::newRow("line after a line break piece")
            << Pieces{{"a\n", false}, {Marker, false}} << true;
        // Neither piece holds the marker, so a search piece by piece would miss it.
        QTest::newRow("split over two appends")
            << Pieces{{"a\n{E3C04630", false}, {"-FD33-4CA3-847D-4FE00AA8D2AC}\n", false}} << true;
        // The base64 characters stand on the same line in front of the marker, so it is not a line
        // of its own although it fills the start of its piece.
        QTest::newRow("right after a run")
            << Pieces{{binary(100), true}, {Marker + "\r\nb", false}} << false;
        QTest::newRow("right before a run")
            << Pieces{{"a\n" + Marker, false}, {binary(100), true}} << false;
        QTest::newRow("inside a line") << Pieces{{"a " + Marker + "\n", false}} << false;
    }
    void findsTheMarkerOnlyAsAWholeLine()
    {
        QFETCH(Pieces, pieces);
        QFETCH(bool, found);
        QCOMPARE(build(pieces).ContainsMarkerLine(), found);
        // The search over the joined bytes has to agree with the search over pieces, as both judge
        // the same frames.
        QCOMPARE(LQFrame::ContainsMarkerLine(plain(pieces)), found);
    }

    // The frame writer trusts a maker's promise of no marker line only for the text it made:
    // whatever is appended without the same promise, or runs on in the promised text's last
    // line, is looked through again.
    void promiseCoversOnlyThePromisedText_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<bool>("firstPromised");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<bool>("secondPromised");
        QTest::addColumn<bool>("promised");
        QTest::newRow("both promised, second on a line of its own")
            << QByteArray("K\r\n{G}\r\n") << true << QByteArray("<e/>") << true << true;
        QTest::newRow("unpromised text after a promise")
            << QByteArray("K\r\n{G}\r\n") << true << Marker << false << false;
        // Both promises are true for their own part, yet the join completes a marker line. The
        // first part does not end in a line break, so the promise cannot carry over.
        QTest::newRow("promised text running on in a promised line")
            << QByteArray("K\r\n{E3C04630") << true << QByteArray("-FD33-4CA3-847D-4FE00AA8D2AC}")
            << true << false;
        QTest::newRow("promise after unpromised text")
            << Marker + "\r\n"
            << false << QByteArray("<e/>") << true << false;
    }
    void promiseCoversOnlyThePromisedText()
    {
        QFETCH(QByteArray, first);
        QFETCH(bool, firstPromised);
        QFETCH(QByteArray, second);
        QFETCH(bool, secondPromised);
        QFETCH(bool, promised);
        TLQOutgoingText text(first);
        if (firstPromised)
            text.VouchNoMarkerLine();
        // The second part makes its promise before it is appended, so it is Append that decides
        // what remains of the two.
        TLQOutgoingText tail(second);
        if (secondPromised)
            tail.VouchNoMarkerLine();
        text.Append(tail);
        QCOMPARE(text.VouchedNoMarkerLine(), promised);
        // The three rows without a promise all hold a marker line once joined, so they go on to
        // the sending part.
        if (promised || !text.ContainsMarkerLine())
            return;
        // Unpromised, the marker line is found and the frame refused before a byte is written.
        int fds[2];
        QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        {
            // The link takes over fds[0]; leaving this block closes it, which the read below
            // relies on.
            TLQLink link(fds[0]);
            QByteArray response;
            try {
                link.Call(text, response, 50);
                QFAIL("a text with a marker line was sent");
            } catch (const ELQConnectionError&) {
                QFAIL("refused as a broken link, not as a bad text");
            } catch (const ELQError&) {
            }
        }
        char byte = 0;
        // 0 means end of stream with nothing in front of it; had a single byte been written, read
        // would return 1.
        QCOMPARE(::read(fds[1], &byte, 1), ssize_t(0));
        ::close(fds[1]);
    }

    // A call written from pieces puts on the wire the very frame a joined request would give.
    void callFrameMatchesTheJoinedForm()
    {
        int fds[2];
        QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        QByteArray received;
        // Drains the socket while Call writes, since a frame larger than the socket buffer would
        // otherwise block the writer.
        std::thread reader([&] {
            char buffer[65536];
            ssize_t got = 0;
            while ((got = ::read(fds[1], buffer, sizeof buffer)) > 0)
                received.append(buffer, got);
        });
        const Pieces pieces{{"<?xml SoapAction=\"x\"?>\r\n<v>", false},
                            {binary(TLQOutgoingText::SliceBytes + 5), true},
                            {"</v>  \r\n", false}};
        {
            TLQLink link(fds[0]);
            QByteArray response;
            // The reader never answers, so the call has to end in an exception; the frame has been
            // written by then.
            QVERIFY_THROWS_EXCEPTION(ELQConnectionError, link.Call(build(pieces), response, 50));
        }
        // Has to come after the link is gone: its closing ends the read loop, and joining earlier
        // would wait forever. After the join, received can be read without a lock.
        reader.join();
        ::close(fds[1]);
        const QByteArrayList lines = received.split('\n');
        QVERIFY(lines.size() > 6);
        // Five header lines (0 to 4) and the kind line (5) come before the guid, and the split at
        // '\n' leaves a '\r' to cut off. The call makes up its own guid, so the expected frame can
        // be built only with the one received.
        const QByteArray guid = lines.at(6).chopped(1);
        QCOMPARE(received, LQFrame::ComposeFrame(
                               LQFrame::ComposeMessage(LQFrame::RequestKind, guid, plain(pieces))));
    }
};

QTEST_GUILESS_MAIN(TestTLQOutgoingText)
#include "tst_TLQOutgoingText.moc"
