/*
 * Converts documents to and from a blob made of a four-byte length and a zlib stream, either whole
 * in memory or through devices in pieces. Both inflating routines pass the blob through
 * statedLength first, then require the stream to end exactly at that length. The streaming
 * compressor writes the header before any data, so it needs a source whose size is known up front.
 * CompressStream is the limited version without an effective limit, and DecompressStream wraps the
 * in-memory decompress.
 */
#include "DocumentBlob.h"
#include "ErrorOut.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileDevice>

#include <limits>
#include <zlib.h>

namespace kestrel {

namespace {

// Bytes taken by the length prefix; the zlib stream begins right after it.
constexpr int kHeaderSize = 4;
// Deflate cannot expand data by more than about 1032:1, so a stated length beyond this many
// times the compressed size (plus slack for tiny streams) cannot be genuine.
constexpr qint64 kMaxRatio = 1032;
// With this slack a 10-byte stream may state up to 10 * 1032 + 1024 = 11344 bytes.
constexpr qint64 kRatioSlack = 1024;
// The most inflated bytes held at once by decompressTo.
constexpr qsizetype kInflatePieceSize = 256 * 1024;

// Appends the lowest byte first: 1000 is 0x3E8 and becomes E8 03 00 00.
void writeLittleEndian32(QByteArray& out, qint32 value)
{
    const auto u = static_cast<quint32>(value);
    out.append(static_cast<char>(u & 0xFF));
    out.append(static_cast<char>((u >> 8) & 0xFF));
    out.append(static_cast<char>((u >> 16) & 0xFF));
    out.append(static_cast<char>((u >> 24) & 0xFF));
}

// Reads four bytes without a check, so the caller must have made sure they exist. Going through
// unsigned char keeps a byte such as E8 from being sign-extended and spoiling the higher bytes.
qint32 readLittleEndian32(QByteArrayView in)
{
    const auto* p = reinterpret_cast<const unsigned char*>(in.constData());
    const quint32 u =
        quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
    return static_cast<qint32>(u);
}

// Empties the device and rewinds it. Only a QBuffer or a QFileDevice can be cleared this way; for
// another kind of device the result is false and nothing is changed.
bool clearDevice(QIODevice& device)
{
    if (auto* buffer = qobject_cast<QBuffer*>(&device)) {
        buffer->buffer().clear();
        return buffer->seek(0);
    }
    if (auto* file = qobject_cast<QFileDevice*>(&device))
        return file->resize(0) && file->seek(0);
    return false;
}

// The length a blob states, or -1 with a message when the blob is too short or the length
// cannot be genuine.
qint64 statedLength(QByteArrayView blob, QString* error)
{
    if (blob.size() < kHeaderSize) {
        setError(error, QStringLiteral("文档数据太短，无法读取"));
        return -1;
    }
    const qint64 stated = readLittleEndian32(blob);
    const qint64 compressedSize = blob.size() - kHeaderSize;
    // zlib counts its input in a uInt, so a larger size would be cut short by the later cast.
    if (compressedSize > std::numeric_limits<uInt>::max()) {
        setError(error, QStringLiteral("文档数据太大，无法解压"));
        return -1;
    }
    // A length with its top bit set reads as negative and is refused here too. This has to come
    // before decompress allocates a buffer of the stated size.
    if (stated < 0 || stated > DocumentBlob::kMaxUncompressedSize ||
        stated > compressedSize * kMaxRatio + kRatioSlack) {
        setError(error, QStringLiteral("文档数据已损坏：声明的长度 %1 不可信").arg(stated));
        return -1;
    }
    return stated;
}

void setDamaged(QString* error)
{
    setError(error, QStringLiteral("文档数据已损坏，无法解压"));
}

} // namespace

bool DocumentBlob::compress(const QByteArray& data, QByteArray* blob, QString* error)
{
    // The size has to fit the signed 32-bit header as well as the cap that statedLength applies
    // when reading.
    if (data.size() > std::numeric_limits<qint32>::max() || data.size() > kMaxUncompressedSize) {
        setError(error, QStringLiteral("文档太大，无法压缩"));
        return false;
    }
    z_stream stream{};
    if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) != Z_OK) {
        setError(error, QStringLiteral("压缩初始化失败"));
        return false;
    }
    // deflateBound gives the worst-case output size, which lets one deflate call with Z_FINISH
    // complete the stream.
    const uLong bound = deflateBound(&stream, static_cast<uLong>(data.size()));
    QByteArray out;
    // Reserving first means the header append and the resize share one allocation; the resize
    // keeps the header and opens room behind it.
    out.reserve(kHeaderSize + static_cast<qsizetype>(bound));
    writeLittleEndian32(out, static_cast<qint32>(data.size()));
    out.resize(kHeaderSize + static_cast<qsizetype>(bound));

    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + kHeaderSize);
    stream.avail_out = static_cast<uInt>(bound);
    const int result = deflate(&stream, Z_FINISH);
    const uLong produced = stream.total_out;
    deflateEnd(&stream);
    if (result != Z_STREAM_END) {
        setError(error, QStringLiteral("压缩失败"));
        return false;
    }
    // Cuts off the part of the worst-case room that was not used. The caller's blob is assigned
    // only after this, so a failure leaves it as it was.
    out.truncate(kHeaderSize + static_cast<qsizetype>(produced));
    *blob = out;
    return true;
}

bool DocumentBlob::decompress(const QByteArray& blob, QByteArray* data, QString* error)
{
    const qint64 stated = statedLength(blob, error);
    if (stated < 0)
        return false;
    const qint64 compressedSize = blob.size() - kHeaderSize;

    // Leaving the bytes uninitialized is acceptable because the buffer is handed out only when
    // inflate has filled exactly the stated length.
    QByteArray out(static_cast<qsizetype>(stated), Qt::Uninitialized);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        setError(error, QStringLiteral("解压初始化失败"));
        return false;
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(blob.constData() + kHeaderSize));
    stream.avail_in = static_cast<uInt>(compressedSize);
    // One spare byte of room shows a stream that holds more than the stated length.
    char spare = 0;
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(stated);
    int result = inflate(&stream, Z_FINISH);
    // The output is full but the end of the stream was not reached. With 100 stated and 101 bytes
    // in the stream, the second call puts byte 101 into spare, avail_out drops to 0 and the blob
    // counts as damaged.
    if (result == Z_BUF_ERROR && stream.avail_out == 0) {
        stream.next_out = reinterpret_cast<Bytef*>(&spare);
        stream.avail_out = 1;
        result = inflate(&stream, Z_FINISH);
        if (stream.avail_out == 0)
            result = Z_DATA_ERROR;
    }
    const uLong produced = stream.total_out;
    inflateEnd(&stream);
    // The second test catches a stream that ends early, such as 90 bytes where 100 were stated.
    if (result != Z_STREAM_END || produced != static_cast<uLong>(stated)) {
        setDamaged(error);
        return false;
    }
    *data = out;
    return true;
}

bool DocumentBlob::decompressTo(QByteArrayView blob, QIODevice& target, QString* error)
{
    const qint64 stated = statedLength(blob, error);
    if (stated < 0)
        return false;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        setError(error, QStringLiteral("解压初始化失败"));
        return false;
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(blob.constData() + kHeaderSize));
    stream.avail_in = static_cast<uInt>(blob.size() - kHeaderSize);
    QByteArray piece(kInflatePieceSize, Qt::Uninitialized);
    int result = Z_OK;
    bool written = true;
    // A truncated stream ends the loop as well: without input left to use, inflate returns
    // Z_BUF_ERROR, which is reported as damage below.
    while (result == Z_OK && written) {
        stream.next_out = reinterpret_cast<Bytef*>(piece.data());
        stream.avail_out = static_cast<uInt>(piece.size());
        result = inflate(&stream, Z_NO_FLUSH);
        // More than the stated length is damage, found before it is written.
        if (stream.total_out > static_cast<uLong>(stated))
            result = Z_DATA_ERROR;
        // A 600 KiB document comes out as pieces of 256, 256 and 88 KiB. An empty one makes 0
        // bytes and skips the write.
        const qint64 made = piece.size() - stream.avail_out;
        if (result == Z_OK || result == Z_STREAM_END)
            written = made == 0 || target.write(piece.constData(), made) == made;
    }
    const uLong produced = stream.total_out;
    inflateEnd(&stream);
    // Tested before the damage check, because a stream abandoned after a failed write is
    // incomplete too and would be reported as damaged.
    if (!written) {
        setError(error, target.errorString());
        return false;
    }
    if (result != Z_STREAM_END || produced != static_cast<uLong>(stated)) {
        setDamaged(error);
        return false;
    }
    return true;
}

bool CompressStream(QIODevice& source, QIODevice& target, QString* error)
{
    // No blob can exceed this limit, so TooLarge can only come from the check on the source size;
    // it becomes false like Failed.
    return CompressStreamLimited(source, target, std::numeric_limits<qint64>::max(), error) ==
           CompressResult::Stored;
}

namespace {

constexpr qint64 kPieceSize = 256 * 1024;

// Deflates the source piece by piece into the target; TooLarge once more than limit bytes
// (header included) were produced.
CompressResult deflatePieces(QIODevice& source, QIODevice& target, qint64 limit, QString* error)
{
    z_stream stream{};
    if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) != Z_OK) {
        setError(error, QStringLiteral("压缩初始化失败"));
        return CompressResult::Failed;
    }
    QByteArray in(kPieceSize, Qt::Uninitialized);
    QByteArray out(kPieceSize, Qt::Uninitialized);
    // Starts at the header size so that the limit covers the whole blob: a limit of 1000 leaves
    // 996 bytes for the zlib stream.
    qint64 written = kHeaderSize;
    CompressResult result = CompressResult::Stored;
    int flush = Z_NO_FLUSH;
    while (flush != Z_FINISH && result == CompressResult::Stored) {
        const qint64 got = source.read(in.data(), kPieceSize);
        if (got < 0) {
            setError(error, QStringLiteral("无法读取源数据"));
            result = CompressResult::Failed;
            break;
        }
        // Z_FINISH goes with the last piece and also ends the outer loop. An empty read counts as
        // the end, so an empty source still produces a valid zlib stream.
        flush = source.atEnd() || got == 0 ? Z_FINISH : Z_NO_FLUSH;
        stream.next_in = reinterpret_cast<Bytef*>(in.data());
        stream.avail_in = static_cast<uInt>(got);
        int status = Z_OK;
        // A completely filled output buffer means deflate may hold more, so it is called again.
        // Room left over means the input piece is used up and the next read may overwrite it.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out.data());
            stream.avail_out = static_cast<uInt>(kPieceSize);
            status = deflate(&stream, flush);
            const qint64 produced = kPieceSize - stream.avail_out;
            written += produced;
            // Checked before the write, so the piece that crosses the limit never reaches the
            // target. The break leaves only the inner loop; the changed result stops the outer
            // one.
            if (written > limit) {
                result = CompressResult::TooLarge;
                break;
            }
            if (target.write(out.constData(), produced) != produced) {
                setError(error, QStringLiteral("无法写入目标数据"));
                result = CompressResult::Failed;
                break;
            }
        } while (stream.avail_out == 0 && status != Z_STREAM_END);
    }
    deflateEnd(&stream);
    return result;
}

} // namespace

CompressResult CompressStreamLimited(QIODevice& source, QIODevice& target, qint64 maxBlobSize,
                                     QString* error)
{
    // A sequential device is refused because the header needs the total size before the data is
    // read.
    if (!source.isReadable() || source.isSequential() || !source.seek(0)) {
        setError(error, QStringLiteral("无法读取源数据"));
        return CompressResult::Failed;
    }
    const qint64 size = source.size();
    // Returns before the target is cleared, so an oversized source leaves the target's old content
    // in place.
    if (size > DocumentBlob::kMaxUncompressedSize) {
        setError(error, QStringLiteral("文档太大，无法压缩"));
        return CompressResult::TooLarge;
    }
    if (!target.isWritable() || !clearDevice(target)) {
        setError(error, QStringLiteral("无法清空目标数据"));
        return CompressResult::Failed;
    }
    QByteArray header;
    writeLittleEndian32(header, static_cast<qint32>(size));
    // Starting as Failed lets a header that could not be written pass through the same cleanup as
    // a failed compression.
    CompressResult result = CompressResult::Failed;
    if (target.write(header) != header.size())
        setError(error, QStringLiteral("无法写入目标数据"));
    else
        result = deflatePieces(source, target, maxBlobSize, error);
    // Removes the partial blob, whose header would otherwise announce data that is not there.
    if (result != CompressResult::Stored)
        clearDevice(target);
    source.seek(0);
    target.seek(0);
    return result;
}

bool DecompressStream(QIODevice& source, QIODevice& target, QString* error)
{
    if (!source.isReadable() || !source.seek(0)) {
        setError(error, QStringLiteral("无法读取源数据"));
        return false;
    }
    // Blob and data are both held whole here. Decompressing into memory first means that the
    // target is not written until the blob has proved intact.
    const QByteArray blob = source.readAll();
    QByteArray data;
    if (!DocumentBlob::decompress(blob, &data, error))
        return false;
    if (!target.isWritable() || target.write(data) != data.size()) {
        setError(error, QStringLiteral("无法写入目标数据"));
        return false;
    }
    target.seek(0);
    return true;
}

} // namespace kestrel
