#pragma once

#include "OrderTemplate.h"

#include <QMap>
#include <QVariantMap>

class QPagedPaintDevice;
class QStandardItemModel;
class QTextDocument;

// One sales order laid out by a template: the variables of the head and foot and one row
// per line. Builds the printed pages and the exported files.
class OrderReport
{
public:
    OrderReport(OrderTemplate layout, QMap<QString, QString> variables, QList<QVariantMap> lines);

    const OrderTemplate& layout() const { return m_layout; }
    // A variable's text, its name matched without regard to case; empty when unset.
    QString variable(const QString& name) const;
    // Point sizes of the printed title and of the rest.
    static constexpr int kTitlePoints = 16;
    static constexpr double kBodyPoints = 10;

    // A line's value in a column as stored; its text as printed (money with "￥").
    QVariant cellValue(int row, int column) const;
    QString cellText(int row, int column) const;
    // The "合计" row of a column (average or sum as the column says); invalid or empty
    // where the column has no total.
    QVariant totalValue(int column) const;
    QString totalText(int column) const;
    int rowCount() const { return int(m_lines.size()); }
    // The page line with its page number and page count.
    QString pageLine(int page, int pages) const;

    QString html() const;
    // The lines with their titles and the "合计" row, for the table exports.
    QStandardItemModel* tableModel() const;

    // Prints every page (the page line below each); returns the page count.
    int print(QPagedPaintDevice& device) const;
    // The exports; the kind is taken from the file name's ending: .pdf, .txt, .csv (";"
    // between cells), .html, .bmp, .jpg, .xlsx. False with the reason.
    bool exportTo(const QString& path, QString* error) const;

private:
    static constexpr double kLayoutDpi = 96;
    void layOut(QTextDocument& doc) const;
    bool writeText(const QString& path, QChar separator, QString* error) const;
    bool writeImage(const QString& path, QString* error) const;

    OrderTemplate m_layout;
    QMap<QString, QString> m_variables; // by lower-case name
    QList<QVariantMap> m_lines;
};
