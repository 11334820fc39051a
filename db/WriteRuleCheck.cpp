/*
 * Compares the parsed write rules with the rights that the windows offer and turns each
 * disagreement into a line of text. faults() runs the functions listed by checks() over the same
 * rules, one after the other. The checks share no state, so none depends on another having run.
 * The helpers in front of them bring rights and operations into one spelling, which serves both
 * the messages and the comparison of sets.
 */
#include "WriteRuleCheck.h"

#include <RightsOffer.h>
#include <TableRights.h>

#include <QSet>

using kestrel::RightNeed;
using kestrel::RightsOffer;
using kestrel::TableRight;
using kestrel::TableRights;
using kestrel::WriteRule;

namespace {

QString where(const WriteRule& rule)
{
    return QStringLiteral("%1:%2 (%3)").arg(rule.sourceName).arg(rule.line).arg(rule.table);
}

QString wordOf(int bit)
{
    // Searches the words for the one that bitOf() maps to this bit, so no second table of numbers
    // is kept here. A bit that none of the words gives is shown as its number.
    for (const char* word : {"insert", "edit", "delete", "review", "system", "list"}) {
        if (kestrel::WriteRules::bitOf(QLatin1String(word)) == bit)
            return QString::fromLatin1(word);
    }
    return QString::number(bit);
}

QString nameOf(const RightNeed& need)
{
    return need.rightClass + QLatin1Char('/') + wordOf(need.bit);
}

QString lettersOf(int operations)
{
    // Insert and Delete together give "id"; no operation at all gives "-", so a message has no gap
    // in that place.
    QString letters;
    if (operations & WriteRule::Insert)
        letters += QLatin1Char('i');
    if (operations & WriteRule::Update)
        letters += QLatin1Char('u');
    if (operations & WriteRule::Delete)
        letters += QLatin1Char('d');
    return letters.isEmpty() ? QStringLiteral("-") : letters;
}

// "i:rotx/edit" per operation and right, so that "iud:x" and three single grants compare.
QSet<QString> granted(const QList<std::pair<int, RightNeed>>& rights)
{
    // Update and Delete for rotx/edit become "u:rotx/edit" and "d:rotx/edit". The right is
    // lower-cased so that a difference in case alone is no disagreement, and a right granted twice
    // counts once.
    QSet<QString> out;
    for (const auto& [operations, need] : rights) {
        for (int op : {int(WriteRule::Insert), int(WriteRule::Update), int(WriteRule::Delete)}) {
            if (operations & op)
                out.insert(lettersOf(op) + QLatin1Char(':') + nameOf(need).toLower());
        }
    }
    return out;
}

// Whether anyone but the administrator may change or delete a stored row of the table: a log
// whose rule lets its writers only insert keeps no row a second writer could overwrite.
bool changesStoredRows(const WriteRule& rule)
{
    constexpr int kChanges = WriteRule::Update | WriteRule::Delete;
    // A scope that settles the answer returns at once; the others break and leave it to the grants
    // and clauses after the switch.
    switch (rule.scope) {
    case WriteRule::Scope::ReadOnly:
        return false;
    case WriteRule::Scope::Company:
        if (rule.rights.isEmpty())
            return true; // every logged-in user writes it
        break;
    case WriteRule::Scope::Owned:
        // Owners who may only insert do not settle it, since a grant or a clause further down can
        // still change rows.
        if (rule.ownerOperations & kChanges)
            return true;
        break;
    }
    for (const kestrel::RightGrant& grant : rule.rights) {
        if (grant.operations & kChanges)
            return true;
    }
    // A reviewer's flags and a withdrawn submission are updates of stored rows as well.
    return !rule.guards.isEmpty() || !rule.withdrawals.isEmpty() || !rule.follows.isEmpty() ||
           !rule.takeOverColumn.isEmpty();
}

} // namespace

QList<WriteRuleCheck::Check> WriteRuleCheck::checks()
{
    // The order of the entries is the order in which faults() reports them.
    return {{QStringLiteral("rights offered"), &WriteRuleCheck::rightsOffered},
            {QStringLiteral("window rights"), &WriteRuleCheck::windowRights},
            {QStringLiteral("conditional writes"), &WriteRuleCheck::conditionalWrites}};
}

QStringList WriteRuleCheck::faults(const Rules& rules)
{
    QStringList all;
    for (const Check& check : checks()) {
        for (const QString& fault : check.faults(rules))
            all.append(check.name + QLatin1String(": ") + fault);
    }
    return all;
}

QStringList WriteRuleCheck::rightsOffered(const Rules& rules)
{
    QStringList faults;
    for (const WriteRule& rule : rules) {
        // Each right is kept with the clause it came from, so that the message points at the text
        // in the rule's line.
        QList<std::pair<QString, RightNeed>> named;
        for (const kestrel::RightGrant& grant : rule.rights)
            named.append({QStringLiteral("right="), grant.right});
        for (const kestrel::GuardedColumns& guard : rule.guards)
            named.append({QStringLiteral("guard="), guard.right});
        for (const kestrel::Withdrawal& withdrawal : rule.withdrawals)
            named.append({QStringLiteral("withdraw="), withdrawal.right});
        for (const auto& [clause, need] : named) {
            if (!RightsOffer::offers(need))
                faults.append(QStringLiteral("%1: %2%3 is a right no box of the rights window "
                                             "grants")
                                  .arg(where(rule), clause, nameOf(need)));
        }
    }
    return faults;
}

QStringList WriteRuleCheck::windowRights(const Rules& rules)
{
    QStringList faults;
    for (const WriteRule& rule : rules) {
        if (rule.scope == WriteRule::Scope::ReadOnly)
            continue;
        const TableRight* entry = TableRights::find(rule.table);
        if (!entry) {
            faults.append(
                QStringLiteral("%1: no window's rights are listed for the table").arg(where(rule)));
            // Without an entry there is nothing to compare with, so this rule gets the one line
            // only.
            continue;
        }
        // For a rule that is not owned the owners count as having no operation, whatever the field
        // holds.
        const int ownerOperations =
            rule.scope == WriteRule::Scope::Owned ? rule.ownerOperations : 0;
        if (ownerOperations != entry->ownerOperations)
            faults.append(QStringLiteral("%1: owners may %2 by the rule, %3 by the windows "
                                         "(say it with owner-may=)")
                              .arg(where(rule), lettersOf(ownerOperations),
                                   lettersOf(entry->ownerOperations)));
        // Both sides become pairs of operations and right, so that granted() can spell them alike.
        // The scopes of a grant do not take part in the comparison.
        QList<std::pair<int, RightNeed>> ruleRights;
        for (const kestrel::RightGrant& grant : rule.rights)
            ruleRights.append({grant.operations, grant.right});
        QList<std::pair<int, RightNeed>> windowRights;
        for (const TableRight::Enabling& e : entry->rights)
            windowRights.append({e.operations, e.right});
        const QSet<QString> byRule = granted(ruleRights);
        const QSet<QString> byWindows = granted(windowRights);
        // Subtracting both ways tells the two faults apart: if the rule grants "iu" and the
        // windows "iud" for rotx/edit, extra stays empty and missing holds "d:rotx/edit".
        QStringList extra = (byRule - byWindows).values();
        QStringList missing = (byWindows - byRule).values();
        // A QSet has no fixed order, so the lists are sorted to give the same message on each run.
        extra.sort();
        missing.sort();
        if (!extra.isEmpty())
            faults.append(QStringLiteral("%1: the rule grants %2, which no window enables")
                              .arg(where(rule), extra.join(QLatin1Char(' '))));
        if (!missing.isEmpty())
            faults.append(QStringLiteral("%1: the windows enable %2, which the rule does not "
                                         "grant")
                              .arg(where(rule), missing.join(QLatin1Char(' '))));
    }
    return faults;
}

QStringList WriteRuleCheck::conditionalWrites(const Rules& rules)
{
    QStringList faults;
    for (const WriteRule& rule : rules) {
        // Either form of match= is enough: the flag set by "*" or a list of columns.
        if (changesStoredRows(rule) && !rule.matchAllChanged && rule.matchColumns.isEmpty())
            faults.append(QStringLiteral("%1: its rows are updated or deleted but the rule has no "
                                         "match=, so a stale save overwrites another user's change")
                              .arg(where(rule)));
    }
    return faults;
}
