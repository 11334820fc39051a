#pragma once

#include "GridExportFlow.h"

#include <QTableView>

#include <memory>

namespace kestrel {

class ProgressForm;

// The export's questions as dialogs: the save dialog, the overwrite question, the error
// box and the progress form; a finished workbook opens in the desktop's spreadsheet
// program.
class WidgetGridExportPrompts : public GridExportPrompts
{
public:
    explicit WidgetGridExportPrompts(QWidget* parent, int rowCount);
    ~WidgetGridExportPrompts() override;

    QString askSaveFileName() override;
    bool confirmOverwrite(const QString& path) override;
    void showError(const QString& message) override;
    void progress(int done, int total) override;
    void exportFinished(const QString& path) override;

private:
    void endProgress();

    QWidget* m_parent;
    int m_rowCount;
    std::unique_ptr<ProgressForm> m_progress;
    bool m_waitCursor = false;
};

// The visible columns of a grid in the order the user sees them.
QList<int> VisibleColumns(const QTableView* grid);

// Exports the rows of grid's model (its visible columns, header captions as titles) to an
// .xlsx file chosen by the user (ExportModelToExcel).
bool ExportGridToExcel(QTableView* grid);

} // namespace kestrel
