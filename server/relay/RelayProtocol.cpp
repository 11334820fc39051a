/*
 * Builds and recognises the tunnel's text messages. Logins, their answers and announcements start
 * with a tag and split their fields by commas, while tunnelled data and closes carry theirs on the
 * last line, below the session id. Classify therefore looks at both ends of a text, and one that
 * fits no rule stays Ignored.
 */
#include "RelayProtocol.h"

#include "RelayFrame.h"

namespace RelayProtocol {

QString RelayStatusText(int status)
{
    switch (status) {
    case StatusAccountRefused:
        return QStringLiteral("连接中转服务器失败！中转帐号无效！");
    case StatusConnected:
        return QStringLiteral("连接中转服务器成功！");
    case StatusConnectFailed:
        return QStringLiteral("连接中转服务器失败！");
    default:
        return {};
    }
}

namespace {

QByteArray lastLineOf(const QByteArray& text, qsizetype* start)
{
    qsizetype lf = text.lastIndexOf('\n');
    *start = lf;
    QByteArray line = text.mid(lf + 1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

// Field 0 is the tag, so for "tag,2" index 1 gives "2". A missing field gives an empty array.
QByteArray field(const QByteArray& text, int index)
{
    const QByteArrayList parts = text.split(',');
    return index < parts.size() ? RelayFrame::Trim(parts.at(index)) : QByteArray();
}

} // namespace

// Cuts from the end, so the head may hold line breaks of its own. "a\r\nb\r\nc" gives c, b and the
// head "a\r": that CR stays on the head, and Classify trims it. Two lines give an empty head and
// true; with a single line only last is set.
bool SplitLastLines(const QByteArray& text, QByteArray* head, QByteArray* secondLast,
                    QByteArray* last)
{
    qsizetype lastStart = 0;
    *last = lastLineOf(text, &lastStart);
    if (lastStart < 0)
        return false;
    QByteArray rest = text.left(lastStart);
    if (rest.endsWith('\r'))
        rest.chop(1);
    qsizetype secondStart = 0;
    *secondLast = lastLineOf(rest, &secondStart);
    *head = secondStart < 0 ? QByteArray() : rest.left(secondStart);
    return true;
}

Message Classify(const QByteArray& text)
{
    Message m;
    QByteArray head, secondLast, last;
    const bool twoLines = SplitLastLines(text, &head, &secondLast, &last);
    if (twoLines && last == DataMarker) {
        m.kind = Message::Kind::Data;
        m.sessionId = RelayFrame::Trim(secondLast);
        m.payload = RelayFrame::Trim(head);
        return m;
    }
    if (text.startsWith(ServerLoginTag)) {
        m.kind = Message::Kind::ServerLoginAnswer;
        m.code = field(text, 1);
        return m;
    }
    if (text.startsWith(RelayLoginTag)) {
        m.kind = Message::Kind::SessionAnnounced;
        m.sessionId = field(text, 1);
        return m;
    }
    if (twoLines && last == CloseTag) {
        m.kind = Message::Kind::SessionClosed;
        m.sessionId = RelayFrame::Trim(secondLast);
    }
    return m;
}

QByteArray ServerLogin(const QString& user, const QString& password)
{
    // The tag is made a QByteArray first, since adding a char to a char array would be pointer
    // arithmetic.
    return QByteArray(ServerLoginTag) + ',' + user.toUtf8() + ',' + password.toUtf8();
}

// Classify undoes this layout from the end, so the message may span several lines, but blanks at
// its two ends are trimmed away there.
QByteArray Tunnelled(const QByteArray& message, const QByteArray& sessionId)
{
    return message + "\r\n" + sessionId + "\r\n" + DataMarker;
}

QByteArray Closed(const QByteArray& sessionId)
{
    return sessionId + "\r\n" + CloseTag;
}

QByteArray Announcement(const QByteArray& sessionId)
{
    return QByteArray(RelayLoginTag) + ',' + sessionId;
}

QByteArray ServerLoginAnswer(bool accepted)
{
    return QByteArray(ServerLoginTag) + ',' + (accepted ? AcceptedCode : RefusedCode);
}

QByteArray ClientLogin(const QString& user, const QString& password, const QByteArray& key)
{
    return QByteArray(RelayLoginTag) + ',' + user.toUtf8() + ',' + password.toUtf8() + ',' + key;
}

// Shares its tag and form with Announcement, so the text alone does not tell them apart: Classify
// reads either as SessionAnnounced.
QByteArray ClientLoginAnswer(bool accepted)
{
    return QByteArray(RelayLoginTag) + ',' + (accepted ? AcceptedCode : RefusedCode);
}

} // namespace RelayProtocol
