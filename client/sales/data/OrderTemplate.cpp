/*
 * Builds, reads and writes the print template of the sales order. Loading goes from the file's
 * bytes through fromText into a fresh template, and saving turns the template into JSON text with
 * toText, so the keys written and read here have to stay in step. When a file can't be used,
 * loadOrBuiltIn falls back to the template built in code, so its callers get a template in either
 * case.
 */
#include "OrderTemplate.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

QJsonArray itemsToJson(const QList<OrderTemplate::Item>& items)
{
    QJsonArray out;
    for (const OrderTemplate::Item& item : items)
        out.append(QJsonObject{{"caption", item.caption}, {"variable", item.variable}});
    return out;
}

// Keeps the order of the array. An entry that is no object is not dropped: it reads as an empty
// object and becomes an item with empty caption and variable.
QList<OrderTemplate::Item> itemsFromJson(const QJsonArray& array)
{
    QList<OrderTemplate::Item> items;
    for (const QJsonValue& v : array) {
        const QJsonObject o = v.toObject();
        items.append({o.value("caption").toString(), o.value("variable").toString()});
    }
    return items;
}

} // namespace

OrderTemplate OrderTemplate::builtIn()
{
    OrderTemplate t;
    t.title = QStringLiteral("销售订单");
    t.head = {{QStringLiteral("客户名称"), QStringLiteral("Cust_Name")},
              {QStringLiteral("开单日期"), QStringLiteral("Sale_Date")},
              {QStringLiteral("交货地点"), QStringLiteral("Cust_Address")}};
    // Each entry gives caption, field, format, total and width in the order Column declares them;
    // reordering those members would shift these values.
    t.columns = {
        // A 13-digit bar code and the four-character captions fit on one line.
        {QStringLiteral("产品代码"), QStringLiteral("Product_BarCode"), {}, {}, 100},
        {QStringLiteral("产品名称"), QStringLiteral("Product_Name"), {}, {}, 110},
        {QStringLiteral("规格型号"), {}, {}, {}, 60},
        {QStringLiteral("生产批号"), QStringLiteral("Sale_Order_Detail_Number"), {}, {}, 65},
        {QStringLiteral("计量单位"), QStringLiteral("Product_Unit"), {}, {}, 60},
        // Per-unit columns have no total: an average price says nothing about the order.
        {QStringLiteral("单价"), QStringLiteral("Product_Price"), QStringLiteral("money"), {}, 70},
        {QStringLiteral("折扣"), QStringLiteral("Sale_Order_Detail_Agio"), {}, {}, 40},
        {QStringLiteral("数量"),
         QStringLiteral("Sale_Order_Detail_Num"),
         {},
         QStringLiteral("sum"),
         50},
        {QStringLiteral("金额"), QStringLiteral("Sale_Order_Detail_Money"), QStringLiteral("money"),
         QStringLiteral("sum"), 80}};
    t.foot = {{QStringLiteral("审核人"), QStringLiteral("Sale_Order_Audit_Man")},
              {QStringLiteral("审核日期"), QStringLiteral("Sale_Order_Audit_Date")},
              {QStringLiteral("开单人"), QStringLiteral("Sale_Order_MadeMan")},
              {QStringLiteral("部门"), QStringLiteral("User_Sale_Man_Depart")},
              {QStringLiteral("备注"), QStringLiteral("Memo")}};
    t.pageLine = QStringLiteral("Page [Page#] of  [TOTALPAGES]");
    return t;
}

QByteArray OrderTemplate::toText() const
{
    QJsonArray columnArray;
    for (const Column& c : columns)
        columnArray.append(QJsonObject{{"caption", c.caption},
                                       {"field", c.field},
                                       {"format", c.format},
                                       {"total", c.total},
                                       {"width", c.width}});
    // The kind entry is what fromText checks before it reads anything else, so changing its text
    // here alone makes saved templates unreadable.
    const QJsonObject root{{"kind", "sales-order-template"},
                           {"title", title},
                           {"head", itemsToJson(head)},
                           {"columns", columnArray},
                           {"foot", itemsToJson(foot)},
                           {"pageLine", pageLine},
                           {"shadeAlternateRows", shadeAlternateRows}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Works on a local template and assigns it to out only at the end, so a refused text leaves the
// caller's template untouched. The error pointer may be null, out may not.
bool OrderTemplate::fromText(const QByteArray& text, OrderTemplate* out, QString* error)
{
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &parse);
    const QJsonObject root = doc.object();
    if (parse.error != QJsonParseError::NoError || !doc.isObject() ||
        root.value("kind").toString() != QLatin1String("sales-order-template")) {
        if (error)
            *error = QStringLiteral("不是销售单打印模板");
        return false;
    }
    OrderTemplate t;
    t.title = root.value("title").toString();
    t.head = itemsFromJson(root.value("head").toArray());
    t.foot = itemsFromJson(root.value("foot").toArray());
    for (const QJsonValue& v : root.value("columns").toArray()) {
        const QJsonObject o = v.toObject();
        // A missing or non-integer width becomes 60, the same as Column's own default.
        t.columns.append({o.value("caption").toString(), o.value("field").toString(),
                          o.value("format").toString(), o.value("total").toString(),
                          o.value("width").toInt(60)});
    }
    t.pageLine = root.value("pageLine").toString();
    // An absent flag counts as shaded, again matching the member's default.
    t.shadeAlternateRows = root.value("shadeAlternateRows").toBool(true);
    *out = t;
    return true;
}

OrderTemplate OrderTemplate::loadOrBuiltIn(const QString& path, bool* usedFile)
{
    if (usedFile)
        *usedFile = false;
    OrderTemplate t;
    QFile file(path);
    // The order matters: an empty path is turned down before the file is opened, and the text is
    // parsed only once the file is open.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly) || !fromText(file.readAll(), &t, nullptr))
        return builtIn();
    if (usedFile)
        *usedFile = true;
    return t;
}

bool OrderTemplate::save(const QString& path, QString* error) const
{
    // QSaveFile writes to a temporary file and puts it in place of the target at commit. Leaving
    // early, after a failed open or write, therefore keeps the earlier file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(toText()) < 0 || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
