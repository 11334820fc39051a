/*
 * Builds the messages that keep an ACD group or extension from being saved. The functions touch no
 * data set: the caller counts the duplicates and passes the captions in, and an empty result means
 * the input passes.
 */
#include "AcdRules.h"

namespace AcdRules {

// The name is trimmed before the test, so blanks alone count as no name, and the message quotes
// the trimmed name.
QString CheckGroup(const QString& name, const QString& label, int duplicates)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("请输入") + label;
    if (duplicates > 0)
        return label + QLatin1Char('"') + trimmed + QLatin1Char('"') +
               QStringLiteral("已经存在,请检查！");
    return {};
}

// The order decides which message appears: missing number, then missing group, then duplicate.
QString CheckExtension(const QString& phone, const QString& groupText, const QString& phoneCaption,
                       const QString& groupCaption, const QString& phoneLabel, int duplicates)
{
    const QString trimmed = phone.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("请输入") + phoneCaption + QStringLiteral("！");
    if (groupText.trimmed().isEmpty())
        return QStringLiteral("请选择") + groupCaption + QStringLiteral("！");
    if (duplicates > 0)
        return phoneLabel + QLatin1Char('"') + trimmed + QLatin1Char('"') +
               QStringLiteral("已经存在！,请检查后重新输入！");
    return {};
}

QString ChooseGroupText(const QString& tableCaption)
{
    return QStringLiteral("请先选择具体的") + tableCaption;
}

} // namespace AcdRules
