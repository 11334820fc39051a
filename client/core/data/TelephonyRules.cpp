/*
 * Builds and reads the strings of the telephony functions: notice texts, do-not-disturb datagrams,
 * the recording search and the path taken from its answer. The functions keep no state and are
 * tied together by text formats instead: callerNumber reads back what callNotice writes, and
 * recordingPath supplies the path that recordingUrl turns into an address.
 */
#include "TelephonyRules.h"

#include <TelephonyDatagram.h>

#include <QStringList>

namespace TelephonyRules {
namespace {

// Doubling keeps an embedded quote inside the SQL literal: O'Neil becomes 'O''Neil'.
QString quoted(const QString& text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

QString dateLiteral(const QDateTime& time)
{
    return QLatin1Char('#') + time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) +
           QLatin1Char('#');
}

} // namespace

CallNotice callNotice(int type, const QString& name, const QString& phone, const QString& area)
{
    CallNotice n;
    QString number = phone;
    switch (type) {
    case kestrel::telephony::CustomerCall:
        n.message = QStringLiteral("客户") + name + QStringLiteral("来电");
        n.title = QStringLiteral("点击打开客户的资料!");
        n.tag = CustomerNotice;
        break;
    case kestrel::telephony::ContactCall:
        n.message = QStringLiteral("联系人") + name + QStringLiteral("来电");
        n.title = QStringLiteral("点击打开联系人的资料!");
        n.tag = ContactNotice;
        break;
    default:
        n.message = QStringLiteral("新客户来电");
        n.title = QStringLiteral("点击打开添加新客户的页面!");
        n.tag = NewCallerNotice;
        if (number.isEmpty())
            number = QStringLiteral("未知");
        break;
    }
    // callerNumber looks for this ASCII colon and semicolon around the number, so the two
    // functions must change together.
    n.message += QStringLiteral("\r\r来电号码:") + number + QLatin1Char(';');
    if (!area.isEmpty())
        n.message += QStringLiteral("\r\r来电地区:") + area;
    return n;
}

QString callerNumber(const QString& message)
{
    const qsizetype colon = message.indexOf(QLatin1Char(':'));
    const qsizetype semicolon = message.indexOf(QLatin1Char(';'));
    // A missing mark, or a semicolon ahead of the colon, gives an empty string. In "x:123;" the
    // marks stand at 1 and 5, so three characters are taken from index 2.
    if (colon < 0 || semicolon <= colon)
        return {};
    return message.mid(colon + 1, semicolon - colon - 1);
}

QByteArray noDisturbDatagram(bool on, const QString& extension)
{
    kestrel::telephony::TelCallRecord record;
    record.extension = extension;
    return kestrel::telephony::callDatagram(
        on ? kestrel::telephony::NoDisturbOn : kestrel::telephony::NoDisturbOff, record);
}

QString noDisturbResultText(qint32 value)
{
    return value == 1 ? QStringLiteral("设置成功") : QStringLiteral("设置失败");
}

QString recordingQuery(const QString& callType, const QString& extension, const QString& number,
                       const QDateTime& callTime)
{
    const bool outgoing = callType == u"已拔电话";
    const QString caller = outgoing ? extension : number;
    const QString called = outgoing ? number : extension;
    // The single arg call with four strings fills the markers in one pass, so a "%1" inside a
    // value is not replaced again. A call at 10:00:30 is searched from 09:59:30 to 10:01:30.
    return QStringLiteral("select shortDir + '/' + voiceFileName from Record_Table where "
                          "caller = %1 and called = %2 and starttime >= %3 and starttime <= %4")
        .arg(quoted(caller), quoted(called), dateLiteral(callTime.addSecs(-60)),
             dateLiteral(callTime.addSecs(60)));
}

QDateTime callRecordTime(const QString& text)
{
    // Cutting at 19 characters drops anything after the seconds, such as a fraction; text in
    // another format gives an invalid QDateTime.
    return QDateTime::fromString(text.trimmed().left(19), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

std::optional<QString> recordingPath(const QString& answer)
{
    QString text = answer;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Lines as a string list counts them: a closing line break starts no further line.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    const QStringList lines = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    if (lines.size() < 4)
        return std::nullopt;
    // chopped must not be asked for more characters than the line has, hence the qMin; an empty
    // third line gives an empty path, not nullopt.
    return lines.at(2).chopped(qMin<qsizetype>(1, lines.at(2).size()));
}

QString recordingUrl(const QString& server, const QString& path)
{
    return QStringLiteral("http://") + server + QStringLiteral(":8097/") + path;
}

} // namespace TelephonyRules
