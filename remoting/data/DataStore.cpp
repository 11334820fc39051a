/*
 * Stores values column by column, with one slot number addressing the same row version in every
 * column. reset sets up the columns, allocateSlot and appendSlots hand out slots that start as
 * NULL, and the setters write a 64-bit cell and clear its null bit. For text and blob columns the
 * cell is a span into the column's byte arena; replaced bytes stay there, counted as garbage,
 * until setBytes has the arena compacted. Slot and column numbers are not range-checked, so
 * callers must pass ones that exist. Filler goes round the setters to load freshly appended slots
 * in bulk.
 */
#include "DataStore.h"

#include <QDateTime>
#include <QTimeZone>
#include <bit>
#include <cstring>

namespace kestrel {

namespace {

// The offset takes the high 32 bits and the length the low 32, so offset 5 and length 3 give
// 0x500000003. Both must fit in 32 bits, as a larger length would spill into the offset.
quint64 packSpan(quint64 offset, quint64 length)
{
    return (offset << 32) | length;
}
quint64 spanOffset(quint64 cell)
{
    return cell >> 32;
}
quint64 spanLength(quint64 cell)
{
    return cell & 0xffffffffu;
}

// Date-times are kept as wall-clock milliseconds, counted as if the clock read UTC,
// so that no time-zone rule can shift a stored value.
qint64 wallClockMSecs(const QDateTime& dt)
{
    return QDateTime(dt.date(), dt.time(), Qt::UTC).toMSecsSinceEpoch();
}
// Takes the date and time off the UTC count and rebuilds them as a local date-time, so a stored
// 09:30 reads back as 09:30 and is not moved by the zone's offset.
QDateTime fromWallClockMSecs(qint64 ms)
{
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    return QDateTime(utc.date(), utc.time());
}

} // namespace

void DataStore::reset(const QList<DataField>& fields)
{
    // Clearing before the resize makes every column start from a default Column; resize alone
    // would keep the cells and arenas of the old ones.
    m_columns.clear();
    m_columns.resize(fields.size());
    for (qsizetype i = 0; i < fields.size(); ++i)
        m_columns[i].kind = fields[i].kind;
    m_freeSlots.clear();
    m_slotCount = 0;
}

// Slot numbers handed out earlier are invalid afterwards, since counting starts again at 0.
void DataStore::clearRows()
{
    for (Column& c : m_columns) {
        c.cells.clear();
        c.cells.shrink_to_fit();
        c.nullBits.clear();
        c.nullBits.shrink_to_fit();
        // Assigning a new vector gives the memory back, which clear alone would not do.
        c.arena = std::vector<char>();
        c.garbage = 0;
    }
    m_freeSlots.clear();
    m_slotCount = 0;
}

void DataStore::reserveSlots(int count)
{
    for (Column& c : m_columns) {
        c.cells.reserve(count);
        // One bit per slot, rounded up to whole 64-bit words: 65 slots need 2 words.
        c.nullBits.reserve((count + 63) / 64);
    }
}

int DataStore::allocateSlot()
{
    // The slot released last is reused first. releaseSlot has already set it to NULL in every
    // column, so nothing needs clearing here.
    if (!m_freeSlots.empty()) {
        const int slot = m_freeSlots.back();
        m_freeSlots.pop_back();
        return slot;
    }
    const int slot = m_slotCount++;
    for (Column& c : m_columns) {
        c.cells.push_back(0);
        // A new word begins with all bits set, meaning NULL. Slot 64, for instance, is the first
        // to need word 1.
        if (size_t(slot / 64) >= c.nullBits.size())
            c.nullBits.push_back(~quint64(0));
        else
            c.nullBits[slot / 64] |= quint64(1) << (slot % 64);
    }
    return slot;
}

int DataStore::appendSlots(int count)
{
    const int first = m_slotCount;
    m_slotCount += count;
    for (Column& c : m_columns) {
        c.cells.resize(size_t(m_slotCount), 0);
        const size_t words = size_t(m_slotCount + 63) / 64;
        // Marks the new slots that share an existing word with older ones; words added by the
        // resize below start all NULL. Growing from 70 slots by 100, the loop covers slots 70 to
        // 127 and the resize adds the third word.
        for (int slot = first; slot < m_slotCount && size_t(slot / 64) < c.nullBits.size(); ++slot)
            c.nullBits[slot / 64] |= quint64(1) << (slot % 64);
        c.nullBits.resize(words, ~quint64(0));
    }
    return first;
}

void DataStore::releaseSlot(int slot)
{
    if (slot < 0)
        return;
    // Setting the columns to NULL lets dropBytes count the freed bytes as garbage and gives
    // allocateSlot a slot that is ready for use. A slot must not be released twice, or two later
    // allocations would share it.
    for (int col = 0; col < columnCount(); ++col)
        setNull(col, slot);
    m_freeSlots.push_back(slot);
}

void DataStore::releaseUnused(const std::vector<bool>& used)
{
    // Slots already on the free list are marked so that they are not put there a second time. used
    // may be shorter than the slot count: slots past its end count as unused.
    std::vector<bool> free(size_t(m_slotCount), false);
    for (int slot : m_freeSlots)
        free[size_t(slot)] = true;
    for (int slot = 0; slot < m_slotCount; ++slot) {
        if (!free[size_t(slot)] && !(size_t(slot) < used.size() && used[size_t(slot)]))
            releaseSlot(slot);
    }
}

int DataStore::duplicateSlot(int slot)
{
    const int copy = allocateSlot();
    copySlot(slot, copy);
    return copy;
}

void DataStore::copySlot(int from, int to)
{
    if (from == to)
        return;
    for (int col = 0; col < columnCount(); ++col) {
        Column& c = m_columns[col];
        if (isNull(col, from)) {
            setNull(col, to);
        } else if (isVariableKind(c.kind)) {
            const QByteArrayView b = bytesAt(col, from);
            // the arena may move while appending, so copy the bytes out first
            const QByteArray bytes = b.toByteArray();
            setBytes(col, to, bytes.constData(), bytes.size());
        } else {
            // A fixed-size value lives wholly in its cell, so copying the 64 bits does for each
            // such kind.
            c.cells[to] = c.cells[from];
            setNullBit(c, to, false);
        }
    }
}

bool DataStore::isNull(int column, int slot) const
{
    // A set bit means NULL; slot 70 is bit 6 of word 1.
    const Column& c = m_columns[column];
    return (c.nullBits[slot / 64] >> (slot % 64)) & 1u;
}

void DataStore::setNullBit(Column& c, int slot, bool null)
{
    const quint64 mask = quint64(1) << (slot % 64);
    if (null)
        c.nullBits[slot / 64] |= mask;
    else
        c.nullBits[slot / 64] &= ~mask;
}

double DataStore::doubleAt(int column, int slot) const
{
    return std::bit_cast<double>(m_columns[column].cells[slot]);
}

// The view points into the arena and holds only until that column's bytes are next written or
// compacted. NULL gives an empty view, just as an empty text does, so use isNull to tell them
// apart.
QByteArrayView DataStore::bytesAt(int column, int slot) const
{
    const Column& c = m_columns[column];
    if (isNull(column, slot))
        return {};
    const quint64 cell = c.cells[slot];
    return QByteArrayView(c.arena.data() + spanOffset(cell), qsizetype(spanLength(cell)));
}

QString DataStore::textAt(int column, int slot) const
{
    const QByteArrayView b = bytesAt(column, slot);
    return QString::fromUtf8(b.data(), b.size());
}

QVariant DataStore::value(int column, int slot) const
{
    if (isNull(column, slot))
        return {};
    switch (m_columns[column].kind) {
    case FieldKind::Text:
    case FieldKind::WideText:
    case FieldKind::Memo:
        return textAt(column, slot);
    case FieldKind::Blob:
        return bytesAt(column, slot).toByteArray();
    case FieldKind::Boolean:
        return booleanAt(column, slot);
    case FieldKind::Integer:
        return qlonglong(integerAt(column, slot));
    case FieldKind::Float:
    case FieldKind::Currency:
        return doubleAt(column, slot);
    case FieldKind::DateTime:
        return fromWallClockMSecs(integerAt(column, slot));
    }
    return {};
}

// Must run while the cell and null bit still describe the old value, because the length comes from
// the cell. A NULL slot owns no bytes and adds nothing.
void DataStore::dropBytes(Column& c, int slot)
{
    if (!isVariableKind(c.kind))
        return;
    if ((c.nullBits[slot / 64] >> (slot % 64)) & 1u)
        return;
    c.garbage += qsizetype(spanLength(c.cells[slot]));
}

void DataStore::setNull(int column, int slot)
{
    Column& c = m_columns[column];
    dropBytes(c, slot);
    c.cells[slot] = 0;
    setNullBit(c, slot, true);
}

// v must already suit the field's kind: the conversions here report no failure, so a text that is
// no number would be stored as 0 in an Integer column.
void DataStore::setValue(int column, int slot, const QVariant& v)
{
    if (!v.isValid() || v.isNull()) {
        setNull(column, slot);
        return;
    }
    switch (m_columns[column].kind) {
    case FieldKind::Text:
    case FieldKind::WideText:
    case FieldKind::Memo: {
        const QByteArray utf8 = v.toString().toUtf8();
        setBytes(column, slot, utf8.constData(), utf8.size());
        break;
    }
    case FieldKind::Blob: {
        const QByteArray bytes = v.toByteArray();
        setBytes(column, slot, bytes.constData(), bytes.size());
        break;
    }
    case FieldKind::Boolean:
        setBoolean(column, slot, v.toBool());
        break;
    case FieldKind::Integer:
        setInteger(column, slot, v.toLongLong());
        break;
    case FieldKind::Float:
    case FieldKind::Currency:
        setDouble(column, slot, v.toDouble());
        break;
    case FieldKind::DateTime:
        setInteger(column, slot, wallClockMSecs(v.toDateTime()));
        break;
    }
}

void DataStore::setInteger(int column, int slot, qint64 v)
{
    Column& c = m_columns[column];
    c.cells[slot] = quint64(v);
    setNullBit(c, slot, false);
}

void DataStore::setDouble(int column, int slot, double v)
{
    Column& c = m_columns[column];
    c.cells[slot] = std::bit_cast<quint64>(v);
    setNullBit(c, slot, false);
}

void DataStore::setBoolean(int column, int slot, bool v)
{
    Column& c = m_columns[column];
    c.cells[slot] = v ? 1 : 0;
    setNullBit(c, slot, false);
}

// data must not point into this column's own arena, because compaction replaces the arena and the
// insert may move it; copySlot makes its own copy for that reason.
void DataStore::setBytes(int column, int slot, const char* data, qsizetype size)
{
    Column& c = m_columns[column];
    dropBytes(c, slot);
    setNullBit(c, slot, true); // not visible while the arena may be compacted
    // Compaction walks all slots, so it waits until garbage exceeds both 65536 bytes and half the
    // arena. In an arena of 100,000 bytes, 60,000 bytes of garbage are too few and 70,000 are
    // enough.
    if (c.garbage > 65536 && c.garbage > qsizetype(c.arena.size()) / 2)
        compactArena(c);
    if (c.arena.size() + size_t(size) > size_t(0xffffffffu))
        compactArena(c);
    const quint64 offset = quint64(c.arena.size());
    c.arena.insert(c.arena.end(), data, data + size);
    c.cells[slot] = packSpan(offset, quint64(size));
    setNullBit(c, slot, false);
}

void DataStore::compactArena(Column& c)
{
    std::vector<char> fresh;
    fresh.reserve(c.arena.size() - size_t(c.garbage));
    // Live spans are copied in slot order and their cells pointed at the new offsets. NULL slots
    // are skipped, which is why setBytes marks its slot NULL first: the old span there is already
    // counted as garbage.
    for (int slot = 0; slot < m_slotCount; ++slot) {
        if ((c.nullBits[slot / 64] >> (slot % 64)) & 1u)
            continue;
        const quint64 cell = c.cells[slot];
        const quint64 offset = quint64(fresh.size());
        const char* from = c.arena.data() + spanOffset(cell);
        fresh.insert(fresh.end(), from, from + spanLength(cell));
        c.cells[slot] = packSpan(offset, spanLength(cell));
    }
    c.arena = std::move(fresh);
    c.garbage = 0;
}

bool DataStore::cellsEqual(int column, int slotA, int slotB) const
{
    // Two NULLs are equal here, and a NULL never equals a value. Fixed-size kinds compare by their
    // stored bits, so the doubles 0.0 and -0.0 count as different.
    const bool nullA = isNull(column, slotA);
    const bool nullB = isNull(column, slotB);
    if (nullA || nullB)
        return nullA == nullB;
    if (isVariableKind(m_columns[column].kind))
        return bytesAt(column, slotA) == bytesAt(column, slotB);
    return m_columns[column].cells[slotA] == m_columns[column].cells[slotB];
}

bool DataStore::slotsEqual(int slotA, int slotB) const
{
    for (int col = 0; col < columnCount(); ++col) {
        if (!cellsEqual(col, slotA, slotB))
            return false;
    }
    return true;
}

DataStore::Filler::Filler(DataStore& store, int firstSlot,
                          const std::vector<qsizetype>& columnBytes)
{
    m_targets.reserve(store.m_columns.size());
    for (size_t col = 0; col < store.m_columns.size(); ++col) {
        Column& c = store.m_columns[col];
        Q_ASSERT(c.arena.empty() && columnBytes[col] <= kMaxColumnBytes);
        // Clears the null bits from firstSlot on, single bits at the ragged ends and whole words
        // between. With firstSlot 70 and 200 slots, 70 to 127 go one by one, 128 to 191 as one
        // word, and 192 to 199 one by one.
        int slot = firstSlot;
        for (; slot < store.m_slotCount && slot % 64 != 0; ++slot)
            c.nullBits[size_t(slot / 64)] &= ~(quint64(1) << (slot % 64));
        for (; slot + 64 <= store.m_slotCount; slot += 64)
            c.nullBits[size_t(slot / 64)] = 0;
        for (; slot < store.m_slotCount; ++slot)
            c.nullBits[size_t(slot / 64)] &= ~(quint64(1) << (slot % 64));
        // resize, not reserve: the bytes are written through a pointer
        c.arena.resize(size_t(columnBytes[col]));
        // These are raw pointers into the store's vectors, so while the Filler is in use no slots
        // may be added and nothing else may grow or compact an arena.
        m_targets.push_back({c.cells.data(), c.nullBits.data(), c.arena.data(), 0});
    }
}

qsizetype DataStore::memoryUsage() const
{
    qsizetype total = qsizetype(sizeof(*this)) + qsizetype(m_columns.capacity() * sizeof(Column)) +
                      qsizetype(m_freeSlots.capacity() * sizeof(int));
    for (const Column& c : m_columns) {
        total += qsizetype(c.cells.capacity() * sizeof(quint64));
        total += qsizetype(c.nullBits.capacity() * sizeof(quint64));
        total += qsizetype(c.arena.capacity());
    }
    return total;
}

} // namespace kestrel
