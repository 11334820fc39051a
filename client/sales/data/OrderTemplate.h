#pragma once

#include <QList>
#include <QString>

// A print template of the sales order: the title, the head and foot items (a caption and
// the report variable it shows), the line columns and the page line. Kept as a readable
// JSON text in a file ending in ".frf".
struct OrderTemplate
{
    struct Item
    {
        QString caption;
        QString variable; // a report variable, matched without regard to case
        bool operator==(const Item&) const = default;
    };
    struct Column
    {
        QString caption;
        QString field;  // a field of the order's lines; empty for an empty column
        QString format; // "" as it stands, "left10" its first ten characters, "money" with "￥"
        QString total;  // "" none, "sum", "avg": the "合计" row
        int width = 60;
        bool operator==(const Column&) const = default;
    };

    QString title;
    QList<Item> head;
    QList<Column> columns;
    QList<Item> foot;
    QString pageLine;
    bool shadeAlternateRows = true;

    bool operator==(const OrderTemplate&) const = default;

    // The template the program brings: "销售订单".
    static OrderTemplate builtIn();
    QByteArray toText() const;
    // nullopt-like: false with the reason when the text is not a template.
    static bool fromText(const QByteArray& text, OrderTemplate* out, QString* error);
    // The template in path, or the built-in one when path is empty, missing or unreadable.
    static OrderTemplate loadOrBuiltIn(const QString& path, bool* usedFile = nullptr);
    bool save(const QString& path, QString* error) const;
};
