#pragma once

#include <QList>
#include <QWidget>

class QTableView;
class QTableWidget;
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

signals:
    void rowDoubleClicked();

private:
    void refreshSums();
    void syncFooterWidths();

    QTableView* m_view = nullptr;
    QTableWidget* m_footer = nullptr;
    TLQDBGrid* m_grid = nullptr;
    QList<int> m_modelColumns; // view column -> model column
    QList<int> m_sumColumns;
};
