#pragma once

#include <QColor>
#include <QPointer>
#include <QStringList>
#include <QTableView>
#include <functional>
#include <optional>

class IniFile;

namespace kestrel {
class DataSet;
class DataSetModel;
class RecordRef;
} // namespace kestrel

// How a grid paints one row, beside its selection colours: a text and a background colour
// (invalid: the grid's own) and whether the text is struck out.
struct GridRowStyle
{
    QColor text;
    QColor background;
    bool strikeOut = false;
    bool operator==(const GridRowStyle&) const = default;
};

// One column of a data grid: the field it shows, its title and width in pixels.
struct GridColumn
{
    QString fieldName;
    QString title;
    int width = 64;
    bool visible = true;
    bool operator==(const GridColumn&) const = default;
};

// The title-click sort of a grid as a plain rule: which mark the titles carry and which
// direction the data set is sorted in.
struct GridTitleSort
{
    static constexpr QChar DescendingMark = QChar(0x25BC); // ▼
    static constexpr QChar AscendingMark = QChar(0x25B2);  // ▲

    QStringList titles;          // the column titles after the click
    bool descending = false;     // the sort direction of the clicked column
    bool nextDescending = false; // the direction of the next click

    // The first title ending in a mark loses it; the clicked title gets the mark of the
    // direction; the direction alternates with every click, on any column.
    static GridTitleSort toggle(QStringList titles, int clickedColumn, bool nextDescending);
};

// A stored column layout: field names and widths as UserCtrl.dll keeps them.
struct GridLayout
{
    static constexpr int MaxWidth = 300;

    // The columns a stored layout gives a grid of currentCount columns. nullopt when the
    // stored lists do not have exactly currentCount entries (the designed columns stay).
    // A width that is no integer ends the list there: the columns before it are applied.
    static std::optional<QList<GridColumn>> parse(const QString& names, const QString& widths,
                                                  int currentCount);
    // Splits on ","; a trailing empty piece is dropped, empty pieces in between stay.
    static QStringList split(const QString& text);
};

// The data grid of the client: a table view over a data set. Sorting and filtering live in
// the data set (code walks its records in the order the user sees them); the grid's
// current row is the data set's cursor. A click on a column title sorts by that column,
// descending and ascending by turns, and marks the title with "▼" or "▲". The text of
// the cell under the mouse shows as a hint. Each user's column order and widths are kept
// in the layout file (UserCtrl.dll) under the window's and the grid's names.
class TLQDBGrid : public QTableView
{
    Q_OBJECT

public:
    explicit TLQDBGrid(QWidget* parent = nullptr);
    // Saves the layout when a layout file is set.
    ~TLQDBGrid() override;

    void setDataSet(kestrel::DataSet* dataSet);
    kestrel::DataSet* dataSet() const;
    kestrel::DataSetModel* dataSetModel() const;

    // --- columns ---------------------------------------------------------------------
    // Designed columns; without them the grid shows every field of its data set.
    void setColumns(const QList<GridColumn>& columns);
    QList<GridColumn> columns() const;
    int columnCount() const { return int(m_columns.size()); }
    QString columnField(int column) const;
    QString columnTitle(int column) const;
    void setColumnTitle(int column, const QString& title);
    int gridColumnWidth(int column) const;
    // The first column bound to fieldName (letter case ignored), -1 when none.
    int findColumn(const QString& fieldName) const;
    // The grid column shown in view column (model column) modelColumn, -1 when none.
    int columnOfModelColumn(int modelColumn) const;

    // --- layout --------------------------------------------------------------------
    void setLayoutFile(IniFile* file) { m_layoutFile = file; }
    IniFile* layoutFile() const { return m_layoutFile; }
    // The owner window's object name followed by the grid's.
    QString layoutSection() const;
    QString nameKey() const { return objectName() + QStringLiteral("Name"); }
    QString widthKey() const { return objectName() + QStringLiteral("Width"); }
    // Restores the stored layout; a layout that does not fit is ignored, a damaged one
    // applied as far as it goes, both silently.
    void LoadLayout();
    void SaveLayout();

    // The open UserCtrl.dll, handed to every grid of a window when it is shown.
    static void setUserSettings(IniFile* file);
    static IniFile* userSettings();

    // Custom captions of column titles: given a field name and the grid's tag, the title,
    // or nullopt to keep the designed one. Installed by the caption data once loaded.
    using CaptionResolver =
        std::function<std::optional<QString>(const QString& fieldName, int gridTag)>;
    static void setCaptionResolver(CaptionResolver resolver);
    // The rule by which a column is titled from the custom captions: the caption of the
    // field's key (the name less "_name" or "name"; "cust_name" whole), else the caption of
    // the table of that key when the grid's tag is 0, else the caption of the whole field
    // name. Each lookup gives the caption of a name (letter case ignored) or nullopt.
    using CaptionLookup = std::function<std::optional<QString>(const QString& name)>;
    static std::optional<QString> customCaption(const QString& fieldName, int gridTag,
                                                const CaptionLookup& fieldCaptions,
                                                const CaptionLookup& tableCaptions);
    void applyCustomCaptions();
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // --- sorting -------------------------------------------------------------------
    // The direction of the next title-click sort, shared by all columns.
    bool NextSortDescending = true;
    // The title click: titleClicked, then the sort toggle. False when nothing was sorted
    // (no open data set with records, no field, a memo or binary field).
    bool TitleClick(int column);

    // --- hint and colours ------------------------------------------------------------
    int hotCol() const { return m_hotCol; }
    int hotRow() const { return m_hotRow; }
    QString hintText() const { return m_hint; }
    // Text and background of a cell: selected in the focused grid white on the active
    // caption colour, selected in an unfocused grid black on the menu colour, else black
    // on white.
    static std::pair<QColor, QColor> cellColours(bool selected, bool gridFocused);

    // --- row style -------------------------------------------------------------------
    // The style of each row from its record (an overdue order red, a cancelled one struck
    // out). A selected row keeps the selection colours and takes only the strike-out.
    using RowStyler = std::function<GridRowStyle(const kestrel::RecordRef& record)>;
    void setRowStyler(RowStyler styler);
    // The style of view row row: the styler's, or the plain one without a styler or row.
    GridRowStyle rowStyle(int row) const;

signals:
    void titleClicked(int column);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void rebuildDefaultColumns();
    void applyColumnsToView();
    void onSectionResized(int logical, int oldSize, int newSize);
    void onSectionMoved();
    void onHeaderClicked(int logical);
    void onCurrentRowChanged(const QModelIndex& current);
    void onDataSetCurrentChanged(int row);
    void titlesChanged();

    kestrel::DataSetModel* m_model = nullptr;
    QList<GridColumn> m_columns;
    bool m_designed = false;
    bool m_syncing = false;
    bool m_followingCursor = false;
    IniFile* m_layoutFile = nullptr;
    int m_tag = 0;
    int m_hotCol = -1;
    int m_hotRow = -1;
    QString m_hint;
    RowStyler m_rowStyler;
};
