/*
 * Shows one list of documents through two widgets, an icon list and a column tree, stacked so that
 * one is visible at a time. addItem and clear change both, so a row number means the same document
 * in each, and a change of style only has to swap the widget and carry the selection over. User
 * actions in either widget come out as the same three signals, while changes made from code stay
 * silent.
 */
#include "DocumentListView.h"

#include <SystemImageList.h>

#include <QHeaderView>
#include <QListWidget>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Serves as the grid step and as the item's size hint, so the two agree on the cell.
const QSize kLargeCell(96, 72);
} // namespace

DocumentListView::DocumentListView(const QStringList& columns, QWidget* parent)
    : QWidget(parent), m_stack(new QStackedWidget(this)), m_icons(new QListWidget(m_stack)),
      m_report(new QTreeWidget(m_stack))
{
    m_report->setHeaderLabels(columns);
    m_report->setRootIsDecorated(false);
    m_report->setUniformRowHeights(true);
    m_report->header()->resizeSection(0, 200);
    m_report->setSelectionMode(QAbstractItemView::SingleSelection);
    m_icons->setSelectionMode(QAbstractItemView::SingleSelection);
    m_icons->setResizeMode(QListView::Adjust);
    m_stack->addWidget(m_icons);
    m_stack->addWidget(m_report);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(m_icons), static_cast<QAbstractItemView*>(m_report)}) {
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& pos) {
            // A scroll area reports this position in its viewport's coordinates, so the viewport
            // maps it; mapping from the view would shift the menu by the frame and, in the report,
            // by the header's height.
            emit menuRequested(view->viewport()->mapToGlobal(pos));
        });
        connect(view, &QAbstractItemView::doubleClicked, this, [this] { emit activated(); });
    }
    connect(m_icons, &QListWidget::currentRowChanged, this, [this] { emit selectionChanged(); });
    connect(m_report, &QTreeWidget::currentItemChanged, this, [this] { emit selectionChanged(); });
    setStyle(Report);
}

void DocumentListView::setStyle(Style style)
{
    // Read before m_style changes, because selectedIndex asks the widget of the current style.
    const int selected = selectedIndex();
    m_style = style;
    if (style == Report) {
        m_stack->setCurrentWidget(m_report);
        kestrel::AttachSystemImageList(m_report);
    } else {
        m_icons->setViewMode(style == List ? QListView::ListMode : QListView::IconMode);
        // A flow set by hand survives a change of view mode, so each style has to set its own
        // again.
        m_icons->setFlow(style == List ? QListView::TopToBottom : QListView::LeftToRight);
        m_icons->setWrapping(true);
        // Icons laid out in place, never dragged about: the static layout keeps a large
        // folder's rebuild quick.
        m_icons->setMovement(QListView::Static);
        const int side = style == LargeIcons ? kestrel::SystemImageList::kLargeIconSize
                                             : kestrel::SystemImageList::kSmallIconSize;
        m_icons->setIconSize(QSize(side, side));
        m_icons->setGridSize(style == LargeIcons ? kLargeCell : QSize());
        m_icons->setWordWrap(style == LargeIcons);
        m_stack->setCurrentWidget(m_icons);
    }
    for (int i = 0; i < m_icons->count(); ++i)
        fitCell(m_icons->item(i));
    select(selected);
}

void DocumentListView::clear()
{
    // Without the blockers, emptying a widget that has a current item would emit selectionChanged
    // in the middle of a rebuild.
    const QSignalBlocker quietIcons(m_icons);
    const QSignalBlocker quietReport(m_report);
    m_icons->clear();
    m_report->clear();
}

void DocumentListView::addItem(const QStringList& cells, const QIcon& icon)
{
    const QSignalBlocker quietIcons(m_icons);
    const QSignalBlocker quietReport(m_report);
    fitCell(new QListWidgetItem(icon, cells.value(0), m_icons));
    auto* row = new QTreeWidgetItem(m_report, cells);
    row->setIcon(0, icon);
}

// A large icon's cell is the grid's: given, not measured from its wrapped caption, which
// keeps a large folder's rebuild quick.
void DocumentListView::fitCell(QListWidgetItem* item) const
{
    item->setData(Qt::SizeHintRole, m_style == LargeIcons ? QVariant(kLargeCell) : QVariant());
}

int DocumentListView::count() const
{
    return m_icons->count();
}

int DocumentListView::selectedIndex() const
{
    if (m_style == Report) {
        QTreeWidgetItem* item = m_report->currentItem();
        // An item can stay current after its selection is cleared, so both are asked; a merely
        // current item counts as none.
        return item && item->isSelected() ? m_report->indexOfTopLevelItem(item) : -1;
    }
    QListWidgetItem* item = m_icons->currentItem();
    return item && item->isSelected() ? m_icons->row(item) : -1;
}

QString DocumentListView::selectedCaption() const
{
    return captionAt(selectedIndex());
}

QString DocumentListView::captionAt(int index) const
{
    return index >= 0 && index < count() ? m_icons->item(index)->text() : QString();
}

bool DocumentListView::selectCaption(const QString& caption)
{
    // The first of several equal captions wins. The selection is set quietly, so no
    // selectionChanged follows; without a match the old selection stays.
    for (int i = 0; i < count(); ++i) {
        if (m_icons->item(i)->text() == caption) {
            select(i);
            return true;
        }
    }
    return false;
}

// Both widgets take the index, since setStyle calls this after the swap and the widget now visible
// may hold an older selection. An index outside 0 to count() - 1, such as the -1 for no selection,
// clears both.
void DocumentListView::select(int index)
{
    const QSignalBlocker quietIcons(m_icons);
    const QSignalBlocker quietReport(m_report);
    if (index < 0 || index >= count()) {
        m_icons->setCurrentRow(-1);
        m_icons->clearSelection();
        m_report->setCurrentItem(nullptr);
        m_report->clearSelection();
        return;
    }
    m_icons->setCurrentRow(index);
    m_report->setCurrentItem(m_report->topLevelItem(index));
}

QWidget* DocumentListView::currentView() const
{
    return m_stack->currentWidget();
}
