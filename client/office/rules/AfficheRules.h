#pragma once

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

QString DeleteQuestion(const QString& title);
QString StatusText(int count);

} // namespace AfficheRules
