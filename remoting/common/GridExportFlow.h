#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QString>

namespace kestrel {

// What the grid export asks of the user. The widget implementation lives with the client's
// windows; tests give their own answers.
class GridExportPrompts
{
public:
    virtual ~GridExportPrompts() = default;

    // The chosen file name, or an empty text when the user cancelled.
    virtual QString askSaveFileName() = 0;
    // "该文件已经存在，要覆盖吗？" - true for yes.
    virtual bool confirmOverwrite(const QString& path) = 0;
    virtual void showError(const QString& message) = 0;
    virtual void progress(int /*done*/, int /*total*/) {}
    virtual void exportFinished(const QString& /*path*/) {}
};

// The name the workbook is saved under: ".xlsx" appended unless the name already ends
// with it (in any letter case).
QString NormalizeExcelFileName(const QString& fileName);

// The export of a grid's rows to a spreadsheet file. Without a model: the error
// "数据集尚未打开！" and false. A cancelled file choice: true (nothing to do). An existing
// file: the overwrite question, "no" gives false; "yes" writes the new workbook beside it
// and replaces the old file only when that succeeded. A failed export shows its reason and
// gives false.
bool ExportModelToExcel(const QAbstractItemModel* model, const QList<int>& columns,
                        GridExportPrompts& prompts);

} // namespace kestrel
