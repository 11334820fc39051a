/*
 * Decides whether product types, products and stock adjustments may be saved, words the questions
 * before a deletion, and tests rows against the filter boxes. Everything is computed from the
 * arguments, and the only outside call is the duplicate lookup passed to checkProduct. An
 * adjustment goes through checkAdjustment first, and adjustmentCount then gives the quantity its
 * sign. The row filters share isChoice for list boxes and containsOrEmpty for free text.
 */
#include "GoodsRules.h"

namespace {

// An empty filter text passes every row, including one with an empty value.
bool containsOrEmpty(const QString& text, const QString& value)
{
    return text.isEmpty() || value.contains(text, Qt::CaseSensitive);
}

} // namespace

// The empty test comes first, so a blank name gets the "please enter" message whatever the
// duplicate count is.
QString GoodsRules::checkProductType(const QString& trimmedName, int duplicates,
                                     const Caption& caption)
{
    const QString nameCaption = caption(QStringLiteral("Product_Type_Name"));
    if (trimmedName.isEmpty())
        return QStringLiteral("请输入") + nameCaption + QStringLiteral("！");
    if (duplicates > 0)
        return QStringLiteral("该") + nameCaption + QStringLiteral("已经存在！");
    return {};
}

// Both conditions are needed: a node below the root without a key also falls back to "-1", so a
// new type never gets an empty parent.
QString GoodsRules::parentOfNewType(bool nodeBelowRoot, const QString& currentTypeId)
{
    return nodeBelowRoot && !currentTypeId.isEmpty() ? currentTypeId : QStringLiteral("-1");
}

// Doubles single quotes inside the key, so a'b becomes Product_Type_ID='a''b'. The copy is needed
// because replace() changes the string in place.
QString GoodsRules::typeFilter(const QString& typeId)
{
    // Keys are GUID texts; a quote would still not leave the literal.
    return QStringLiteral("Product_Type_ID='") + QString(typeId).replace('\'', "''") +
           QLatin1Char('\'');
}

QString GoodsRules::deleteTypeQuestion(const QString& typeCaption, const QString& typeName,
                                       const QString& productCaption)
{
    return QStringLiteral("确实要删除") + typeCaption + QStringLiteral(" '") + typeName +
           QStringLiteral("' 吗？") + QLatin1Char('\r') + QStringLiteral("属于该") + typeCaption +
           QStringLiteral("的") + productCaption + QStringLiteral("也会被一起删除，确实要继续吗？");
}

QString GoodsRules::typeHasProductsText(const QString& typeCaption, const QString& productCaption)
{
    return QStringLiteral("该") + typeCaption + QStringLiteral("还有") + productCaption +
           QStringLiteral("，不能删除！");
}

// Tests name, type, the six number boxes and finally the duplicates, and returns the first
// message. An empty duplicatesOf skips the last test.
QString GoodsRules::checkProduct(const ProductInput& input, const Caption& caption,
                                 const std::function<int(const QString& name)>& duplicatesOf)
{
    const QString name = input.name.trimmed();
    if (name.isEmpty())
        return QStringLiteral("请输入") + caption(QStringLiteral("Product_Name"));
    if (input.typeText.trimmed().isEmpty())
        return QStringLiteral("请选择") + caption(QStringLiteral("Product_Type_Name"));
    // The order of this list is the order in which the boxes are reported.
    const QList<std::pair<QString, QString>> numbers{
        {QStringLiteral("Stock_Tiptop_Price"), input.stockTiptopPrice},
        {QStringLiteral("Stock_Standard_Price"), input.stockStandardPrice},
        {QStringLiteral("Sale_Lowest_Price"), input.saleLowestPrice},
        {QStringLiteral("Sale_Standard_Price"), input.saleStandardPrice},
        {QStringLiteral("Product_Lowest_Storage"), input.lowestStorage},
        {QStringLiteral("Product_Tiptop_Storage"), input.tiptopStorage}};
    // An empty box and a bad number get different messages. Zero passes, "-1" and "abc" are
    // refused, and surrounding spaces are ignored.
    for (const auto& [field, text] : numbers) {
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty())
            return QStringLiteral("请输入") + caption(field);
        bool ok = false;
        const double value = trimmed.toDouble(&ok);
        // A box that holds no number is refused like a negative one: it could not be stored.
        if (!ok || value < 0)
            return caption(field) + QStringLiteral("不能为负数！请检查。");
    }
    if (duplicatesOf && duplicatesOf(input.name) > 0)
        return QStringLiteral("'") + input.name + QStringLiteral("' 已经存在，请检查！");
    return {};
}

QString GoodsRules::deleteProductQuestion(const QString& productCaption, const QString& productName)
{
    return QStringLiteral("确实要删除") + productCaption + QLatin1Char('"') + productName +
           QLatin1Char('"') + QStringLiteral("吗？");
}

// The operation is tested first because the stock limit applies to a decrease only. Taking out
// exactly the whole stock is allowed: with 5 in stock, 5 passes and 6 is refused.
QString GoodsRules::checkAdjustment(Operation operation, int quantity, double stockBefore,
                                    const QString& reason)
{
    if (operation == Operation::None)
        return QStringLiteral("请选择操作类型！");
    if (quantity <= 0)
        return QStringLiteral("调整数量不能为0，请检查！");
    if (operation == Operation::Decrease && quantity > stockBefore)
        return QStringLiteral("调整的数量不能大于库存量，请检查！");
    if (reason.isEmpty())
        return QStringLiteral("请填写调整原因！");
    return {};
}

// A decrease of 5 gives -5.0. Any other operation gives a positive count, so None has to be
// refused by checkAdjustment beforehand.
double GoodsRules::adjustmentCount(Operation operation, int quantity)
{
    return operation == Operation::Decrease ? -double(quantity) : double(quantity);
}

bool GoodsRules::isChoice(const QString& text)
{
    return !text.isEmpty() && text != allEntry();
}

// Both conditions must hold. The type is matched by containment, so choosing "Ink" also keeps rows
// of the type "Ink refill".
bool GoodsRules::productPasses(const QString& typeText, const QString& nameText,
                               const QString& rowTypeName, const QString& rowName)
{
    if (isChoice(typeText) && !rowTypeName.contains(typeText, Qt::CaseSensitive))
        return false;
    return containsOrEmpty(nameText, rowName);
}

// The date is matched as text, so "2024-05" keeps the rows whose date text contains that month.
// Only the operator box knows the "[全部]" entry; date and name are switched off by being empty.
bool GoodsRules::adjustmentPasses(const QString& dateText, const QString& operatorText,
                                  const QString& nameText, const QString& rowDate,
                                  const QString& rowOperator, const QString& rowName)
{
    if (!containsOrEmpty(dateText, rowDate))
        return false;
    if (isChoice(operatorText) && !rowOperator.contains(operatorText, Qt::CaseSensitive))
        return false;
    return containsOrEmpty(nameText, rowName);
}
