/*
 * Scans C++ sources as plain text for lookup calls and compares the table and column pairs they
 * name with those the write rules declare. For each call the arguments are split and turned into
 * text through the file's own string constants; when that fails, the pairs come from a comment
 * above the call. The resulting calls are then tested pair by pair, each pair treated as a
 * pattern. Problems are gathered as messages with file and line, so one run reports them together
 * instead of stopping at the first.
 */
#include "LookupCallCheck.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

namespace {

// The file's constants: const QString kName = QStringLiteral("...");
QHash<QString, QString> constantsOf(const QString& text)
{
    static const QRegularExpression re(QStringLiteral(
        "const\\s+QString\\s+(\\w+)\\s*=\\s*QStringLiteral\\(\\s*\"([^\"]*)\"\\s*\\)\\s*;"));
    QHash<QString, QString> out;
    for (auto it = re.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        // If a name is defined more than once in the file, the last definition wins.
        out.insert(m.captured(1), m.captured(2));
    }
    return out;
}

// The arguments of the call whose "(" is at open, split at the commas outside brackets and
// strings; empty when the brackets do not close.
QStringList argumentsAt(const QString& text, qsizetype open, qsizetype* end)
{
    QStringList args;
    QString current;
    // Counts brackets opened inside the call, so the closing bracket met at depth 0 is the call's
    // own. For "(a, g(b, c))" the result is "a" and "g(b, c)".
    int depth = 0;
    bool inString = false;
    for (qsizetype i = open + 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inString) {
            // Strings are kept with their quotes, which resolve() needs to recognise a literal.
            // The character after a backslash is taken along unread, so an escaped quote does not
            // end the string.
            current += c;
            if (c == QLatin1Char('\\') && i + 1 < text.size())
                current += text[++i];
            else if (c == QLatin1Char('"'))
                inString = false;
            continue;
        }
        if (c == QLatin1Char('"'))
            inString = true;
        if (c == QLatin1Char('(') || c == QLatin1Char('{') || c == QLatin1Char('['))
            ++depth;
        if (c == QLatin1Char(')') || c == QLatin1Char('}') || c == QLatin1Char(']')) {
            if (depth == 0) {
                // Appended even when blank, so a call without arguments gives one empty entry and
                // an empty list is left to mean unclosed brackets.
                args.append(current.trimmed());
                *end = i;
                return args;
            }
            --depth;
        }
        if (c == QLatin1Char(',') && depth == 0) {
            args.append(current.trimmed());
            current.clear();
            continue;
        }
        current += c;
    }
    return {};
}

// The text of an argument made of literals and the file's constants joined by "+"; false
// when any part is something else.
bool resolve(const QString& argument, const QHash<QString, QString>& constants, QString* value)
{
    // The wrapper is optional, so "Name" and QStringLiteral("Name") both give Name.
    static const QRegularExpression literal(
        QStringLiteral("^(?:QStringLiteral|QLatin1String|QLatin1Char|QString)?\\(?\\s*"
                       "[\"']([^\"']*)[\"']\\s*\\)?$"));
    value->clear();
    // Splits at every "+", even one inside a literal. Such a literal falls into pieces that do not
    // resolve, and the call then needs a comment.
    for (const QString& raw : argument.split(QLatin1Char('+'))) {
        const QString part = raw.trimmed();
        if (const auto m = literal.match(part); m.hasMatch()) {
            *value += m.captured(1);
        } else if (constants.contains(part)) {
            *value += constants.value(part);
        } else {
            return false;
        }
    }
    return true;
}

// The pairs of a "// lookup:" comment ending on one of the three lines above line (0-based),
// its continuation lines included.
QStringList annotationAbove(const QStringList& lines, qsizetype line)
{
    const auto isComment = [&](qsizetype n) {
        return lines[n].trimmed().startsWith(QLatin1String("//"));
    };
    qsizetype last = line;
    while (last >= 0 && last > line - 4 && !isComment(last))
        --last;
    if (last < 0 || !isComment(last))
        return {};
    // From the comment line found, climbs to the top of its block, so that a "lookup:" line with
    // several continuation lines is read from its start.
    qsizetype first = last;
    while (first > 0 && isComment(first - 1))
        --first;
    QStringList pairs;
    bool inside = false;
    // Lines before "lookup:" are passed over, and everything after it up to the end of the block
    // counts as pairs. "// lookup: A.X B.Y" followed by "// C.Z" gives three pairs.
    for (qsizetype n = first; n <= last; ++n) {
        QString text = lines[n].trimmed().mid(2).trimmed();
        if (text.startsWith(QLatin1String("lookup:"))) {
            inside = true;
            text = text.mid(7);
        }
        if (inside)
            pairs += text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    return pairs;
}

// Escaping first turns "*" into "\*", which is then replaced by ".*", while the dot between table
// and column stays literal. The anchors make a pair without "*" match only itself, apart from
// case.
QRegularExpression patternOf(const QString& pair)
{
    return QRegularExpression(
        QLatin1Char('^') +
            QRegularExpression::escape(pair).replace(QLatin1String("\\*"), QLatin1String(".*")) +
            QLatin1Char('$'),
        QRegularExpression::CaseInsensitiveOption);
}

} // namespace

QList<LookupCallCheck::Call> LookupCallCheck::calls(const QString& folder, QStringList* faults)
{
    // Requires "." or "->" before the name, so declarations and definitions of these methods are
    // not taken for calls.
    static const QRegularExpression callRe(
        QStringLiteral("(?:\\.|->)\\s*(CheckExists|FindSimilarNames)\\s*\\("));
    QList<Call> out;
    const QDir root(folder);
    QStringList files;
    for (QDirIterator it(folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        files.append(it.next());
    // The directory iterator promises no order; sorting keeps the messages in the same order from
    // run to run.
    files.sort();
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        const QHash<QString, QString> constants = constantsOf(text);
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (auto it = callRe.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            Call call;
            call.similar = m.captured(1) == QLatin1String("FindSimilarNames");
            // Zero-based, as annotationAbove() expects; the reported position adds 1.
            const qsizetype line = text.left(m.capturedStart()).count(QLatin1Char('\n'));
            call.where = QStringLiteral("%1:%2").arg(root.relativeFilePath(path)).arg(line + 1);
            qsizetype end = 0;
            const QStringList args = argumentsAt(text, m.capturedEnd() - 1, &end);
            // CheckExists(key, keyValue, table, fields, values); FindSimilarNames(name, table,
            // field).
            QString key;
            QString table;
            QString fields;
            // The argument count is tested first, which keeps the indexing below within range. One
            // name that does not resolve sends the whole call to the comment.
            const bool read = args.size() == (call.similar ? 3 : 5) &&
                              resolve(args[call.similar ? 1 : 2], constants, &table) &&
                              resolve(args[call.similar ? 2 : 3], constants, &fields) &&
                              (call.similar || resolve(args[0], constants, &key));
            if (read) {
                QStringList columns = fields.split(QLatin1Char(','), Qt::SkipEmptyParts);
                // The key column is looked up too, so it counts as a named column. Key "ID", table
                // "T" and fields "A,B" give T.ID, T.A and T.B. For a similar-name call key stays
                // empty.
                if (!key.isEmpty())
                    columns.prepend(key);
                for (const QString& column : columns)
                    call.pairs.append(table + QLatin1Char('.') + column.trimmed());
            } else {
                call.pairs = annotationAbove(lines, line);
                call.annotated = true;
                if (call.pairs.isEmpty()) {
                    faults->append(QStringLiteral("%1: the lookup's table or columns cannot be "
                                                  "read; name its pairs in a \"// lookup:\" "
                                                  "comment above it")
                                       .arg(call.where));
                    // The call is left out of the result, since its one fault is already reported
                    // and it has no pairs to test.
                    continue;
                }
            }
            // The key may also stand among the fields; without this an undeclared pair would be
            // reported twice.
            call.pairs.removeDuplicates();
            out.append(call);
        }
    }
    return out;
}

bool LookupCallCheck::declared(const QList<kestrel::WriteRule>& rules, const QString& pair,
                               bool similar)
{
    const QRegularExpression pattern = patternOf(pair);
    for (const kestrel::WriteRule& rule : rules) {
        const kestrel::TableLookups& l = rule.lookups;
        // The two kinds of lookup do not stand in for each other: a column declared only for
        // similar names does not permit an existence count. Existence counts accept the exist,
        // unique and reference columns.
        QStringList columns = similar ? l.similarColumns : l.existColumns + l.uniqueColumns;
        if (!similar) {
            for (const kestrel::LookupReference& reference : l.references)
                columns.append(reference.column);
        }
        for (const QString& column : columns) {
            if (pattern.match(rule.table + QLatin1Char('.') + column).hasMatch())
                return true;
        }
    }
    return false;
}

QStringList LookupCallCheck::faults(const QList<kestrel::WriteRule>& rules, const QString& folder)
{
    QStringList faults;
    // The scan finishes before the loop body first runs, so unreadable calls are listed ahead of
    // undeclared pairs.
    for (const Call& call : calls(folder, &faults)) {
        for (const QString& pair : call.pairs) {
            if (!declared(rules, pair, call.similar))
                faults.append(QStringLiteral("%1: %2 is not declared for %3 in a lookup line of "
                                             "the schema")
                                  .arg(call.where, pair,
                                       call.similar ? QStringLiteral("the similar-name report")
                                                    : QStringLiteral("existence counts")));
        }
    }
    return faults;
}
