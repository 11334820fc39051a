#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>

// The calculations, checks and list conditions of the sales and purchase order windows,
// apart from any widget. A value the user left empty is std::nullopt. Checks return the
// message for the information dialog, or an empty text when the input passes; the first
// failing rule wins. All money is double precision, stored without rounding.
namespace OrderRules {

using Number = std::optional<double>;
// The custom caption of a field (its data label's text).
using Caption = std::function<QString(const QString& field)>;

// A number typed into a text box: the text trimmed, empty for none; "12a" is not one.
bool isNumberText(const QString& text);
Number numberOf(const QString& text);

// --- lines -------------------------------------------------------------------------------
struct Line
{
    Number price;
    Number agio; // percent
    Number num;
    Number money;
    Number fee;
    Number profit;
    Number rate; // a fraction
};

// Which line field the user changed.
enum class LineField
{
    Price,
    Agio,
    Num,
    Money,
    Fee
};

// The sales line after a change of field: price, discount or quantity recompute the
// amount (when all three are there), an amount or expense the profit and, when the amount
// is not 0, the rate (a line of amount 0 keeps its rate). False when nothing was computed
// (the order totals then stay as they are).
bool applySalesLineChange(Line& line, LineField changed);
// The purchase line: the amount from price, discount and quantity, cleared when one of
// them is empty (false then: the order total stays).
bool applyPurchaseLine(Line& line);

// --- order totals ------------------------------------------------------------------------
struct Totals
{
    double sumMoney = 0; // the order total after the discount
    double sumFee = 0;
    double sumProfit = 0;
    Number sumRate; // the previous rate when the total is 0
};

// From the lines' summed amounts and expenses and the whole-order discount (percent).
Totals orderTotals(int agio, double linesMoney, double linesFee, Number previousRate);
// The spin box's value kept within 0..100 (a time limit: below 0 becomes 0).
int clampPercent(int value);
int clampTimeLimit(int value);

// A total typed over lines summing to linesMoney: the discount the box then shows, the
// typed total over the sum rounded half to even. No discount when the sum is 0; an error
// text when the text is not a number.
struct TypedTotal
{
    QString error;
    std::optional<int> agio;
};
TypedTotal typedTotal(const QString& text, double linesMoney);

// The time span of a line in whole days, both ends counted; an error text names the date
// that is not one; nothing when either is empty.
struct Span
{
    QString error;
    std::optional<int> days;
};
Span timeSpan(const QString& start, const QString& end);

// Display of rates: a line's "74.07%", the order's "74.07" (a "%" label stands beside it).
QString lineRateText(Number rate);
QString orderRateText(Number rate);

// --- the order check ---------------------------------------------------------------------
struct OrderCheck
{
    bool purchase = false;
    int lineCount = 0;
    bool everyLineComputed = true;
    double paymentsSum = 0;
    double orderTotal = 0;
    bool numberTaken = false;    // another stored order has the number in the edit
    bool storedApproved = false; // the stored order (its loaded number) is approved
    QString responsible;         // sales only
};
QString checkOrder(const OrderCheck& input, const Caption& caption);

// --- collections and payments ------------------------------------------------------------
// The order's balance after this record: the total less the other records' amounts and
// the amount typed (left out when not a number).
double balanceAfter(double orderTotal, double otherAmounts, const QString& amountText);
// The first amount a new record offers: the whole total while the order has no record.
double newRecordAmount(double orderTotal, int otherRecords);

struct PaymentCheck
{
    bool purchase = false;
    QString money;
    QString mode;
    QString date;
    QString buildMan;
    QString user; // collector (sales only)
    QString buildDate;
    double balance = 0;
    bool storedApproved = false;
};
// prefix "Sale_Gathering" or "Stock_Gathering" names the captioned fields.
QString checkPayment(const PaymentCheck& input, const Caption& caption);

// --- the sales order list's condition bar ------------------------------------------------
inline const QString kAll = QStringLiteral("[全部]");

struct ListQuery
{
    QString region = kAll;
    QString country = kAll;
    QString province = kAll;
    QString city = kAll;
    QString period = kAll;
    QDate from;
    QDate to;
    QString customer;
    QString responsible = kAll;
    QString maker = kAll;
    QString department = kAll;
    QString salesperson = kAll;
    // The salesperson list's names (of the chosen department, or of all) before the current
    // user's own name is added.
    QStringList departmentUsers;
    QString currentUser;
};

struct Conditions
{
    QString fields;
    QVariantList values;
};
// The list's conditions; dates as ">=" / "<" with 'yyyy-MM-dd' texts in both databases,
// names of the salesperson list as quoted literals (a quote in a name doubled).
Conditions buildConditions(const ListQuery& query);
// The placeholder that matches no user, for a list that would be empty.
inline const QString kNoUser = QStringLiteral("'{83087C91-E0BA-4F32-8BB2-9E291413ECDA}'");

// The list's delete: "已经审核，不能删除！" for an approved order, else empty.
QString deleteRefusal(bool approved);

} // namespace OrderRules
