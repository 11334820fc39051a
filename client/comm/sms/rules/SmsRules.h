#pragma once

#include <QString>
#include <QStringList>

// The rules of the send-SMS dialog: how the text is counted, which lines are mobile
// numbers and how they are cut into batches.
namespace SmsRules {

constexpr int kPieceLength = 128;
constexpr int kBatchSize = 100;

// The memo's text as it goes out: every line ends in CR LF, the last one too (a text
// that ends in a line break gets no empty line after it).
QString messageText(const QString& memoText);
// Its length in characters (a character outside the basic plane counts once).
int messageLength(const QString& message);
// The question before a text of more than one piece; empty when none is asked.
QString lengthQuestion(int length);

// A mobile number: exactly 11 digits.
bool isMobile(const QString& line);
struct NumberFilter
{
    QStringList kept;
    QStringList removed;
};
NumberFilter filterMobiles(const QStringList& lines);

// The numbers joined by "," in batches of at most size, in order.
QStringList splitBatches(const QStringList& numbers, int size = kBatchSize);
// The numbers of the batches from index firstUnsent on, one a line: what is left to send
// after a refusal.
QStringList unsentNumbers(const QStringList& batches, int firstUnsent);
// What a send that stopped early tells: how many numbers went, how many stay in the list.
QString partialSendText(int sent, int unsent);

} // namespace SmsRules
