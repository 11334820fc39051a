/*
 * Computes order lines and totals, checks orders and payments before they are saved, and builds
 * the conditions of the order list. Typed text enters through numberOf, where an empty optional
 * means "no number" and stays distinct from zero. A line is recomputed after an edit, the sums of
 * the lines go into orderTotals, and checkOrder judges the result. For payments, balanceAfter
 * works out the remainder, and checkPayment refuses a negative balance. Rates are held as
 * fractions and become percentages only in the text functions.
 */
#include "OrderRules.h"

#include <QueryValue.h>

#include <QRegularExpression>

#include <cmath>

namespace OrderRules {

namespace {

// The one place that extends both lists, which keeps field and value at the same position.
void append(Conditions& c, const QString& field, const QVariant& value)
{
    if (!c.fields.isEmpty())
        c.fields += QLatin1Char(',');
    c.fields += field;
    c.values.append(value);
}

QString shortDate(const QDate& day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

// Only the first ten characters count, so "2024-03-05 14:30:00" is read as its date; other layouts
// give an invalid date.
QDate dateOf(const QString& text)
{
    return QDate::fromString(text.trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
}

} // namespace

bool isNumberText(const QString& text)
{
    static const QRegularExpression number(
        QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    return number.match(text.trimmed()).hasMatch();
}

Number numberOf(const QString& text)
{
    if (!isNumberText(text))
        return std::nullopt;
    return text.trimmed().toDouble();
}

// --- lines -------------------------------------------------------------------------------

bool applySalesLineChange(Line& line, LineField changed)
{
    // A changed factor recomputes the amount, which needs all three; if one is missing, the line
    // is left untouched. With price 100, quantity 4 and agio 90 the amount is 360. A typed amount
    // is kept as it is, without adjusting the factors.
    if (changed == LineField::Price || changed == LineField::Agio || changed == LineField::Num) {
        if (!line.price || !line.agio || !line.num)
            return false;
        line.money = *line.price * *line.num * *line.agio / 100.0;
    } else if (changed == LineField::Money && !line.money) {
        return false;
    } else if (changed == LineField::Fee && !line.fee) {
        return false;
    }
    // Reached without an amount when only the fee was edited; there is nothing to derive a profit
    // from yet.
    if (!line.money)
        return false;
    // A missing fee counts as zero. An amount of 360 with a fee of 90 gives a profit of 270 and a
    // rate of 0.75. A zero amount cannot be divided by, so the rate then keeps its former value.
    line.profit = *line.money - line.fee.value_or(0.0);
    if (*line.money != 0)
        line.rate = *line.profit / *line.money;
    return true;
}

bool applyPurchaseLine(Line& line)
{
    if (!line.price || !line.agio || !line.num) {
        // Unlike a sales line, an incomplete purchase line loses its amount, so no stale figure
        // remains.
        line.money.reset();
        return false;
    }
    line.money = *line.price * *line.num * *line.agio / 100.0;
    return true;
}

// --- order totals ------------------------------------------------------------------------

Totals orderTotals(int agio, double linesMoney, double linesFee, Number previousRate)
{
    Totals t;
    t.sumMoney = agio * linesMoney / 100.0;
    t.sumFee = linesFee;
    t.sumProfit = t.sumMoney - linesFee;
    t.sumRate = t.sumMoney != 0 ? Number(t.sumProfit / t.sumMoney) : previousRate;
    return t;
}

int clampPercent(int value)
{
    return std::clamp(value, 0, 100);
}

int clampTimeLimit(int value)
{
    return std::max(value, 0);
}

// Works back from a typed total to the whole-number percentage: 850 on lines of 1000 gives 85.
// With lines summing to zero there is no ratio, and agio keeps its initial value without an error.
TypedTotal typedTotal(const QString& text, double linesMoney)
{
    TypedTotal result;
    const Number total = numberOf(text);
    if (!total) {
        result.error = QStringLiteral("金额必须是数字!");
        return result;
    }
    // In the default rounding mode 125 on 1000, which is 12.5, becomes 12. The total recomputed
    // from the rounded percentage can therefore differ from the typed one.
    if (linesMoney != 0)
        result.agio = int(std::nearbyint(*total / linesMoney * 100.0)); // ties to even
    return result;
}

// If either date is blank, the span is returned untouched and without an error, so a half-filled
// form raises no message.
Span timeSpan(const QString& start, const QString& end)
{
    Span span;
    if (start.trimmed().isEmpty() || end.trimmed().isEmpty())
        return span;
    const QDate from = dateOf(start);
    if (!from.isValid()) {
        span.error = QStringLiteral("开始日期不是有效的日期格式");
        return span;
    }
    const QDate to = dateOf(end);
    if (!to.isValid()) {
        span.error = QStringLiteral("结束日期不是有效的日期格式");
        return span;
    }
    // Both end days count: 2024-03-01 to 2024-03-03 is 3 days, and equal dates give 1.
    span.days = int(from.daysTo(to)) + 1;
    return span;
}

// 0.75 reads "75.00%"; a missing rate gives an empty text rather than zero. orderRateText differs
// only in leaving out the percent sign.
QString lineRateText(Number rate)
{
    return rate ? QString::number(*rate * 100.0, 'f', 2) + QLatin1Char('%') : QString();
}

QString orderRateText(Number rate)
{
    return rate ? QString::number(*rate * 100.0, 'f', 2) : QString();
}

// --- the order check ---------------------------------------------------------------------

QString checkOrder(const OrderCheck& input, const Caption& caption)
{
    const QString prefix =
        input.purchase ? QStringLiteral("Stock_Order") : QStringLiteral("Sale_Order");
    if (input.lineCount == 0)
        return input.purchase ? QStringLiteral("采购列表不能为空！")
                              : QStringLiteral("销售列表不能为空！");
    if (!input.everyLineComputed)
        return QStringLiteral("还有 ") + caption(QStringLiteral("Product_Name")) +
               QStringLiteral(" 没有计算") + caption(prefix + QStringLiteral("_Detail_Money")) +
               QStringLiteral("！请检查。");
    if (input.paymentsSum > input.orderTotal)
        return input.purchase ? QStringLiteral("付款金额不能大于采购总额！请检查。")
                              : QStringLiteral("收款金额不能大于销售总额！请检查。");
    if (input.numberTaken)
        return QStringLiteral("该 ") + caption(prefix + QStringLiteral("_ID")) +
               QStringLiteral(" 已经存在，请检查！");
    if (input.storedApproved)
        return QStringLiteral("已经审核，不能修改！");
    if (!input.purchase && input.responsible.trimmed().isEmpty())
        return QStringLiteral("请选择负责人！");
    return {};
}

// --- collections and payments ------------------------------------------------------------

double balanceAfter(double orderTotal, double otherAmounts, const QString& amountText)
{
    return orderTotal - (otherAmounts + numberOf(amountText).value_or(0.0));
}

// The first record proposes the whole order total; later ones start at zero.
double newRecordAmount(double orderTotal, int otherRecords)
{
    return otherRecords == 0 ? orderTotal : 0.0;
}

// Required boxes are tested before the balance, and the stored approval last. Purchases skip the
// test for the receiving user. A balance of exactly zero passes.
QString checkPayment(const PaymentCheck& input, const Caption& caption)
{
    const QString p =
        input.purchase ? QStringLiteral("Stock_Gathering") : QStringLiteral("Sale_Gathering");
    if (input.money.trimmed().isEmpty())
        return QStringLiteral("请输入 ") + caption(p + QStringLiteral("_Money"));
    if (input.mode.trimmed().isEmpty())
        return QStringLiteral("请输入 ") + caption(p + QStringLiteral("_Mode_Name"));
    if (input.date.trimmed().isEmpty())
        return QStringLiteral("请选择 ") + caption(p + QStringLiteral("_Date"));
    if (input.buildMan.trimmed().isEmpty())
        return QStringLiteral("请选择 ") + caption(p + QStringLiteral("_Build_Man"));
    if (!input.purchase && input.user.trimmed().isEmpty())
        return QStringLiteral("请选择收款人！");
    if (input.buildDate.trimmed().isEmpty())
        return QStringLiteral("请选择 ") + caption(p + QStringLiteral("_Build_Date"));
    if (input.balance < 0)
        return caption(p + QStringLiteral("_Balance")) + QStringLiteral(" 不能为负数，请检查！");
    if (input.storedApproved)
        return QStringLiteral("已经审核，不能修改！");
    return {};
}

// --- the list's conditions ---------------------------------------------------------------

Conditions buildConditions(const ListQuery& q)
{
    Conditions c;
    if (q.region != kAll)
        append(c, QStringLiteral("Base_Cust_Region.Base_Cust_Region_Name"), q.region);
    // Province counts only under a chosen country, and city only under a chosen province, so
    // leftover choices below a "kAll" level have no effect.
    if (q.country != kAll) {
        append(c, QStringLiteral("Base_Cust_Area.Base_Cust_Area_Country"), q.country);
        if (q.province != kAll) {
            append(c, QStringLiteral("Base_Cust_Area.Base_Cust_Area_Province"), q.province);
            if (q.city != kAll)
                append(c, QStringLiteral("Base_Cust_Area.Base_Cust_Area_City"), q.city);
        }
    }
    if (q.period != kAll) {
        append(c, QStringLiteral("Sale_Order_Date>="), shortDate(q.from));
        // Comparing with "<" against the following day keeps rows from the last day that carry a
        // time: an end of 2024-05-31 becomes "<" 2024-06-01.
        append(c, QStringLiteral("Sale_Order_Date<"), shortDate(q.to.addDays(1)));
    }
    if (!q.customer.isEmpty())
        append(c, QStringLiteral("customers.Cust_Name"), q.customer);
    if (q.responsible != kAll)
        append(c, QStringLiteral("sale_order.User_Sale_Man_Name"), q.responsible);
    if (q.maker != kAll)
        append(c, QStringLiteral("sale_order.Sale_Order_MadeMan"), q.maker);
    // A single name is compared only when both department and salesperson are chosen. Otherwise
    // the condition lists the department's users plus the current user, so some salesperson
    // condition is always present.
    if (q.department != kAll && q.salesperson != kAll) {
        append(c, QStringLiteral("User_Sale_Man.User_Sale_Man_Name"), q.salesperson);
    } else {
        QStringList quoted;
        // The names are joined into one value as a list, so each must be turned into an SQL
        // literal on its own before joining.
        for (const QString& name : q.departmentUsers)
            quoted.append(kestrel::QueryValue::sqlLiteral(name));
        if (!q.currentUser.isEmpty())
            quoted.append(kestrel::QueryValue::sqlLiteral(q.currentUser));
        // With no names at all kNoUser takes the list's place, so the value is not an empty join.
        append(c, QStringLiteral("User_Sale_Man.User_Sale_Man_Namein"),
               quoted.isEmpty() ? kNoUser : quoted.join(QLatin1Char(',')));
    }
    return c;
}

QString deleteRefusal(bool approved)
{
    return approved ? QStringLiteral("已经审核，不能删除！") : QString();
}

} // namespace OrderRules
