/*
 * Turns data sets and deltas into packets and back. Encoding runs the same templated writer twice,
 * first over a sink that only counts and then over one created with the counted size, so both runs
 * must produce identical bytes. Decoding reads through a bounds-checked reader that throws
 * DataError. A data-set packet is first checked in full and measured, then read again without
 * checks straight into a new column store; the target data set is touched only after that. Deltas
 * are read in one pass into variants.
 */
#include "DataPacket.h"

#include "DataError.h"
#include "DataSet.h"
#include "PacketWriting.h"

#include <QDateTime>
#include <QTimeZone>
#include <QtEndian>
#include <bit>
#include <cstring>

namespace kestrel {

using namespace packetwriting;

namespace {

constexpr char kDeltaMagic[4] = {'K', 'D', 'L', 'T'};
// The only flag bit readHeader lets through, so a new flag has to be added to its test as well.
constexpr quint8 kFlagChangeLog = 0x01;
// 0001-01-01T00:00:00 and 9999-12-31T23:59:59.999 as wall-clock milliseconds
constexpr qint64 kMinMSecs = -62135596800000LL;
constexpr qint64 kMaxMSecs = 253402300799999LL;

// --- writing (the pieces in PacketWriting.h) ---------------------------------------

QDateTime fromWallClock(qint64 ms)
{
    // The milliseconds are split as UTC so that no zone offset is applied, and the parts are then
    // taken as a local date and time: 0 yields the date 1970-01-01 and the time 00:00 whatever the
    // machine's zone.
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    return QDateTime(utc.date(), utc.time());
}

// Writes one cell without any null marker, so the caller must have written the null bits and must
// skip NULL cells. The form used for each kind has to match checkRecord, fillRecord and readValue,
// which read it back.
template <typename Sink>
void writeStoreValue(Sink& w, const DataStore& store, int col, int slot)
{
    switch (store.kind(col)) {
    case FieldKind::Text:
    case FieldKind::WideText:
    case FieldKind::Memo:
    case FieldKind::Blob: {
        const QByteArrayView b = store.bytesAt(col, slot);
        w.varint(quint64(b.size()));
        w.bytes(b.data(), b.size());
        break;
    }
    case FieldKind::Boolean:
        w.u8(store.booleanAt(col, slot) ? 1 : 0);
        break;
    case FieldKind::Integer:
    case FieldKind::DateTime:
        w.zigzag(store.integerAt(col, slot));
        break;
    case FieldKind::Float:
    case FieldKind::Currency:
        w.f64(store.doubleAt(col, slot));
        break;
    }
}

// Ten columns give two null bytes, one for base 0 and one for base 8; a NULL in column 9 makes the
// second 0x02. The inner loop stops at n, which leaves the spare bits zero, as checkRecord
// demands.
template <typename Sink>
void writeStoreRecord(Sink& w, const DataStore& store, int slot)
{
    const int n = store.columnCount();
    for (int base = 0; base < n; base += 8) {
        quint8 bits = 0;
        for (int i = 0; i < 8 && base + i < n; ++i) {
            if (store.isNull(base + i, slot))
                bits |= quint8(1u << i);
        }
        w.u8(bits);
    }
    for (int col = 0; col < n; ++col) {
        if (!store.isNull(col, slot))
            writeStoreValue(w, store, col, slot);
    }
}

// The same layout as writeStoreRecord, taken from variants. values must hold one entry per field
// in field order, since both loops index it by column.
template <typename Sink>
void writeVariantRecord(Sink& w, const QList<DataField>& fields, const QVariantList& values)
{
    const int n = int(fields.size());
    for (int base = 0; base < n; base += 8) {
        quint8 bits = 0;
        for (int i = 0; i < 8 && base + i < n; ++i) {
            if (values[base + i].isNull())
                bits |= quint8(1u << i);
        }
        w.u8(bits);
    }
    for (int col = 0; col < n; ++col) {
        if (!values[col].isNull())
            writeVariantValue(w, fields[col].kind, values[col]);
    }
}

// --- reading ---------------------------------------------------------------------------

class Reader
{
public:
    // Keeps only a pointer into the byte array, so the packet must outlive the reader and must not
    // change while it is read.
    explicit Reader(const QByteArray& bytes)
        : m_data(reinterpret_cast<const uchar*>(bytes.constData())), m_size(bytes.size())
    {
    }

    // The message gives the offset at the moment of failure. Where a value was read and then
    // refused, that is the byte just behind it.
    [[noreturn]] void fail(const QString& what) const
    {
        throw DataError(QStringLiteral("数据包无效（第%1字节）：%2").arg(m_pos).arg(what));
    }

    qsizetype pos() const { return m_pos; }
    qsizetype remaining() const { return m_size - m_pos; }
    // Comparing n with what remains, instead of adding it to the position, cannot overflow. The
    // fixed-size reads below call this before they touch a byte.
    void need(qsizetype n) const
    {
        if (n < 0 || n > remaining())
            fail(QStringLiteral("数据不完整"));
    }
    // Returns a pointer into the packet, not a copy, and steps past the bytes.
    const char* raw(qsizetype n)
    {
        need(n);
        const char* p = reinterpret_cast<const char*>(m_data + m_pos);
        m_pos += n;
        return p;
    }
    quint8 u8()
    {
        need(1);
        return m_data[m_pos++];
    }
    quint16 u16()
    {
        need(2);
        const quint16 v = quint16(m_data[m_pos] | (m_data[m_pos + 1] << 8));
        m_pos += 2;
        return v;
    }
    quint32 u32()
    {
        need(4);
        quint32 v = 0;
        for (int i = 0; i < 4; ++i)
            v |= quint32(m_data[m_pos + i]) << (8 * i);
        m_pos += 4;
        return v;
    }
    // Seven bits per byte, lowest group first, with the top bit meaning that more follow: 0xAC
    // 0x02 gives 44 + (2 << 7) = 300. The tenth byte can only supply bit 63, so a value above 1
    // there would not fit in 64 bits and is refused.
    quint64 varint()
    {
        // most lengths and flags are one byte
        if (m_pos < m_size && m_data[m_pos] < 0x80)
            return m_data[m_pos++];
        quint64 v = 0;
        for (int i = 0; i < 10; ++i) {
            const quint8 b = u8();
            if (i == 9 && b > 1)
                fail(QStringLiteral("整数编码超出范围"));
            v |= quint64(b & 0x7f) << (7 * i);
            if (!(b & 0x80))
                return v;
        }
        fail(QStringLiteral("整数编码过长"));
    }
    // The sign sits in the lowest bit, which keeps small negative numbers short: 5 has half 2 and
    // sign bit 1, and 2 ^ -1 is -3, while 4 gives 2.
    qint64 zigzag()
    {
        const quint64 u = varint();
        return qint64(u >> 1) ^ -qint64(u & 1);
    }
    // Assembled byte by byte, so the result does not depend on the machine's byte order. The bits
    // are reinterpreted, not converted, and no pattern is refused.
    double f64()
    {
        need(8);
        quint64 bits = 0;
        for (int i = 0; i < 8; ++i)
            bits |= quint64(m_data[m_pos + i]) << (8 * i);
        m_pos += 8;
        return std::bit_cast<double>(bits);
    }
    // A length larger than the rest of the packet ends here, before it is narrowed to qsizetype
    // and used for a copy.
    qsizetype length()
    {
        const quint64 n = varint();
        if (n > quint64(remaining()))
            fail(QStringLiteral("长度 %1 超出数据包").arg(n));
        return qsizetype(n);
    }
    QString str()
    {
        const qsizetype n = length();
        return QString::fromUtf8(raw(n), n);
    }

private:
    const uchar* m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
};

// What precedes the rows in both packet kinds. readHeader has checked the counts against the
// packet's size, so the decoders may size their containers by them.
struct Header
{
    quint8 flags = 0;
    QList<DataField> fields;
    quint32 rowCount = 0;
};

// Leaves the reader at the first row. The magic is tested before anything else, and the last
// argument names the expected kind of packet in that error.
Header readHeader(Reader& r, const char* magic, const QString& what)
{
    if (r.remaining() < 4 || std::memcmp(r.raw(4), magic, 4) != 0)
        throw DataError(QStringLiteral("数据包无效：不是%1").arg(what));
    const quint16 version = r.u16();
    if (version != DataPacket::kVersion)
        r.fail(QStringLiteral("不支持的版本 %1").arg(version));
    Header h;
    h.flags = r.u8();
    if (h.flags & ~kFlagChangeLog)
        r.fail(QStringLiteral("未知的标志 %1").arg(h.flags));
    // The seven bytes are one for the kind, four for the size and at least one length byte each
    // for name and caption. A count of 1000 needs 7000 bytes still present, or it is refused
    // before reserve() allocates for it.
    const quint32 fieldCount = r.u32();
    // every field takes at least 7 bytes
    if (quint64(fieldCount) * 7 > quint64(r.remaining()))
        r.fail(QStringLiteral("字段个数 %1 超出数据包").arg(fieldCount));
    h.fields.reserve(qsizetype(fieldCount));
    for (quint32 i = 0; i < fieldCount; ++i) {
        DataField f;
        const quint8 kind = r.u8();
        if (kind < kFirstFieldKind || kind > kLastFieldKind)
            r.fail(QStringLiteral("字段类型 %1 无效").arg(kind));
        f.kind = FieldKind(kind);
        // Unsigned in the packet but an int in DataField, so larger sizes are refused instead of
        // turning negative.
        const quint32 size = r.u32();
        if (size > quint32(std::numeric_limits<int>::max()))
            r.fail(QStringLiteral("字段长度 %1 无效").arg(size));
        f.size = int(size);
        f.name = r.str();
        f.caption = r.str();
        if (f.name.trimmed().isEmpty())
            r.fail(QStringLiteral("字段名为空"));
        // Case is ignored because DataSet::fieldIndex ignores it too; the second of two such
        // fields could not be reached by name.
        for (const DataField& other : std::as_const(h.fields)) {
            if (other.name.compare(f.name, Qt::CaseInsensitive) == 0)
                r.fail(QStringLiteral("字段“%1”重复").arg(f.name));
        }
        h.fields.append(f);
    }
    h.rowCount = r.u32();
    // Even a record of nothing but NULLs takes its null bytes: with 9 fields that is 2 bytes, so
    // 100 rows need at least 200. This bounds the row count before decode() sizes a vector by it.
    // The status or kind byte of a row is not counted, which only makes the test more lenient.
    const qsizetype minRecord = (fieldCount + 7) / 8;
    if (h.rowCount > 0 && fieldCount == 0)
        r.fail(QStringLiteral("没有字段的数据包不能有记录"));
    if (minRecord > 0 && quint64(h.rowCount) * quint64(minRecord) > quint64(r.remaining()))
        r.fail(QStringLiteral("记录个数 %1 超出数据包").arg(h.rowCount));
    return h;
}

// The rows of a data-set packet are read twice: once to check every byte and measure
// what each text and blob column needs, once to copy the values into the store. The
// second pass reads bytes the first one checked, so it does without bounds checks. Both
// are written for speed: a whole result passes through them on every load.

// One byte per column: its kind, looked up once instead of per value.
std::vector<FieldKind> kindsOf(const QList<DataField>& fields)
{
    std::vector<FieldKind> kinds;
    kinds.reserve(size_t(fields.size()));
    for (const DataField& f : fields)
        kinds.push_back(f.kind);
    return kinds;
}

// Column 10, for example, is bit 2 of byte 1.
bool nullAt(const uchar* bits, int col)
{
    return (bits[col / 8] >> (col % 8)) & 1u;
}

// Checks one record and adds the lengths of its text and blob values to columnBytes.
void checkRecord(Reader& r, const std::vector<FieldKind>& kinds,
                 std::vector<qsizetype>& columnBytes)
{
    // Must consume exactly the bytes fillRecord will take, because pass 2 has no check that would
    // notice being out of step. With 10 columns the spare bits are those left after shifting the
    // second null byte right by 2.
    const int n = int(kinds.size());
    const qsizetype bitmapBytes = (n + 7) / 8;
    const uchar* bits = reinterpret_cast<const uchar*>(r.raw(bitmapBytes));
    if (n % 8 != 0 && (bits[bitmapBytes - 1] >> (n % 8)) != 0)
        r.fail(QStringLiteral("空值标记的多余位不为零"));
    for (int col = 0; col < n; ++col) {
        if (nullAt(bits, col))
            continue;
        switch (kinds[size_t(col)]) {
        case FieldKind::Text:
        case FieldKind::WideText:
        case FieldKind::Memo:
        case FieldKind::Blob: {
            const qsizetype len = r.length();
            (void)r.raw(len);
            columnBytes[size_t(col)] += len;
            break;
        }
        case FieldKind::Boolean: {
            const quint8 b = r.u8();
            if (b > 1)
                r.fail(QStringLiteral("布尔值 %1 无效").arg(b));
            break;
        }
        // Every 64-bit value is a valid integer, so only the encoding is checked and the number is
        // dropped.
        case FieldKind::Integer:
            (void)r.varint();
            break;
        case FieldKind::DateTime: {
            const qint64 v = r.zigzag();
            if (v < kMinMSecs || v > kMaxMSecs)
                r.fail(QStringLiteral("日期时间超出范围"));
            break;
        }
        case FieldKind::Float:
        case FieldKind::Currency:
            (void)r.raw(8);
            break;
        }
    }
}

// Reads bytes that checkRecord accepted.
class CheckedBytes
{
public:
    // Has no end pointer: it may only start at rows that checkRecord has walked through and must
    // read them in the same order.
    explicit CheckedBytes(const char* at) : m_p(reinterpret_cast<const uchar*>(at)) {}

    const uchar* take(qsizetype n)
    {
        const uchar* at = m_p;
        m_p += n;
        return at;
    }
    quint8 u8() { return *m_p++; }
    // The shift needs no limit here, because Reader::varint has already refused anything longer
    // than ten bytes.
    quint64 varint()
    {
        quint64 v = *m_p++;
        if (v < 0x80)
            return v;
        v &= 0x7f;
        for (int shift = 7;; shift += 7) {
            const quint64 b = *m_p++;
            v |= (b & 0x7f) << shift;
            if (b < 0x80)
                return v;
        }
    }
    qint64 zigzag()
    {
        const quint64 u = varint();
        return qint64(u >> 1) ^ -qint64(u & 1);
    }
    // Copied with memcpy because the value may lie unaligned in the packet, then brought from
    // little-endian to the machine's order.
    quint64 u64()
    {
        quint64 v;
        std::memcpy(&v, m_p, 8);
        m_p += 8;
        return qFromLittleEndian(v);
    }

private:
    const uchar* m_p;
};

// Mirrors checkRecord kind by kind. What it stores in each column is what pass 1 added up in
// columnBytes, from which the filler was made.
void fillRecord(CheckedBytes& r, const std::vector<FieldKind>& kinds, DataStore::Filler& fill,
                int slot)
{
    const int n = int(kinds.size());
    const uchar* bits = r.take((n + 7) / 8);
    for (int col = 0; col < n; ++col) {
        if (nullAt(bits, col)) {
            fill.setNull(col, slot);
            continue;
        }
        switch (kinds[size_t(col)]) {
        case FieldKind::Text:
        case FieldKind::WideText:
        case FieldKind::Memo:
        case FieldKind::Blob: {
            const qsizetype len = qsizetype(r.varint());
            fill.setBytes(col, slot, reinterpret_cast<const char*>(r.take(len)), len);
            break;
        }
        case FieldKind::Boolean:
            fill.setCell(col, slot, r.u8());
            break;
        case FieldKind::Integer:
        case FieldKind::DateTime:
            fill.setCell(col, slot, quint64(r.zigzag()));
            break;
        case FieldKind::Float:
        case FieldKind::Currency:
            fill.setCell(col, slot, r.u64()); // the double's bits, as the store keeps them
            break;
        }
    }
}

// The checked reader for deltas, whose values become variants instead of cells. It applies the
// same limits as checkRecord, so a value is accepted in both packet kinds or in neither.
QVariant readValue(Reader& r, FieldKind kind)
{
    switch (kind) {
    case FieldKind::Text:
    case FieldKind::WideText:
    case FieldKind::Memo:
        return r.str();
    case FieldKind::Blob: {
        const qsizetype len = r.length();
        return QByteArray(r.raw(len), len);
    }
    case FieldKind::Boolean: {
        const quint8 b = r.u8();
        if (b > 1)
            r.fail(QStringLiteral("布尔值 %1 无效").arg(b));
        return b != 0;
    }
    case FieldKind::Integer:
        return qlonglong(r.zigzag());
    case FieldKind::DateTime: {
        const qint64 v = r.zigzag();
        if (v < kMinMSecs || v > kMaxMSecs)
            r.fail(QStringLiteral("日期时间超出范围"));
        return fromWallClock(v);
    }
    case FieldKind::Float:
    case FieldKind::Currency:
        return r.f64();
    }
    return {};
}

// The result has one entry per field, with an invalid QVariant for NULL, so it can be indexed by
// column like the field list.
QVariantList readVariantRecord(Reader& r, const QList<DataField>& fields)
{
    const int n = int(fields.size());
    const qsizetype bitmapBytes = (n + 7) / 8;
    const uchar* bits = reinterpret_cast<const uchar*>(r.raw(bitmapBytes));
    if (n % 8 != 0 && (bits[bitmapBytes - 1] >> (n % 8)) != 0)
        r.fail(QStringLiteral("空值标记的多余位不为零"));
    QVariantList values;
    values.reserve(n);
    for (int col = 0; col < n; ++col) {
        if ((bits[col / 8] >> (col % 8)) & 1u)
            values.append(QVariant());
        else
            values.append(readValue(r, fields[col].kind));
    }
    return values;
}

} // namespace

// --- data-set packets --------------------------------------------------------------------

QByteArray DataPacket::encode(const DataSet& ds, bool withChangeLog)
{
    // Collected first because the row count precedes the rows and both runs of write() need the
    // same list. The rows come from the data-set order and their posted slots, so a pending edit
    // or insert is left out, and the view's filter and sort play no part.
    std::vector<std::pair<int, int>> rows; // (original slot or -1, slot) with status
    std::vector<quint8> statuses;
    if (ds.isActive()) {
        rows.reserve(ds.m_d->order.size());
        for (int id : ds.m_d->order) {
            const auto& rec = ds.m_d->rows[id];
            if (!withChangeLog && rec.status == RowStatus::Deleted)
                continue;
            // Only a modified row in a packet with the log sends its original; -1 marks rows that
            // send just the current record.
            const bool modified = withChangeLog && rec.status == RowStatus::Modified;
            rows.emplace_back(modified ? rec.origSlot : -1, rec.slot);
            statuses.push_back(quint8(rec.status));
        }
    }
    auto write = [&](auto& w) {
        writeHeader(w, kDataSetMagic, withChangeLog ? kFlagChangeLog : 0, ds.m_d->fields);
        w.u32(quint32(rows.size()));
        for (size_t i = 0; i < rows.size(); ++i) {
            if (withChangeLog) {
                w.u8(statuses[i]);
                if (rows[i].first >= 0)
                    writeStoreRecord(w, ds.m_d->store, rows[i].first);
            }
            writeStoreRecord(w, ds.m_d->store, rows[i].second);
        }
    };
    Counter counter;
    write(counter);
    Writer writer(counter.size());
    write(writer);
    return writer.take();
}

void DataPacket::decode(const QByteArray& packet, DataSet& ds)
{
    // Bad bytes are found in pass 1, before ds is touched, so a malformed packet leaves the data
    // set with its old rows.
    Reader r(packet);
    const Header h = readHeader(r, kDataSetMagic, QStringLiteral("数据集"));
    const bool withLog = h.flags & kFlagChangeLog;
    const qsizetype rowsStart = r.pos();
    const std::vector<FieldKind> kinds = kindsOf(h.fields);

    // pass 1: check everything and measure
    std::vector<qsizetype> columnBytes(kinds.size(), 0);
    qsizetype slotCount = 0;
    for (quint32 i = 0; i < h.rowCount; ++i) {
        if (withLog) {
            const quint8 status = r.u8();
            if (status > quint8(RowStatus::Deleted))
                r.fail(QStringLiteral("记录状态 %1 无效").arg(status));
            // A modified row fills two slots, one for its original and one for its current record:
            // three rows, one of them modified, need four.
            if (status == quint8(RowStatus::Modified)) {
                checkRecord(r, kinds, columnBytes);
                ++slotCount;
            }
        }
        checkRecord(r, kinds, columnBytes);
        ++slotCount;
    }
    if (r.remaining() != 0)
        r.fail(QStringLiteral("数据包末尾有多余的 %1 字节").arg(r.remaining()));
    // The count is passed on as an int; stopping at half its range also leaves numbers for slots
    // that later edits and inserts take.
    if (slotCount > std::numeric_limits<int>::max() / 2)
        r.fail(QStringLiteral("记录太多"));
    for (qsizetype bytes : columnBytes) {
        if (bytes > DataStore::kMaxColumnBytes)
            r.fail(QStringLiteral("一列的数据超过 %1 字节").arg(DataStore::kMaxColumnBytes));
    }

    // pass 2: fill
    DataStore store;
    store.reset(h.fields);
    // The first of the new slots. Pass 2 hands them out one by one in packet order and advances
    // exactly slotCount times.
    int slot = store.appendSlots(int(slotCount));
    DataStore::Filler fill(store, slot, columnBytes);
    std::vector<DataSet::RowRec> rows(h.rowCount);
    CheckedBytes in(packet.constData() + rowsStart);
    for (quint32 i = 0; i < h.rowCount; ++i) {
        DataSet::RowRec& rec = rows[i];
        if (withLog) {
            rec.status = RowStatus(in.u8());
            if (rec.status == RowStatus::Modified) {
                // The original comes first in the packet, so it takes the lower slot and the
                // current record the next one.
                rec.origSlot = slot;
                fillRecord(in, kinds, fill, slot++);
            }
        }
        rec.slot = slot;
        fillRecord(in, kinds, fill, slot++);
    }
    ds.adoptRows(h.fields, std::move(store), std::move(rows));
}

// Looks at the magic alone, so a true result does not mean that decode() will accept the rest.
bool DataPacket::isDataSetPacket(const QByteArray& bytes)
{
    return bytes.size() >= 4 && std::memcmp(bytes.constData(), kDataSetMagic, 4) == 0;
}

bool DataPacket::isDeltaPacket(const QByteArray& bytes)
{
    return bytes.size() >= 4 && std::memcmp(bytes.constData(), kDeltaMagic, 4) == 0;
}

namespace {
// Declared ahead because encodeDelta calls it before its definition.
template <typename Sink>
void writeDelta(Sink& w, const DataDelta& delta);
} // namespace

// --- delta packets -------------------------------------------------------------------------

QByteArray DataPacket::encodeDelta(const DataDelta& delta)
{
    Counter counter;
    writeDelta(counter, delta);
    Writer writer(counter.size());
    writeDelta(writer, delta);
    return writer.take();
}

namespace {

// In a modified row, changes and values must have one entry per field, as both are indexed by
// field. Three fields marked unchanged, set and set to NULL send three change bytes but only one
// value.
template <typename Sink>
void writeDelta(Sink& w, const DataDelta& delta)
{
    writeHeader(w, kDeltaMagic, 0, delta.fields());
    w.u32(quint32(delta.rowCount()));
    const QList<DataField>& fields = delta.fields();
    for (const DataDelta::Row& row : delta.rows()) {
        w.u8(quint8(row.kind));
        switch (row.kind) {
        case ChangeKind::Modified:
            writeVariantRecord(w, fields, row.original);
            for (FieldChange c : row.changes)
                w.u8(quint8(c));
            for (qsizetype i = 0; i < fields.size(); ++i) {
                if (row.changes[i] == FieldChange::SetValue)
                    writeVariantValue(w, fields[i].kind, row.values[i]);
            }
            break;
        case ChangeKind::Inserted:
            writeVariantRecord(w, fields, row.values);
            break;
        case ChangeKind::Deleted:
            writeVariantRecord(w, fields, row.original);
            break;
        }
    }
}

} // namespace

DataDelta DataPacket::decodeDelta(const QByteArray& packet)
{
    Reader r(packet);
    const Header h = readHeader(r, kDeltaMagic, QStringLiteral("变更数据包"));
    // readHeader lets the change-log bit through for both packet kinds; a delta must not carry it.
    if (h.flags != 0)
        r.fail(QStringLiteral("未知的标志 %1").arg(h.flags));
    DataDelta delta(h.fields);
    const int n = int(h.fields.size());
    for (quint32 i = 0; i < h.rowCount; ++i) {
        const quint8 kind = r.u8();
        switch (kind) {
        case quint8(ChangeKind::Modified): {
            const QVariantList original = readVariantRecord(r, h.fields);
            QList<FieldChange> changes;
            changes.reserve(n);
            for (int f = 0; f < n; ++f) {
                const quint8 c = r.u8();
                if (c > quint8(FieldChange::SetNull))
                    r.fail(QStringLiteral("字段变更状态 %1 无效").arg(c));
                changes.append(FieldChange(c));
            }
            // Unchanged fields keep the original's value, so values is a complete current record
            // although the packet carries only the fields that were set. Those follow after all
            // the change bytes, hence the second loop.
            QVariantList values = original;
            for (int f = 0; f < n; ++f) {
                if (changes[f] == FieldChange::SetValue)
                    values[f] = readValue(r, h.fields[f].kind);
                else if (changes[f] == FieldChange::SetNull)
                    values[f] = QVariant();
            }
            delta.addModified(original, changes, values);
            break;
        }
        case quint8(ChangeKind::Inserted):
            delta.addInserted(readVariantRecord(r, h.fields));
            break;
        case quint8(ChangeKind::Deleted):
            delta.addDeleted(readVariantRecord(r, h.fields));
            break;
        default:
            r.fail(QStringLiteral("变更类型 %1 无效").arg(kind));
        }
    }
    if (r.remaining() != 0)
        r.fail(QStringLiteral("数据包末尾有多余的 %1 字节").arg(r.remaining()));
    return delta;
}

} // namespace kestrel
