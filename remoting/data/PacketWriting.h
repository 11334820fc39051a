/*
 * Turns field descriptions and values into packet bytes, low byte first whatever the host's byte
 * order. Counter and Writer offer the same writing calls, so the templates below run unchanged on
 * either as their sink. An encoder makes the same calls on both: Counter's size() gives the size
 * for Writer, whose take() hands over the filled buffer.
 */
#pragma once

#include "DataField.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <bit>
#include <cstring>

// The writing half of the packet format (DataPacket.h), for the encoders of data sets and of
// query results. Not part of the data layer's interface.
namespace kestrel::packetwriting {

constexpr char kDataSetMagic[4] = {'K', 'D', 'S', 'P'};

// Packets are written in two passes: one that counts the bytes, one that writes them
// into a buffer allocated once at its final size (large buffers are costly to grow).
class Counter
{
public:
    void bytes(const char*, qsizetype size) { m_size += size; }
    void u8(quint8) { ++m_size; }
    void u16(quint16) { m_size += 2; }
    void u32(quint32) { m_size += 4; }
    void varint(quint64 v)
    {
        // The test comes last so that 0 still counts one byte, matching Writer::varint; 300 counts
        // two.
        do {
            ++m_size;
            v >>= 7;
        } while (v);
    }
    // The shift by 63 gives all ones for a negative number, so small magnitudes stay short: -1
    // becomes 1, 1 becomes 2, -2 becomes 3.
    void zigzag(qint64 v) { varint((quint64(v) << 1) ^ quint64(v >> 63)); }
    void f64(double) { m_size += 8; }
    void str(const QString& s)
    {
        // The length prefix is in UTF-8 bytes, not in QString's UTF-16 units.
        const qsizetype n = s.toUtf8().size();
        varint(quint64(n));
        m_size += n;
    }
    qsizetype size() const { return m_size; }

private:
    qsizetype m_size = 0;
};

class Writer
{
public:
    explicit Writer(qsizetype size) : m_out(size, Qt::Uninitialized), m_p(m_out.data()) {}

    void bytes(const char* data, qsizetype size)
    {
        if (size > 0)
            std::memcpy(m_p, data, size_t(size));
        m_p += size;
    }
    void u8(quint8 v) { *m_p++ = char(v); }
    void u16(quint16 v)
    {
        u8(quint8(v));
        u8(quint8(v >> 8));
    }
    void u32(quint32 v)
    {
        for (int i = 0; i < 4; ++i)
            u8(quint8(v >> (8 * i)));
    }
    void varint(quint64 v)
    {
        // Seven bits a byte, lowest first, the high bit meaning more follow: 300 is written as AC
        // 02.
        while (v >= 0x80) {
            *m_p++ = char((v & 0x7f) | 0x80);
            v >>= 7;
        }
        *m_p++ = char(v);
    }
    void zigzag(qint64 v) { varint((quint64(v) << 1) ^ quint64(v >> 63)); }
    void f64(double v)
    {
        const quint64 bits = std::bit_cast<quint64>(v);
        for (int i = 0; i < 8; ++i)
            u8(quint8(bits >> (8 * i)));
    }
    void str(const QString& s)
    {
        const QByteArray utf8 = s.toUtf8();
        varint(quint64(utf8.size()));
        bytes(utf8.constData(), utf8.size());
    }
    QByteArray take()
    {
        // Writes are not bounds-checked, so size must be the exact count; this catches a mismatch
        // only where asserts are enabled.
        Q_ASSERT(m_p == m_out.data() + m_out.size());
        return std::move(m_out);
    }

private:
    QByteArray m_out;
    // Points into m_out's buffer, so it must stay declared after m_out to be initialised from it.
    char* m_p;
};

inline qint64 toWallClock(const QDateTime& dt)
{
    // Relabels the clock reading as UTC without converting: 10:00 at +02:00 is stored as 10:00.
    return QDateTime(dt.date(), dt.time(), Qt::UTC).toMSecsSinceEpoch();
}

template <typename Sink>
void writeHeader(Sink& w, const char* magic, quint8 flags, const QList<DataField>& fields)
{
    w.bytes(magic, 4);
    w.u16(DataPacket::kVersion);
    w.u8(flags);
    w.u32(quint32(fields.size()));
    for (const DataField& f : fields) {
        w.u8(quint8(f.kind));
        // A negative size would wrap to a huge unsigned number.
        w.u32(quint32(std::max(0, f.size)));
        w.str(f.name);
        w.str(f.caption);
    }
}

template <typename Sink>
void writeVariantValue(Sink& w, FieldKind kind, const QVariant& v)
{
    // NULL has no form here; the caller marks it in the row's bits and skips the value.
    switch (kind) {
    case FieldKind::Text:
    case FieldKind::WideText:
    case FieldKind::Memo: {
        const QByteArray utf8 = v.toString().toUtf8();
        w.varint(quint64(utf8.size()));
        w.bytes(utf8.constData(), utf8.size());
        break;
    }
    case FieldKind::Blob: {
        const QByteArray b = v.toByteArray();
        w.varint(quint64(b.size()));
        w.bytes(b.constData(), b.size());
        break;
    }
    case FieldKind::Boolean:
        w.u8(v.toBool() ? 1 : 0);
        break;
    case FieldKind::Integer:
        w.zigzag(v.toLongLong());
        break;
    case FieldKind::DateTime:
        w.zigzag(toWallClock(v.toDateTime()));
        break;
    case FieldKind::Float:
    case FieldKind::Currency:
        w.f64(v.toDouble());
        break;
    }
}

} // namespace kestrel::packetwriting
