#include "CatalogueChecks.h"

#include <SqlDialect.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace CatalogueChecks {

QString sampleText(const NamedQuery& query, bool sqlite)
{
    QString text = query.textFor(sqlite);
    text.replace(QLatin1String("@where"), QLatin1String(" where 1=1 "));
    QStringList names = query.slotNames();
    // Longer names first, so that a name never eats the start of a longer one.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& slot : names) {
        QString value;
        if (query.samples.contains(slot))
            value = query.samples.value(slot);
        else if (query.rawIdentifiers.contains(slot))
            value = query.rawIdentifiers.value(slot).value(0);
        else
            value = QStringLiteral("'1'");
        text.replace(slot, value);
    }
    return text;
}

QStringList openProblems(QSqlDatabase& db, const QList<NamedQuery>& queries)
{
    const bool sqlite = sqlDialectOf(db) == SqlDialect::Sqlite;
    QStringList problems;
    for (const NamedQuery& q : queries) {
        QSqlQuery query(db);
        const QString text = sampleText(q, sqlite);
        if (!query.exec(text)) {
            problems << QStringLiteral("%1 (%2:%3): %4")
                            .arg(q.name, q.sourceName)
                            .arg(q.line)
                            .arg(query.lastError().text());
            continue;
        }
        const QSqlRecord record = query.record();
        for (int i = 0; i < record.count(); ++i)
            if (record.fieldName(i).compare(QLatin1String("Right_UserRight_PassWord"),
                                            Qt::CaseInsensitive) == 0)
                problems
                    << QStringLiteral("%1 returns the column %2").arg(q.name, record.fieldName(i));
    }
    return problems;
}

} // namespace CatalogueChecks
