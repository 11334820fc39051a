#include "CatalogueChecks.h"

#include <AnalyseRawForms.h>
#include <NamedQueryRequest.h>
#include <NamedQueryText.h>
#include <SecretColumns.h>
#include <SqlDialect.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace CatalogueChecks {

namespace {
// The request a client would send for the query: no conditions, the sample values.
kestrel::NamedQueryRequest sampleRequest(const NamedQuery& query, bool sqlite)
{
    QStringList names = query.slotNames();
    // Longer names first: where two names start at one place, the first listed wins.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    QVariantList values;
    for (const QString& slot : names) {
        if (query.samples.contains(slot))
            values << query.samples.value(slot);
        else if (query.rawForms.contains(slot))
            values << kestrel::AnalyseRawForms::sample(query.rawForms.value(slot).value(0),
                                                       sqlite ? 0 : 1);
        else if (slot.startsWith(QLatin1Char('&')))
            values << (query.rawIdentifiers.contains(slot)
                           ? query.rawIdentifiers.value(slot).value(0)
                           : QStringLiteral("'1'"));
        else
            values << QStringLiteral("1");
    }
    return {query.name, QString(), {QVariant()}, names.join(QLatin1Char(',')), values};
}

QString problem(const NamedQuery& q, const QString& what)
{
    return QStringLiteral("%1 (%2:%3): %4").arg(q.name, q.sourceName).arg(q.line).arg(what);
}
} // namespace

QString sampleText(const NamedQuery& query, bool sqlite)
{
    QString sql, error;
    if (!kestrel::BuildNamedQuerySQL(query.textFor(sqlite), sampleRequest(query, sqlite), &sql,
                                     &error))
        return QStringLiteral("-- cannot build: ") + error;
    return sql;
}

QStringList openProblems(QSqlDatabase& db, const QList<NamedQuery>& queries)
{
    const bool sqlite = sqlDialectOf(db) == SqlDialect::Sqlite;
    QStringList problems;
    for (const NamedQuery& q : queries) {
        // As the servers run it: the sample values bound, not written into the text.
        kestrel::NamedQueryStatement statement;
        QString error;
        if (!kestrel::BuildNamedQueryStatement(q.textFor(sqlite), sampleRequest(q, sqlite),
                                               &statement, &error)) {
            problems << problem(q, error);
            continue;
        }
        QSqlQuery bound(db);
        bool ran = bound.prepare(statement.sql);
        for (int i = 0; ran && i < statement.binds.size(); ++i)
            bound.bindValue(i, statement.binds[i]);
        if (!ran || !bound.exec()) {
            problems << problem(q, QStringLiteral("bound: ") + bound.lastError().text());
            continue;
        }
        QSqlQuery query(db);
        const QString text = sampleText(q, sqlite);
        if (!query.exec(text)) {
            problems << problem(q, query.lastError().text());
            continue;
        }
        const QSqlRecord record = query.record();
        for (int i = 0; i < record.count(); ++i)
            if (!q.ownSecrets && SecretColumns::contains(record.fieldName(i)))
                problems
                    << QStringLiteral("%1 returns the column %2").arg(q.name, record.fieldName(i));
    }
    return problems;
}

} // namespace CatalogueChecks
