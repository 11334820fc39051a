/*
 * Turns the conditions into one where text and the parameters into replacements, then puts both
 * into the template as slots. A binds pointer selects how text values are written: without it they
 * become quoted literals, with it they become "?" and the value is collected, except in the forms
 * that are SQL themselves. Binds travel with their slot, and fillSlots gathers them as it meets
 * the slots in the template, so their order follows the "?" marks and not the order in which
 * conditions and parameters were given.
 */
#include "NamedQueryText.h"
#include "ErrorOut.h"

#include "NamedQueryRequest.h"
#include "QueryValue.h"
#include "TextLists.h"

#include <QStringList>

namespace kestrel {

namespace {

using Kind = QueryValue::Kind;

// One placeholder and what takes its place. The name includes its leading "@" or "&" and is
// matched as plain text.
struct Slot
{
    QString name;
    QString replacement;
    QVariantList binds; // the values of the "?" in replacement, in their order
};

// Text that came over the wire empty may arrive as a null string; bound, it still means ''.
QVariant boundText(const QString& text)
{
    // Qt binds a null QString as SQL NULL, and a comparison such as "F=?" with NULL is true for no
    // row.
    return text.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(text);
}

// Serves only the five comparisons that share the form field, operator, value. The spaces are part
// of the result, so callers add none.
QString operatorText(ConditionOperator op)
{
    switch (op) {
    case ConditionOperator::LessOrEqual:
        return QStringLiteral(" <= ");
    case ConditionOperator::GreaterOrEqual:
        return QStringLiteral(" >= ");
    case ConditionOperator::NotEqual:
        return QStringLiteral(" <> ");
    case ConditionOperator::Greater:
        return QStringLiteral(" > ");
    case ConditionOperator::Less:
        return QStringLiteral(" < ");
    default:
        return {};
    }
}

// Numbers are written unquoted and in the statement even when text is bound: "Qty>=" with 5 gives
// "Qty >= 5", and "Qtyin" with 5 gives "Qty in (5)". An empty result makes whereText leave the
// condition out.
QString numberClause(const QString& field, ConditionOperator op, const QString& number)
{
    switch (op) {
    case ConditionOperator::Equal:
        return field + QLatin1Char('=') + number;
    case ConditionOperator::LessOrEqual:
    case ConditionOperator::GreaterOrEqual:
    case ConditionOperator::NotEqual:
    case ConditionOperator::Greater:
    case ConditionOperator::Less:
        return field + operatorText(op) + number;
    case ConditionOperator::In:
        return field + QLatin1String(" in (") + number + QLatin1Char(')');
    default:
        return {}; // "like" and raw forms take no number
    }
}

// With binds, the value goes out as a "?" and its bind (the pattern for "like"); the "in"
// and raw forms are program-composed text and stay in the statement.
QString boundTextClause(const QString& field, ConditionOperator op, const QString& text,
                        QVariantList* binds)
{
    // The percent signs go into the bound value, not the statement, because a "?" inside a quoted
    // pattern would be an ordinary character. "Name%" with the text ab gives "Name like ?" and the
    // bind "ab%".
    QString pattern = text;
    switch (op) {
    case ConditionOperator::Equal:
        binds->append(boundText(text));
        return field + QLatin1String("=?");
    case ConditionOperator::BeginsWith:
        pattern = text + QLatin1Char('%');
        break;
    case ConditionOperator::EndsWith:
        pattern = QLatin1Char('%') + text;
        break;
    case ConditionOperator::Contains:
        pattern = QLatin1Char('%') + text + QLatin1Char('%');
        break;
    case ConditionOperator::LessOrEqual:
    case ConditionOperator::GreaterOrEqual:
    case ConditionOperator::NotEqual:
    case ConditionOperator::Greater:
    case ConditionOperator::Less:
        binds->append(boundText(text));
        return field + operatorText(op) + QLatin1Char('?');
    // No bind is added here or for Raw: the text is itself SQL, and a bind without its own "?"
    // would shift all later ones.
    case ConditionOperator::In:
        return field + QLatin1String(" in (") + text + QLatin1Char(')');
    case ConditionOperator::Raw:
        return field + text;
    }
    // Only the three "like" forms get here. Their pattern holds at least one "%", so it is never
    // null and needs no boundText.
    binds->append(pattern);
    return field + QLatin1String(" like ?");
}

QString textClause(const QString& field, ConditionOperator op, const QString& text,
                   QVariantList* binds = nullptr)
{
    if (binds)
        return boundTextClause(field, op, text, binds);
    // Used by the forms that put the text between quotes: O'Neil under Equal gives 'O''Neil'.
    const QString inside = QueryValue::escapeQuotes(text);
    switch (op) {
    case ConditionOperator::Equal:
        return field + QLatin1String("='") + inside + QLatin1Char('\'');
    case ConditionOperator::BeginsWith:
        return field + QLatin1String(" like '") + inside + QLatin1String("%'");
    case ConditionOperator::EndsWith:
        return field + QLatin1String(" like '%") + inside + QLatin1Char('\'');
    case ConditionOperator::Contains:
        return field + QLatin1String(" like '%") + inside + QLatin1String("%'");
    case ConditionOperator::LessOrEqual:
    case ConditionOperator::GreaterOrEqual:
    case ConditionOperator::NotEqual:
    case ConditionOperator::Greater:
    case ConditionOperator::Less:
        return field + operatorText(op) + QLatin1Char('\'') + inside + QLatin1Char('\'');
    // Takes text and not inside: a list such as 'a','b' brings its own quotes, and doubling them
    // would break its literals.
    case ConditionOperator::In:
        return field + QLatin1String(" in (") + text + QLatin1Char(')');
    case ConditionOperator::Raw:
        return field + text;
    }
    return {};
}

// The replacement of one parameter, or false when the placeholder stays as it is. With
// binds, an "@" text value becomes a "?" with its bind.
bool parameterReplacement(const QString& name, const QVariant& value, QString* replacement,
                          QVariantList* binds = nullptr)
{
    const Kind kind = QueryValue::kind(value);
    // Only "@" text is handled apart when binding; the other kinds, and every "&" name, go on to
    // the same branches as without binds.
    if (binds && kind == Kind::Text && name.startsWith(QLatin1Char('@'))) {
        *replacement = QStringLiteral("?");
        binds->append(boundText(QueryValue::text(value)));
        return true;
    }
    if (name.startsWith(QLatin1Char('@'))) {
        switch (kind) {
        case Kind::Null:
            *replacement = QStringLiteral("null");
            return true;
        case Kind::Number:
            *replacement = QueryValue::numberText(value);
            return true;
        case Kind::Text:
            *replacement = QueryValue::sqlLiteral(QueryValue::text(value));
            return true;
        default:
            return false;
        }
    }
    if (name.startsWith(QLatin1Char('&'))) {
        switch (kind) {
        case Kind::Null:
            // True with an empty replacement removes the placeholder from the text, whereas false
            // would leave it standing.
            replacement->clear();
            return true;
        case Kind::Number:
            *replacement = QueryValue::numberText(value);
            return true;
        // Unquoted with or without binds, since an "&" value is a piece of SQL, which a "?" cannot
        // stand for.
        case Kind::Text:
            *replacement = QueryValue::text(value);
            return true;
        case Kind::Boolean:
            *replacement = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
            return true;
        case Kind::Other:
            return false;
        }
    }
    return false;
}

bool parameterSlots(const QString& paramNames, const QVariantList& paramValues,
                    QList<Slot>* slotList, QString* error, bool bound = false)
{
    const QStringList names = SplitString(QLatin1Char(','), paramNames);
    // Surplus values are accepted: a request without parameters arrives with one Null in its value
    // list. The test also keeps paramValues[i] below within range.
    if (names.size() > paramValues.size()) {
        setError(error, QStringLiteral("查询参数有 %1 个，但参数值只有 %2 个")
                            .arg(names.size())
                            .arg(paramValues.size()));
        return false;
    }
    for (qsizetype i = 0; i < names.size(); ++i) {
        QString replacement;
        QVariantList binds;
        // An empty name must never become a slot: it would match at every position, and fillSlots
        // would then advance by zero characters and not end.
        if (!names[i].isEmpty() &&
            parameterReplacement(names[i], paramValues[i], &replacement, bound ? &binds : nullptr))
            slotList->append({names[i], replacement, binds});
    }
    return true;
}

// One left-to-right pass over text; at each position the first listed slot whose name
// starts there is replaced and the scan continues after that name in the original text.
QString fillSlots(const QString& text, const QList<Slot>& slotList, QVariantList* binds = nullptr)
{
    if (slotList.isEmpty())
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const Slot* hit = nullptr;
        // List order decides, not length, and a match need not end at a word boundary. With "@a"
        // listed before "@ab", the text "@ab" becomes the replacement of "@a" followed by "b"; a
        // longer name has to be listed first to be found.
        for (const Slot& slot : slotList) {
            if (QStringView(text).sliced(i).startsWith(slot.name)) {
                hit = &slot;
                break;
            }
        }
        if (hit) {
            out += hit->replacement;
            // Done at each hit, so a slot that occurs twice in the template adds its binds twice,
            // and one that does not occur adds none.
            if (binds)
                binds->append(hit->binds);
            i += hit->name.size();
        } else {
            out += text[i];
            ++i;
        }
    }
    return out;
}

} // namespace

// The order of the tests is part of the format: "%F#" ends in "#" and is Raw on "%F", never
// reaching the percent tests.
ConditionOperator ParseConditionOperator(const QString& entry)
{
    if (entry.endsWith(QLatin1Char('#')))
        return ConditionOperator::Raw;
    const bool leadingPercent = entry.startsWith(QLatin1Char('%'));
    const bool trailingPercent = entry.endsWith(QLatin1Char('%'));
    if (leadingPercent && trailingPercent)
        return ConditionOperator::Contains;
    if (leadingPercent)
        return ConditionOperator::EndsWith;
    if (trailingPercent)
        return ConditionOperator::BeginsWith;
    if (entry.endsWith(QLatin1String("<=")))
        return ConditionOperator::LessOrEqual;
    if (entry.endsWith(QLatin1String(">=")))
        return ConditionOperator::GreaterOrEqual;
    // Has to come before the ">" test, or "Qty<>" would be read as Greater on a field "Qty<".
    if (entry.endsWith(QLatin1String("<>")))
        return ConditionOperator::NotEqual;
    if (entry.endsWith(QLatin1Char('>')))
        return ConditionOperator::Greater;
    if (entry.endsWith(QLatin1Char('<')))
        return ConditionOperator::Less;
    // The bare last two letters are the mark: "Codein" is In on "Code", while "CODEIN" is Equal on
    // the whole entry.
    if (entry.endsWith(QLatin1String("in"), Qt::CaseSensitive))
        return ConditionOperator::In;
    return ConditionOperator::Equal;
}

// Asks ParseConditionOperator again, so the name and the operator come from the same reading. A
// new operator needs its mark's length here as well.
QString ConditionFieldName(const QString& entry)
{
    switch (ParseConditionOperator(entry)) {
    case ConditionOperator::Equal:
        return entry;
    case ConditionOperator::BeginsWith:
    case ConditionOperator::Greater:
    case ConditionOperator::Less:
    case ConditionOperator::Raw:
        return entry.chopped(1);
    case ConditionOperator::EndsWith:
        return entry.mid(1);
    case ConditionOperator::Contains:
        // A lone "%" is both first and last character and so counts as Contains. Its size less two
        // is -1, which mid would take as "up to the end".
        return entry.size() >= 2 ? entry.mid(1, entry.size() - 2) : QString();
    case ConditionOperator::LessOrEqual:
    case ConditionOperator::GreaterOrEqual:
    case ConditionOperator::NotEqual:
    case ConditionOperator::In:
        return entry.chopped(2);
    }
    return entry;
}

namespace {
// The value's kind is looked at before the operator. For Null and Boolean the mark is only
// stripped from the name: "Qty>" with true gives "Qty<>0".
QString conditionClause(const QString& entry, const QVariant& value, QVariantList* binds)
{
    const ConditionOperator op = ParseConditionOperator(entry);
    const QString field = ConditionFieldName(entry);
    switch (QueryValue::kind(value)) {
    case Kind::Null:
        return field + QLatin1String(" is null");
    case Kind::Number:
        return numberClause(field, op, QueryValue::numberText(value));
    case Kind::Text:
        return textClause(field, op, QueryValue::text(value), binds);
    case Kind::Boolean:
        return field + (value.toBool() ? QLatin1String("<>0") : QLatin1String("=0"));
    case Kind::Other:
        return {};
    }
    return {};
}

bool whereText(const QString& condFields, const QVariantList& condValues, QString* where,
               QString* error, QVariantList* binds)
{
    const QStringList entries = SplitString(QLatin1Char(','), condFields);
    // The condition 1=1 holds for every row and leaves a where that following template text can
    // extend with "and".
    if (entries.isEmpty()) {
        *where = QStringLiteral(" where 1=1 ");
        return true;
    }
    if (entries.size() > condValues.size()) {
        setError(error, QStringLiteral("查询条件有 %1 个，但条件值只有 %2 个")
                            .arg(entries.size())
                            .arg(condValues.size()));
        return false;
    }
    QStringList clauses;
    // Clauses are made and joined in entry order, which keeps binds in step with the "?" marks. An
    // entry without a clause adds no bind either.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString clause = conditionClause(entries[i], condValues[i], binds);
        // An empty clause would leave a stray "and" in the joined text. "Name%,Qty>" with the
        // numbers 5 and 3 gives " where Qty > 3 ", as "like" takes no number.
        if (!clause.isEmpty())
            clauses.append(clause);
    }
    *where = clauses.isEmpty() ? QStringLiteral(" ")
                               : QLatin1String(" where ") + clauses.join(QLatin1String(" and ")) +
                                     QLatin1Char(' ');
    return true;
}
} // namespace

QString ConditionClause(const QString& entry, const QVariant& value)
{
    return conditionClause(entry, value, nullptr);
}

bool BuildWhereText(const QString& condFields, const QVariantList& condValues, QString* where,
                    QString* error)
{
    return whereText(condFields, condValues, where, error, nullptr);
}

bool BuildNamedQuerySQL(const QString& sqlTemplate, const QString& condFields,
                        const QVariantList& condValues, const QString& paramNames,
                        const QVariantList& paramValues, QString* sql, QString* error)
{
    QString where;
    if (!BuildWhereText(condFields, condValues, &where, error))
        return false;
    // Listed first so that a parameter whose name begins the same way, such as "@w", cannot take
    // the place of "@where".
    QList<Slot> slotList{{QStringLiteral("@where"), where, {}}};
    if (!parameterSlots(paramNames, paramValues, &slotList, error))
        return false;
    *sql = fillSlots(sqlTemplate, slotList);
    return true;
}

bool BuildNamedQuerySQL(const QString& sqlTemplate, const NamedQueryRequest& request, QString* sql,
                        QString* error)
{
    return BuildNamedQuerySQL(sqlTemplate, request.condFields, request.condValues,
                              request.paramNames, request.paramValues, sql, error);
}

bool BuildNamedQueryStatement(const QString& sqlTemplate, const NamedQueryRequest& request,
                              NamedQueryStatement* statement, QString* error)
{
    QString where;
    QVariantList whereBinds;
    if (!whereText(request.condFields, request.condValues, &where, error, &whereBinds))
        return false;
    // The condition binds hang on the slot and do not go straight into the statement, because a
    // parameter may stand before "@where" in the template and its bind must then come first.
    QList<Slot> slotList{{QStringLiteral("@where"), where, whereBinds}};
    if (!parameterSlots(request.paramNames, request.paramValues, &slotList, error, true))
        return false;
    // fillSlots appends, so binds left from an earlier use of the statement have to go. Both
    // checks are behind us here, so a failed call leaves the statement untouched.
    statement->binds.clear();
    statement->sql = fillSlots(sqlTemplate, slotList, &statement->binds);
    return true;
}

bool SubstituteQueryParams(const QString& text, const QString& paramNames,
                           const QVariantList& paramValues, QString* sql, QString* error)
{
    // Starts without an "@where" slot, so that word stays in the text unless a listed parameter
    // matches it.
    QList<Slot> slotList;
    if (!parameterSlots(paramNames, paramValues, &slotList, error))
        return false;
    *sql = fillSlots(text, slotList);
    return true;
}

} // namespace kestrel
