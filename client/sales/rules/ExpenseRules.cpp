#include "ExpenseRules.h"

#include <DataSet.h>
#include <FilterExpression.h>

#include <QStringList>

namespace {

const QString kAll = QStringLiteral("[全部]");

QString dateText(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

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

QString ExpenseRules::reviewCaption(bool submitted, bool reviewed)
{
    return submitted && reviewed ? QStringLiteral("取消审核") : QStringLiteral("审 核");
}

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

ExpenseRules::ReviewMarks ExpenseRules::reviewMarks(int actionCode, bool submittedBefore,
                                                    const QDate& serverDate,
                                                    const QString& userName)
{
    if (actionCode == ReviewSheet)
        return {true, true, dateText(serverDate), userName};
    return {actionCode == CancelReview || submittedBefore, false, QVariant(), QVariant()};
}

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
    if (!(input.amount > 0))
        return caption(QStringLiteral("Cust_Expenses_Sum_Money")) +
               QStringLiteral("不能小于或等于零！");
    if (storedReviewed && storedReviewed())
        return QStringLiteral("已经审核，不能修改！");
    return {};
}

QString ExpenseRules::sheetFilter(const SheetFilter& filter)
{
    using kestrel::FilterExpression;
    QStringList terms{
        QStringLiteral("Cust_Expenses_Date>=") + FilterExpression::quote(dateText(filter.from)),
        QStringLiteral("Cust_Expenses_Date<=") + FilterExpression::quote(dateText(filter.to))};
    if (filter.type != kAll)
        terms << QStringLiteral("Cust_Expenses_Type_Name=") + FilterExpression::quote(filter.type);
    if (filter.saleMan != kAll)
        terms << QStringLiteral("User_Sale_Man_Name=") + FilterExpression::quote(filter.saleMan);
    if (!filter.customer.isEmpty())
        terms << QStringLiteral("Cust_Expenses_Cust_Name=") +
                     FilterExpression::quote(filter.customer);
    return terms.join(QStringLiteral(" and "));
}

QStringList ExpenseRules::salesPeopleOf(const QString& departmentId, const kestrel::DataSet* users)
{
    QStringList names{kAll};
    if (departmentId.isEmpty() || !users || !users->isActive())
        return names;
    const int department = users->indexOf(u"User_Department_ID");
    const int name = users->indexOf(u"User_Sale_Man_Name");
    for (int row = 0; row < users->recordCount(); ++row)
        if (users->textAt(row, department) == departmentId)
            names << users->textAt(row, name);
    return names;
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

QString ExpenseRules::totalText(double total)
{
    return QString::number(total, 'f', 2);
}
