#pragma once

#include "DataField.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <cstring>
#include <vector>

namespace kestrel {

// Column-wise storage of the values of a data set. Values live in numbered slots
// (one slot per row version: a row's current values, its original values, an edit
// buffer). Each column keeps one 64-bit cell per slot and a null bit; text and blob
// columns keep their bytes (UTF-8 for text) in one arena per column, the cell holding
// offset and length. This keeps a loaded packet close to its own size in memory.
class DataStore
{
public:
    void reset(const QList<DataField>& fields);
    void clearRows(); // keeps the columns

    int columnCount() const { return int(m_columns.size()); }
    FieldKind kind(int column) const { return m_columns[column].kind; }

    int allocateSlot();         // all values NULL
    int appendSlots(int count); // count new slots, all NULL; returns the first
    void releaseSlot(int slot);
    // Releases every slot that used[] does not mark and that is not free already.
    void releaseUnused(const std::vector<bool>& used);
    int duplicateSlot(int slot);
    void copySlot(int from, int to);
    int slotCapacity() const { return m_slotCount; }
    void reserveSlots(int count);

    bool isNull(int column, int slot) const;
    QVariant value(int column, int slot) const;
    void setValue(int column, int slot, const QVariant& converted); // see convertForField
    void setNull(int column, int slot);

    qint64 integerAt(int column, int slot) const { return qint64(m_columns[column].cells[slot]); }
    double doubleAt(int column, int slot) const;
    bool booleanAt(int column, int slot) const { return m_columns[column].cells[slot] != 0; }
    QByteArrayView bytesAt(int column, int slot) const;
    QString textAt(int column, int slot) const; // "" for NULL

    void setInteger(int column, int slot, qint64 v);
    void setDouble(int column, int slot, double v);
    void setBoolean(int column, int slot, bool v);
    void setBytes(int column, int slot, const char* data, qsizetype size);

    bool cellsEqual(int column, int slotA, int slotB) const;
    bool slotsEqual(int slotA, int slotB) const;

    // Bytes held by the store (cells, null bits and arenas, by capacity).
    qsizetype memoryUsage() const;

    // Fills slots that appendSlots just made, with values checked beforehand, the way a
    // decoder of a whole result does: the single-value setters keep garbage counts and
    // may compact an arena, which a fresh store never needs, and their cost per call is
    // most of a load. Each variable-length column's arena is sized once, for exactly the
    // bytes announced, and the bytes are copied in order.
    class Filler
    {
    public:
        // columnBytes: for each column, the bytes its values will take in all (0 for
        // fixed-size columns); the store must hold no variable-length bytes yet, and
        // every slot from firstSlot to its end must be filled, each cell once.
        Filler(DataStore& store, int firstSlot, const std::vector<qsizetype>& columnBytes);

        // Every slot from firstSlot on is taken to hold a value until setNull says it
        // does not: far fewer cells are NULL than not.
        void setNull(int column, int slot)
        {
            m_targets[size_t(column)].nullBits[slot / 64] |= quint64(1) << (slot % 64);
        }
        // A fixed-size value's 64-bit cell as the store keeps it (integer, milliseconds,
        // the double's bits, 0/1).
        void setCell(int column, int slot, quint64 cell)
        {
            m_targets[size_t(column)].cells[slot] = cell;
        }
        void setBytes(int column, int slot, const char* data, qsizetype size)
        {
            Target& t = m_targets[size_t(column)];
            copyBytes(t.arena + t.used, data, size_t(size));
            t.cells[slot] = (t.used << 32) | quint64(size);
            t.used += quint64(size);
        }

    private:
        // Most values are a few dozen bytes, where a call of memcpy costs more than the
        // copy: two overlapping fixed-size moves do it inline.
        static void copyBytes(char* to, const char* from, size_t n)
        {
            if (n > 32) {
                std::memcpy(to, from, n);
            } else if (n >= 16) {
                std::memcpy(to, from, 16);
                std::memcpy(to + n - 16, from + n - 16, 16);
            } else if (n >= 8) {
                std::memcpy(to, from, 8);
                std::memcpy(to + n - 8, from + n - 8, 8);
            } else if (n >= 4) {
                std::memcpy(to, from, 4);
                std::memcpy(to + n - 4, from + n - 4, 4);
            } else {
                for (size_t i = 0; i < n; ++i)
                    to[i] = from[i];
            }
        }

        struct Target
        {
            quint64* cells;
            quint64* nullBits;
            char* arena;
            quint64 used;
        };
        std::vector<Target> m_targets;
    };
    // The most bytes one column's arena can address.
    static constexpr qsizetype kMaxColumnBytes = qsizetype(0xffffffffu);

private:
    struct Column
    {
        FieldKind kind = FieldKind::Text;
        std::vector<quint64> cells;
        std::vector<quint64> nullBits;
        std::vector<char> arena; // QByteArray::append reallocates far too often here
        qsizetype garbage = 0;
    };

    void setNullBit(Column& c, int slot, bool null);
    void dropBytes(Column& c, int slot);
    void compactArena(Column& c);

    std::vector<Column> m_columns;
    std::vector<int> m_freeSlots;
    int m_slotCount = 0;
};

} // namespace kestrel
