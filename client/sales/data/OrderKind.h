#pragma once

#include <QString>

// The names of one kind of order: sales orders with their collections, or purchase orders
// with their payments. The two are twins that differ in their names and a few rules.
struct OrderKind
{
    bool purchase = false;
    QString order;     // "Sale_Order", the table and the number prefix
    QString gathering; // "Sale_Gathering"

    static OrderKind sales()
    {
        return {false, QStringLiteral("Sale_Order"), QStringLiteral("Sale_Gathering")};
    }
    static OrderKind purchases()
    {
        return {true, QStringLiteral("Stock_Order"), QStringLiteral("Stock_Gathering")};
    }

    // A field of the order, its lines or payments: of("_ID") is "Sale_Order_ID".
    QString of(const char* suffix) const { return order + QLatin1String(suffix); }
    QString pay(const char* suffix) const { return gathering + QLatin1String(suffix); }
    QString key() const { return of("_ID"); }
    QString detailTable() const { return of("_Detail"); }
    QString filesTable() const { return of("_Files"); }
    QString detailKey() const { return of("_Detail_ID"); }
    QString filesKey() const { return of("_Files_ID"); }
    QString payKey() const { return pay("_ID"); }
    QString checked() const { return of("_Checked"); }
    // The four tables an order is saved to, and their keys, in save order.
    QString saveTables() const
    {
        return order + QLatin1Char(',') + detailTable() + QLatin1Char(',') + gathering +
               QLatin1Char(',') + filesTable();
    }
    QString saveKeys() const
    {
        return key() + QLatin1Char(',') + detailKey() + QLatin1Char(',') + payKey() +
               QLatin1Char(',') + filesKey();
    }
    // The customer module's data sets.
    QString set(const QString& table) const { return QStringLiteral("pmx_") + table; }
    QString rightClass() const { return QStringLiteral("rot") + order; }
};
