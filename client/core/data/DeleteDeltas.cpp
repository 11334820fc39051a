/*
 * Turns groups of tables that share a key into parallel lists: entry i of the table names, of the
 * key fields and of the deltas belong together. A call either returns a complete set or throws.
 */
#include "DeleteDeltas.h"

#include "ClientError.h"

using kestrel::DataDelta;

DeleteDeltas DeleteDeltas::BuildDeleteDeltas(const QStringList& tableGroups,
                                             const QStringList& keyFields,
                                             const QStringList& keyValues)
{
    if (tableGroups.size() != keyFields.size() || tableGroups.size() != keyValues.size()) {
        throw ClientError(QStringLiteral("删除记录时表、主键字段和主键值的个数不一致！"));
    }
    QStringList tables;
    QStringList keys;
    DeleteDeltas out;
    for (qsizetype i = 0; i < tableGroups.size(); ++i) {
        QStringList group;
        for (const QString& t : tableGroups[i].split(QLatin1Char(','))) {
            // Blank parts are dropped, so "A, ,B" gives the tables A and B.
            if (!t.trimmed().isEmpty()) {
                group << t.trimmed();
            }
        }
        if (group.isEmpty()) {
            throw ClientError(QStringLiteral("删除记录时没有指定表！"));
        }
        const DataDelta delta = DataDelta::deleteByKey(keyFields[i].trimmed(), keyValues[i]);
        // With group "A,B" and key field ID, tables becomes A,B, keys becomes ID,ID, and the same
        // delta is added twice.
        for (const QString& table : group) {
            tables << table;
            keys << keyFields[i].trimmed();
            out.deltas << delta;
        }
    }
    if (tables.size() > kSlots) {
        throw ClientError(QStringLiteral("一次最多只能删除%1个表中的记录！").arg(kSlots));
    }
    // Padding to exactly kSlots: three tables leave 33 empty entries.
    while (out.deltas.size() < kSlots) {
        out.deltas << std::nullopt;
    }
    out.tableNames = tables.join(QLatin1Char(','));
    out.keyFields = keys.join(QLatin1Char(','));
    return out;
}
