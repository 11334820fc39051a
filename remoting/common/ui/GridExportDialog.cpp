/*
 * Runs a grid's Excel export with dialogs. ExportGridToExcel hands the grid's model, its visible
 * columns and a prompts object living on the stack to ExportModelToExcel. The progress form and
 * the wait cursor appear together at the first progress call and go together in endProgress, which
 * the error, the finish and the destructor all reach.
 */
#include "GridExportDialog.h"

#include "CommonUiLog.h"
#include "ProgressForm.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QUrl>

namespace kestrel {

WidgetGridExportPrompts::WidgetGridExportPrompts(QWidget* parent, int rowCount)
    : m_parent(parent), m_rowCount(rowCount)
{
}

WidgetGridExportPrompts::~WidgetGridExportPrompts()
{
    endProgress();
}

void WidgetGridExportPrompts::endProgress()
{
    m_progress.reset();
    // Override cursors stack up in Qt, so the flag pairs the one set with one restore and makes a
    // repeated call harmless.
    if (m_waitCursor) {
        QApplication::restoreOverrideCursor();
        m_waitCursor = false;
    }
}

QString WidgetGridExportPrompts::askSaveFileName()
{
    // The dialog's own overwrite question is switched off because confirmOverwrite asks it.
    return QFileDialog::getSaveFileName(m_parent, QString(), QString(),
                                        QStringLiteral("Excel文件(*.xlsx)"), nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

bool WidgetGridExportPrompts::confirmOverwrite(const QString& /*path*/)
{
    return QMessageBox::question(m_parent, QStringLiteral("确认"),
                                 QStringLiteral("该文件已经存在，要覆盖吗？")) == QMessageBox::Yes;
}

void WidgetGridExportPrompts::showError(const QString& message)
{
    endProgress();
    qCWarning(lcCommonUi) << "grid export:" << message;
    QMessageBox::critical(m_parent, QStringLiteral("错误"), message);
}

void WidgetGridExportPrompts::progress(int done, int total)
{
    if (!m_progress) {
        // The row count given at construction sets the bar's range; total serves only when that
        // count is not positive.
        m_progress = ShowProgressForm(m_rowCount > 0 ? m_rowCount : total);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_waitCursor = true;
    }
    m_progress->bar()->setValue(done);
    // Lets the form repaint while the export holds the thread; user input stays queued so that no
    // click acts in mid-export.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void WidgetGridExportPrompts::exportFinished(const QString& path)
{
    endProgress();
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QList<int> VisibleColumns(const QTableView* grid)
{
    QList<int> columns;
    const QHeaderView* header = grid->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            columns.append(logical);
    }
    return columns;
}

bool ExportGridToExcel(QTableView* grid)
{
    const QAbstractItemModel* model = grid ? grid->model() : nullptr;
    WidgetGridExportPrompts prompts(grid, model ? model->rowCount() : 0);
    return ExportModelToExcel(model, model ? VisibleColumns(grid) : QList<int>{}, prompts);
}

} // namespace kestrel
