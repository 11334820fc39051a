#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

namespace kestrel {

// "0".."9" give 0..9; any other character gives its code minus 55, so "A".."F" give
// 10..15. Callers only pass upper-case hexadecimal digits.
int HexDigitValue(QChar digit);

// Two upper-case hexadecimal digits per byte.
QString BytesToHex(const QByteArray& bytes);

// One byte per pair of digits (first x 16 + second, kept to 8 bits); a single trailing
// digit is ignored.
QByteArray HexToBytes(const QString& hex);

} // namespace kestrel
