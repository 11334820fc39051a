/*
 * Holds the dialling logic as plain functions on texts, plus a countdown that a dialog drives by
 * timer. The countdown keeps its own seconds and takes the server's answer through dialState,
 * which it resets once read.
 */
#include "DialRules.h"

#include <TextChecks.h>

namespace DialRules {

// "12345678" has 8 characters and becomes "912345678"; "1234567" and "01234567" stay as they are.
QString OutsideLineNumber(const QString& number)
{
    if (number.size() > 7 && !number.startsWith(QLatin1Char('0')))
        return QLatin1Char('9') + number;
    return number;
}

QString DialCaption(const QString& number)
{
    return QStringLiteral("正在呼叫") + number + QStringLiteral(".....");
}

QString CountdownLabel(int seconds)
{
    return QStringLiteral("请在") + QString::number(seconds) + QStringLiteral("秒内摘机...");
}

// The label is made before the 2 seconds are taken off, so the ticks show 5, 3 and 1, and the
// fourth finds -1 and closes.
Countdown::Tick Countdown::tick(int& dialState)
{
    Tick result;
    if (m_seconds < 1)
        result.close = true;
    // An answer is used up by one tick; left standing, state 1 would send the request again on
    // each tick.
    if (dialState == 2) {
        dialState = 0;
        result.close = true;
    }
    if (dialState == 1) {
        result.resend = true;
        dialState = 0;
    }
    result.label = CountdownLabel(m_seconds);
    m_seconds -= 2;
    return result;
}

// A key that is neither a command nor a single digit leaves the text unchanged.
QString PadKey(const QString& text, const QString& key)
{
    if (key == QLatin1String("Back"))
        return text.isEmpty() ? text : text.chopped(1);
    if (key == QLatin1String("CE"))
        return {};
    if (key.size() == 1 && key.front().isDigit())
        return text + key;
    return text;
}

QString CheckPadNumber(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("请输入电话号码");
    if (!kestrel::IsNumber(text))
        return QStringLiteral("电话号码只能为数字");
    return {};
}

QString CheckMobile(const QString& name, const QString& mobile)
{
    if (mobile.isEmpty())
        return QStringLiteral("用户") + name + QStringLiteral("没有手机号码");
    if (!kestrel::IsNumber(mobile))
        return QStringLiteral("手机号码只能为数字");
    return {};
}

QString CheckTransferNumber(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("请双击要转移的用户或输入转移号码!");
    if (!kestrel::IsNumber(text))
        return QStringLiteral("转移号码只能为数字!");
    return {};
}

} // namespace DialRules
