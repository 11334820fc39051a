// The document blob: a little-endian length and a zlib stream, read back strictly.
#include "DocumentBlob.h"
#include "TestRegistry.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QTemporaryFile>
#include <QTest>

#include <zlib.h>

using namespace kestrel;

namespace {

// Checks the blob codec against blobs put together here: littleEndian makes the header and zlibOf
// the stream by calling zlib directly, so the expected bytes do not come from the code under test.
// The byte-array calls are tried first, for layout, round trips and refusals, then the device
// calls, for where they read and write, what they do to old content and where they leave the
// position. The slots share no state; each builds its own buffers, and the fixed seed in
// randomBytes keeps the data the same from run to run.
QByteArray littleEndian(qint32 value)
{
    QByteArray out(4, '\0');
    // Going through unsigned keeps the bit pattern of a negative length: -1 becomes FF FF FF FF,
    // which the rejection rows rely on.
    const auto u = static_cast<quint32>(value);
    // Lowest byte first: 1000 is 3E8 hex and gives E8 03 00 00.
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
    return out;
}

QByteArray zlibOf(const QByteArray& data)
{
    // compressBound is zlib's worst case for this input size, so a single compress2 call has room
    // enough. size goes in as the capacity and comes back as the length used, hence the truncate
    // below.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(data.constData()), static_cast<uLong>(data.size()),
              Z_DEFAULT_COMPRESSION);
    out.truncate(static_cast<qsizetype>(size));
    return out;
}

QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // A fixed seed makes a failure repeatable. The bytes hardly compress, which the size limit
    // tests depend on.
    QRandomGenerator generator(42);
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(generator.bounded(256));
    return bytes;
}

} // namespace

// Qt Test runs the private slots in order of declaration. A slot ending in _data fills the table
// of rows for the slot of the same name without that ending.
class TestDocumentBlob : public QObject
{
    Q_OBJECT

private slots:
    void layout();
    void roundTrip_data();
    void roundTrip();
    void readsForeignBlob();
    void rejects_data();
    void rejects();
    void emptyBlobLeavesTargetUnchanged();
    void compressStreamClearsTargetAndRewinds();
    void decompressStreamWritesAtPosition();
    void compressStreamToFile();
    void refusedBlobLeavesTargetUntouched();
    void limitedCompressionStopsPastLimit_data();
    void limitedCompressionStopsPastLimit();
    void sourceTooLargeForHeaderRefusedUnread();
};

void TestDocumentBlob::layout()
{
    QByteArray blob;
    QVERIFY(DocumentBlob::compress(QByteArray(300, 'x'), &blob));
    QCOMPARE(blob.left(4), littleEndian(300)); // 2C 01 00 00, not qCompress's 00 00 01 2C
    QCOMPARE(static_cast<unsigned char>(blob.at(4)), 0x78u);
    // Equality byte for byte pins the compression level as well as the format: another level may
    // give a valid stream and still fail here.
    QCOMPARE(blob.mid(4), zlibOf(QByteArray(300, 'x')));

    QByteArray empty;
    // An empty document still gets a header and a complete zlib stream, so its blob is longer than
    // four bytes.
    QVERIFY(DocumentBlob::compress(QByteArray(), &empty));
    QCOMPARE(empty.left(4), QByteArray(4, '\0'));
    QCOMPARE(empty.mid(4), zlibOf(QByteArray()));
}

void TestDocumentBlob::roundTrip_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("one byte") << QByteArray("a");
    // The codec sees bytes, not characters: these nine characters are 27 bytes in UTF-8, and 27 is
    // the length to be stored.
    QTest::newRow("chinese text") << QStringLiteral("客户资料：深圳华强").toUtf8();
    QTest::newRow("random 100k") << randomBytes(100000);
    QTest::newRow("repetitive 1M") << QByteArray(1 << 20, 'z');
}

void TestDocumentBlob::roundTrip()
{
    QFETCH(QByteArray, data);
    QByteArray blob;
    QByteArray back;
    QVERIFY(DocumentBlob::compress(data, &blob));
    QString error;
    QVERIFY2(DocumentBlob::decompress(blob, &back, &error), qPrintable(error));
    QCOMPARE(back, data);
    // Inflated in pieces into a device: the same bytes.
    QBuffer target;
    // The device is open for writing only, so decompressTo has to manage without reading anything
    // back from it.
    target.open(QIODevice::WriteOnly);
    QVERIFY2(DocumentBlob::decompressTo(blob, target, &error), qPrintable(error));
    QCOMPARE(target.data(), data);
}

void TestDocumentBlob::readsForeignBlob()
{
    const QByteArray data = QByteArrayLiteral("written by another zlib user");
    QByteArray back;
    // The blob is built without compress, so the reader cannot depend on a habit of its own
    // writer. The header here states 28.
    QVERIFY(DocumentBlob::decompress(littleEndian(data.size()) + zlibOf(data), &back));
    QCOMPARE(back, data);
}

void TestDocumentBlob::rejects_data()
{
    QTest::addColumn<QByteArray>("blob");
    const QByteArray data(1000, 'q');
    const QByteArray stream = zlibOf(data);
    QTest::newRow("shorter than the length") << QByteArray("\x01\x00", 2);
    QTest::newRow("negative length") << littleEndian(-1) + stream;
    QTest::newRow("absurd length") << littleEndian(0x7FFFFFFF) + stream;
    // Deflate expands by little more than a thousand to one, so a stream of well under 100 bytes
    // cannot yield 50,000,000. The header alone is reason to refuse.
    QTest::newRow("length beyond any ratio") << littleEndian(50000000) + stream;
    // The stream inflates to exactly 1000 bytes; this row and the next miss that by one on either
    // side.
    QTest::newRow("length too small") << littleEndian(999) + stream;
    QTest::newRow("length too large") << littleEndian(1001) + stream;
    // A zlib stream ends in a four-byte checksum, so cutting six bytes also takes the last two of
    // the compressed data.
    QTest::newRow("truncated stream") << littleEndian(1000) + stream.left(stream.size() - 6);
    // The two-byte zlib header stays intact, so the damage is met only in the deflate data, where
    // FF names a reserved block type.
    QTest::newRow("damaged stream")
        << littleEndian(1000) + QByteArray(stream).replace(2, 3, "\xff\xff\xff");
    QTest::newRow("raw data") << littleEndian(4) + QByteArray("abcd");
    // qCompress stores 1000 as 00 00 03 E8, which read lowest byte first is E80300 00 hex without
    // the gap, a negative 32-bit length.
    QTest::newRow("qCompress form") << qCompress(data);
}

void TestDocumentBlob::rejects()
{
    QFETCH(QByteArray, blob);
    QByteArray out("untouched");
    QString error;
    QVERIFY(!DocumentBlob::decompress(blob, &out, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(out, QByteArray("untouched"));
    QBuffer target;
    target.open(QIODevice::WriteOnly);
    // Cleared so that the message left by the first call cannot satisfy the second check. What the
    // device holds after a refusal is not asserted.
    error.clear();
    QVERIFY(!DocumentBlob::decompressTo(blob, target, &error));
    QVERIFY(!error.isEmpty());
}

void TestDocumentBlob::emptyBlobLeavesTargetUnchanged()
{
    QBuffer source;
    source.open(QIODevice::ReadWrite);
    QBuffer blob;
    blob.open(QIODevice::ReadWrite);
    QVERIFY(CompressStream(source, blob));
    QCOMPARE(blob.data().left(4), QByteArray(4, '\0'));

    QBuffer target;
    target.open(QIODevice::ReadWrite);
    target.write("keep");
    // A zero length counts as success but writes nothing and does not truncate: the four bytes
    // stay and only the position moves back to 0.
    QVERIFY(DecompressStream(blob, target));
    QCOMPARE(target.data(), QByteArray("keep"));
    QCOMPARE(target.pos(), 0);
}

void TestDocumentBlob::compressStreamClearsTargetAndRewinds()
{
    QBuffer source;
    source.open(QIODevice::ReadWrite);
    // The write leaves the source at position 17, so CompressStream must go back to the start to
    // find the text.
    source.write("hello hello hello");
    QBuffer target;
    target.open(QIODevice::ReadWrite);
    // The filler is longer than the blob, so a target that was overwritten but not cleared would
    // keep a tail of '#'.
    target.write(QByteArray(500, '#'));
    QVERIFY(CompressStream(source, target));
    QCOMPARE(source.pos(), 0);
    QCOMPARE(target.pos(), 0);
    QVERIFY(!target.data().contains('#'));
    QByteArray back;
    QVERIFY(DocumentBlob::decompress(target.data(), &back));
    QCOMPARE(back, QByteArray("hello hello hello"));
}

void TestDocumentBlob::decompressStreamWritesAtPosition()
{
    QByteArray blob;
    QVERIFY(DocumentBlob::compress("tail", &blob));
    QBuffer source(&blob);
    source.open(QIODevice::ReadOnly);
    QBuffer target;
    target.open(QIODevice::ReadWrite);
    // The position is now 5 and decompression writes from there; unlike CompressStream, it keeps
    // what is already in the target.
    target.write("head-");
    QVERIFY(DecompressStream(source, target));
    QCOMPARE(target.data(), QByteArray("head-tail"));
    QCOMPARE(target.pos(), 0);
}

void TestDocumentBlob::compressStreamToFile()
{
    QTemporaryFile file;
    QVERIFY(file.open());
    file.write(QByteArray(10000, 'o'));
    QBuffer source;
    source.setData("document body");
    source.open(QIODevice::ReadOnly);
    QVERIFY(CompressStream(source, file));
    QCOMPARE(file.pos(), 0);
    QByteArray back;
    // readAll begins at the current position, so it gets the whole blob only because
    // CompressStream rewound the file.
    QVERIFY(DocumentBlob::decompress(file.readAll(), &back));
    QCOMPARE(back, QByteArray("document body"));
}

void TestDocumentBlob::refusedBlobLeavesTargetUntouched()
{
    QByteArray bad = littleEndian(-5) + zlibOf("x");
    QBuffer source(&bad);
    source.open(QIODevice::ReadOnly);
    QBuffer target;
    target.open(QIODevice::ReadWrite);
    target.write("keep");
    QString error;
    QVERIFY(!DecompressStream(source, target, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(target.data(), QByteArray("keep"));
}

// Incompressible data: the blob's size is known beforehand, so the limit can be put one
// byte either side of it. A blob over the limit leaves the target empty.
void TestDocumentBlob::limitedCompressionStopsPastLimit_data()
{
    QTest::addColumn<int>("size");
    // Added to the blob's real size to form the limit; the 11 MiB row has a fixed limit and does
    // not use it.
    QTest::addColumn<qint64>("slack");
    QTest::addColumn<bool>("stored");
    QTest::newRow("1 MiB, limit = blob") << (1 << 20) << qint64(0) << true;
    QTest::newRow("1 MiB, limit one short") << (1 << 20) << qint64(-1) << false;
    QTest::newRow("11 MiB, 10 MiB limit") << (11 << 20) << qint64(-1) << false;
}

void TestDocumentBlob::limitedCompressionStopsPastLimit()
{
    QFETCH(int, size);
    QFETCH(qint64, slack);
    QFETCH(bool, stored);
    QByteArray data = randomBytes(size);
    QByteArray whole;
    QVERIFY(DocumentBlob::compress(data, &whole));
    // The 1 MiB rows take the size of the blob just made, plus 0 or -1, so a blob exactly at the
    // limit must pass. 11 MiB is above 10 << 20 and gets 10485760.
    const qint64 limit = size > (10 << 20) ? qint64(10485760) : whole.size() + slack;
    QBuffer source(&data);
    source.open(QIODevice::ReadOnly);
    QBuffer target;
    target.open(QIODevice::ReadWrite);
    target.write("old");
    const CompressResult result = CompressStreamLimited(source, target, limit);
    QCOMPARE(result == CompressResult::Stored, stored);
    if (!stored) {
        QCOMPARE(result, CompressResult::TooLarge);
        // Even the "old" written before the call is gone, so a refusal does not preserve the
        // target here, unlike a refused DecompressStream.
        QVERIFY(target.data().isEmpty());
        return;
    }
    QByteArray back;
    QVERIFY(DocumentBlob::decompress(target.data(), &back));
    QCOMPARE(back, data);
    QCOMPARE(target.pos(), qint64(0));
}

// A file past what the 32-bit header can state is refused before it is read (it is
// sparse here, so nothing of it is ever in memory).
void TestDocumentBlob::sourceTooLargeForHeaderRefusedUnread()
{
    QTemporaryFile file;
    QVERIFY(file.open());
    // 3 << 30 is 3221225472, above 2147483647, the largest length a signed 32-bit header can hold.
    QVERIFY(file.resize(qint64(3) << 30));
    QBuffer target;
    target.open(QIODevice::ReadWrite);
    QString error;
    QCOMPARE(CompressStreamLimited(file, target, 10485760, &error), CompressResult::TooLarge);
    QVERIFY(!error.isEmpty());
    QVERIFY(target.data().isEmpty());
}

// Q_OBJECT in a .cpp file needs the moc output included in that same file, hence the line that
// follows.
KESTREL_TEST_CLASS(TestDocumentBlob)
#include "tst_documentblob.moc"
