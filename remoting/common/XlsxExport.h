#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QString>

#include <functional>

namespace kestrel {

// Writes the rows of an item model to an Excel workbook (.xlsx): row 1 holds the column
// captions (horizontal header, display role), then one row per model row with the cells of
// the chosen columns. Numbers stay numbers, empty and null cells stay empty, everything
// else is written as its text.
class XlsxExport
{
public:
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
