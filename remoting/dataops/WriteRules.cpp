/*
 * Indexes the write rules by lower-case table name for lookup during a call, and turns the rule
 * format's words and letters into bit masks.
 */
#include "WriteRules.h"

namespace kestrel {

bool TableLookups::allowsExist(const QString& column) const
{
    if (existColumns.contains(column, Qt::CaseInsensitive) ||
        uniqueColumns.contains(column, Qt::CaseInsensitive))
        return true;
    // A referencing column may be named too, so a delete can ask whether rows still name its row.
    for (const LookupReference& reference : references) {
        if (reference.column.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

WriteRules::WriteRules(const QList<WriteRule>& rules, QString administratorId)
    : m_administratorId(std::move(administratorId))
{
    for (const WriteRule& rule : rules) {
        // A later rule for the same table, ignoring case, replaces the earlier one, while the
        // approval links of both stay.
        m_rules.insert(rule.table.toLower(), rule);
        for (const ApprovalLink& link : rule.follows)
            m_approvals.insert(link.approvedTable.toLower(), link);
    }
}

const WriteRule* WriteRules::find(const QString& table) const
{
    const auto it = m_rules.constFind(table.trimmed().toLower());
    // The pointer leads into this object's own hash, so it must not outlive it.
    return it == m_rules.cend() ? nullptr : &it.value();
}

int WriteRules::bitOf(const QString& word)
{
    static const QHash<QString, int> bits{
        {QStringLiteral("insert"), 1},  {QStringLiteral("edit"), 2},
        {QStringLiteral("delete"), 4},  {QStringLiteral("review"), 8},
        {QStringLiteral("system"), 16}, {QStringLiteral("list"), 32}};
    return bits.value(word.toLower(), 0);
}

bool WriteRules::operationsOf(const QString& letters, int* operations)
{
    *operations = 0;
    // "iu" gives 1 | 2 = 3; empty letters succeed with 0. Capitals are refused, and on false the
    // bits gathered so far remain.
    for (const QChar c : letters) {
        if (c == QLatin1Char('i'))
            *operations |= WriteRule::Insert;
        else if (c == QLatin1Char('u'))
            *operations |= WriteRule::Update;
        else if (c == QLatin1Char('d'))
            *operations |= WriteRule::Delete;
        else
            return false;
    }
    return true;
}

} // namespace kestrel
