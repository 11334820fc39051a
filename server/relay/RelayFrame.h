#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

// The remoting frame as the relay links carry it: five header lines, the message text and
// the end marker line, CR LF after each. Every relay message, control or tunnelled, is one
// such frame; the reader hands over each frame's text whatever its kind (pass-through).
namespace RelayFrame {

inline constexpr char EndMarker[] = "{E3C04630-FD33-4CA3-847D-4FE00AA8D2AC}";

// Removes characters with codes 0 to 32 at both ends.
QByteArray Trim(const QByteArray& text);
// The whole frame for one message text (trimmed).
QByteArray Compose(const QByteArray& text);

// Cuts frames out of a byte stream. A line or frame beyond its limit puts the reader into
// the failed state: the link must then be dropped.
class Reader
{
public:
    static constexpr qsizetype kMaxLine = 48 * 1024 * 1024;
    static constexpr qsizetype kMaxFrame = 64 * 1024 * 1024;

    bool feed(const QByteArray& data);
    bool hasMessage() const { return !m_messages.isEmpty(); }
    QByteArray takeMessage() { return m_messages.takeFirst(); }
    bool failed() const { return m_failed; }

private:
    void takeLine(QByteArray line);

    QByteArray m_partial;
    int m_headersLeft = 5;
    qsizetype m_frameBytes = 0;
    QByteArrayList m_lines;
    QByteArrayList m_messages;
    bool m_failed = false;
};

} // namespace RelayFrame
