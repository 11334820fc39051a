#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>

namespace kestrel {

// The stored form of documents and mail attachments: the uncompressed length as a 32-bit
// little-endian signed integer, then a zlib stream (RFC 1950) of the data at zlib's default
// level. (qCompress writes its length big-endian, so it cannot read or write this form.)
class DocumentBlob
{
public:
    // Largest uncompressed size a blob may declare. A stated length above this, or above
    // what the compressed bytes could possibly hold, is refused before anything is
    // allocated.
    static constexpr qint64 kMaxUncompressedSize = qint64(1) << 30;

    static bool compress(const QByteArray& data, QByteArray* blob, QString* error = nullptr);
    static bool decompress(const QByteArray& blob, QByteArray* data, QString* error = nullptr);
    // Inflates the blob into target a piece at a time, so that the data is never held whole.
    // False with a message when the blob is short, damaged or implausible, or the target
    // cannot be written; what was written by then is the caller's to discard (a QSaveFile
    // left uncommitted keeps the old file).
    static bool decompressTo(QByteArrayView blob, QIODevice& target, QString* error = nullptr);
};

// Reads the source from its start in pieces, clears the target (a QBuffer or a file) and
// writes the blob; both devices are left at their start. False with a message when a
// device cannot be read, cleared or written, or the source is too large for a blob.
bool CompressStream(QIODevice& source, QIODevice& target, QString* error = nullptr);

enum class CompressResult
{
    Stored,
    TooLarge,
    Failed
};

// CompressStream that holds at most one piece of the source in memory and gives up as
// soon as the blob grows past maxBlobSize bytes (TooLarge, the target left empty), so a
// huge file is refused without being read whole. A source larger than a blob can state
// (DocumentBlob::kMaxUncompressedSize) is TooLarge at once.
CompressResult CompressStreamLimited(QIODevice& source, QIODevice& target, qint64 maxBlobSize,
                                     QString* error = nullptr);

// Reads the blob from the source's start and writes the data at the target's current
// position (the target is not cleared), then puts the target at its start. A short,
// damaged or implausible blob gives false and a message and leaves the target unchanged.
bool DecompressStream(QIODevice& source, QIODevice& target, QString* error = nullptr);

} // namespace kestrel
