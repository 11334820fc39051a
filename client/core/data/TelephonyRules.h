#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// The rules of the client's telephony as plain functions: the incoming-call notice, the
// do-not-disturb request, and the recording search with its answer. The main window, the
// customer windows, the contact-record editor and the call statistics share them.
namespace TelephonyRules {

// The notice kinds kept in the notice's Tag.
enum NoticeKind
{
    ContactNotice = 0,
    CustomerNotice = 1,
    NewCallerNotice = 2,
};

struct CallNotice
{
    QString title;
    QString message;
    int tag = NewCallerNotice;
};

// The notice of a call datagram (types 10, 11, 12): name is the customer's (10) or the
// contact person's (11) as the caller's query returned it, empty when the user may not see
// him; area is province and city, empty when unknown.
CallNotice callNotice(int type, const QString& name, const QString& phone, const QString& area);

// The caller's number inside a notice text: between its first ":" and its first ";".
QString callerNumber(const QString& message);

// The datagram that switches do-not-disturb on (25) or off (24): a call record holding only
// the user's own extension.
QByteArray noDisturbDatagram(bool on, const QString& extension);
// The text the information dialog shows for a do-not-disturb answer (26).
QString noDisturbResultText(qint32 value);

// The recording server's search for the recording of one call: an outgoing call ("已拔电话")
// went from the extension to the number, any other came from the number to the extension;
// the recording started within a minute of the call's time, both bounds included.
QString recordingQuery(const QString& callType, const QString& extension, const QString& number,
                       const QDateTime& callTime);
// The call time as the call record keeps it ("yyyy-MM-dd hh:mm:ss").
QDateTime callRecordTime(const QString& text);

// The recording's path from a search answer: its third line less the last character;
// nullopt when the answer has fewer than four lines (no recording).
std::optional<QString> recordingPath(const QString& answer);
// The address at which the recording server hands out the file.
QString recordingUrl(const QString& server, const QString& path);

} // namespace TelephonyRules
