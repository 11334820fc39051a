/*
 * Turns the state and inputs of an expense sheet into captions, checks and filters, and describes
 * the accounting postings that can be read beside it. The sheet half works from the submitted and
 * reviewed flags and from typed values, and asks the server only through the callbacks it is
 * handed. The posting half starts at linkKind, whose table of query, account field, date field and
 * account prefix feeds accountCondition, which postingConditions then extends. linkColumns must
 * stay in step with linkSumColumns and linkAmountField, because those two address its columns by
 * position. A kind outside 1 to 3 gives empty results, which the later steps test for.
 */
#include "ExpenseRules.h"

#include <DataSet.h>
#include <DepartmentStaff.h>
#include <FilterExpression.h>

#include <QStringList>

namespace {

// Must equal the "any" entry of the lists exactly, since sheetFilter compares against it and
// salesPeopleOf puts it first.
const QString kAllEntry = QStringLiteral("[全部]");

// This form sorts as text in date order, so filters and posting conditions can compare it with >=
// and <=.
QString dateText(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// The reviewed flag wins: state(false, true) is Reviewed, whatever the submitted flag says.
ExpenseRules::State ExpenseRules::state(bool submitted, bool reviewed)
{
    if (reviewed)
        return State::Reviewed;
    return submitted ? State::Submitted : State::Draft;
}

QString ExpenseRules::submitCaption(bool submitted)
{
    return submitted ? QStringLiteral("取消提交") : QStringLiteral("提 交");
}

// The cancel wording needs both flags; a sheet marked reviewed but not submitted still reads as
// one to review.
QString ExpenseRules::reviewCaption(bool submitted, bool reviewed)
{
    return submitted && reviewed ? QStringLiteral("取消审核") : QStringLiteral("审 核");
}

// A new sheet ignores the reviewed flag; for the other action codes that flag alone decides
// between view and edit.
QString ExpenseRules::editorTitle(int actionCode, bool reviewed, const QString& tableCaption)
{
    if (actionCode == NewSheet)
        return QStringLiteral("新增") + tableCaption;
    return (reviewed ? QStringLiteral("查看") : QStringLiteral("编辑")) + tableCaption;
}

bool ExpenseRules::reviewButtonVisible(int actionCode)
{
    return actionCode == ReviewSheet || actionCode == CancelReview;
}

QString ExpenseRules::reviewQuestion(int actionCode)
{
    if (actionCode == ReviewSheet)
        return QStringLiteral("确实要审核该费用单吗？");
    if (actionCode == CancelReview)
        return QStringLiteral("确实要取消审核该费用单吗？");
    return {};
}

// Approving sets both flags and stamps date and reviewer. Every other code clears the review and
// returns null variants, so an earlier date and name do not survive. CancelReview forces submitted
// to true even if submittedBefore is false; the remaining codes pass submittedBefore through.
ExpenseRules::ReviewMarks ExpenseRules::reviewMarks(int actionCode, bool submittedBefore,
                                                    const QDate& serverDate,
                                                    const QString& userName)
{
    if (actionCode == ReviewSheet)
        return {true, true, dateText(serverDate), userName};
    return {actionCode == CancelReview || submittedBefore, false, QVariant(), QVariant()};
}

// Returns at the first failing rule, so the order of the tests decides which message the user
// sees. The number test comes first and the stored review last. Either callback may be empty,
// which skips its rule; calling an empty std::function would throw.
QString ExpenseRules::checkSheet(const SheetInput& input, const Caption& caption,
                                 const std::function<bool()>& numberTaken,
                                 const std::function<bool()>& storedReviewed)
{
    if (numberTaken && numberTaken())
        return QStringLiteral("该 ") + caption(QStringLiteral("Cust_Expenses_ID")) +
               QStringLiteral(" 已经存在，请检查！");
    if (input.date.isEmpty())
        return QStringLiteral("请选择  ") + caption(QStringLiteral("Cust_Expenses_Date"));
    if (input.type.isEmpty())
        return QStringLiteral("请选择 ") + caption(QStringLiteral("Cust_Expenses_Type_Name"));
    // Written as a negated comparison so that NaN, for which every comparison is false, is refused
    // along with zero and negative amounts.
    if (!(input.amount > 0))
        return caption(QStringLiteral("Cust_Expenses_Sum_Money")) +
               QStringLiteral("不能小于或等于零！");
    if (storedReviewed && storedReviewed())
        return QStringLiteral("已经审核，不能修改！");
    return {};
}

// Joins the terms with "and"; the two dates are always present and both ends are included. Type
// and salesperson are dropped only for the "[全部]" entry, so an empty text there still becomes an
// equality term, while the customer is dropped when empty. All values go through
// FilterExpression::quote, which must stay so for names that contain quotes.
QString ExpenseRules::sheetFilter(const SheetFilter& filter)
{
    using kestrel::FilterExpression;
    QStringList terms{
        QStringLiteral("Cust_Expenses_Date>=") + FilterExpression::quote(dateText(filter.from)),
        QStringLiteral("Cust_Expenses_Date<=") + FilterExpression::quote(dateText(filter.to))};
    if (filter.type != kAllEntry)
        terms << QStringLiteral("Cust_Expenses_Type_Name=") + FilterExpression::quote(filter.type);
    if (filter.saleMan != kAllEntry)
        terms << QStringLiteral("User_Sale_Man_Name=") + FilterExpression::quote(filter.saleMan);
    if (!filter.customer.isEmpty())
        terms << QStringLiteral("Cust_Expenses_Cust_Name=") +
                     FilterExpression::quote(filter.customer);
    return terms.join(QStringLiteral(" and "));
}

// A null users set is treated like no department, so the list still offers its first entry before
// the users are loaded.
QStringList ExpenseRules::salesPeopleOf(const QString& departmentId, const kestrel::DataSet* users)
{
    if (departmentId.isEmpty() || !users)
        return {kAllEntry};
    return QStringList{kAllEntry} + DepartmentStaff::userNames(*users, departmentId);
}

QString ExpenseRules::editMenuCaption(bool reviewed, const QString& tableCaption)
{
    return (reviewed ? QStringLiteral("查看") : QStringLiteral("编辑")) + tableCaption;
}

QString ExpenseRules::deleteQuestion(const QString& tableCaption)
{
    return QStringLiteral("确实要删除该 ") + tableCaption + QStringLiteral(" 吗？");
}

QString ExpenseRules::statusText(int records)
{
    return QStringLiteral("共计") + QString::number(records) + QStringLiteral("条记录");
}

// Fixed notation keeps large totals out of exponent form: 1234567.5 gives "1234567.50".
QString ExpenseRules::totalText(double total)
{
    return QString::number(total, 'f', 2);
}

// The use changes only the page caption and the account prefix; queries and field names depend on
// the kind alone. For kind 1 the expenses read accounts starting with 550 and the receivables
// those starting with 1131. A new kind needs a case here and in both column lists.
ExpenseRules::LinkKind ExpenseRules::linkKind(int kind, LinkUse use)
{
    const bool receivables = use == LinkUse::Receivables;
    switch (kind) {
    case 1:
        return {receivables ? QStringLiteral("KIS标准版财务应收款")
                            : QStringLiteral("KIS标准版财务费用"),
                QStringLiteral("wkt_Kis_Glvch"),
                QStringLiteral("wkt_Kis_GlvchGroup"),
                QStringLiteral("FAcctID"),
                QStringLiteral("FDate"),
                receivables ? QStringLiteral("1131") : QStringLiteral("550")};
    case 2:
        return {receivables ? QStringLiteral("KIS专业版财务应收款")
                            : QStringLiteral("KIS专业版财务费用"),
                QStringLiteral("wkt_Kis_VoucherEntry"),
                QStringLiteral("wkt_Kis_VoucherEntryGroup"),
                QStringLiteral("FAcctID"),
                QStringLiteral("FDate"),
                receivables ? QStringLiteral("1131") : QStringLiteral("550")};
    case 3:
        return {receivables ? QStringLiteral("用友通财务应收款")
                            : QStringLiteral("用友通版财务费用"),
                QStringLiteral("wkt_GL_Accvouch"),
                QStringLiteral("wkt_GL_AccvouchGroup"),
                QStringLiteral("ccode"),
                QStringLiteral("dbill_date"),
                receivables ? QStringLiteral("113") : QStringLiteral("5")};
    // An empty detailQuery is the sign of "link off" that accountCondition tests.
    default:
        return {};
    }
}

// The suffix keeps two windows reading the same query from sharing one data set: wkt_Kis_Glvch
// becomes wkt_Kis_Glvch1 for the receivables. An empty query stays empty, so a link that is off
// never yields a set named "1".
QString ExpenseRules::linkSetName(const QString& query, LinkUse use)
{
    if (query.isEmpty() || use == LinkUse::Expenses)
        return query;
    return query + QLatin1Char('1');
}

namespace {

// Positions 3, 4 and 5 hold due, received and outstanding for every kind, because linkSumColumns
// totals those indexes. Insert new columns after them or change both places.
QList<ExpenseRules::LinkColumn> receivableColumns(int kind)
{
    const QString due = QStringLiteral("应收金额");
    const QString received = QStringLiteral("已收金额");
    const QString outstanding = QStringLiteral("未收金额");
    const QString memo = QStringLiteral("备注");
    switch (kind) {
    case 1:
        return {{"FAcctName", {}}, {"FCustName", {}},     {"FDate", {}},
                {"FDebit", due},   {"FCredit", received}, {"FDebit2", outstanding},
                {"FDeptName", {}}, {"FEmplName", {}},     {"FExp", memo},
                {"FChecker", {}},  {"FCyID", {}},         {"FNum", {}}};
    case 2:
        return {
            {"FAcctName", {}}, {"FCustName", {}},     {"FDate", {}},
            {"FAmount", due},  {"FCredit", received}, {"FDebit2", outstanding},
            {"FDeptName", {}}, {"FEmplName", {}},     {"FExplanation", memo},
            {"FChecker", {}},  {"FCyID", {}},         {"FVoucherID", QStringLiteral("凭证内码")}};
    case 3:
        return {{"FAcctName", {}},
                {"FCustName", {}},
                {"dbill_date", QStringLiteral("制单日期")},
                {"md", due},
                {"mc", received},
                {"FDebit2", outstanding},
                {"FDeptName", {}},
                {"FEmplName", {}},
                {"cdigest", memo},
                {"cbill", QStringLiteral("制单人")},
                {"cexch_name", QStringLiteral("币种")},
                {"ino_id", QStringLiteral("凭证编号")}};
    default:
        return {};
    }
}

} // namespace

// In the expense lists the amount sits at index 4 for every kind, under a different field name
// each time: FDebit, FAmount or md. linkSumColumns and linkAmountField depend on that position.
QList<ExpenseRules::LinkColumn> ExpenseRules::linkColumns(int kind, LinkUse use)
{
    if (use == LinkUse::Receivables)
        return receivableColumns(kind);
    const QString account = QStringLiteral("费用类别");
    const QString amount = QStringLiteral("金额");
    const QString memo = QStringLiteral("备注");
    switch (kind) {
    case 1:
        return {{"FAcctName", account}, {"FChecker", {}}, {"FCustName", {}}, {"FCyID", {}},
                {"FDebit", amount},     {"FNum", {}},     {"FDate", {}},     {"FDeptName", {}},
                {"FEmplName", {}},      {"FExp", memo}};
    case 2:
        return {{"FAcctName", account}, {"FChecker", {}},
                {"FCustName", {}},      {"FCyID", {}},
                {"FAmount", amount},    {"FVoucherID", QStringLiteral("凭证内码")},
                {"FDate", {}},          {"FDeptName", {}},
                {"FEmplName", {}},      {"FExplanation", memo}};
    case 3:
        return {{"FAcctName", account},
                {"cbill", QStringLiteral("制单人")},
                {"FCustName", {}},
                {"cexch_name", QStringLiteral("币种")},
                {"md", amount},
                {"ino_id", QStringLiteral("凭证编号")},
                {"dbill_date", QStringLiteral("制单日期")},
                {"FDeptName", {}},
                {"FEmplName", {}},
                {"cdigest", memo}};
    default:
        return {};
    }
}

// Zero-based positions in the list linkColumns returns for the same use.
QList<int> ExpenseRules::linkSumColumns(LinkUse use)
{
    return use == LinkUse::Receivables ? QList<int>{3, 4, 5} : QList<int>{4};
}

QString ExpenseRules::groupAmountTitle(LinkUse use)
{
    return use == LinkUse::Receivables ? QStringLiteral("应收金额") : QStringLiteral("金额");
}

// Reads index 4 of the expense columns; the size test covers the empty list of a kind that is off,
// where at() would be out of range.
QString ExpenseRules::linkAmountField(int kind)
{
    const QList<LinkColumn> columns = linkColumns(kind);
    return columns.size() > 4 ? columns.at(4).field : QString();
}

// The trailing percent sign marks a "starts with" condition: kind 3 for expenses gives the field
// "ccode%" with the value "5".
ExpenseRules::Conditions ExpenseRules::accountCondition(int kind, LinkUse use)
{
    const LinkKind link = linkKind(kind, use);
    if (link.detailQuery.isEmpty())
        return {};
    return {link.accountField + QLatin1Char('%'), {link.accountPrefix}};
}

// Fields and values run in parallel, one value for each comma-separated field, so both must be
// extended together. Kind 1 for expenses, January 2024 and customer "Li" gives
// "FAcctID%,FDate>=,FDate<=,%FCustName%" with the values 550, 2024-01-01, 2024-01-31 and Li.
ExpenseRules::Conditions ExpenseRules::postingConditions(int kind, const PostingFilter& filter,
                                                         LinkUse use)
{
    Conditions c = accountCondition(kind, use);
    // Without an account condition the link is off; stopping here avoids date conditions on an
    // empty field name.
    if (c.fields.isEmpty())
        return c;
    // The default use is enough here because the date field is the same for both uses of a kind.
    const QString date = linkKind(kind).dateField;
    c.fields += QLatin1Char(',') + date + QStringLiteral(">=,") + date + QStringLiteral("<=");
    c.values << dateText(filter.from) << dateText(filter.to);
    const QList<std::pair<QString, QString>> contains{{"FAcctName", filter.account},
                                                      {"FDeptName", filter.department},
                                                      {"FEmplName", filter.employee},
                                                      {"FCustName", filter.customer}};
    // Percent signs on both sides mark a "contains" condition; an empty text adds neither field
    // nor value, which keeps the two lists aligned.
    for (const auto& [field, text] : contains) {
        if (text.isEmpty())
            continue;
        c.fields += QStringLiteral(",%") + field + QLatin1Char('%');
        c.values << text;
    }
    return c;
}

// The order must match groupingField, which maps the chosen index back to a column.
QStringList ExpenseRules::groupingNames(LinkUse use)
{
    return {use == LinkUse::Receivables ? QStringLiteral("科目名称") : QStringLiteral("费用类别"),
            QStringLiteral("客户名称"), QStringLiteral("部门名称"), QStringLiteral("职员名称")};
}

QString ExpenseRules::groupingField(int index)
{
    static const QStringList fields{QStringLiteral("FAcctName"), QStringLiteral("FCustName"),
                                    QStringLiteral("FDeptName"), QStringLiteral("FEmplName")};
    // value() also covers a negative index, such as the -1 of a combo box with no selection, and
    // falls back to the account name.
    return fields.value(index, fields.first());
}

// Expects a number already in percent: 12.5 gives "12.50%", with no multiplication by 100.
QString ExpenseRules::percentText(double percent)
{
    return QString::number(percent, 'f', 2) + QLatin1Char('%');
}
