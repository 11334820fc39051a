#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class QTableView;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TLQDBGrid;

// A read-only view of a list window's data beside its data grid: the grid's columns, in
// its order with its titles and widths, over the grid's own model, and a footer row with
// the sums of chosen columns. Nothing is edited, inserted or deleted here.
class TSumGridView : public QWidget
{
    Q_OBJECT

public:
    explicit TSumGridView(QWidget* parent = nullptr);

    // Shows the rows of grid's model as the grid lays out its columns (field, title and
    // width of each of the grid's columns, in order); call again when the grid's columns
    // change.
    void bindTo(TLQDBGrid* grid);
    // The view columns (0-based, as bindTo laid them out) whose sums the footer shows.
    void setSumColumns(const QList<int>& columns);

    double sum(int column) const;
    QString footerText(int column) const;
    int columnCount() const;
    QString columnTitle(int column) const;
    QTableView* view() const { return m_view; }

    // --- row groups the user forms ------------------------------------------------------
    // The user groups the rows by a column through the title's pop-up menu ("按此列分组",
    // "取消分组"). Grouped, the rows show under a heading per value of that column (values
    // in ascending order), each group closed by a footer line with the group's sums of the
    // sum columns; the footer row under the view keeps the sums of all rows.
    void setGroupColumn(int column); // a view column; -1 ends the grouping
    int groupColumn() const { return m_groupColumn; }
    int groupCount() const;
    QString groupValue(int group) const;
    // The model rows of a group, in the model's order.
    QList<int> groupRows(int group) const;
    // The group footer's cell under a view column ("小计" in the first column).
    QString groupFooterText(int group, int column) const;
    QTreeWidget* groupView() const { return m_groups; }
    // The title's pop-up menu for a view column, as the user opens it.
    void showGroupMenu(int column, const QPoint& globalPos);

    // Lets the user group the rows of a list grid: the grid's title menu groups by the
    // column; while grouped, a view with the sums of sumFields stands in the grid's place
    // (in the grid's layout, right after it), and the grid with its own footer (when given)
    // is hidden. The grid's pop-up menu and double click serve the grouped rows too.
    static TSumGridView* offerGrouping(TLQDBGrid* grid, const QStringList& sumFields,
                                       QWidget* gridFooter = nullptr);
    // Groups the offered grid's rows by a grid column, its columns and sums as they are now;
    // -1 ends the grouping.
    void groupGridBy(int column);

signals:
    void rowDoubleClicked();
    // The user formed groups by a column or ended them (-1).
    void groupingChanged(int column);

private:
    void refreshSums();
    void syncFooterWidths();
    void refreshGroups();
    void addGroupItem(const QString& value, const QList<int>& rows);
    void groupMenuRequested(const QPoint& pos, bool fromGroups);

    QTableView* m_view = nullptr;
    QTableWidget* m_footer = nullptr;
    TLQDBGrid* m_grid = nullptr;
    QList<int> m_modelColumns; // view column -> model column
    QList<int> m_sumColumns;
    QTreeWidget* m_groups = nullptr;
    int m_groupColumn = -1;
    QList<QPair<QString, QList<int>>> m_groupList; // value and model rows, in shown order
    QStringList m_offeredSums;                     // the offered grid's summed fields
};
