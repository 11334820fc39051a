/*
 * Judges whether an announcement may be published, builds its reader list, and arranges users
 * under departments for the tree. The functions share no state and work on the lists passed in;
 * CheckAffiche is the one that leans on another, taking its length from ContentBytes.
 */
#include "AfficheRules.h"

#include <GbkText.h>

namespace AfficheRules {

qsizetype ContentBytes(const QString& content)
{
    QString normalized = content;
    // Pairs are folded to a bare line feed first, otherwise the next replacement would turn "\r\n"
    // into "\r\r\n". "a\nb" and "a\r\nb" both count 4 bytes.
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return kestrel::GbkText::byteLength(normalized);
}

QString CheckAffiche(const QString& title, const QString& content, int recipients)
{
    if (title.trimmed().isEmpty())
        return QStringLiteral("请输入公告的标题！");
    if (content.trimmed().isEmpty())
        return QStringLiteral("请输入公告的内容！");
    if (ContentBytes(content) > kMaxContentBytes)
        return QStringLiteral("信息过长，无法发送！");
    if (recipients <= 0)
        return QStringLiteral("系统不能确定向哪些用户发布公告，发布公告失败！");
    return {};
}

QString ReaderListText(const QStringList& recipientNames, const QString& publisherName)
{
    QStringList names = recipientNames;
    names.append(publisherName);
    return names.join(QStringLiteral("、"));
}

QList<BoardDepartment> UserTree(const QStringList& departmentNames, const QList<BoardUser>& users,
                                const QString& currentUserId)
{
    QList<BoardDepartment> tree;
    for (const QString& name : departmentNames)
        tree.append(BoardDepartment{name, {}});
    for (const BoardUser& user : users) {
        if (user.id == currentUserId)
            continue;
        // indexOf gives the first match, and tree has the same order as departmentNames, so the
        // index serves both; -1 drops the user.
        const qsizetype at = departmentNames.indexOf(user.departmentName);
        if (at >= 0)
            tree[at].users.append(user);
    }
    return tree;
}

TreeImage UserImage(const QString& userId, const QStringList& onlineUserIds)
{
    return onlineUserIds.contains(userId) ? ImageOnline : ImageOffline;
}

QString DeleteQuestion(const QString& title)
{
    return QStringLiteral("确实要删除公告'") + title + QStringLiteral("'吗？");
}

QString StatusText(int count)
{
    return QStringLiteral("共计") + QString::number(count) + QStringLiteral("条公告");
}

} // namespace AfficheRules
