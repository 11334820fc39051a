/*
 * Turns bytes into hexadecimal text and back, pair by pair.
 */
#include "HexText.h"

namespace kestrel {

int HexDigitValue(QChar digit)
{
    const int code = digit.unicode();
    if (code >= '0' && code <= '9')
        return code - '0';
    return code - 55;
}

QString BytesToHex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

QByteArray HexToBytes(const QString& hex)
{
    QByteArray bytes;
    bytes.reserve(hex.size() / 2);
    // The bound keeps hex[i + 1] inside the text: "4A7" gives 4 x 16 + 10 = 0x4A, and the 7 is
    // left over.
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
        const int value = HexDigitValue(hex[i]) * 16 + HexDigitValue(hex[i + 1]);
        bytes.append(static_cast<char>(value & 0xFF));
    }
    return bytes;
}

} // namespace kestrel
