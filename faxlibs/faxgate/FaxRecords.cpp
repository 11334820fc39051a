/*
 * Fills and reads the fixed-size records exchanged with the fax server, and holds the small rules
 * for numbers, names and times that go into them. Job data starts from defaultJobInfo(), and
 * buildServerJobRecord() later normalises it and writes it field by field at fixed offsets. In the
 * other direction parseFtpAccessInfo() cuts a received record into login data. The functions keep
 * no state, so they can be called in any order.
 */
#include "FaxRecords.h"

#include "FaxWire.h"

#include <cstddef>
#include <cstring>
#include <tuple>

namespace faxgate {

// These offsets pin the memory layout of the public structures: inserting, resizing or reordering
// a member before one of them stops the build instead of silently shifting the fields.
static_assert(offsetof(AdvancedJobInfo, option36) == 36);
static_assert(offsetof(AdvancedJobInfo, wantedSendTime) == 40);
static_assert(offsetof(AdvancedJobInfo, option52) == 52);
static_assert(offsetof(AdvancedJobInfo, text60) == 60);
static_assert(offsetof(AdvancedJobInfo, option160) == 160);
static_assert(offsetof(AdvancedJobInfo, promptVoice) == 164);
static_assert(offsetof(AdvancedJobInfo, promptVoiceFile) == 168);
static_assert(offsetof(AdvancedJobInfo, option408) == 408);
static_assert(offsetof(AdvancedJobInfo, text428) == 428);
static_assert(offsetof(AdvancedJobInfo, text432) == 432);
static_assert(offsetof(PhFaxRecipient, recipientName) == 28);
static_assert(offsetof(PhFaxRecipient, recipientNote) == 80);
static_assert(offsetof(RecvTask, fileName) == 164);
static_assert(offsetof(UserSetting, text) == 8);

bool isValidFaxNumber(const QByteArray& number)
{
    for (const char c : number) {
        if (!((c >= '0' && c <= '9') || c == '-'))
            return false;
    }
    return true;
}

bool hasTifExtension(const QByteArray& path)
{
    return path.size() >= 4 && path.right(4).toUpper() == ".TIF";
}

QByteArray remoteFaxName(const QByteArray& jobNumber, const QByteArray& localPath)
{
    return "SendFax\\" + jobNumber + "." + localPath.right(3);
}

QByteArray remotePromptName(const QByteArray& jobNumber)
{
    return "SendFax\\Prompt_" + jobNumber + ".wav";
}

FaxTime makeUTime(time_t timeValue)
{
    tm local{};
    localtime_r(&timeValue, &local);
    // tm counts years from 1900 and months from 0, so tm_year 124 with tm_mon 0 becomes year 2024,
    // month 1. The result is in the local time zone of this machine.
    return FaxTime{
        static_cast<uint16_t>(local.tm_year + 1900), static_cast<uint16_t>(local.tm_mon + 1),
        static_cast<uint16_t>(local.tm_mday),        static_cast<uint16_t>(local.tm_hour),
        static_cast<uint16_t>(local.tm_min),         static_cast<uint16_t>(local.tm_sec)};
}

AdvancedJobInfo defaultJobInfo(time_t now)
{
    AdvancedJobInfo info;
    // Clears the texts and numbers in one go, so that only the fields whose default is not zero
    // need setting below.
    std::memset(&info, 0, sizeof info);
    info.jobKind = 1;
    info.wantedSendTime = makeUTime(now);
    info.option52 = 18;
    info.option412 = info.option416 = info.option420 = info.option424 = -1;
    return info;
}

bool notLaterThan(const FaxTime& a, const FaxTime& b)
{
    // The tuples compare from year down to second, and a later field counts only when those before
    // it are equal: 2024-12-31 is before 2025-01-01 although its month and day are larger. Equal
    // times give true.
    return std::tie(a.year, a.month, a.day, a.hour, a.minute, a.second) <=
           std::tie(b.year, b.month, b.day, b.hour, b.minute, b.second);
}

quint32 normalisedJobKind(quint32 kind)
{
    return kind == 1 || kind == 2 ? kind : 1;
}

quint32 normalisedOption36(quint32 value)
{
    return value <= 3 ? value : 0;
}

// Writes six 16-bit fields, 12 bytes in all, so a time put at 184 ends just before the field at
// 196.
static void putTime(QByteArray& record, int offset, const FaxTime& t)
{
    putU16(record, offset, t.year);
    putU16(record, offset + 2, t.month);
    putU16(record, offset + 4, t.day);
    putU16(record, offset + 6, t.hour);
    putU16(record, offset + 8, t.minute);
    putU16(record, offset + 10, t.second);
}

// The offsets are the layout of the 400-byte record and do not follow those of AdvancedJobInfo.
// Texts go through textOf() first, so a field filled to its last byte without a zero is not read
// beyond its end.
QByteArray buildServerJobRecord(const AdvancedJobInfo& info, const JobRecordInput& in)
{
    QByteArray r(kServerJobRecordSize, '\0');
    putText(r, 0, 16, in.jobNumber);
    putText(r, 16, 28, textOf(info.text8, sizeof info.text8));
    putU32(r, 44, info.option4);
    putText(r, 48, kRemoteNameSize, in.remoteFile);
    putU32(r, 168, normalisedJobKind(info.jobKind));
    putU32(r, 172, in.recipientKind);
    putU32(r, 176, normalisedOption36(info.option36));
    // A wanted time that is now or already past means sending at once: the flag becomes 1 and the
    // record carries the current time. With now 10:00, a wish for 09:30 is sent as 10:00 with flag
    // 1, one for 11:00 stays 11:00 with flag 0.
    const bool sendNow = notLaterThan(info.wantedSendTime, in.now);
    putU32(r, 180, sendNow ? 1 : 0);
    putTime(r, 184, sendNow ? in.now : info.wantedSendTime);
    putU32(r, 196, in.recipientCount);
    putU32(r, 200, info.option52);
    putU32(r, 204, info.option56);
    putText(r, 208, 100, textOf(info.text60, sizeof info.text60));
    putU32(r, 308, info.option160);
    putU32(r, 312, in.promptVoiceFlag);
    putU32(r, 316, info.option408);
    putU32(r, 320, static_cast<quint32>(info.option412));
    putU32(r, 324, static_cast<quint32>(info.option416));
    putU32(r, 328, static_cast<quint32>(info.option420));
    putU32(r, 332, static_cast<quint32>(info.option424));
    // Four bytes including the closing zero, so at most three characters go out.
    putText(r, 336, 4, textOf(info.text428, sizeof info.text428));
    putText(r, 340, 60, textOf(info.text432, sizeof info.text432));
    return r;
}

QByteArray authRecord(const QByteArray& user, const QByteArray& extension,
                      const QByteArray& password)
{
    // The fields take 12 + 5 + 21 = 38 bytes. Each keeps one byte for its zero, so longer values
    // are cut to 11, 4 and 20 bytes.
    QByteArray r(38, '\0');
    putText(r, 0, 12, user);
    putText(r, 12, 5, extension);
    putText(r, 17, 21, password);
    return r;
}

QByteArray authExRecord(const QByteArray& user, const QByteArray& password)
{
    QByteArray r(38, '\0');
    // The user takes the room of both user and extension (12 + 5 = 17), which leaves the password
    // at the same offset as in authRecord().
    putText(r, 0, 17, user);
    putText(r, 17, 21, password);
    return r;
}

// Takes filler.size() bytes out at the position; the bytes removed are not compared with the
// filler. "abXYcd" with position 2 and filler "XY" gives "abcd". A position outside the text
// leaves it unchanged.
QByteArray stripFiller(const QByteArray& text, qint32 position, const QByteArray& filler)
{
    if (position < 0 || position > text.size())
        return text;
    return text.left(position) + text.mid(qsizetype(position) + filler.size());
}

FtpAccess parseFtpAccessInfo(const QByteArray& record)
{
    const qint32 position = getI32(record, 0);
    const QByteArray filler = getText(record, 4, 16);
    FtpAccess access;
    // User and password share one position and one filler. In a record that is too short, the
    // absent fields come out as empty texts and port 0.
    access.user = stripFiller(getText(record, 20, 40), position, filler);
    access.password = stripFiller(getText(record, 60, 40), position, filler);
    access.port = getU32(record, 100);
    return access;
}

QByteArray namePartAfterBackslash(const QByteArray& name)
{
    const qsizetype slash = name.lastIndexOf('\\');
    return slash < 0 ? name : name.mid(slash + 1);
}

QString bareFileName(const QByteArray& name)
{
    qsizetype cut = -1;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name[i] == '/' || name[i] == '\\')
            cut = i;
    }
    // Trimming comes before the check, so that " .. " is refused as well. "a/b\c.tif" gives
    // "c.tif", while "a/" leaves nothing and gives an empty name.
    const QString bare = QString::fromUtf8(name.mid(cut + 1)).trimmed();
    if (bare.isEmpty() || bare == QLatin1String(".") || bare == QLatin1String(".."))
        return {};
    return bare;
}

} // namespace faxgate
