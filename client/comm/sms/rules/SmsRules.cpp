/*
 * Turns the memo text and number lines of an SMS into what is sent, without touching any window or
 * service. Text goes through messageText before messageLength, so the added line ends count too.
 * Numbers are filtered, then cut into comma-joined batches, and unsentNumbers reverses the cut
 * when a send stops early.
 */
#include "SmsRules.h"

#include <QRegularExpression>

namespace SmsRules {

QString messageText(const QString& memoText)
{
    if (memoText.isEmpty())
        return {};
    QString text = memoText;
    // Existing CR LF pairs become LF first; otherwise the last replace would turn them into CR CR
    // LF.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (!text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

int messageLength(const QString& message)
{
    return int(message.toUcs4().size());
}

QString lengthQuestion(int length)
{
    if (length <= kPieceLength)
        return {};
    // Rounds up: 129 gives (129 + 127) / 128 = 2 pieces, 257 gives 3.
    const int pieces = (length + kPieceLength - 1) / kPieceLength;
    return QStringLiteral("短信内容共有%1个字,分为%2条发送,您确定发送吗？").arg(length).arg(pieces);
}

bool isMobile(const QString& line)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{11}$"));
    return digits.match(line).hasMatch();
}

NumberFilter filterMobiles(const QStringList& lines)
{
    NumberFilter result;
    for (const QString& line : lines)
        (isMobile(line) ? result.kept : result.removed) << line;
    return result;
}

QStringList splitBatches(const QStringList& numbers, int size)
{
    QStringList batches;
    // The step is size, so size must be positive.
    for (qsizetype i = 0; i < numbers.size(); i += size)
        batches << numbers.mid(i, size).join(QLatin1Char(','));
    return batches;
}

QStringList unsentNumbers(const QStringList& batches, int firstUnsent)
{
    QStringList numbers;
    for (qsizetype i = firstUnsent; i < batches.size(); ++i)
        numbers << batches[i].split(QLatin1Char(','));
    return numbers;
}

QString partialSendText(int sent, int unsent)
{
    return QStringLiteral("已发送%1个号码，未发送的%2个号码留在列表中。").arg(sent).arg(unsent);
}

} // namespace SmsRules
