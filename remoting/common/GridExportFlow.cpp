/*
 * Runs one grid export from the file question to the finished workbook, with GridExportPrompts
 * talking to the user and XlsxExport writing the rows.
 */
#include "GridExportFlow.h"

#include "XlsxExport.h"

#include <QFileInfo>

namespace kestrel {

QString NormalizeExcelFileName(const QString& fileName)
{
    if (fileName.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        return fileName;
    return fileName + QLatin1String(".xlsx");
}

bool ExportModelToExcel(const QAbstractItemModel* model, const QList<int>& columns,
                        GridExportPrompts& prompts)
{
    // Checked before the user is asked anything; *model below relies on it.
    if (!model) {
        prompts.showError(QStringLiteral("数据集尚未打开！"));
        return false;
    }
    const QString chosen = prompts.askSaveFileName();
    if (chosen.isEmpty())
        return true;
    // The suffix is settled before the existence check, so the overwrite question names the file
    // that is written: "report" asks about "report.xlsx".
    const QString path = NormalizeExcelFileName(chosen);
    if (QFileInfo::exists(path) && !prompts.confirmOverwrite(path))
        return false;

    QString error;
    const bool ok = XlsxExport::exportModel(
        *model, columns, path, [&prompts](int done, int total) { prompts.progress(done, total); },
        &error);
    if (!ok) {
        prompts.showError(QStringLiteral("导出到Excel失败：") + error);
        return false;
    }
    prompts.exportFinished(path);
    return true;
}

} // namespace kestrel
