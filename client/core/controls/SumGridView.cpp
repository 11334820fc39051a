#include "SumGridView.h"

#include "LQDBGrid.h"

#include <DataSet.h>
#include <DataSetModel.h>

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

TSumGridView::TSumGridView(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->verticalHeader()->setDefaultSectionSize(22);
    layout->addWidget(m_view, 1);
    m_footer = new QTableWidget(1, 0, this);
    m_footer->horizontalHeader()->hide();
    m_footer->verticalHeader()->hide();
    m_footer->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_footer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_footer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_footer->setFocusPolicy(Qt::NoFocus);
    m_footer->setFixedHeight(m_footer->verticalHeader()->defaultSectionSize() + 4);
    layout->addWidget(m_footer);
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this] { syncFooterWidths(); });
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged,
            m_footer->horizontalScrollBar(), &QScrollBar::setValue);
    connect(m_view, &QAbstractItemView::doubleClicked, this, [this] { emit rowDoubleClicked(); });
}

void TSumGridView::bindTo(TLQDBGrid* grid)
{
    m_grid = grid;
    QAbstractItemModel* model = grid->model();
    if (m_view->model() != model) {
        m_view->setModel(model);
        connect(model, &QAbstractItemModel::modelReset, this, [this] { refreshSums(); });
        connect(model, &QAbstractItemModel::layoutChanged, this, [this] { refreshSums(); });
        connect(model, &QAbstractItemModel::rowsInserted, this, [this] { refreshSums(); });
        connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { refreshSums(); });
        connect(model, &QAbstractItemModel::dataChanged, this, [this] { refreshSums(); });
        // The grid's current row is the data set's cursor; this view follows it too.
        connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, grid,
                [grid](const QModelIndex& current) {
                    if (current.isValid())
                        grid->setCurrentIndex(grid->model()->index(current.row(), 0));
                });
    }
    QHeaderView* header = m_view->horizontalHeader();
    m_modelColumns.clear();
    for (int c = 0; c < model->columnCount(); ++c)
        m_view->setColumnHidden(c, true);
    for (int i = 0; i < grid->columnCount(); ++i) {
        int modelColumn = -1;
        for (int c = 0; c < model->columnCount(); ++c) {
            if (grid->columnOfModelColumn(c) == i)
                modelColumn = c;
        }
        if (modelColumn < 0)
            continue;
        m_modelColumns.append(modelColumn);
        m_view->setColumnHidden(modelColumn, false);
        header->moveSection(header->visualIndex(modelColumn), int(m_modelColumns.size()) - 1);
        m_view->setColumnWidth(modelColumn, grid->gridColumnWidth(i));
    }
    refreshSums();
}

void TSumGridView::setSumColumns(const QList<int>& columns)
{
    m_sumColumns = columns;
    refreshSums();
}

int TSumGridView::columnCount() const
{
    return int(m_modelColumns.size());
}

QString TSumGridView::columnTitle(int column) const
{
    if (!m_grid || column < 0 || column >= m_modelColumns.size())
        return {};
    return m_grid->columnTitle(m_grid->columnOfModelColumn(m_modelColumns[column]));
}

double TSumGridView::sum(int column) const
{
    QAbstractItemModel* model = m_view->model();
    if (!model || column < 0 || column >= m_modelColumns.size())
        return 0;
    double total = 0;
    const int modelColumn = m_modelColumns[column];
    for (int row = 0; row < model->rowCount(); ++row)
        total += model->index(row, modelColumn).data(Qt::EditRole).toDouble();
    return total;
}

QString TSumGridView::footerText(int column) const
{
    return m_sumColumns.contains(column) ? QString::number(sum(column), 'f', 2) : QString();
}

void TSumGridView::refreshSums()
{
    m_footer->setColumnCount(m_view->model() ? m_view->model()->columnCount() : 0);
    for (int c = 0; c < m_footer->columnCount(); ++c)
        m_footer->setColumnHidden(c, true);
    QHeaderView* footerHeader = m_footer->horizontalHeader();
    for (int i = 0; i < m_modelColumns.size(); ++i) {
        const int modelColumn = m_modelColumns[i];
        m_footer->setColumnHidden(modelColumn, false);
        footerHeader->moveSection(footerHeader->visualIndex(modelColumn), i);
        auto* item = new QTableWidgetItem(footerText(i));
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_footer->setItem(0, modelColumn, item);
    }
    syncFooterWidths();
}

void TSumGridView::syncFooterWidths()
{
    // The footer's row header stands below the view's, so the cells line up.
    QHeaderView* rows = m_view->verticalHeader();
    m_footer->verticalHeader()->setVisible(rows->isVisible());
    m_footer->verticalHeader()->setFixedWidth(rows->width());
    m_footer->setVerticalHeaderLabels({QString()});
    for (int c = 0; c < m_footer->columnCount(); ++c)
        m_footer->setColumnWidth(c, m_view->columnWidth(c));
}
