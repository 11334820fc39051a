#include "AnalyseRawForms.h"

#include <QRegularExpression>

namespace kestrel {

namespace {

QString day(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString doubledQuotes(const QString& text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return doubled;
}

QString range(const QString& column, const QDate& from, const QDate& to)
{
    return column + QStringLiteral(">='") + day(from) + QStringLiteral("' and ") + column +
           QStringLiteral("<='") + day(to) + QLatin1Char('\'');
}

bool isSqlite(int dbKind)
{
    return dbKind == 0;
}

// A literal form: a fixed head, the user's text with its quotes doubled, a fixed tail; an
// empty text gives a fixed text of its own.
struct LiteralForm
{
    QLatin1StringView head;
    QLatin1StringView tail;
    QLatin1StringView whenEmpty;

    QString compose(const QString& text) const
    {
        if (text.isEmpty())
            return whenEmpty;
        return head + doubledQuotes(text) + tail;
    }

    bool isComposed(const QString& text) const
    {
        if (text == whenEmpty)
            return true;
        if (text.size() <= head.size() + tail.size() || !text.startsWith(head) ||
            !text.endsWith(tail))
            return false;
        // Undoing the doubling and composing again must give the very same text: a lone
        // quote (one that would end the literal) does not survive the round trip.
        QString inner = text.mid(head.size(), text.size() - head.size() - tail.size());
        inner.replace(QStringLiteral("''"), QStringLiteral("'"));
        return compose(inner) == text;
    }
};

const LiteralForm kServiceUser{QLatin1StringView("Cust_Service_UserList like '%"),
                               QLatin1StringView("%'"), QLatin1StringView("1=1")};
const LiteralForm kProductName{QLatin1StringView(" and Sale_Order_Detail.Product_Name='"),
                               QLatin1StringView("'"), QLatin1StringView("")};

// Every date written "yyyy-MM-dd" between quotes, in text order.
QList<QDate> quotedDates(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("'(\\d{4}-\\d{2}-\\d{2})'"));
    QList<QDate> dates;
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        dates.append(QDate::fromString(it.next().captured(1), QStringLiteral("yyyy-MM-dd")));
    return dates;
}

// The labels of a date column held as "yyyy-MM-dd" text. An empty date gives no label
// (null) in the week and quarter texts of both dialects.
QString weekLabel(const QString& column, int dbKind)
{
    const QString c = column;
    if (isSqlite(dbKind))
        return QStringLiteral("(substr(%1,1,4) || '年，第' || substr('0' || "
                              "((cast(strftime('%j',%1) as integer) + "
                              "cast(strftime('%w',substr(%1,1,4) || '-01-01') as integer) - 1) "
                              "/ 7 + 1),-2) || '周')")
            .arg(c);
    return QStringLiteral("(substr(%1,1,4) || '年，第' || lpad(cast("
                          "(cast(extract(doy from cast(nullif(%1,'') as date)) as integer) + "
                          "cast(extract(dow from cast(nullif(substr(%1,1,4),'') || '-01-01' as "
                          "date)) as integer) - 1) / 7 + 1 as varchar),2,'0') || '周')")
        .arg(c);
}

// Month, quarter and year are plain text functions that both dialects share.
QString monthLabel(const QString& column)
{
    return QStringLiteral("(substr(%1,1,4) || '年，第' || substr(%1,6,2) || '月份')").arg(column);
}

QString quarterLabel(const QString& column)
{
    return QStringLiteral("(substr(%1,1,4) || '年，第' || cast((cast(nullif(substr(%1,6,2),'') "
                          "as integer) + 2) / 3 as varchar(1)) || '季度')")
        .arg(column);
}

QString yearLabel(const QString& column)
{
    return QStringLiteral("(substr(%1,1,4) || '年')").arg(column);
}

const QString kSaleDate = QStringLiteral("Sale_Order.Sale_Order_Date");
const QString kContractDate = QStringLiteral("Cust_Contract_InureDate");

using DatedFn = QString (*)(const QDate&, const QDate&);
using LiteralFn = QString (*)(const QString&);
using FixedFn = QString (*)(int);

struct NamedForm
{
    QLatin1StringView name;
    DatedFn dated = nullptr;
    LiteralFn literal = nullptr;
    const LiteralForm* literalForm = nullptr;
    FixedFn fixed = nullptr;
};

const NamedForm kForms[] = {
    {QLatin1StringView("followUpRange"), &AnalyseRawForms::followUpRange},
    {QLatin1StringView("notContacted"), &AnalyseRawForms::notContacted},
    {QLatin1StringView("revisitRange"), &AnalyseRawForms::revisitRange},
    {QLatin1StringView("serviceRange"), &AnalyseRawForms::serviceRange},
    {QLatin1StringView("serviceUser"), nullptr, &AnalyseRawForms::serviceUser, &kServiceUser},
    {QLatin1StringView("productName"), nullptr, &AnalyseRawForms::productName, &kProductName},
    {QLatin1StringView("salesWeek"), nullptr, nullptr, nullptr, &AnalyseRawForms::salesWeek},
    {QLatin1StringView("salesMonth"), nullptr, nullptr, nullptr, &AnalyseRawForms::salesMonth},
    {QLatin1StringView("contractWeek"), nullptr, nullptr, nullptr, &AnalyseRawForms::contractWeek},
    {QLatin1StringView("contractMonth"), nullptr, nullptr, nullptr,
     &AnalyseRawForms::contractMonth},
    {QLatin1StringView("contractQuarter"), nullptr, nullptr, nullptr,
     &AnalyseRawForms::contractQuarter},
    {QLatin1StringView("contractYear"), nullptr, nullptr, nullptr, &AnalyseRawForms::contractYear},
    {QLatin1StringView("channelMonth"), nullptr, nullptr, nullptr, &AnalyseRawForms::channelMonth},
};

const NamedForm* formNamed(const QString& name)
{
    for (const NamedForm& form : kForms) {
        if (form.name == name)
            return &form;
    }
    return nullptr;
}

bool isComposedAs(const NamedForm& form, const QString& text)
{
    if (form.dated) {
        // Recomposing from the first and the last date found must give the very same text.
        const QList<QDate> dates = quotedDates(text);
        return dates.size() >= 2 && dates.first().isValid() && dates.last().isValid() &&
               text == form.dated(dates.first(), dates.last());
    }
    if (form.literalForm)
        return form.literalForm->isComposed(text);
    // A label text: either dialect's, whichever database the query runs on.
    return text == form.fixed(0) || text == form.fixed(1);
}

} // namespace

QString AnalyseRawForms::followUpRange(const QDate& from, const QDate& to)
{
    return range(QStringLiteral("Cust_Keep_TrackDate"), from, to);
}

QString AnalyseRawForms::notContacted(const QDate& from, const QDate& to)
{
    // One pass over the customer's contact records through (Cust_ID, Cust_Keep_TrackDate)
    // instead of separate first-date, last-date and count lookups. The last date before the
    // period means all lie before it, the first date after it all lie after it; records
    // without a date count as records but give no date, as they did with min and max.
    return QStringLiteral("(select count(cust_keep_id)<1 or max(Cust_Keep_TrackDate)<'") +
           day(from) + QStringLiteral("' or min(Cust_Keep_TrackDate)>'") + day(to) +
           QStringLiteral("' from cust_keep where Cust_ID=cust.cust_id)");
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
    return kServiceUser.compose(userName);
}

QString AnalyseRawForms::productName(const QString& product)
{
    return kProductName.compose(product);
}

QString AnalyseRawForms::salesWeek(int dbKind)
{
    return weekLabel(kSaleDate, dbKind);
}

QString AnalyseRawForms::salesMonth(int /*dbKind*/)
{
    return monthLabel(kSaleDate);
}

QString AnalyseRawForms::contractWeek(int dbKind)
{
    return weekLabel(kContractDate, dbKind);
}

QString AnalyseRawForms::contractMonth(int /*dbKind*/)
{
    return monthLabel(kContractDate);
}

QString AnalyseRawForms::contractQuarter(int /*dbKind*/)
{
    return quarterLabel(kContractDate);
}

QString AnalyseRawForms::contractYear(int /*dbKind*/)
{
    return yearLabel(kContractDate);
}

QString AnalyseRawForms::channelMonth(int dbKind)
{
    return isSqlite(dbKind) ? QStringLiteral("substr(Channel_RegTime,1,7)")
                            : QStringLiteral("left(Channel_RegTime,7)");
}

QStringList AnalyseRawForms::formNames()
{
    QStringList names;
    for (const NamedForm& form : kForms)
        names.append(form.name);
    return names;
}

bool AnalyseRawForms::isFormName(const QString& name)
{
    return formNamed(name) != nullptr;
}

bool AnalyseRawForms::isComposed(const QString& form, const QString& text)
{
    const NamedForm* named = formNamed(form);
    return named && isComposedAs(*named, text);
}

bool AnalyseRawForms::isComposed(const QString& text)
{
    for (const NamedForm& form : kForms) {
        if (isComposedAs(form, text))
            return true;
    }
    return false;
}

QString AnalyseRawForms::sample(const QString& form, int dbKind)
{
    const NamedForm* named = formNamed(form);
    if (!named)
        return {};
    if (named->dated)
        return named->dated(QDate(2024, 1, 1), QDate(2024, 12, 31));
    if (named->literal)
        return named->literal(QStringLiteral("样例"));
    return named->fixed(dbKind);
}

} // namespace kestrel
