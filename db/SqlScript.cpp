/*
 * Cuts a script into single statements in one pass over its characters, tracking only whether it
 * is inside single-quoted text, and rewrites the blob type of a statement meant for PostgreSQL.
 */
#include "SqlScript.h"

#include <QRegularExpression>

QStringList SqlScript::statements(const QString& script)
{
    QStringList result;
    QString current;
    bool inQuote = false;
    const auto flush = [&] {
        const QString statement = current.trimmed();
        if (!statement.isEmpty())
            result.append(statement);
        current.clear();
    };
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script.at(i);
        if (inQuote) {
            current.append(c);
            if (c == QLatin1Char('\''))
                inQuote = false; // a doubled quote reopens at once on the next character
            continue;
        }
        if (c == QLatin1Char('\'')) {
            inQuote = true;
            current.append(c);
        } else if (c == QLatin1Char('-') && i + 1 < script.size() &&
                   script.at(i + 1) == QLatin1Char('-')) {
            while (i < script.size() && script.at(i) != QLatin1Char('\n'))
                ++i;
            // The scan stops on the newline and the loop's own ++i steps over it, so it is put
            // back here: "a--x" followed by a line "b" must not become "ab".
            current.append(QLatin1Char('\n'));
        } else if (c == QLatin1Char(';')) {
            flush();
        } else {
            current.append(c);
        }
    }
    // The last statement may end without a ";".
    flush();
    return result;
}

QString SqlScript::forDialect(const QString& statement, SqlDialect dialect)
{
    if (dialect != SqlDialect::Postgres)
        return statement;
    // The word boundaries leave a name such as BLOB_ID alone, since an underscore counts as a word
    // character.
    static const QRegularExpression blob(QStringLiteral("\\bBLOB\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    QString result = statement;
    result.replace(blob, QStringLiteral("bytea"));
    return result;
}
