#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The announcement board's checks and texts, as plain functions.
namespace AfficheRules {

constexpr int kMaxContentBytes = 400;

// Bytes of the content as the limit counts them: GBK widths, a line break two bytes
// (it is stored as a carriage return and a line feed).
qsizetype ContentBytes(const QString& content);

// Publishing's refusals in their order; empty when the announcement may go out.
// recipients: the users chosen (or every user of the tree), the publisher not counted.
QString CheckAffiche(const QString& title, const QString& content, int recipients);

// The reader list of an announcement: the recipients' names, the publisher's last,
// joined by "、".
QString ReaderListText(const QStringList& recipientNames, const QString& publisherName);

// A user as the board's tree shows him.
struct BoardUser
{
    QString id;
    QString name;
    QString departmentName;
    bool operator==(const BoardUser&) const = default;
};

struct BoardDepartment
{
    QString name;
    QList<BoardUser> users;
    bool operator==(const BoardDepartment&) const = default;
};

// The tree below the root: one node per department in the order given, each user under
// the first department of his department's name. Users of a department not listed stay
// out, and so does the current user (told by key: two users may share a name).
QList<BoardDepartment> UserTree(const QStringList& departmentNames, const QList<BoardUser>& users,
                                const QString& currentUserId);

// The images of the tree's nodes: the root and departments, a user offline, online, and
// any node selected.
enum TreeImage
{
    ImageFolder = 0,
    ImageOffline = 1,
    ImageOnline = 2,
    ImageSelected = 3
};
// A user's image from the online list (user keys, as the server lists them).
TreeImage UserImage(const QString& userId, const QStringList& onlineUserIds);

QString DeleteQuestion(const QString& title);
QString StatusText(int count);

} // namespace AfficheRules
