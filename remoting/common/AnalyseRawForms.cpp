#include "AnalyseRawForms.h"

#include <QRegularExpression>

namespace kestrel {

namespace {

QString day(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString quoted(const QString& text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

QString range(const QString& column, const QDate& from, const QDate& to)
{
    return column + QStringLiteral(">='") + day(from) + QStringLiteral("' and ") + column +
           QStringLiteral("<='") + day(to) + QLatin1Char('\'');
}

// Every date written "yyyy-MM-dd" between quotes, in text order.
QList<QDate> quotedDates(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("'(\\d{4}-\\d{2}-\\d{2})'"));
    QList<QDate> dates;
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        dates.append(QDate::fromString(it.next().captured(1), QStringLiteral("yyyy-MM-dd")));
    return dates;
}

// The user name of a serviceUser form: the literal between the fixed head and tail.
bool isServiceUserForm(const QString& text)
{
    if (text == AnalyseRawForms::serviceUser(QString()))
        return true;
    static const QString head = QStringLiteral("Cust_Service_UserList like '%");
    static const QString tail = QStringLiteral("%'");
    if (!text.startsWith(head) || !text.endsWith(tail) || text.size() < head.size() + tail.size())
        return false;
    QString inner = text.mid(head.size(), text.size() - head.size() - tail.size());
    // Inside the literal every quote comes doubled; undoing that must give the same form back.
    if (inner.isEmpty())
        return false;
    QString user = inner;
    user.replace(QStringLiteral("''"), QStringLiteral("'"));
    return AnalyseRawForms::serviceUser(user) == text;
}

} // namespace

QString AnalyseRawForms::followUpRange(const QDate& from, const QDate& to)
{
    return range(QStringLiteral("Cust_Keep_TrackDate"), from, to);
}

QString AnalyseRawForms::notContacted(const QDate& from, const QDate& to)
{
    const QString minDate = QStringLiteral(
        "(select min(Cust_Keep_TrackDate) from cust_keep where Cust_ID=cust.cust_id)");
    const QString maxDate = QStringLiteral(
        "(select max(Cust_Keep_TrackDate) from cust_keep where Cust_ID=cust.cust_id)");
    const QString f = QLatin1Char('\'') + day(from) + QLatin1Char('\'');
    const QString t = QLatin1Char('\'') + day(to) + QLatin1Char('\'');
    return QStringLiteral("((") + maxDate + QLatin1Char('<') + f + QStringLiteral(" and ") +
           minDate + QLatin1Char('<') + f + QStringLiteral(") or (") + maxDate + QLatin1Char('>') +
           t + QStringLiteral(" and ") + minDate + QLatin1Char('>') + t + QStringLiteral(") or (") +
           QStringLiteral(
               "(select count(cust_keep_id) from cust_keep where cust_id=cust.cust_id)<1") +
           QStringLiteral("))");
}

QString AnalyseRawForms::revisitRange(const QDate& from, const QDate& to)
{
    return range(QStringLiteral("Cust_ReVisit_Date"), from, to);
}

QString AnalyseRawForms::serviceRange(const QDate& from, const QDate& to)
{
    return range(QStringLiteral("Cust_Service_Date"), from, to);
}

QString AnalyseRawForms::serviceUser(const QString& userName)
{
    if (userName.isEmpty())
        return QStringLiteral("1=1");
    // The literal's own quotes are the fixed parts around the doubled name.
    const QString literal = quoted(QLatin1Char('%') + userName + QLatin1Char('%'));
    return QStringLiteral("Cust_Service_UserList like ") + literal;
}

bool AnalyseRawForms::isComposed(const QString& text)
{
    if (isServiceUserForm(text))
        return true;
    const QList<QDate> dates = quotedDates(text);
    if (dates.size() < 2 || !dates[0].isValid() || !dates[1].isValid())
        return false;
    // Recomposing from the dates found must give the very same text.
    const QDate from = dates[0];
    const QDate to = dates.size() == 4 ? dates[2] : dates[1];
    return text == followUpRange(from, to) || text == revisitRange(from, to) ||
           text == serviceRange(from, to) || text == notContacted(from, to);
}

} // namespace kestrel
