#pragma once

#include <QStringList>
#include <QTableWidget>

class TLQDBGrid;

// The totals row under a result grid: one cell per grid column, "合计" in the first, the
// sum of each totalled field under its column; the cells follow the grid's column widths.
class TTotalsFooter : public QTableWidget
{
    Q_OBJECT

public:
    TTotalsFooter(TLQDBGrid* grid, QWidget* parent = nullptr);

    void setTotalFields(const QStringList& fields) { m_fields = fields; }
    QStringList totalFields() const { return m_fields; }
    // Sums the totalled fields over the grid's rows (as the filters show them).
    void refresh();
    // The text of the footer cell under the grid column bound to fieldName; empty when none.
    QString totalText(const QString& fieldName) const;

private:
    void followWidths();

    TLQDBGrid* m_grid;
    QStringList m_fields;
};
