// The records of the fax-server messages and the rules that fill and check them.
#pragma once

#include "FaxGate.h"

#include <QByteArray>
#include <QString>
#include <ctime>

namespace faxgate {

constexpr quint32 kRecipientKindFax = 0;
constexpr quint32 kRecipientKindPhFax = 1;

// Digits and '-' only; an empty number passes.
bool isValidFaxNumber(const QByteArray& number);
// The last four characters are ".TIF", in any case.
bool hasTifExtension(const QByteArray& path);
// "SendFax\" + job number + "." + the last three characters of the path as written.
QByteArray remoteFaxName(const QByteArray& jobNumber, const QByteArray& localPath);
QByteArray remotePromptName(const QByteArray& jobNumber);

FaxTime makeUTime(time_t timeValue);
AdvancedJobInfo defaultJobInfo(time_t now);
// true when a is not later than b.
bool notLaterThan(const FaxTime& a, const FaxTime& b);

struct JobRecordInput
{
    QByteArray jobNumber;
    QByteArray remoteFile;
    quint32 recipientKind = kRecipientKindFax;
    quint32 recipientCount = 0;
    quint32 promptVoiceFlag = 0;
    FaxTime now{};
};
quint32 normalisedJobKind(quint32 kind);
quint32 normalisedOption36(quint32 value);
QByteArray buildServerJobRecord(const AdvancedJobInfo& info, const JobRecordInput& in);

// Login records of REQ_SERVER_AUTH and REQ_SERVER_AUTHEX (38 bytes each).
QByteArray authRecord(const QByteArray& user, const QByteArray& extension,
                      const QByteArray& password);
QByteArray authExRecord(const QByteArray& user, const QByteArray& password);

struct FtpAccess
{
    QByteArray user;
    QByteArray password;
    quint32 port = 0;
};
QByteArray stripFiller(const QByteArray& text, qint32 position, const QByteArray& filler);
FtpAccess parseFtpAccessInfo(const QByteArray& record);

// The part of a name behind its last '\' (the whole name when there is none).
QByteArray namePartAfterBackslash(const QByteArray& name);
// The name reduced to a bare file name that cannot leave the folder it is written to: the part
// behind the last '/' or '\'; empty when nothing usable remains ("", ".", "..").
QString bareFileName(const QByteArray& name);

} // namespace faxgate
