#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace kestrel {

// Text is UTF-8 in files and on the wire, but several rules of the system (common parts of
// names, byte limits, request lengths) were defined on the GBK code page. GbkText measures
// text the way GBK does: an ASCII character is one byte, any other character two. A
// character outside the Basic Multilingual Plane (a surrogate pair) counts four, as in
// GB 18030, so every character keeps a whole, non-zero width.
class GbkText
{
public:
    // Bytes of one UTF-16 code unit: 1 for ASCII, 2 for anything else (so a surrogate pair
    // adds up to 4).
    static int unitWidth(QChar unit) { return unit.unicode() < 0x80 ? 1 : 2; }

    static qsizetype byteLength(QStringView text);

    // The longest prefix of text that fits into maxBytes, never splitting a character.
    static QString left(QStringView text, qsizetype maxBytes);

    // Index (in UTF-16 units) just past the prefix of text[from..] that is exactly `bytes`
    // long; -1 when the text is too short or the boundary falls inside a character.
    static qsizetype advance(QStringView text, qsizetype from, qsizetype bytes);

    // True when a cut at index does not split a surrogate pair.
    static bool isBoundary(QStringView text, qsizetype index);

    // The GBK bytes of text (code page 936, the ANSI code page of Chinese Windows), for
    // peers that speak it, such as the telephone switch. A character GBK lacks becomes "?".
    static QByteArray encode(QStringView text);
    // Text from GBK bytes: a sequence that is not GBK becomes U+FFFD, and half a character
    // at the end (a field cut short) is dropped.
    static QString decode(QByteArrayView bytes);
    // The longest prefix of GBK bytes that fits into maxBytes without splitting a
    // double-byte character.
    static QByteArray leftEncoded(const QByteArray& bytes, qsizetype maxBytes);
};

} // namespace kestrel
