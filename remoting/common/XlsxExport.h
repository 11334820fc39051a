#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QString>

#include <functional>

namespace kestrel {

// Writes the rows of an item model to an Excel workbook (.xlsx): row 1 holds the column
// captions (horizontal header, display role), then one row per model row with the cells of
// the chosen columns. A cell's value is its edit role (the stored value) and its shown text
// the display role: numbers are written as numbers in a number format that shows them as
// the grid does, money in a currency format, dates and date-times as dates; text stays
// text even where it looks like a number (telephones, post codes, keys); a number whose
// shown text is no number (a code shown as its name) is written as the shown text. Empty
// and null cells stay empty.
class XlsxExport
{
public:
    // What a column holds; a model tells it through the header's ColumnKindRole (an int).
    // Auto: from the values (a text column whose every value is a date is a date column).
    enum class ColumnKind
    {
        Auto,
        Text,
        Number,
        Money,
        Date,
    };
    static constexpr int ColumnKindRole = Qt::UserRole + 0x4B58;

    // The kind of a field by its name: amounts, prices, fees, balances and profits are
    // money when the field holds numbers.
    static ColumnKind kindOfField(const QString& fieldName, bool numeric);

    // Called once per written model row with (rows done, rows in all).
    using Progress = std::function<void(int done, int total)>;

    static constexpr int kMaxRows = 1048576;
    static constexpr int kMaxColumns = 16384;
    static constexpr int kMaxCellText = 32767;

    // Writes a new file at path (an existing file is overwritten in place).
    static bool writeModel(const QAbstractItemModel& model, const QList<int>& columns,
                           const QString& path, const Progress& progress = {},
                           QString* error = nullptr);

    // Writes into a temporary file beside target and puts it in target's place only when
    // the whole workbook was written, so a failed export leaves an existing file as it was.
    static bool exportModel(const QAbstractItemModel& model, const QList<int>& columns,
                            const QString& target, const Progress& progress = {},
                            QString* error = nullptr);

    // Every column of the model in model order.
    static QList<int> allColumns(const QAbstractItemModel& model);
};

} // namespace kestrel
