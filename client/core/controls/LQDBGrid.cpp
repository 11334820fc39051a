/*
 * Shows a data set in a table view and keeps the two in step. Model columns are the data set's
 * fields in their own order, while m_columns lists the grid's columns in display order with title
 * and width; columnOfModelColumn maps the first to the second by field name. applyColumnsToView
 * carries m_columns to the header, and the header's resize and move signals carry the user's
 * changes back, with m_syncing stopping the echo. In the same way m_followingCursor guards the
 * current row against the data set's cursor. Sorting, layout and captions all work on m_columns
 * and then announce new titles through the model.
 */
#include "LQDBGrid.h"

#include <algorithm>

#include "ClientControlsLog.h"
#include "ClientError.h"
#include "FieldDisplay.h"
#include "IniFile.h"
#include "UiStyle.h"
#include "XlsxExport.h"

#include "DataSet.h"
#include "DataSetModel.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>

using kestrel::DataField;
using kestrel::DataSet;
using kestrel::DataSetModel;

namespace {

// Shared by the grids of the process and merely held here; a grid uses its own m_layoutFile for
// its layout, not this pointer.
IniFile* g_userSettings = nullptr;
// Empty until one is installed; applyCustomCaptions does nothing until then.
TLQDBGrid::CaptionResolver g_captionResolver;

const QColor kActiveCaption(0, 84, 227);
const QColor kMenu(240, 240, 240);

// Reduces the data set's field kinds to the four that FieldDisplay tells apart; numbers, dates and
// the rest become Other.
FieldDisplay::FieldKind displayKind(kestrel::FieldKind kind)
{
    switch (kind) {
    case kestrel::FieldKind::Text:
    case kestrel::FieldKind::WideText:
        return FieldDisplay::FieldKind::Text;
    case kestrel::FieldKind::Boolean:
        return FieldDisplay::FieldKind::Boolean;
    case kestrel::FieldKind::Memo:
        return FieldDisplay::FieldKind::Memo;
    default:
        return FieldDisplay::FieldKind::Other;
    }
}

// The model of a grid: the data set's rows with the grid's own column titles.
// How the spreadsheet export writes a field: flags and Booleans as their "是"/"否".
kestrel::XlsxExport::ColumnKind exportKind(const DataField& field, bool flag)
{
    using Kind = kestrel::XlsxExport::ColumnKind;
    // Tested first, so that a flag kept in a numeric field is exported as text and not as a
    // number.
    if (flag || field.kind == kestrel::FieldKind::Boolean)
        return Kind::Text;
    if (field.kind == kestrel::FieldKind::DateTime)
        return Kind::Date;
    if (field.kind == kestrel::FieldKind::Currency)
        return Kind::Money;
    // What is left is decided from the field's name and whether its kind is numeric.
    return kestrel::XlsxExport::kindOfField(field.name, kestrel::isNumericKind(field.kind));
}

// Headers are answered from the grid's column list, so a new title needs no change to the data
// set; cells come from DataSetModel. A field without a grid column falls through to the base
// class's header.
class GridModel : public DataSetModel
{
public:
    GridModel(TLQDBGrid* grid) : DataSetModel(nullptr, grid), m_grid(grid) {}

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            const int column = m_grid->columnOfModelColumn(section);
            if (column >= 0) {
                return m_grid->columnTitle(column);
            }
        }
        if (orientation == Qt::Vertical && role == Qt::DisplayRole) {
            // the row indicator: a mark on the current record, nothing on the others
            const kestrel::DataSet* ds = dataSet();
            return ds && ds->recNo() == section ? QString(QChar(0x25B6)) : QString();
        }
        if (orientation == Qt::Vertical && role == Qt::TextAlignmentRole) {
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        }
        // The export asks for this role per column. The count here is the model's, one per field,
        // and not the number of grid columns.
        if (orientation == Qt::Horizontal && role == kestrel::XlsxExport::ColumnKindRole &&
            dataSet() && section >= 0 && section < columnCount()) {
            return int(exportKind(dataSet()->field(section), dataSet()->isFlagField(section)));
        }
        return DataSetModel::headerData(section, orientation, role);
    }

    void titlesChanged()
    {
        // Without columns the last section would be -1, which is no valid range to announce.
        if (columnCount() > 0) {
            emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
        }
    }

private:
    TLQDBGrid* m_grid;
};

// Paints selected rows in the grid's own colours, which depend on the grid's focus and
// not on whether its window is active.
class GridCellDelegate : public QStyledItemDelegate
{
public:
    GridCellDelegate(TLQDBGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt(option);
        const bool selected = opt.state.testFlag(QStyle::State_Selected);
        // Starts from the plain colours for the selection state; the row style below replaces them
        // only on rows that are not selected.
        auto [text, background] = TLQDBGrid::cellColours(selected, m_grid->hasFocus());
        const GridRowStyle style = m_grid->rowStyle(index.row());
        if (!selected && style.text.isValid()) {
            text = style.text;
        }
        if (!selected && style.background.isValid()) {
            background = style.background;
            // The base delegate does not fill the cell of an unselected row from the palette, so a
            // styled background is painted here first.
            painter->fillRect(opt.rect, background);
        }
        opt.font.setStrikeOut(style.strikeOut);
        // The style picks a palette group by the window's state. Setting the same colours in the
        // three groups makes the result depend on the grid's focus alone.
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            opt.palette.setColor(group, QPalette::Highlight, background);
            opt.palette.setColor(group, QPalette::HighlightedText, text);
            opt.palette.setColor(group, QPalette::Text, text);
            opt.palette.setColor(group, QPalette::Base, background);
        }
        if (selected) {
            painter->fillRect(opt.rect, background);
        }
        // Drops the focus frame around the current cell, so that the row reads as one selected
        // bar.
        opt.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(painter, opt, index);
    }

private:
    TLQDBGrid* m_grid;
};

} // namespace

// --- GridTitleSort ------------------------------------------------------------------

GridTitleSort GridTitleSort::toggle(QStringList titles, int clickedColumn, bool nextDescending)
{
    // At most one title carries a mark, so the search ends at the first. For example, "Name▼" and
    // "City" with a click on column 1 and nextDescending false become "Name" and "City▲", and the
    // next click will be descending.
    for (QString& title : titles) {
        if (title.endsWith(DescendingMark) || title.endsWith(AscendingMark)) {
            title.chop(1);
            break;
        }
    }
    GridTitleSort result;
    result.descending = nextDescending;
    result.nextDescending = !nextDescending;
    // A column out of range gets no mark, but the old mark is gone and the direction has turned
    // all the same.
    if (clickedColumn >= 0 && clickedColumn < titles.size()) {
        titles[clickedColumn] += nextDescending ? DescendingMark : AscendingMark;
    }
    result.titles = titles;
    return result;
}

// --- GridLayout ---------------------------------------------------------------------

QStringList GridLayout::split(const QString& text)
{
    // "a,,b," splits into "a", "", "b" and "": the last piece is dropped and the one in between
    // stays, so that names and widths still pair up by position.
    QStringList pieces = text.split(QLatin1Char(','));
    if (!pieces.isEmpty() && pieces.last().isEmpty()) {
        pieces.removeLast();
    }
    return pieces;
}

// Names and widths are paired by position. With two columns, "code,city" and "80,900" give code 80
// and city 300, the upper limit; a negative width becomes 0.
std::optional<QList<GridColumn>> GridLayout::parse(const QString& names, const QString& widths,
                                                   int currentCount)
{
    const QStringList nameList = split(names);
    const QStringList widthList = split(widths);
    if (nameList.size() != currentCount || widthList.size() != currentCount) {
        return std::nullopt;
    }
    QList<GridColumn> columns;
    for (int i = 0; i < currentCount; ++i) {
        bool ok = false;
        const int width = widthList[i].trimmed().toInt(&ok);
        if (!ok) {
            // For example, the widths "80,x,90" for three columns give a list of one column.
            break; // a damaged entry: what came before it stands
        }
        // The field name stands in as the title until LoadLayout puts in the designed title or the
        // data set's label.
        columns.append({nameList[i], nameList[i], qBound(0, width, MaxWidth), true});
    }
    return columns;
}

// --- TLQDBGrid ----------------------------------------------------------------------

TLQDBGrid::TLQDBGrid(QWidget* parent) : QTableView(parent)
{
    m_model = new GridModel(this);
    // FieldDisplay has the first say on a cell's text; where it gives none, the model's default
    // text for the field is used. The last argument tells it that there is no data set or no
    // record.
    m_model->setDisplayFormatter([this](const DataField& field, const QVariant& value) {
        const DataSet* ds = dataSet();
        const std::optional<QString> text = FieldDisplay::FieldGetText(
            displayKind(field.kind), field.name, value, !ds || ds->isEmpty());
        return text ? *text : DataSetModel::defaultDisplayText(field, value);
    });
    setModel(m_model);
    setItemDelegate(new GridCellDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(true);
    setMouseTracking(true);
    // Qt's own sorting stays off: a header click goes through onHeaderClicked to TitleClick, which
    // sorts the data set itself.
    setSortingEnabled(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    QHeaderView* header = horizontalHeader();
    header->setSectionsClickable(true);
    header->setSectionsMovable(true);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setHighlightSections(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setFixedWidth(16);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    connect(header, &QHeaderView::sectionResized, this, &TLQDBGrid::onSectionResized);
    connect(header, &QHeaderView::sectionMoved, this, [this] { onSectionMoved(); });
    connect(header, &QHeaderView::sectionClicked, this, &TLQDBGrid::onHeaderClicked);
    // after the view's own handling of the reset, which forgets hidden and moved sections
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // Columns that were set, loaded or moved survive a reset; otherwise the list is built anew
        // from the fields. The view has also lost its current row, so the cursor's row is selected
        // again at the end.
        if (!m_designed) {
            rebuildDefaultColumns();
        }
        applyColumnsToView();
        onDataSetCurrentChanged(dataSet() ? dataSet()->recNo() : -1);
    });
    // Has to follow setModel, which gives the view a new selection model; a connection made
    // earlier would be to the old one.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { onCurrentRowChanged(current); });
}

// The layout file is not owned and must outlive the grid, as it is written here. An exception must
// not leave a destructor, so a failed save is only logged.
TLQDBGrid::~TLQDBGrid()
{
    if (m_layoutFile) {
        try {
            SaveLayout();
        } catch (const std::exception& e) {
            qCWarning(lcClientControls) << "grid layout not saved:" << e.what();
        }
    }
}

void TLQDBGrid::setDataSet(DataSet* dataSet)
{
    // The old data set is known through the model alone, so it has to be disconnected before the
    // model takes the new one. This also keeps a data set that is set twice from being connected
    // twice.
    if (DataSet* old = this->dataSet()) {
        disconnect(old, nullptr, this, nullptr);
    }
    m_model->setDataSet(dataSet); // resets the model, which lays the columns out
    if (dataSet) {
        connect(dataSet, &DataSet::currentChanged, this, &TLQDBGrid::onDataSetCurrentChanged);
    }
}

void TLQDBGrid::setRowStyler(RowStyler styler)
{
    m_rowStyler = std::move(styler);
    viewport()->update();
}

// The delegate asks for this once per cell it paints, so a styler runs many times in one repaint
// and should be quick.
GridRowStyle TLQDBGrid::rowStyle(int row) const
{
    const DataSet* ds = dataSet();
    if (!m_rowStyler || !ds || !ds->isActive() || row < 0 || row >= ds->recordCount()) {
        return {};
    }
    try {
        return m_rowStyler(ds->record(row));
    } catch (const std::exception& e) {
        // painting goes on; a styler that cannot read its row leaves it plain
        qCWarning(lcClientControls) << "row style:" << e.what();
        return {};
    }
}

DataSet* TLQDBGrid::dataSet() const
{
    return m_model->dataSet();
}

kestrel::DataSetModel* TLQDBGrid::dataSetModel() const
{
    return m_model;
}

// Marks the columns as designed, so that a later model reset lays out this list again instead of
// one column per field. It may be called before there is a data set: the reset that follows
// applies it.
void TLQDBGrid::setColumns(const QList<GridColumn>& columns)
{
    m_columns = columns;
    m_designed = true;
    applyColumnsToView();
    titlesChanged();
}

QList<GridColumn> TLQDBGrid::columns() const
{
    return m_columns;
}

QString TLQDBGrid::columnField(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns[column].fieldName : QString();
}

QString TLQDBGrid::columnTitle(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns[column].title : QString();
}

void TLQDBGrid::setColumnTitle(int column, const QString& title)
{
    if (column < 0 || column >= m_columns.size()) {
        return;
    }
    m_columns[column].title = title;
    titlesChanged();
}

int TLQDBGrid::gridColumnWidth(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns[column].width : 0;
}

int TLQDBGrid::findColumn(const QString& fieldName) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].fieldName.compare(fieldName, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

// Goes by way of the field name. With the fields id, name, city and the grid columns city, name,
// model column 2 gives 0, model column 1 gives 1 and model column 0 gives -1.
int TLQDBGrid::columnOfModelColumn(int modelColumn) const
{
    const DataSet* ds = dataSet();
    if (!ds || modelColumn < 0 || modelColumn >= ds->fieldCount()) {
        return -1;
    }
    return findColumn(ds->field(modelColumn).name);
}

// A field that already has a column keeps its title and width, so a reset does not undo the user's
// resizing. The new list is built aside because findColumn still searches the old one.
void TLQDBGrid::rebuildDefaultColumns()
{
    const DataSet* ds = dataSet();
    QList<GridColumn> columns;
    if (ds) {
        for (const DataField& field : ds->fields()) {
            const int old = findColumn(field.name);
            columns.append(old >= 0 ? m_columns[old]
                                    : GridColumn{field.name, field.displayLabel(),
                                                 horizontalHeader()->defaultSectionSize(), true});
        }
    }
    m_columns = columns;
}

void TLQDBGrid::applyColumnsToView()
{
    const DataSet* ds = dataSet();
    QHeaderView* header = horizontalHeader();
    // Before a data set is there the header has no sections to place; the model reset calls this
    // again.
    if (!ds || header->count() == 0) {
        return;
    }
    // The header signals each move and resize made here; without the flag onSectionMoved would
    // read a half-built order back into m_columns.
    m_syncing = true;
    // Hides everything first, so that fields without a grid column end up hidden and behind those
    // placed below.
    for (int logical = 0; logical < header->count(); ++logical) {
        header->setSectionHidden(logical, true);
    }
    int visual = 0;
    QList<int> used;
    for (const GridColumn& column : std::as_const(m_columns)) {
        const int logical = ds->fieldIndex(column.fieldName);
        if (logical < 0 || logical >= header->count() || used.contains(logical)) {
            continue; // a field the data set lacks, or shown already, has no place
        }
        used.append(logical);
        // Logical sections are model columns; moving changes just their visual place. With the
        // fields id, name, city and the columns city, name, city goes to place 0, name to place 1,
        // and id stays hidden at 2.
        header->moveSection(header->visualIndex(logical), visual++);
        header->resizeSection(logical, column.width);
        header->setSectionHidden(logical, !column.visible);
    }
    m_syncing = false;
}

void TLQDBGrid::onSectionResized(int logical, int, int newSize)
{
    if (m_syncing || newSize == 0) {
        return; // hiding a section reports a width of 0
    }
    // Keeps the width in m_columns up to date, which is where SaveLayout and the next layout pass
    // take it from.
    const int column = columnOfModelColumn(logical);
    if (column >= 0) {
        m_columns[column].width = newSize;
    }
}

void TLQDBGrid::onSectionMoved()
{
    if (m_syncing) {
        return;
    }
    // The columns shown keep the places they hold among all columns, in the new order.
    QHeaderView* header = horizontalHeader();
    QList<int> places;
    QList<int> shownInOrder;
    // Walks the header from left to right and notes which grid column stands at each place; hidden
    // sections that have a column count too.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = columnOfModelColumn(header->logicalIndex(visual));
        if (column >= 0 && !shownInOrder.contains(column)) {
            shownInOrder.append(column);
        }
    }
    // Sorting the same column numbers gives the slots to fill. If columns A, X, B include an X
    // that the data set lacks and B is dragged before A, the order is 2, 0 and the slots are 0, 2:
    // the result is B, X, A.
    places = shownInOrder;
    std::sort(places.begin(), places.end());
    QList<GridColumn> reordered = m_columns;
    for (int i = 0; i < places.size(); ++i) {
        reordered[places[i]] = m_columns[shownInOrder[i]];
    }
    m_columns = reordered;
    // From now on the order is the user's, and a model reset must not rebuild it from the fields.
    m_designed = true;
}

QString TLQDBGrid::layoutSection() const
{
    // Both object names have to be set, and the grid placed in its window, before a layout is
    // loaded or saved; otherwise the two would use different sections.
    return window()->objectName() + objectName();
}

void TLQDBGrid::LoadLayout()
{
    if (!m_layoutFile) {
        return;
    }
    const QString section = layoutSection();
    // The stored lists are measured against the columns the grid has now, so the columns or the
    // data set must be set before this is called.
    const std::optional<QList<GridColumn>> stored =
        GridLayout::parse(m_layoutFile->readString(section, nameKey()),
                          m_layoutFile->readString(section, widthKey()), columnCount());
    if (!stored) {
        return;
    }
    QList<GridColumn> columns = *stored;
    // A column keeps the title it was designed with; a field name is no title for a user,
    // and only fields without a designed column fall back to the data set's label.
    const QList<GridColumn> designed = m_columns;
    const DataSet* ds = dataSet();
    for (GridColumn& column : columns) {
        // The layout stores no titles, so they are found again by field name, whatever the stored
        // order.
        const auto same =
            std::find_if(designed.cbegin(), designed.cend(), [&](const GridColumn& d) {
                return d.fieldName.compare(column.fieldName, Qt::CaseInsensitive) == 0;
            });
        if (same != designed.cend()) {
            column.title = same->title;
        } else if (const int field = ds ? ds->fieldIndex(column.fieldName) : -1; field >= 0) {
            column.title = ds->field(field).displayLabel();
        }
    }
    // Holds repaints back while sections are hidden, moved and sized, so that the steps between
    // are not seen.
    setUpdatesEnabled(false);
    setColumns(columns);
    setUpdatesEnabled(true);
}

void TLQDBGrid::SaveLayout()
{
    if (!m_layoutFile) {
        return;
    }
    QStringList names;
    QStringList widths;
    // The list is already in the order and widths on screen, as the header's signals keep it so.
    // City at 120 before name at 80 is written as "city,name" and "120,80".
    for (const GridColumn& column : std::as_const(m_columns)) {
        names.append(column.fieldName);
        widths.append(QString::number(column.width));
    }
    const QString section = layoutSection();
    m_layoutFile->writeString(section, nameKey(), names.join(QLatin1Char(',')));
    m_layoutFile->writeString(section, widthKey(), widths.join(QLatin1Char(',')));
}

void TLQDBGrid::setUserSettings(IniFile* file)
{
    g_userSettings = file;
}

IniFile* TLQDBGrid::userSettings()
{
    return g_userSettings;
}

void TLQDBGrid::setCaptionResolver(CaptionResolver resolver)
{
    g_captionResolver = std::move(resolver);
}

std::optional<QString> TLQDBGrid::customCaption(const QString& fieldName, int gridTag,
                                                const CaptionLookup& fieldCaptions,
                                                const CaptionLookup& tableCaptions)
{
    // By the rule in the header, "city_name" has the key "city": the field caption of "city" is
    // tried first, then for tag 0 the table caption of "city", and last the field caption of
    // "city_name".
    const QString key = FieldDisplay::captionKey(fieldName);
    if (fieldCaptions) {
        if (std::optional<QString> caption = fieldCaptions(key)) {
            return caption;
        }
    }
    if (gridTag == 0 && tableCaptions) {
        if (std::optional<QString> caption = tableCaptions(key)) {
            return caption;
        }
    }
    if (fieldCaptions) {
        return fieldCaptions(fieldName);
    }
    return std::nullopt;
}

void TLQDBGrid::applyCustomCaptions()
{
    if (!g_captionResolver) {
        return;
    }
    for (GridColumn& column : m_columns) {
        // A field without a custom caption keeps the title it has.
        if (const std::optional<QString> caption = g_captionResolver(column.fieldName, m_tag)) {
            column.title = *caption;
        }
    }
    titlesChanged();
}

bool TLQDBGrid::TitleClick(int column)
{
    // Sent before the checks, so listeners hear of a click even when the column cannot be sorted.
    emit titleClicked(column);
    DataSet* ds = dataSet();
    if (!ds || !ds->isActive() || ds->isEmpty() || column < 0 || column >= m_columns.size()) {
        return false;
    }
    const int field = ds->fieldIndex(m_columns[column].fieldName);
    if (field < 0) {
        return false;
    }
    const kestrel::FieldKind kind = ds->field(field).kind;
    if (kind == kestrel::FieldKind::Memo || kind == kestrel::FieldKind::Blob) {
        return false;
    }
    QStringList titles;
    for (const GridColumn& c : std::as_const(m_columns)) {
        titles.append(c.title);
    }
    // A new grid starts with NextSortDescending true: the first click sorts descending and marks
    // "▼", the second sorts ascending and marks "▲", even if it is on another column.
    const GridTitleSort step = GridTitleSort::toggle(titles, column, NextSortDescending);
    // toggle returns as many titles as it was given, so the indexes match.
    for (int i = 0; i < m_columns.size(); ++i) {
        m_columns[i].title = step.titles[i];
    }
    ds->setSort({{ds->field(field).name, step.descending}});
    NextSortDescending = step.nextDescending;
    titlesChanged();
    return true;
}

void TLQDBGrid::titlesChanged()
{
    // The cast holds because the constructor makes m_model a GridModel and nothing replaces it.
    static_cast<GridModel*>(m_model)->titlesChanged();
}

void TLQDBGrid::onHeaderClicked(int logical)
{
    // The header reports a model column, while TitleClick takes a position in m_columns.
    const int column = columnOfModelColumn(logical);
    if (column >= 0) {
        TitleClick(column);
    }
}

std::pair<QColor, QColor> TLQDBGrid::cellColours(bool selected, bool gridFocused)
{
    if (selected && gridFocused) {
        return {Qt::white, kActiveCaption};
    }
    if (selected) {
        return {Qt::black, kMenu};
    }
    return {Qt::black, Qt::white};
}

void TLQDBGrid::mouseMoveEvent(QMouseEvent* event)
{
    QTableView::mouseMoveEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    const int col = index.isValid() ? columnOfModelColumn(index.column()) : -1;
    const int row = index.isValid() ? index.row() : -1;
    // With mouse tracking on, moves arrive without a button pressed; within one cell there is
    // nothing to do, and the hint is not shown anew at each step.
    if (col == m_hotCol && row == m_hotRow) {
        return;
    }
    m_hotCol = col;
    m_hotRow = row;
    m_hint = index.isValid() ? index.data(Qt::DisplayRole).toString() : QString();
    // The old hint goes first, since a cell without text, or the space beside the cells, shows no
    // new one.
    QToolTip::hideText();
    if (!m_hint.isEmpty()) {
        QToolTip::showText(event->globalPosition().toPoint(), m_hint, viewport(), QRect(),
                           UiStyleManager::HintMs);
    }
}

void TLQDBGrid::leaveEvent(QEvent* event)
{
    QTableView::leaveEvent(event);
    // Forgets the cell, so that coming back to the same one counts as a change and shows its hint
    // again.
    m_hotCol = -1;
    m_hotRow = -1;
    m_hint.clear();
}

void TLQDBGrid::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    viewport()->update(); // the selection changes colour with the focus
}

void TLQDBGrid::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    viewport()->update();
}

void TLQDBGrid::onCurrentRowChanged(const QModelIndex& current)
{
    DataSet* ds = dataSet();
    // The user's half of the cursor link: a new current row in the view moves the data set's
    // cursor. Nothing is done when the cursor is there already, or when the change came from
    // onDataSetCurrentChanged.
    if (m_followingCursor || !ds || !current.isValid() || ds->recNo() == current.row()) {
        return;
    }
    m_followingCursor = true;
    try {
        ds->setRecNo(current.row());
    } catch (...) {
        // Were the flag left set, the grid and the cursor would no longer follow each other.
        m_followingCursor = false;
        throw;
    }
    m_followingCursor = false;
}

void TLQDBGrid::onDataSetCurrentChanged(int row)
{
    // The row indicator moved: a repaint of the row titles shows it. Announcing changed
    // header data instead makes the view measure its row titles again on every move.
    verticalHeader()->viewport()->update();
    // The other half of the link: the cursor moved in code and the view follows. When the view
    // itself began the move, the repaint above is all that is needed.
    if (m_followingCursor || row < 0 || row >= m_model->rowCount()) {
        return;
    }
    const QModelIndex current = currentIndex();
    if (current.isValid() && current.row() == row) {
        return;
    }
    m_followingCursor = true;
    const DataSet* ds = dataSet();
    // Keeps the current column while the row changes. After a reset there is none, so the model
    // column of the first grid column is taken, or 0 if its field is missing.
    int column = current.isValid() ? current.column() : -1;
    if (column < 0 && ds && !m_columns.isEmpty()) {
        column = qMax(0, ds->fieldIndex(m_columns.first().fieldName));
    }
    setCurrentIndex(m_model->index(row, qMax(column, 0)));
    m_followingCursor = false;
}
