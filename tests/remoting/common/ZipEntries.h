/*
 * Loads a whole zip file into memory and turns it into a map from member name to content. readZip
 * finds the end record, walks the central directory it points to, and for each entry follows the
 * offset to the local header and the data. The little-endian readers decode the header fields, and
 * inflateRaw unpacks members that are not stored as they are.
 */
#pragma once

// Reads the members of a small zip archive (an .xlsx workbook) for checks, through its
// central directory; stored and deflated members only.
#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QString>

#include <zlib.h>

namespace ziptest {

// Needs four bytes from at onwards. The bytes 50 4b 05 06 give 0x06054b50.
inline quint32 le32(const QByteArray& b, qsizetype at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + at);
    // Each byte is widened to unsigned before the shift; as a signed int, a top byte of 0x80 or
    // more would overflow when shifted by 24.
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

inline quint16 le16(const QByteArray& b, qsizetype at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + at);
    return static_cast<quint16>(p[0] | (p[1] << 8));
}

inline QByteArray inflateRaw(const QByteArray& data, qsizetype size)
{
    QByteArray out(size, Qt::Uninitialized);
    z_stream stream{};
    // Negative window bits select a raw deflate stream; zip members carry no zlib header or
    // checksum.
    inflateInit2(&stream, -MAX_WBITS);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(size);
    const int result = inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    // The output buffer has just the size the directory states. A stream that is damaged or does
    // not fit in it does not reach Z_STREAM_END and gives an empty array.
    return result == Z_STREAM_END ? out : QByteArray();
}

// Member name -> content; empty when the file is not a readable zip archive.
inline QMap<QString, QByteArray> readZip(const QString& path)
{
    QMap<QString, QByteArray> members;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return members;
    const QByteArray zip = file.readAll();
    // The end record takes at least 22 bytes and may be followed by a comment, so the search runs
    // backwards from the last possible place. A shorter file starts below zero and is rejected.
    qsizetype end = zip.size() - 22;
    while (end >= 0 && le32(zip, end) != 0x06054b50)
        --end;
    if (end < 0)
        return members;
    const int count = le16(zip, end + 10);
    qsizetype at = le32(zip, end + 16);
    for (int i = 0; i < count && at + 46 <= zip.size() && le32(zip, at) == 0x02014b50; ++i) {
        const int method = le16(zip, at + 10);
        // Sizes come from the central directory, since a local header may hold zeros when the
        // writer learned them only afterwards.
        const qsizetype compressed = le32(zip, at + 20);
        const qsizetype size = le32(zip, at + 24);
        const int nameLength = le16(zip, at + 28);
        const int extraLength = le16(zip, at + 30);
        const int commentLength = le16(zip, at + 32);
        const qsizetype local = le32(zip, at + 42);
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLength));
        // The local header has its own name and extra lengths, and its extra field can differ from
        // the central one, so both are read again here.
        const qsizetype dataAt = local + 30 + le16(zip, local + 26) + le16(zip, local + 28);
        const QByteArray data = zip.mid(dataAt, compressed);
        members.insert(name, method == 0 ? data : inflateRaw(data, size));
        at += 46 + nameLength + extraLength + commentLength;
    }
    return members;
}

} // namespace ziptest
