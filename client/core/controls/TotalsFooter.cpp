/*
 * Keeps a one-row table lined up with a result grid and fills it with column sums. Resizing a grid
 * column calls followWidths(), and the grid's scroll bar drives the footer's own. Sums change only
 * when refresh() runs: it copies the grid's layout first, then reads the data set, and totalText()
 * later reads back what the cells hold.
 */
#include "TotalsFooter.h"

#include "GridHelpers.h"
#include "LQDBGrid.h"

#include <DataSet.h>

#include <QHeaderView>
#include <QScrollBar>

TTotalsFooter::TTotalsFooter(TLQDBGrid* grid, QWidget* parent)
    : QTableWidget(1, 0, parent), m_grid(grid)
{
    horizontalHeader()->hide();
    setVerticalHeaderLabels({QString()});
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    // The hidden scroll bar still works: the grid's horizontal bar sets its value, which shifts
    // the footer cells along with the grid's.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFixedHeight(verticalHeader()->defaultSectionSize() + 2 * frameWidth());
    connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this,
            &TTotalsFooter::followWidths);
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, horizontalScrollBar(),
            &QScrollBar::setValue);
}

void TTotalsFooter::followWidths()
{
    // Footer columns are the grid's model columns (one per field), in the grid's order.
    QHeaderView* gridHeader = m_grid->horizontalHeader();
    // The cells start where the grid's cells start: an empty row header as wide as the
    // grid's row indicator stands in front of them.
    const QHeaderView* rowHeader = m_grid->verticalHeader();
    verticalHeader()->setVisible(rowHeader->isVisible());
    verticalHeader()->setFixedWidth(rowHeader->width());
    // The count comes before the widths and moves, which address existing columns; without a model
    // it is 0 and both loops do nothing.
    setColumnCount(m_grid->model() ? m_grid->model()->columnCount() : 0);
    for (int c = 0; c < columnCount(); ++c) {
        setColumnWidth(c, m_grid->columnWidth(c));
        setColumnHidden(c, m_grid->isColumnHidden(c));
    }
    // Going from left to right, each move leaves the places already filled alone. For a grid order
    // of 2, 0, 1 over a footer at 0, 1, 2, moving column 2 to the front already gives 2, 0, 1.
    for (int visual = 0; visual < columnCount(); ++visual) {
        const int logical = gridHeader->logicalIndex(visual);
        horizontalHeader()->moveSection(horizontalHeader()->visualIndex(logical), visual);
    }
}

void TTotalsFooter::refresh()
{
    followWidths();
    // Clearing comes before the check below, so a closed data set leaves an empty row and not old
    // sums.
    clearContents();
    const kestrel::DataSet* data = m_grid->dataSet();
    if (columnCount() == 0 || !data || !data->isActive())
        return;
    for (int visual = 0; visual < columnCount(); ++visual) {
        const int logical = horizontalHeader()->logicalIndex(visual);
        if (!isColumnHidden(logical)) {
            setItem(0, logical, new QTableWidgetItem(QStringLiteral("合计")));
            break;
        }
    }
    // Sums are set after the label, so a totalled field in the first visible column replaces "合计"
    // there.
    for (const QString& fieldName : m_fields) {
        const int field = data->fieldIndex(fieldName);
        // The field index doubles as the footer column; an unknown name gives a negative index and
        // is skipped.
        if (field < 0 || field >= columnCount())
            continue;
        double sum = 0;
        for (int row = 0; row < data->recordCount(); ++row)
            sum += data->valueAt(row, field).toDouble();
        const bool counts = data->field(field).kind == kestrel::FieldKind::Integer;
        auto* cell = new QTableWidgetItem(GridHelpers::totalText(sum, counts));
        cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setItem(0, field, cell);
    }
}

QString TTotalsFooter::totalText(const QString& fieldName) const
{
    const kestrel::DataSet* data = m_grid->dataSet();
    const int field = data ? data->fieldIndex(fieldName) : -1;
    const QTableWidgetItem* cell = field >= 0 ? item(0, field) : nullptr;
    return cell ? cell->text() : QString();
}
