#pragma once

#include <QString>
#include <QStringList>

// The checks of the send-fax dialog, made before anything is converted or sent, and the
// fax manager's provider pages.
namespace FaxRules {

constexpr int kMaxFiles = 10;
constexpr int kMaxNumberBytes = 27;

QString noNumbersText(); // "没有传真号码,不能发送!"
// The first number line the fax server would refuse (empty, other characters than digits
// and "-", longer than 27 bytes), named with its line; empty when all pass.
QString checkNumbers(const QStringList& lines);
bool isFaxNumber(const QString& line);
// More files than the conversion takes, or a file of a kind it cannot read, named; empty
// when all pass. An empty list passes (the conversion reports it).
QString checkFiles(const QStringList& files);
bool isConvertible(const QString& path);
// The priority sent for the combo's index: 1 normal, 2 priority.
int priorityOf(int comboIndex);

// The provider pages of a fax account: every entry of the table ("prefix=page") whose
// prefix equals the account's first four characters, letter case ignored.
QStringList providerPages(const QString& account, const QStringList& table);
QString unknownProviderText(); // "帐号不正确,请与供货商联系!"

// The message of a failed log-in to the fax server; empty for codes that show none.
QString connectionFailureText(int code);

} // namespace FaxRules
