/*
 * Checks a named query request before its values become part of a statement. The check splits the
 * lists of condition fields and parameter names, pairs each entry with the value at the same index
 * and stops at the first one refused, with a message that names it. Conditions are judged by their
 * operator and parameters by their slot sign. Both rest on the small text tests further down,
 * which accept a value only when the entire text has the expected form.
 */
#include "QueryRequestCheck.h"

#include "SqlIdentifiers.h"

#include <AnalyseRawForms.h>
#include <NamedQueryText.h>
#include <QueryValue.h>
#include <RawConditionForms.h>
#include <TextLists.h>

#include <QDateTime>
#include <QRegularExpression>

namespace kestrel {

namespace {

using Kind = QueryValue::Kind;

// Length of a single-quoted literal starting at from (quotes inside doubled), or -1.
qsizetype literalLength(const QString& text, qsizetype from)
{
    if (from >= text.size() || text[from] != QLatin1Char('\''))
        return -1;
    // A doubled quote is stepped over as a pair, and a single one ends the literal. In 'a''b' the
    // pair at 2 and 3 moves i to 4, the quote at 5 is the last character, and the length is 6.
    qsizetype i = from + 1;
    while (i < text.size()) {
        if (text[i] == QLatin1Char('\'')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\'')) {
                i += 2;
                continue;
            }
            return i + 1 - from;
        }
        ++i;
    }
    return -1;
}

bool refuse(QString* error, const QString& message)
{
    // The result is false in each case, so that callers can report and leave in one return
    // statement.
    if (error)
        *error = message;
    return false;
}

const QStringList& rawOperators()
{
    // Longest first, so "<=" is not read as "<".
    static const QStringList ops{QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>"),
                                 QStringLiteral("="),  QStringLiteral("<"),  QStringLiteral(">")};
    return ops;
}

bool checkCondition(const QString& entry, const QVariant& value, QString* error)
{
    // Tested before the field name, since such an entry is judged by its composed form and not as
    // a column.
    if (RawConditionForms::isFormEntry(entry)) {
        // A sub-select condition of the query windows: only its own composed form.
        if (QueryValue::kind(value) == Kind::Text &&
            RawConditionForms::isComposed(entry, QueryValue::text(value)))
            return true;
        return refuse(error, QStringLiteral("查询条件“%1”的值不是程序组成的子查询").arg(entry));
    }
    if (!QueryRequestCheck::isConditionField(entry))
        return refuse(error, QStringLiteral("查询条件字段“%1”不是合法的字段名").arg(entry));
    const ConditionOperator op = ParseConditionOperator(entry);
    const Kind kind = QueryValue::kind(value);
    if (kind != Kind::Text)
        return true; // numbers, nulls and booleans are written by the builder itself
    // Text values of the other operators pass unchecked here; In and Raw need the tests because
    // their text has to bring its own list or quotes.
    const QString text = QueryValue::text(value);
    if (op == ConditionOperator::In && !QueryRequestCheck::isInList(text))
        return refuse(error, QStringLiteral("查询条件“%1”的列表值格式不正确").arg(entry));
    if (op == ConditionOperator::Raw && !QueryRequestCheck::isDateLiteral(text))
        return refuse(error, QStringLiteral("查询条件“%1”的值必须是日期").arg(entry));
    return true;
}

bool checkParameter(const QString& name, const QVariant& value,
                    const QMap<QString, QStringList>& rawIdentifiers,
                    const QMap<QString, QStringList>& rawForms, QString* error)
{
    if (name.size() < 2 || (name.front() != QLatin1Char('@') && name.front() != QLatin1Char('&')) ||
        !SqlIdentifiers::isPlain(QStringView(name).mid(1)))
        return refuse(error, QStringLiteral("查询参数名“%1”不合法").arg(name));
    // An "@" slot is quoted when it is filled, so its value passes here whatever it is. An "&"
    // slot takes the text raw, so a text value must pass one of the tests below.
    if (name.front() == QLatin1Char('@') || QueryValue::kind(value) != Kind::Text)
        return true;
    const QString text = QueryValue::text(value);
    if (text.isEmpty() || QueryRequestCheck::isQuotedLiteral(text) ||
        QueryRequestCheck::isNumberText(text))
        return true;
    // A slot without a list gives an empty one here and in the loop below, which leaves it just
    // empty texts, quoted literals and numbers. The slot name must match in letter case, the
    // identifier need not.
    for (const QString& ident : rawIdentifiers.value(name)) {
        if (ident.compare(text, Qt::CaseInsensitive) == 0)
            return true;
    }
    for (const QString& form : rawForms.value(name)) {
        if (AnalyseRawForms::isComposed(form, text))
            return true;
    }
    return refuse(error, QStringLiteral("查询参数“%1”的值不被接受").arg(name));
}

} // namespace

bool QueryRequestCheck::isQuotedLiteral(const QString& text)
{
    // The literal must span the entire text: 'a' or 1 starts with a literal of length 3, but the
    // text has 8 characters, so it is refused.
    return !text.isEmpty() && literalLength(text, 0) == text.size();
}

bool QueryRequestCheck::isNumberText(const QString& text)
{
    // Accepts "12" and "-12.50"; "+3", ".5" and "1e5" do not match.
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    return number.match(text).hasMatch();
}

bool QueryRequestCheck::isInList(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skipBlanks = [&] {
        while (i < n && text[i] == QLatin1Char(' '))
            ++i;
    };
    // Each round reads one item and then needs the end or a comma. For 1, 'a,b' the number ends at
    // 1, the comma moves on to the literal at 3, and its length of 5 reaches the end at 8. The
    // comma inside the quotes is consumed with the literal, while 1 2 fails for want of a comma.
    for (;;) {
        skipBlanks();
        if (i >= n)
            return false; // empty list or a trailing comma
        if (text[i] == QLatin1Char('\'')) {
            const qsizetype len = literalLength(text, i);
            if (len < 0)
                return false;
            i += len;
        } else {
            qsizetype j = i;
            while (j < n && text[j] != QLatin1Char(',') && text[j] != QLatin1Char(' '))
                ++j;
            if (!isNumberText(text.mid(i, j - i)))
                return false;
            i = j;
        }
        skipBlanks();
        if (i == n)
            return true;
        if (text[i] != QLatin1Char(','))
            return false;
        ++i;
    }
}

bool QueryRequestCheck::isDateLiteral(const QString& text)
{
    if (!isQuotedLiteral(text) || text.size() < 2)
        return false;
    const QString inside = text.mid(1, text.size() - 2);
    for (const QString& format :
         {QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy-MM-dd HH:mm:ss"),
          QStringLiteral("yyyy-MM-dd HH:mm"), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")}) {
        // The four formats have lengths 10, 19, 16 and 23, so the size test leaves at most one to
        // try. The parse then refuses days that do not exist, such as '2024-02-30'.
        if (inside.size() == format.size() && QDateTime::fromString(inside, format).isValid())
            return true;
    }
    return false;
}

bool QueryRequestCheck::isConditionField(const QString& entry)
{
    QString field = ConditionFieldName(entry).trimmed();
    const ConditionOperator op = ParseConditionOperator(entry);
    if (op == ConditionOperator::In && field.endsWith(QLatin1String(" not")))
        field = field.chopped(4).trimmed(); // "F not in"
    if (op == ConditionOperator::Raw) {
        // Removes one operator at most: "Order_Date >=" becomes "Order_Date", and whatever is left
        // must be a qualified name.
        for (const QString& op : rawOperators()) {
            if (field.endsWith(op)) {
                field = field.chopped(op.size()).trimmed();
                break;
            }
        }
    }
    // The secret test takes just the column part, so a table name in front does not get a secret
    // column past it.
    return SqlIdentifiers::isQualified(field) &&
           !SqlIdentifiers::isSecretColumn(SqlIdentifiers::columnPart(field));
}

bool QueryRequestCheck::check(const NamedQueryRequest& request,
                              const QMap<QString, QStringList>& rawIdentifiers, QString* error)
{
    return check(request, rawIdentifiers, {}, error);
}

bool QueryRequestCheck::check(const NamedQueryRequest& request,
                              const QMap<QString, QStringList>& rawIdentifiers,
                              const QMap<QString, QStringList>& rawForms, QString* error)
{
    const QStringList entries = SplitString(QLatin1Char(','), request.condFields);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // A name without a value is checked as null, and values beyond the last name are not
        // looked at; the parameters below follow the same rule.
        const QVariant value = i < request.condValues.size() ? request.condValues[i] : QVariant();
        if (!checkCondition(entries[i], value, error))
            return false;
    }
    const QStringList names = SplitString(QLatin1Char(','), request.paramNames);
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QVariant value = i < request.paramValues.size() ? request.paramValues[i] : QVariant();
        if (!checkParameter(names[i], value, rawIdentifiers, rawForms, error))
            return false;
    }
    return true;
}

} // namespace kestrel
