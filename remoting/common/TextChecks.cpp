/*
 * Checks typed text before it is used as a number, a mail address or a date; the functions keep no
 * state and do not depend on one another.
 */
#include "TextChecks.h"

#include <cmath>

namespace kestrel {

bool IsInteger(const QString& text)
{
    bool ok = false;
    text.toInt(&ok, 10);
    return ok;
}

bool IsNumber(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value);
}

bool IsValidEmail(const QString& text)
{
    const QString address = text.trimmed();
    const qsizetype lastIndex = address.size() - 1;
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    const qsizetype dot = address.indexOf(QLatin1Char('.'));
    if (at < 1 || at >= lastIndex)
        return false;
    if (dot < 1 || dot >= lastIndex)
        return false;
    for (QChar ch : address) {
        if (ch.isSpace())
            return false;
    }
    return dot != at + 1;
}

QDate DateFromYmd(const QString& text, int* year, int* month, int* day)
{
    if (text.size() != 8)
        return {};
    // toInt would accept blanks and signs, so without this loop "2024 1 5" would pass as 5 January
    // 2024.
    for (QChar ch : text) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return {};
    }
    const int y = text.left(4).toInt();
    const int m = text.mid(4, 2).toInt();
    const int d = text.mid(6, 2).toInt();
    const QDate date(y, m, d);
    if (!date.isValid())
        return {};
    if (year)
        *year = y;
    if (month)
        *month = m;
    if (day)
        *day = d;
    return date;
}

} // namespace kestrel
