/*
 * Decides whether an address book entry or category may be saved and words the messages around it.
 * Nothing here reaches a database: duplicates are counted beforehand and passed in, and an empty
 * result means the input passed.
 */
#include "AddressBookRules.h"

#include <TextChecks.h>

namespace AddressBookRules {

QString CheckEntry(const QString& name, const QString& mail, int duplicates)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("请输入姓名！");
    // The address is optional, so blanks alone count as none and only a non-empty text is tested.
    const QString address = mail.trimmed();
    if (!address.isEmpty() && !kestrel::IsValidEmail(address))
        return QStringLiteral("电子邮件格式不正确！请检查后重新输入！");
    if (duplicates > 0)
        return QStringLiteral("该姓名已经存在，请检查！");
    return {};
}

QString CheckGenre(const QString& name, int duplicates)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("名称不能为空,请检查！");
    if (duplicates > 0)
        return QStringLiteral("该类别已经存在，请检查！");
    return {};
}

QString DeleteGenreQuestion(const QString& name)
{
    return QStringLiteral("删除类别'") + name +
           QStringLiteral("'将会把属于该类别的联系人也一起被删除，确实要删除该类别吗?");
}

QString DeleteEntryQuestion(const QString& name)
{
    return QStringLiteral("确实要删除联系人'") + name + QStringLiteral("'吗?");
}

QString StatusText(int count)
{
    return QStringLiteral("共计%1个联系人").arg(count);
}

} // namespace AddressBookRules
