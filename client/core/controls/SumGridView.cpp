#include "SumGridView.h"

#include "LQDBGrid.h"

#include <DataSet.h>
#include <DataSetModel.h>

#include <QBoxLayout>
#include <QCollator>
#include <QHeaderView>
#include <QMap>
#include <QMenu>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>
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
    m_groups = new QTreeWidget(this);
    m_groups->setObjectName(QStringLiteral("GroupView"));
    m_groups->setRootIsDecorated(true);
    m_groups->setUniformRowHeights(true);
    m_groups->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_groups->hide();
    layout->addWidget(m_groups, 1);
    for (QHeaderView* header : {m_view->horizontalHeader(), m_groups->header()}) {
        header->setContextMenuPolicy(Qt::CustomContextMenu);
        const bool fromGroups = header == m_groups->header();
        connect(header, &QWidget::customContextMenuRequested, this,
                [this, fromGroups](const QPoint& pos) { groupMenuRequested(pos, fromGroups); });
    }
    connect(m_groups, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        const QVariant row = item ? item->data(0, Qt::UserRole) : QVariant();
        if (m_grid && row.isValid() && m_grid->model())
            m_grid->setCurrentIndex(m_grid->model()->index(row.toInt(), 0));
    });
    // The window's pop-up menu of the view serves the grouped rows too.
    m_groups->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_groups, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (m_view->contextMenuPolicy() != Qt::CustomContextMenu)
            return;
        const QPoint global = m_groups->viewport()->mapToGlobal(pos);
        emit m_view->customContextMenuRequested(m_view->viewport()->mapFromGlobal(global));
    });
    connect(m_groups, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item->data(0, Qt::UserRole).isValid())
            emit rowDoubleClicked();
    });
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
    refreshGroups();
}

void TSumGridView::setGroupColumn(int column)
{
    const int before = m_groupColumn;
    m_groupColumn = column >= 0 && column < m_modelColumns.size() ? column : -1;
    refreshGroups();
    if (m_groupColumn != before)
        emit groupingChanged(m_groupColumn);
}

int TSumGridView::groupCount() const
{
    return int(m_groupList.size());
}

QString TSumGridView::groupValue(int group) const
{
    return group >= 0 && group < m_groupList.size() ? m_groupList[group].first : QString();
}

QList<int> TSumGridView::groupRows(int group) const
{
    return group >= 0 && group < m_groupList.size() ? m_groupList[group].second : QList<int>();
}

QString TSumGridView::groupFooterText(int group, int column) const
{
    if (group < 0 || group >= m_groupList.size() || column < 0 || column >= m_modelColumns.size())
        return {};
    if (!m_sumColumns.contains(column))
        return column == 0 ? QStringLiteral("小计") : QString();
    double total = 0;
    const QAbstractItemModel* model = m_view->model();
    for (int row : m_groupList[group].second)
        total += model->index(row, m_modelColumns[column]).data(Qt::EditRole).toDouble();
    return QString::number(total, 'f', 2);
}

void TSumGridView::refreshGroups()
{
    m_groupList.clear();
    m_groups->clear();
    QAbstractItemModel* model = m_view->model();
    const bool grouped = model && m_groupColumn >= 0 && m_groupColumn < m_modelColumns.size();
    m_view->setVisible(!grouped);
    m_groups->setVisible(grouped);
    if (!grouped)
        return;
    // Values are grouped by their shown text; the groups follow in ascending order, the
    // rows inside a group in the model's order.
    const int by = m_modelColumns[m_groupColumn];
    QMap<QString, QList<int>> rowsOf;
    for (int row = 0; row < model->rowCount(); ++row)
        rowsOf[model->index(row, by).data(Qt::DisplayRole).toString()].append(row);
    QStringList values = rowsOf.keys();
    QCollator collator;
    collator.setNumericMode(true);
    std::sort(values.begin(), values.end(), collator);
    QStringList titles;
    for (int i = 0; i < m_modelColumns.size(); ++i)
        titles << columnTitle(i);
    m_groups->setColumnCount(int(titles.size()));
    m_groups->setHeaderLabels(titles);
    // The first column also holds the rows' indentation under their heading.
    for (int i = 0; i < m_modelColumns.size(); ++i)
        m_groups->setColumnWidth(i, m_view->columnWidth(m_modelColumns[i]) +
                                        (i == 0 ? m_groups->indentation() : 0));
    for (const QString& value : values) {
        m_groupList.append({value, rowsOf.value(value)});
        addGroupItem(value, rowsOf.value(value));
    }
    m_groups->expandAll();
    // The tree has no row header: the footer's cells start at its left edge, as wide as
    // the tree's columns.
    m_footer->verticalHeader()->setVisible(false);
    for (int i = 0; i < m_modelColumns.size(); ++i)
        m_footer->setColumnWidth(m_modelColumns[i], m_groups->columnWidth(i));
}

void TSumGridView::addGroupItem(const QString& value, const QList<int>& rows)
{
    const QAbstractItemModel* model = m_view->model();
    const int group = int(m_groupList.size()) - 1;
    auto* heading = new QTreeWidgetItem(m_groups);
    heading->setText(0, columnTitle(m_groupColumn) + QStringLiteral("：") + value +
                            QStringLiteral("（") + QString::number(rows.size()) +
                            QStringLiteral("条）"));
    heading->setFirstColumnSpanned(true);
    for (int row : rows) {
        auto* line = new QTreeWidgetItem(heading);
        line->setData(0, Qt::UserRole, row);
        for (int c = 0; c < m_modelColumns.size(); ++c) {
            const QModelIndex index = model->index(row, m_modelColumns[c]);
            line->setText(c, index.data(Qt::DisplayRole).toString());
            const QVariant align = index.data(Qt::TextAlignmentRole);
            if (align.isValid())
                line->setTextAlignment(c, Qt::Alignment(align.toInt()));
        }
    }
    auto* footer = new QTreeWidgetItem(heading);
    QFont bold = m_groups->font();
    bold.setBold(true);
    for (int c = 0; c < m_modelColumns.size(); ++c) {
        footer->setText(c, groupFooterText(group, c));
        footer->setFont(c, bold);
        footer->setBackground(c, palette().alternateBase());
        if (m_sumColumns.contains(c))
            footer->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
}

void TSumGridView::groupMenuRequested(const QPoint& pos, bool fromGroups)
{
    QHeaderView* header = fromGroups ? m_groups->header() : m_view->horizontalHeader();
    const int logical = header->logicalIndexAt(pos);
    const int column = fromGroups ? logical : int(m_modelColumns.indexOf(logical));
    if (column < 0)
        return;
    showGroupMenu(column, header->mapToGlobal(pos));
}

void TSumGridView::showGroupMenu(int column, const QPoint& globalPos)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("按此列分组"), this, [this, column] { setGroupColumn(column); })
        ->setEnabled(column != m_groupColumn);
    menu.addAction(QStringLiteral("取消分组"), this, [this] { setGroupColumn(-1); })
        ->setEnabled(m_groupColumn >= 0);
    menu.exec(globalPos);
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

TSumGridView* TSumGridView::offerGrouping(TLQDBGrid* grid, const QStringList& sumFields,
                                          QWidget* gridFooter)
{
    QWidget* host = grid->parentWidget();
    auto* view = new TSumGridView(host);
    view->hide();
    view->m_grid = grid;
    view->m_offeredSums = sumFields;
    if (auto* box = qobject_cast<QBoxLayout*>(host ? host->layout() : nullptr)) {
        const int at = box->indexOf(grid);
        box->insertWidget(at + 1, view, at >= 0 ? box->stretch(at) : 1);
    }
    QHeaderView* titles = grid->horizontalHeader();
    titles->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(titles, &QWidget::customContextMenuRequested, view,
            [view, grid, titles](const QPoint& at) {
                const int column = grid->columnOfModelColumn(titles->logicalIndexAt(at));
                if (column < 0)
                    return;
                view->groupGridBy(view->groupColumn()); // the grid's columns as they are now
                view->showGroupMenu(column, titles->mapToGlobal(at));
            });
    connect(view, &TSumGridView::groupingChanged, grid, [view, grid, gridFooter](int column) {
        grid->setVisible(column < 0);
        if (gridFooter)
            gridFooter->setVisible(column < 0);
        view->setVisible(column >= 0);
    });
    view->m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view->m_view, &QWidget::customContextMenuRequested, grid,
            [view, grid](const QPoint& at) {
                const QPoint global = view->m_view->viewport()->mapToGlobal(at);
                emit grid->customContextMenuRequested(grid->viewport()->mapFromGlobal(global));
            });
    connect(view, &TSumGridView::rowDoubleClicked, grid,
            [grid] { emit grid->doubleClicked(grid->currentIndex()); });
    return view;
}

void TSumGridView::groupGridBy(int column)
{
    if (!m_grid)
        return;
    bindTo(m_grid);
    QList<int> sums;
    for (const QString& field : std::as_const(m_offeredSums)) {
        if (const int c = m_grid->findColumn(field); c >= 0)
            sums << c;
    }
    setSumColumns(sums);
    setGroupColumn(column);
}
