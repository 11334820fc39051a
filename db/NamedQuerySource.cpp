/*
 * Turns SQL source files divided by "-- name:" lines into named queries, and converts their slot
 * marks to and from the one-line text of the catalogue columns. The parser works line by line: a
 * name line closes the query before it and opens the next, header comments may carry marks, and
 * the remaining lines gather into the main text or, after "-- sqlite:", into the memo text. Checks
 * that need the whole query wait until it closes. One parser serves all sources in a run, so a
 * name may occur once among them, and the first error ends the run.
 */
#include "NamedQuerySource.h"

#include <AnalyseRawForms.h>
#include <SqlIdentifiers.h>

#include <QRegularExpression>
#include <QSet>

#include <optional>

namespace {
const QRegularExpression& identifierRe()
{
    // The first character may not be a digit, so "a1" passes while "1a" and an empty text fail.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re;
}

bool isIdentifier(const QString& text)
{
    return identifierRe().match(text).hasMatch();
}

// What a raw mark may name: a plain identifier or table.column.
bool isRawIdentifier(const QString& text)
{
    return kestrel::SqlIdentifiers::isQualified(text);
}

bool isRawForm(const QString& text)
{
    return kestrel::AnalyseRawForms::isFormName(text);
}

// "Name1, Name2" of a raw mark, each accepted by accept; the first refused name in *bad.
bool splitRawList(const QString& list, bool (*accept)(const QString&), QStringList* names,
                  QString* bad)
{
    for (const QString& part : list.split(QLatin1Char(','))) {
        const QString name = part.trimmed();
        if (!accept(name)) {
            *bad = name;
            return false;
        }
        // After a refusal the names accepted so far remain in the list, so callers use it only on
        // success.
        names->append(name);
    }
    return true;
}

// "@Name" or "&Name" with a plain identifier after the mark.
bool isSlot(const QString& text)
{
    // The length is tested first because front() must not be called on an empty string; it also
    // refuses a lone "@" or "&".
    return text.size() > 1 &&
           (text.front() == QLatin1Char('@') || text.front() == QLatin1Char('&')) &&
           isIdentifier(text.mid(1));
}

// A query while it is being read. Its lines are kept apart by text until finish() joins them, and
// the two flags tell line() where the next line belongs.
struct Builder
{
    NamedQuery query;
    QStringList queryLines;
    QStringList memoLines;
    bool inHeader = true;
    bool inSqlite = false;
};

QString joinText(const QStringList& lines)
{
    // Trimming happens after the join, so blank lines at both ends go while those between
    // statements stay.
    return lines.join(QLatin1Char('\n')).trimmed();
}

// Splits "left = right" of a mark; false when there is no "=".
bool splitMark(const QString& text, QString* left, QString* right)
{
    // Only the first "=" divides, so the right side may contain more of them: "@Cond = a=1" gives
    // "@Cond" and "a=1".
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    *left = text.left(eq).trimmed();
    *right = text.mid(eq + 1).trimmed();
    return true;
}

class Parser
{
public:
    // The parser keeps both pointers without owning them; they must outlive it.
    Parser(QList<NamedQuery>* out, QString* error) : m_out(out), m_error(error) {}

    bool file(const SqlSourceFile& source)
    {
        m_source = source.name;
        m_current.reset();
        const QStringList lines = source.text.split(QLatin1Char('\n'));
        for (qsizetype n = 0; n < lines.size(); ++n) {
            m_line = int(n + 1);
            if (!line(lines.at(n)))
                return false;
        }
        // The last query has no name line after it, so the end of the file closes it. A query
        // therefore cannot run on into the next file.
        return finish();
    }

private:
    // Returns false so that callers can return it directly. finish() passes the query's own first
    // line, because the current line may already be the name line of the next query.
    bool fail(const QString& message, int line = 0)
    {
        *m_error =
            QStringLiteral("%1:%2: %3").arg(m_source).arg(line > 0 ? line : m_line).arg(message);
        return false;
    }

    bool line(const QString& raw)
    {
        static const QRegularExpression nameRe(QStringLiteral("^--\\s*name:\\s*(\\S*)\\s*$"));
        static const QRegularExpression sqliteRe(QStringLiteral("^--\\s*sqlite:\\s*$"));
        const QString text = raw.trimmed();
        // Tested before anything else, since it also ends the query in progress. The pattern
        // accepts a missing name so that start() can refuse it with a message.
        if (const auto m = nameRe.match(text); m.hasMatch())
            return finish() && start(m.captured(1));
        if (!m_current) {
            if (!text.isEmpty() && !text.startsWith(QLatin1String("--")))
                return fail(QStringLiteral("SQL text before the first \"-- name:\" line"));
            return true;
        }
        if (sqliteRe.match(text).hasMatch()) {
            if (m_current->inSqlite)
                return fail(QStringLiteral("a second \"-- sqlite:\" line"));
            m_current->inSqlite = true;
            // Ends the header, so marks have to stand above the "-- sqlite:" line; below it they
            // are plain comments.
            m_current->inHeader = false;
            return true;
        }
        // Once SQL has begun, whole comment lines are dropped from the stored text, so a slot
        // mentioned there does not count as used. A comment behind SQL on the same line stays.
        if (text.startsWith(QLatin1String("--")))
            return m_current->inHeader ? mark(text.mid(2).trimmed()) : true;
        if (text.isEmpty() && m_current->inHeader)
            return true;
        // The first SQL line ends the header for good. Carriage returns are removed, so files with
        // Windows line ends yield the same text.
        m_current->inHeader = false;
        (m_current->inSqlite ? m_current->memoLines : m_current->queryLines)
            .append(raw.trimmed().isEmpty() ? QString() : QString(raw).remove(QLatin1Char('\r')));
        return true;
    }

    bool start(const QString& name)
    {
        if (!isIdentifier(name))
            return fail(QStringLiteral("\"%1\" is not a valid query name").arg(name));
        // The set of names is not cleared between files, which is how a duplicate in another file
        // is found.
        if (m_names.contains(name))
            return fail(QStringLiteral("query %1 is defined twice").arg(name));
        m_names.insert(name);
        m_current.emplace();
        m_current->query.name = name;
        m_current->query.sourceName = m_source;
        m_current->query.line = m_line;
        return true;
    }

    bool mark(const QString& text)
    {
        // A mark is one lower-case word, alone or followed by a colon. "note that this is slow" is
        // a comment because of its spaces, but "note: slow" reads as a mark and is refused as
        // unknown.
        static const QRegularExpression markRe(QStringLiteral("^([a-z][a-z-]*)(?::\\s*(.*))?$"));
        const auto m = markRe.match(text);
        if (!m.hasMatch())
            return true; // a comment
        const QString kind = m.captured(1);
        const QString value = m.captured(2);
        NamedQuery& q = m_current->query;
        // This mark takes no value. Written with a colon it falls through to the unknown-mark
        // error instead of being half understood.
        if (kind == QLatin1String("before-login") && !m.hasCaptured(2)) {
            q.beforeLogin = true;
            return true;
        }
        if (kind == QLatin1String("own-secrets") && !m.hasCaptured(2)) {
            q.ownSecrets = true;
            return true;
        }
        if (!m.hasCaptured(2))
            return true; // a plain word on its own line: a comment
        QString slot, rest;
        if (kind == QLatin1String("session")) {
            SessionValue sv;
            if (!splitMark(value, &slot, &rest) || !isSlot(slot) ||
                !NamedQuerySource::sessionValueFromName(rest, &sv))
                return fail(QStringLiteral("session mark must read \"@Name = user_id|user_name|"
                                           "right_group|department_id\""));
            // An "&" slot is pasted into the text as it stands: a session value there would
            // reach the SQL unquoted. Session values go into "@" slots, which quote them.
            if (slot.front() == QLatin1Char('&'))
                return fail(QStringLiteral("session mark on the raw slot %1: session values "
                                           "go into \"@\" slots only (write @%2 in the text)")
                                .arg(slot, slot.mid(1)));
            // A second session mark for the same slot replaces the first.
            q.sessionParams.insert(slot, sv);
            return true;
        }
        if (kind == QLatin1String("raw")) {
            if (!splitMark(value, &slot, &rest) || !isSlot(slot) ||
                slot.front() != QLatin1Char('&'))
                return fail(QStringLiteral("raw mark must read \"&Name = Ident1, Ident2\""));
            QStringList idents;
            QString bad;
            if (!splitRawList(rest, &isRawIdentifier, &idents, &bad))
                return fail(QStringLiteral("\"%1\" is not an identifier or table.column").arg(bad));
            q.rawIdentifiers.insert(slot, idents);
            return true;
        }
        // Has the shape of the raw mark, but the names must be forms known to AnalyseRawForms; the
        // error lists those that exist.
        if (kind == QLatin1String("raw-form")) {
            if (!splitMark(value, &slot, &rest) || !isSlot(slot) ||
                slot.front() != QLatin1Char('&'))
                return fail(QStringLiteral("raw-form mark must read \"&Name = form1, form2\""));
            QStringList forms;
            QString bad;
            if (!splitRawList(rest, &isRawForm, &forms, &bad))
                return fail(QStringLiteral("\"%1\" is not a form of AnalyseRawForms (%2)")
                                .arg(bad, kestrel::AnalyseRawForms::formNames().join(
                                              QStringLiteral(", "))));
            q.rawForms.insert(slot, forms);
            return true;
        }
        if (kind == QLatin1String("sample")) {
            // Both "@" and "&" slots may have a sample. Its value is not checked, and may be
            // empty.
            if (!splitMark(value, &slot, &rest) || !isSlot(slot))
                return fail(QStringLiteral("sample mark must read \"@Name = value\""));
            q.samples.insert(slot, rest);
            return true;
        }
        // Refused rather than taken as a comment, so that a misspelt mark cannot silently lose its
        // effect.
        return fail(QStringLiteral("unknown mark \"%1\"").arg(kind));
    }

    bool finish()
    {
        // Having no open query is normal: it happens at the first name line of a file and in a
        // file that holds only comments.
        if (!m_current)
            return true;
        NamedQuery q = m_current->query;
        q.query = joinText(m_current->queryLines);
        q.memo = joinText(m_current->memoLines);
        if (q.query.isEmpty())
            return fail(QStringLiteral("query %1 has no SQL text").arg(q.name), q.line);
        if (m_current->inSqlite && q.memo.isEmpty())
            return fail(QStringLiteral("query %1 has an empty SQLite text").arg(q.name), q.line);
        // The mark is accepted only if some slot is bound to the session's user_id, so the query
        // text can refer to the user who is logged in.
        if (q.ownSecrets && !q.sessionParams.values().contains(SessionValue::UserId))
            return fail(QStringLiteral("query %1 is marked own-secrets but binds no slot to the "
                                       "session's user_id")
                            .arg(q.name),
                        q.line);
        // Covers both texts, so a mark for a slot that only the SQLite text uses is accepted.
        const QStringList used = q.slotNames();
        QStringList marked =
            q.sessionParams.keys() + q.rawIdentifiers.keys() + q.rawForms.keys() + q.samples.keys();
        for (const QString& slot : marked)
            if (!used.contains(slot))
                return fail(QStringLiteral("query %1 marks %2, which its text does not use")
                                .arg(q.name, slot),
                            q.line);
        // Added only after the checks have passed. The reset then leaves the parser ready for the
        // next name line.
        m_out->append(q);
        m_current.reset();
        return true;
    }

    QList<NamedQuery>* m_out;
    QString* m_error;
    QString m_source;
    int m_line = 0;
    std::optional<Builder> m_current;
    QSet<QString> m_names;
};
} // namespace

QStringList NamedQuery::slotNames() const
{
    static const QRegularExpression slotRe(QStringLiteral("[@&][A-Za-z_][A-Za-z0-9_]*"));
    QSet<QString> found;
    for (const QString* text : {&query, &memo}) {
        auto it = slotRe.globalMatch(*text);
        while (it.hasNext()) {
            const QString slot = it.next().captured(0);
            // "@where" in any letter case is not a slot, so it needs no mark and a mark for it
            // would be refused as unused.
            if (slot.compare(QLatin1String("@where"), Qt::CaseInsensitive) != 0)
                found.insert(slot);
        }
    }
    // A set has no fixed order; sorting gives callers the same list each time.
    QStringList result(found.begin(), found.end());
    result.sort();
    return result;
}

bool NamedQuerySource::parse(const QList<SqlSourceFile>& sources, QList<NamedQuery>* queries,
                             QString* error)
{
    // Earlier contents are dropped. After an error the list still holds the queries completed
    // before it, so the return value must be checked.
    queries->clear();
    Parser parser(queries, error);
    for (const SqlSourceFile& source : sources)
        if (!parser.file(source))
            return false;
    return true;
}

QString NamedQuerySource::sessionValueName(SessionValue value)
{
    // These names are used both in the source marks and in the catalogue text. A new session value
    // needs a case here and an entry in the list of sessionValueFromName(), or its name cannot be
    // read back.
    switch (value) {
    case SessionValue::UserId:
        return QStringLiteral("user_id");
    case SessionValue::UserName:
        return QStringLiteral("user_name");
    case SessionValue::RightGroupId:
        return QStringLiteral("right_group");
    case SessionValue::DepartmentId:
        return QStringLiteral("department_id");
    }
    return {};
}

bool NamedQuerySource::sessionValueFromName(const QString& name, SessionValue* value)
{
    for (SessionValue v : {SessionValue::UserId, SessionValue::UserName, SessionValue::RightGroupId,
                           SessionValue::DepartmentId}) {
        // Comparing through sessionValueName() keeps the spelling in one place. The match is
        // case-sensitive, and *value is left alone when nothing fits.
        if (sessionValueName(v) == name) {
            *value = v;
            return true;
        }
    }
    return false;
}

QString NamedQuerySource::sessionParamsText(const NamedQuery& query)
{
    // The result has the form "@Dept=department_id;@User=user_id", which parseSessionParams()
    // reads back.
    QStringList parts;
    for (auto it = query.sessionParams.cbegin(); it != query.sessionParams.cend(); ++it)
        parts.append(it.key() + QLatin1Char('=') + sessionValueName(it.value()));
    return parts.join(QLatin1Char(';'));
}

namespace {
// "&Name=a,b;&Other=c", as the catalogue column holds a raw mark.
QString rawColumnText(const QMap<QString, QStringList>& lists)
{
    // A QMap runs in key order, so the same marks give the same text however they were ordered in
    // the source.
    QStringList parts;
    for (auto it = lists.cbegin(); it != lists.cend(); ++it)
        parts.append(it.key() + QLatin1Char('=') + it.value().join(QLatin1Char(',')));
    return parts.join(QLatin1Char(';'));
}

bool parseRawColumn(const QString& text, bool (*accept)(const QString&),
                    QMap<QString, QStringList>* lists)
{
    // An empty text is valid and gives an empty map. One malformed part refuses the whole text,
    // though entries read before it remain in the map.
    lists->clear();
    for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        QString slot, list, bad;
        // Declared inside the loop so that each slot starts with an empty list.
        QStringList names;
        if (!splitMark(part, &slot, &list) || !isSlot(slot) || slot.front() != QLatin1Char('&') ||
            !splitRawList(list, accept, &names, &bad))
            return false;
        lists->insert(slot, names);
    }
    return true;
}
} // namespace

QString NamedQuerySource::rawIdentifiersText(const NamedQuery& query)
{
    return rawColumnText(query.rawIdentifiers);
}

QString NamedQuerySource::rawFormsText(const NamedQuery& query)
{
    return rawColumnText(query.rawForms);
}

bool NamedQuerySource::parseSessionParams(const QString& text, QMap<QString, SessionValue>* params)
{
    params->clear();
    for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        QString slot, name;
        SessionValue value;
        // Holds the stored text to the rule that mark() applies to sources: a session value
        // belongs to an "@" slot, so "&User=user_id" is refused.
        if (!splitMark(part, &slot, &name) || !isSlot(slot) || slot.front() != QLatin1Char('@') ||
            !sessionValueFromName(name, &value))
            return false;
        params->insert(slot, value);
    }
    return true;
}

bool NamedQuerySource::parseRawIdentifiers(const QString& text, QMap<QString, QStringList>* idents)
{
    // Uses the same test as the raw mark, so names accepted from a source are accepted again here.
    return parseRawColumn(text, &isRawIdentifier, idents);
}

bool NamedQuerySource::parseRawForms(const QString& text, QMap<QString, QStringList>* forms)
{
    // The forms are tested again on reading, so a stored name that isFormName() does not accept
    // makes the whole column fail.
    return parseRawColumn(text, &isRawForm, forms);
}
