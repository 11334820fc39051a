/*
 * Measures, cuts and converts text by the bytes it takes in GBK. The functions on UTF-16 text add
 * up unitWidth for each code unit and keep surrogate pairs whole, while leftEncoded works on bytes
 * already encoded and keeps double-byte characters whole.
 */
#include "GbkText.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace kestrel {

qsizetype GbkText::byteLength(QStringView text)
{
    qsizetype bytes = 0;
    for (QChar unit : text)
        bytes += unitWidth(unit);
    return bytes;
}

// Both ends of the text, and positions outside it, count as boundaries; the early return also
// keeps the two index reads in range.
bool GbkText::isBoundary(QStringView text, qsizetype index)
{
    if (index <= 0 || index >= text.size())
        return true;
    return !(text[index - 1].isHighSurrogate() && text[index].isLowSurrogate());
}

QString GbkText::left(QStringView text, qsizetype maxBytes)
{
    qsizetype bytes = 0;
    qsizetype end = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        qsizetype next = i + 1;
        // Takes a surrogate pair as one step, so it is kept or dropped together; a lone surrogate
        // is a step of its own.
        if (text[i].isHighSurrogate() && next < text.size() && text[next].isLowSurrogate())
            ++next;
        qsizetype width = 0;
        for (qsizetype k = i; k < next; ++k)
            width += unitWidth(text[k]);
        if (bytes + width > maxBytes)
            break;
        bytes += width;
        end = next;
        i = next;
    }
    return text.left(end).toString();
}

// Returns the index reached after exactly the given number of bytes. The result is -1 when the
// text ends first or the count stops inside a character.
qsizetype GbkText::advance(QStringView text, qsizetype from, qsizetype bytes)
{
    if (from < 0 || from > text.size() || bytes < 0)
        return -1;
    qsizetype i = from;
    qsizetype counted = 0;
    while (counted < bytes) {
        if (i >= text.size())
            return -1;
        counted += unitWidth(text[i]);
        ++i;
    }
    if (counted != bytes || !isBoundary(text, i))
        return -1;
    return i;
}

namespace {

// Qt reaches code page 936 through ICU under the name "GBK" (the same table as Windows,
// 0x80 being the euro sign).
constexpr const char* kGbkName = "GBK";

// A byte that opens a double-byte GBK character; everything else stands alone.
bool isLeadByte(char byte)
{
    // Plain char may be signed, in which case lead bytes would be negative and fail the range
    // test.
    const auto b = static_cast<quint8>(byte);
    return b >= 0x81 && b <= 0xFE;
}

} // namespace

QByteArray GbkText::encode(QStringView text)
{
    QStringEncoder encoder(kGbkName);
    Q_ASSERT(encoder.isValid());
    return encoder.encode(text);
}

QString GbkText::decode(QByteArrayView bytes)
{
    QStringDecoder decoder(kGbkName);
    Q_ASSERT(decoder.isValid());
    return decoder.decode(bytes);
}

// Walks from the start because a trail byte can look like a lead byte. For B0 A1 41, a limit of 1
// gives nothing, 2 gives B0 A1 and 3 gives everything. A lead byte without its partner at the end
// is dropped.
QByteArray GbkText::leftEncoded(const QByteArray& bytes, qsizetype maxBytes)
{
    qsizetype end = 0;
    while (end < bytes.size()) {
        const qsizetype next = end + (isLeadByte(bytes.at(end)) ? 2 : 1);
        if (next > maxBytes || next > bytes.size())
            break;
        end = next;
    }
    return bytes.left(end);
}

} // namespace kestrel
