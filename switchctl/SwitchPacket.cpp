/*
 * Builds, checks and reads the switch's frames as plain byte arrays. A sender starts with
 * makeFrame, writes the body at fixed offsets and calls FillPackSum last, because a later write
 * would make the sum wrong; a receiver runs CheckPackSum and then reads fields by offset. The
 * functions share no state.
 */
#include "SwitchPacket.h"

#include <GbkText.h>

namespace SwitchPacket {

QByteArray BuildPackHead()
{
    QByteArray head(HeaderSize, '\0');
    for (int i = 0; i < 4; ++i)
        head[i] = Sync[i];
    return head;
}

QByteArray makeFrame(qint16 typeCode, qint16 lineId, int totalLength)
{
    QByteArray frame = BuildPackHead();
    // A length below 12 still yields a whole header, while the length field keeps the number
    // passed in.
    frame.resize(qMax(totalLength, HeaderSize), '\0');
    writeI16(frame, TypeCodeOffset, typeCode);
    writeI16(frame, LineIdOffset, lineId);
    writeI16(frame, LengthOffset, static_cast<qint16>(totalLength));
    return frame;
}

void FillPackSum(QByteArray& frame)
{
    if (frame.size() <= ChecksumOffset)
        return;
    // Summing starts at offset 6, so bytes 4 and 5 are left out; byte 5 has to stay zero, because
    // CheckPackSum counts it.
    unsigned sum = 0;
    for (int i = TypeCodeOffset; i < frame.size(); ++i)
        sum += static_cast<quint8>(frame.at(i));
    // A sum of 300 leaves 44 and stores 212, which brings the total to 512, a multiple of 256. The
    // outer modulo turns 256 into 0 when the sum already divides evenly.
    frame[ChecksumOffset] = static_cast<char>((256 - sum % 256) % 256);
}

bool CheckPackSum(const QByteArray& frame)
{
    if (frame.size() <= ChecksumOffset)
        return false;
    unsigned sum = 0;
    for (int i = ChecksumOffset; i < frame.size(); ++i)
        sum += static_cast<quint8>(frame.at(i));
    return sum % 256 == 0;
}

quint8 readU8(const QByteArray& frame, int offset)
{
    if (offset < 0 || offset >= frame.size())
        return 0;
    return static_cast<quint8>(frame.at(offset));
}

quint16 readU16(const QByteArray& frame, int offset)
{
    // Bytes C2 01 give 0x01C2, which is 450. If only the low byte lies in the frame, the high one
    // counts as 0.
    return static_cast<quint16>(readU8(frame, offset) | (readU8(frame, offset + 1) << 8));
}

qint16 readI16(const QByteArray& frame, int offset)
{
    return static_cast<qint16>(readU16(frame, offset));
}

void writeI16(QByteArray& frame, int offset, qint16 value)
{
    // Both bytes must fit, or the frame is left unchanged without any report.
    if (offset < 0 || offset + 2 > frame.size())
        return;
    const auto u = static_cast<quint16>(value);
    frame[offset] = static_cast<char>(u & 0xFF);
    frame[offset + 1] = static_cast<char>(u >> 8);
}

QString readText(const QByteArray& frame, int offset, int width)
{
    if (offset < 0 || offset >= frame.size() || width <= 0)
        return {};
    const int end = qMin<qsizetype>(frame.size(), qsizetype(offset) + width);
    int stop = offset;
    while (stop < end && frame.at(stop) != '\0')
        ++stop;
    return kestrel::GbkText::decode(QByteArrayView(frame.constData() + offset, stop - offset))
        .trimmed();
}

QByteArray textBytes(const QString& text)
{
    return kestrel::GbkText::encode(text);
}

QByteArray textBytes(const QString& text, int maxBytes)
{
    return kestrel::GbkText::leftEncoded(textBytes(text), maxBytes);
}

bool writeBytes(QByteArray& frame, int offset, int width, const QByteArray& bytes)
{
    if (bytes.size() > width || offset < 0 || offset + bytes.size() > frame.size())
        return false;
    // Bytes of the field beyond the given ones keep their content, which is zero in a frame fresh
    // from makeFrame.
    for (int i = 0; i < bytes.size(); ++i)
        frame[offset + i] = bytes.at(i);
    return true;
}

QString FirstNulField(const QString& text)
{
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    return nul < 0 ? text : text.left(nul);
}

qint16 typeCode(const QByteArray& frame)
{
    return readI16(frame, TypeCodeOffset);
}

qint16 lineId(const QByteArray& frame)
{
    return readI16(frame, LineIdOffset);
}

quint16 totalLength(const QByteArray& frame)
{
    return readU16(frame, LengthOffset);
}

qint16 subTypeCode(const QByteArray& frame)
{
    return readI16(frame, SubTypeOffset);
}

QString receiveDump(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size() * 5);
    for (char c : bytes) {
        const auto b = static_cast<quint8>(c);
        out += QStringLiteral("0x");
        // Only 0 to 9 are padded: 9 becomes 0x09, but 10 becomes 0xA.
        if (b < 10)
            out += QLatin1Char('0');
        out += QString::number(b, 16).toUpper();
        out += QLatin1Char(' ');
    }
    return out;
}

QString plainDump(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size() * 5);
    for (char c : bytes) {
        out += QStringLiteral("0x");
        out += QString::number(static_cast<quint8>(c), 16).toUpper();
        out += QLatin1Char(' ');
    }
    return out;
}

} // namespace SwitchPacket
