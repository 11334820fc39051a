#pragma once

#include "DataField.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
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
    void reserveBytes(int column, qsizetype size);

    bool cellsEqual(int column, int slotA, int slotB) const;
    bool slotsEqual(int slotA, int slotB) const;

    // Bytes held by the store (cells, null bits and arenas, by capacity).
    qsizetype memoryUsage() const;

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
