#pragma once

#include <QDate>
#include <QString>

namespace kestrel {

// True when the text converts to a 32-bit decimal integer (blanks around it allowed).
bool IsInteger(const QString& text);

// True when the text converts to a finite floating-point number ("." as decimal point).
bool IsNumber(const QString& text);

// The light address check of the mail and contact windows: on the trimmed text, the first
// "@" and the first "." each stand at position 2 or later and before the last character,
// the text holds no blank, and the first "." does not follow the "@" directly.
bool IsValidEmail(const QString& text);

// Date of an 8-digit text "yyyyMMdd": year from characters 1-4, month from 5-6, day from
// 7-8. A malformed text or an impossible date gives an invalid QDate and leaves the out
// arguments untouched.
QDate DateFromYmd(const QString& text, int* year = nullptr, int* month = nullptr,
                  int* day = nullptr);

} // namespace kestrel
