/*
 * Builds outgoing frames and takes received message texts apart, working on byte arrays without
 * any I/O or shared state. On the way out, ComposeMessage joins kind, GUID and data, and
 * ComposeFrame wraps the result in head and tail. On the way in, Classify peels off the kind and
 * GUID lines and leaves the payload.
 */
#include "LQFrame.h"

#include <QUuid>

#include <utility>

namespace LQFrame {

namespace {
bool isTrimmed(char c)
{
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8 text
    // would lose its ends.
    return static_cast<unsigned char>(c) <= 32;
}

// Cuts the first line off text at position pos; returns the line without its CR LF / LF.
QByteArray takeLine(const QByteArray& text, qsizetype& pos)
{
    const qsizetype lf = text.indexOf('\n', pos);
    qsizetype end = lf < 0 ? text.size() : lf;
    const qsizetype next = lf < 0 ? text.size() : lf + 1;
    // The end > pos test keeps an empty line from looking at a byte before its own start.
    if (lf >= 0 && end > pos && text.at(end - 1) == '\r')
        --end;
    QByteArray line = text.mid(pos, end - pos);
    pos = next;
    return line;
}
} // namespace

QByteArray Trim(QByteArray text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmed(text.at(begin)))
        ++begin;
    while (end > begin && isTrimmed(text.at(end - 1)))
        --end;
    // The tail goes first because end counts from the original start; a blank text ends up empty.
    text.truncate(end);
    // Taking bytes off the front only moves the start of an unshared array.
    text.remove(0, begin);
    return text;
}

QByteArray NewCallGuid()
{
    return QUuid::createUuid().toByteArray(QUuid::WithBraces).toUpper();
}

bool ContainsMarkerLine(const QByteArray& text, bool atLineStart, bool atLineEnd)
{
    const QByteArray marker(EndMarker);
    qsizetype from = 0;
    while (true) {
        const qsizetype at = text.indexOf(marker, from);
        if (at < 0)
            return false;
        const bool startsLine = at == 0 ? atLineStart : text.at(at - 1) == '\n';
        const qsizetype after = at + marker.size();
        const bool endsLine =
            (after == text.size() && atLineEnd) ||
            (after < text.size() && text.at(after) == '\n') ||
            (after + 1 < text.size() && text.at(after) == '\r' && text.at(after + 1) == '\n');
        if (startsLine && endsLine)
            return true;
        // Moves on by one byte only, so a match in mid-line does not hide a later one.
        from = at + 1;
    }
}

QByteArray ComposeFrame(const QByteArray& text)
{
    const QByteArray body = Trim(text);
    QByteArray frame;
    // Head and tail take 106 + 42 = 148 bytes, so 160 spares a reallocation.
    frame.reserve(body.size() + 160);
    frame.append(FrameHead);
    frame.append(body);
    frame.append(FrameTail);
    return frame;
}

QByteArray ComposeMessage(const QByteArray& kind, const QByteArray& guid, const QByteArray& data)
{
    QByteArray text;
    text.reserve(kind.size() + guid.size() + data.size() + 4);
    text.append(kind).append(Crlf).append(guid).append(Crlf).append(data);
    return Trim(std::move(text));
}

TLQMessage Classify(QByteArray messageText)
{
    TLQMessage message;
    qsizetype pos = 0;
    const QByteArray kind = takeLine(messageText, pos);
    if (kind == RequestKind) {
        message.kind = TLQMessage::Kind::Request;
    } else if (kind == ResponseKind) {
        message.kind = TLQMessage::Kind::Response;
    } else {
        message.text = std::move(messageText);
        return message;
    }
    message.guid = takeLine(messageText, pos);
    // With nothing after the GUID line the payload stays empty, and a response gets no CR LF
    // either.
    if (pos >= messageText.size())
        return message;
    messageText.remove(0, pos);
    message.payload = std::move(messageText);
    if (message.kind == TLQMessage::Kind::Response)
        message.payload.append(Crlf);
    return message;
}

} // namespace LQFrame
