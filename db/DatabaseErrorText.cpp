/*
 * Cuts values out of database messages before they are passed on. The whole-row detail is handled
 * first, depending on the columns the caller names, and the key detail is then filtered by the
 * columns the message itself names.
 */
#include "DatabaseErrorText.h"

#include "SecretColumns.h"

#include <QRegularExpression>

#include <algorithm>

namespace DatabaseErrorText {

namespace {
const QString kLeftOut = QStringLiteral("...");

bool anySecret(const QStringList& columns)
{
    return std::any_of(columns.begin(), columns.end(),
                       [](const QString& column) { return SecretColumns::contains(column); });
}

// "Failing row contains (a1, u1, $6$..., 0)." shows every value of the row.
QString withoutRow(const QString& text)
{
    // With the multiline option "$" stops at the end of the line, so the lines after the row
    // detail are kept.
    static const QRegularExpression row(QStringLiteral("(Failing row contains \\().*$"),
                                        QRegularExpression::MultilineOption);
    QString out = text;
    return out.replace(row, QStringLiteral("\\1") + kLeftOut + QStringLiteral(")."));
}

// "Key (a, b)=(x, y) already exists." names its columns: the values go when one is secret.
QString withoutSecretKeys(const QString& text)
{
    static const QRegularExpression key(QStringLiteral("Key \\(([^()]*)\\)=\\((.*)\\)"));
    QString out = text;
    qsizetype from = 0;
    while (true) {
        const QRegularExpressionMatch m = key.match(out, from);
        if (!m.hasMatch())
            return out;
        QStringList named = m.captured(1).split(QLatin1Char(','));
        for (QString& column : named)
            column = column.trimmed();
        if (anySecret(named)) {
            out.replace(m.capturedStart(2), m.capturedLength(2), kLeftOut);
            // Positions after the replacement have shifted, so the search resumes just behind the
            // inserted dots. "Key (a, b)=(x, y)" becomes "Key (a, b)=(...)" if a or b is secret.
            from = m.capturedStart(2) + kLeftOut.size();
        } else {
            from = m.capturedEnd(0);
        }
    }
}
} // namespace

QString withoutSecrets(const QString& text, const QStringList& columns)
{
    // An empty column list means the table is unknown, and the row is then cut as well.
    const QString kept = columns.isEmpty() || anySecret(columns) ? withoutRow(text) : text;
    return withoutSecretKeys(kept);
}

QString of(const QSqlError& error, const QStringList& columns)
{
    const QString text = error.databaseText().trimmed();
    return withoutSecrets(text.isEmpty() ? error.text() : text, columns);
}

} // namespace DatabaseErrorText
