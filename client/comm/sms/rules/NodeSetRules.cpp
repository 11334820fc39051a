/*
 * Holds the rules for automatic SMS entries as plain functions over text and counts, without
 * touching a data set. Checks return the first problem found, with field names taken from a
 * caption function supplied by the caller, so customised captions appear in the messages. The
 * remaining functions supply the choices, starting values and filter text that go with those
 * checks.
 */
#include "NodeSetRules.h"

#include <QueryValue.h>

#include <QRegularExpression>
#include <QTime>

namespace NodeSetRules {

QStringList dateTypes()
{
    return {QStringLiteral("联系人生日"),
            QStringLiteral("销售记录时间"),
            QStringLiteral("收款单时间"),
            QStringLiteral("服务记录时间"),
            QStringLiteral("回访记录时间"),
            QStringLiteral("合同签订日期"),
            fixedDateType()};
}

QString fixedDateType()
{
    return QStringLiteral("指定日期");
}

QStringList placeholderEntries()
{
    return {QStringLiteral("添加系统数据参数"), QStringLiteral("联系人姓名"),
            QStringLiteral("客户名称"), QStringLiteral("职员名称")};
}

QString appendPlaceholder(const QString& templ, const QString& entry)
{
    // Entry 0 is the prompt of the list and an unknown entry gives -1; both leave the template
    // unchanged. Choosing "客户名称" for "您好" gives "您好<<客户名称>>".
    const qsizetype index = placeholderEntries().indexOf(entry);
    if (index < 1)
        return templ;
    return templ + QStringLiteral("<<") + entry + QStringLiteral(">>");
}

QString parentOfNew(bool categorySelected, const QString& selectedId)
{
    // "-1" is the parent key of a top-level category, used when no category is selected.
    return categorySelected ? selectedId : QStringLiteral("-1");
}

QString checkCategory(const QString& name, int duplicates, const Caption& caption)
{
    const QString nameCaption = caption(QStringLiteral("NodeSet_Type_Name"));
    // Trimming serves only this test, so a name of blanks is refused while the message below shows
    // the name as typed.
    if (name.trimmed().isEmpty())
        return QStringLiteral("请输入") + nameCaption;
    if (duplicates > 0)
        return nameCaption + QLatin1Char('"') + name + QLatin1Char('"') +
               QStringLiteral("已经存在,请检查！");
    return {};
}

QString deleteCategoryRefusal(int ruleCount, int childCount)
{
    if (ruleCount > 0 || childCount > 0)
        return QStringLiteral("该智能短信类别还有记录，不能删除！");
    return {};
}

bool isValidTime(const QString& text)
{
    // The pattern checks the shape and QTime the range: "9:05" passes, "9:5" fails the pattern,
    // and "24:00" fits the pattern but is no valid time.
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{1,2}):(\\d{2})\\s*$"));
    const auto match = form.match(text);
    return match.hasMatch() &&
           QTime::isValid(match.captured(1).toInt(), match.captured(2).toInt(), 0);
}

RuleProblem checkRule(const RuleEntry& entry, const Caption& caption)
{
    const auto missing = [&caption](RuleField field, const char* name) {
        return RuleProblem{field, QStringLiteral("请输入") + caption(QString::fromLatin1(name))};
    };
    // The order of the tests decides which field is reported when several are wrong; later ones
    // are not looked at.
    if (entry.name.trimmed().isEmpty())
        return missing(RuleField::Name, "NodeSet_Detail_Name");
    if (entry.dateType.trimmed().isEmpty())
        return missing(RuleField::DateType, "NodeSet_Detail_Date");
    // A date is required only for the fixed type; the others pass without one. The text
    // "1899-12-30" counts as no date, just like an empty one.
    if (entry.dateType == fixedDateType() &&
        (entry.date.isEmpty() || entry.date == QStringLiteral("1899-12-30")))
        return {RuleField::Date, QStringLiteral("请输入指定日期")};
    if (entry.dateNum.trimmed().isEmpty())
        return missing(RuleField::DateNum, "NodeSet_Detail_DateNum");
    if (entry.typeId.isEmpty())
        return missing(RuleField::Type, "NodeSet_Type_Name");
    if (!isValidTime(entry.time))
        return {RuleField::Time, QStringLiteral("时间的格式不正确，请检查！")};
    if (entry.context.trimmed().isEmpty())
        return missing(RuleField::Context, "NodeSet_Detail_Context");
    return {};
}

QString newRuleTime(const QDateTime& serverNow)
{
    // Gives two-digit hours on the 24-hour clock, such as "08:05", a form isValidTime accepts.
    return serverNow.toString(QStringLiteral("HH:mm"));
}

QString categoryFilter(const QString& typeId)
{
    // The key is text, so it goes into the filter as a quoted literal; callers handle an empty key
    // themselves, as filterRules does by switching the filter off.
    return QStringLiteral("NodeSet_Type_ID=") + kestrel::QueryValue::sqlLiteral(typeId);
}

} // namespace NodeSetRules
