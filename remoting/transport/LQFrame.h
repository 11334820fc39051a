#pragma once

#include <QByteArray>
#include <QByteArrayList>

// The remoting frame: five header lines, a kind line, a call-GUID line, the payload and the
// end marker, all 8-bit text lines ending in CR LF. These are the pure rules of writing and
// classifying a frame; TLQFrameReader cuts frames out of a byte stream.
namespace LQFrame {

inline constexpr char HeaderLine1[] = "HTTP/1.1 200 OK";
inline constexpr char HeaderLine2[] = "Connection: keep-alive";
inline constexpr char HeaderLine3[] = "Content-Type: text/html";
inline constexpr char HeaderLine4[] = "Content-Length: 4";
inline constexpr char HeaderLine5[] = "Server: LQTCPServer";
inline constexpr int HeaderLineCount = 5;
inline constexpr char RequestKind[] = "Request: From Hal-Vorn Remoting client";
inline constexpr char ResponseKind[] = "Response: From Hal-Vorn Remoting Server";
inline constexpr char EndMarker[] = "{E3C04630-FD33-4CA3-847D-4FE00AA8D2AC}";
inline constexpr char Crlf[] = "\r\n";
// What a frame writer puts before and after the message text: the five header lines, and the
// end marker line.
inline constexpr char FrameHead[] = "HTTP/1.1 200 OK\r\nConnection: keep-alive\r\n"
                                    "Content-Type: text/html\r\nContent-Length: 4\r\n"
                                    "Server: LQTCPServer\r\n";
inline constexpr char FrameTail[] = "\r\n{E3C04630-FD33-4CA3-847D-4FE00AA8D2AC}\r\n";

// Removes characters with codes 0 to 32 at both ends; a text of its own is cut in place.
QByteArray Trim(QByteArray text);

// A fresh call GUID in braced upper-case registry form (38 characters).
QByteArray NewCallGuid();

// True when some line of text (split at LF, a CR before the LF dropped) equals the end
// marker; such a text would end a frame early on the reader's side. For a part of a longer
// text, atLineStart / atLineEnd tell whether its first / last character begins / ends a line.
bool ContainsMarkerLine(const QByteArray& text, bool atLineStart = true, bool atLineEnd = true);

// The whole frame for one message text (kind, GUID and payload, or a raw notice's text):
// header lines, the trimmed text and the end marker joined with CR LF, trimmed, plus CR LF.
QByteArray ComposeFrame(const QByteArray& text);

// kind line, GUID line and payload joined with CR LF and trimmed.
QByteArray ComposeMessage(const QByteArray& kind, const QByteArray& guid, const QByteArray& data);

// A received message text split the way the receiver dispatches it.
struct TLQMessage
{
    enum class Kind
    {
        Request,
        Response,
        Notice
    };
    Kind kind = Kind::Notice;
    QByteArray guid;    // request and response: the call-GUID line
    QByteArray payload; // request: the lines after the GUID joined with CR LF;
                        // response: the payload lines, each followed by CR LF
    QByteArray text;    // notice: the whole message text
};

// Exact, case-sensitive compare of the first line against the two kinds. The payload is cut
// out of the text in place: a text of its own (moved in) of megabytes is not copied.
TLQMessage Classify(QByteArray messageText);

} // namespace LQFrame
