#include "LookupGuard.h"

#include "DataOpsError.h"
#include "DataOpsLog.h"
#include "WriteGuard.h"

namespace kestrel {

LookupGuard::LookupGuard(const WriteRules& rules, QSqlDatabase db, QString callerId)
    : m_rules(rules), m_db(std::move(db)), m_callerId(std::move(callerId))
{
}

void LookupGuard::refuse(const QString& table, const QString& column) const
{
    qCWarning(lcDataOps).noquote()
        << "lookup refused: user" << m_callerId << "asked for" << table + QLatin1Char('.') + column;
    throw DataOpsError(QStringLiteral("不能在表“%1”中按字段“%2”查询").arg(table, column));
}

const WriteRule& LookupGuard::ruleOf(const QString& table, const QString& column) const
{
    const WriteRule* rule = m_rules.find(table);
    if (!rule)
        refuse(table, column);
    return *rule;
}

bool LookupGuard::isUserReference(const QStringList& fields)
{
    return fields.size() == 1 &&
           fields.first().compare(QLatin1String("User_Sale_Man_ID"), Qt::CaseInsensitive) == 0;
}

QString LookupGuard::visibleRows(const WriteRule& rule, QVariantList* binds)
{
    QVariantList own;
    const QString condition = WriteGuard(m_rules, m_db, m_callerId).visibleRows(rule, &own);
    binds->append(own);
    return condition;
}

QString LookupGuard::existScope(const QString& table, const QString& key, const QStringList& fields,
                                QVariantList* binds)
{
    if (!m_rules.find(table) && isUserReference(fields) &&
        WriteGuard(m_rules, m_db, m_callerId).mayDeleteRowsOf(QStringLiteral("User_Sale_Man"))) {
        // A table an area added after the rules were written: whoever deletes users must
        // still learn that one is named there, and learns no more than a count.
        return {};
    }
    const WriteRule& rule = ruleOf(table, key);
    QStringList named = fields;
    named.append(key);
    for (const QString& column : named) {
        if (!rule.lookups.allowsExist(column))
            refuse(table, column);
    }
    if (fields.size() == 1) {
        // A unique value is found by any insert that meets it; the rows that still name a
        // row are what its deleter must know.
        if (rule.lookups.uniqueColumns.contains(fields.first(), Qt::CaseInsensitive))
            return {};
        for (const LookupReference& reference : rule.lookups.references) {
            if (reference.column.compare(fields.first(), Qt::CaseInsensitive) == 0 &&
                WriteGuard(m_rules, m_db, m_callerId).mayDeleteRowsOf(reference.referredTable))
                return {};
        }
    }
    return visibleRows(rule, binds);
}

QString LookupGuard::similarScope(const QString& table, const QString& field, QVariantList* binds)
{
    const WriteRule& rule = ruleOf(table, field);
    if (!rule.lookups.allowsSimilar(field))
        refuse(table, field);
    return visibleRows(rule, binds);
}

} // namespace kestrel
