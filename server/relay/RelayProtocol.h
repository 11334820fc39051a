#pragma once

#include <QByteArray>
#include <QString>

// The relay server's messages and the tunnel's own: the fixed tags and the rules that tell
// the messages apart. Both ends of the tunnel (and the fake relay) share them.
namespace RelayProtocol {

inline constexpr char ServerLoginTag[] = "{AC9D42BC-86B3-4326-8486-389568A85709}";
inline constexpr char RelayLoginTag[] = "{1FF0E882-23BE-4CC2-9A3D-A4B14CA9BF44}";
inline constexpr char DataMarker[] = "{F900C97B-5C48-46D1-B3BC-6468635460A0}";
inline constexpr char CloseTag[] = "{4B90292E-A954-415A-B10F-7ED750FB9690}";
inline constexpr char KeepAlive[] = "{8E3CBBD9-7B3B-4E1D-BC66-AB17757B67FD} ";
inline constexpr char AcceptedCode[] = "2";
inline constexpr char RefusedCode[] = "1";

// Relay status codes as the main window shows them.
enum RelayStatus
{
    StatusAccountRefused = 0,
    StatusConnected = 1,
    StatusConnectFailed = 2
};
// "连接中转服务器失败！中转帐号无效！", "连接中转服务器成功！", "连接中转服务器失败！"; empty for
// any other value.
QString RelayStatusText(int status);

struct Message
{
    enum class Kind
    {
        Ignored,
        ServerLoginAnswer, // code
        SessionAnnounced,  // sessionId
        Data,              // sessionId, payload
        SessionClosed      // sessionId
    };
    Kind kind = Kind::Ignored;
    QByteArray code;
    QByteArray sessionId;
    QByteArray payload;
};

// Classifies one message from the relay server. Tunnelled data is recognised first, by its
// last line, so a payload that begins with a tag still goes to its session; then the login
// answer and the announcement by their first field; then a close by its last line.
Message Classify(const QByteArray& text);

// The text of the tunnel's own messages.
QByteArray ServerLogin(const QString& user, const QString& password);
QByteArray Tunnelled(const QByteArray& message, const QByteArray& sessionId);
QByteArray Closed(const QByteArray& sessionId);
QByteArray Announcement(const QByteArray& sessionId);
QByteArray ServerLoginAnswer(bool accepted);
// The client's login (tag, user, password, its own fresh key) and the relay's answer to it.
QByteArray ClientLogin(const QString& user, const QString& password, const QByteArray& key);
QByteArray ClientLoginAnswer(bool accepted);

// A message cut at its last two line breaks: the text before, the second-last line, the
// last line. False when it has fewer than two lines.
bool SplitLastLines(const QByteArray& text, QByteArray* head, QByteArray* secondLast,
                    QByteArray* last);

} // namespace RelayProtocol
