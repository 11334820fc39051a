/*
 * Reads the write rules and lookup lines out of the SQL comments of the schema sources. parse()
 * has SchemaModel build the tables, turns each write line into a rule clause by clause, checks the
 * rule against the tables and only then appends it. Checks that need the rules of other tables
 * wait until all lines are read, and the lookup lines come last because they are stored in the
 * finished rules. The first fault ends the run with false and a message; the list may then hold
 * the rules read before it.
 */
#include "WriteRuleSource.h"

#include "DbLog.h"
#include "SchemaModel.h"
#include "SeedKeys.h"

#include <QHash>
#include <QRegularExpression>

using kestrel::ApprovalLink;
using kestrel::GuardedColumns;
using kestrel::RightNeed;
using kestrel::RowUserLink;
using kestrel::WriteRule;
using kestrel::WriteRules;

namespace {

// Capture 1 is the table and capture 2 the clauses in one piece. The caller splits them at spaces,
// so no clause or value can contain a space.
const QRegularExpression& ruleLine()
{
    static const QRegularExpression re(QStringLiteral("^\\s*--\\s*write:\\s*(\\w+)\\s*(.*)$"));
    return re;
}

// Built like the write line, so both kinds of line can be read with the same steps.
const QRegularExpression& lookupLine()
{
    static const QRegularExpression re(QStringLiteral("^\\s*--\\s*lookup:\\s*(\\w+)\\s*(.*)$"));
    return re;
}

// An empty text is no identifier. The parsers below count on that to refuse "Table." with no
// column after the dot, or a clause with nothing after its "=".
bool isIdent(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(text).hasMatch();
}

// Reads "class/word", or "class" alone, which takes bit 16. A bit of 0 from bitOf() is refused. On
// false *need may already be changed, so callers drop it.
bool parseRight(const QString& text, RightNeed* need)
{
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() > 2 || !isIdent(parts.first()))
        return false;
    need->rightClass = parts.first();
    need->bit = parts.size() == 2 ? WriteRules::bitOf(parts.last()) : 16;
    return need->bit != 0;
}

// "Column", "Column>Table.UserColumn" or "Column>Table.Column2>Table2.UserColumn".
bool parseLink(const QString& text, RowUserLink* link)
{
    // With "OrderId>Orders.CustomerId>Customers.UserId", column and viaKey are OrderId, viaTable
    // is Orders, viaUser is CustomerId, nextTable is Customers and nextUser is UserId. A plain
    // "OrderId" sets the column alone and leaves the link direct.
    const QStringList hops = text.split(QLatin1Char('>'));
    link->column = hops.first();
    // The link has fields for two further tables, so a fourth part would have nowhere to go.
    if (!isIdent(link->column) || hops.size() > 3)
        return false;
    for (qsizetype i = 1; i < hops.size(); ++i) {
        const QStringList via = hops[i].split(QLatin1Char('.'));
        if (via.size() != 2 || !isIdent(via[0]) || !isIdent(via[1]))
            return false;
        if (i == 1) {
            link->viaTable = via[0];
            // A hop has no way to name a different key: the table is reached by a column with the
            // same name as the row's own.
            link->viaKey = link->column;
            link->viaUser = via[1];
        } else {
            // With this second hop viaUser is no longer the end of the path but the key that leads
            // into nextTable.
            link->nextTable = via[0];
            link->nextUser = via[1];
        }
    }
    return true;
}

// "Column>Lines.ApprovedKey>Approved.Flag": the three hops of an approval link.
bool parseApproval(const QString& text, ApprovalLink* approval)
{
    RowUserLink link;
    // parseLink() also accepts one or two parts, so the ">" are counted first; a shorter text
    // would leave the approved table and its flag empty.
    if (text.count(QLatin1Char('>')) != 2 || !parseLink(text, &link))
        return false;
    // The link serves only as a carrier here: its two "user" fields hold the approved key and the
    // flag, not users.
    approval->column = link.column;
    approval->linesTable = link.viaTable;
    approval->approvedKey = link.viaUser;
    approval->approvedTable = link.nextTable;
    approval->flagColumn = link.nextUser;
    return true;
}

// "<link>=<value>" or "<link>~<Table>", the link as in owner=.
bool parseScope(const QString& text, kestrel::RowScope* scope)
{
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    const qsizetype tilde = text.indexOf(QLatin1Char('~'));
    // Equal results mean that both signs are there or neither is; exactly one of them must tell
    // which test is meant.
    if ((eq < 0) == (tilde < 0))
        return false;
    const qsizetype at = eq >= 0 ? eq : tilde;
    if (!parseLink(text.left(at), &scope->path))
        return false;
    if (eq >= 0) {
        scope->test = kestrel::RowScope::Test::Equals;
        // The split is at the first "=", so "State=a=b" tests State against "a=b". An "&" or a
        // space cannot be part of the value, as the text was split at those before.
        scope->value = text.mid(eq + 1);
        return !scope->value.isEmpty() && !scope->value.contains(QLatin1Char('~'));
    }
    scope->test = kestrel::RowScope::Test::InCall;
    scope->callTable = text.mid(tilde + 1);
    // Only the form of the name is checked here; that the table exists is checked by
    // unknownColumn(), which has the tables.
    return isIdent(scope->callTable);
}

bool parseScopes(const QString& text, QList<kestrel::RowScope>* scopes)
{
    // Empty parts are kept on purpose: "State=1&" gives a second, empty scope, which parseScope()
    // refuses. On false the scopes read so far stay in the list.
    for (const QString& part : text.split(QLatin1Char('&'))) {
        kestrel::RowScope scope;
        if (!parseScope(part, &scope))
            return false;
        scopes->append(scope);
    }
    return !scopes->isEmpty();
}

// Replaces what *columns held, so a clause that may be repeated parses into a list of its own
// first. Empty parts are skipped, so "Name,,Code" gives two columns, but a list without a name
// fails.
bool parseColumns(const QString& text, QStringList* columns)
{
    *columns = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& column : *columns)
        if (!isIdent(column))
            return false;
    return !columns->isEmpty();
}

// Applies one clause to the rule. False means an unknown key or an unreadable value; parse() then
// gives up, so it does not matter that the rule may be half changed. *scopeSet is raised by
// company, readonly and owner= and not lowered again. The flag is needed because owner= adds a
// link without writing the scope field, so that field alone does not show whether the line named a
// scope.
bool parseClause(const QString& clause, WriteRule* rule, bool* scopeSet)
{
    if (clause == QLatin1String("company") || clause == QLatin1String("readonly")) {
        rule->scope = clause == QLatin1String("company") ? WriteRule::Scope::Company
                                                         : WriteRule::Scope::ReadOnly;
        *scopeSet = true;
        return true;
    }
    // The first "=" ends the key, as the value may hold more of them: "right=rotx/edit@State=1"
    // has the value "rotx/edit@State=1".
    const qsizetype eq = clause.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    const QString key = clause.left(eq);
    const QString value = clause.mid(eq + 1);
    // Both clauses may be repeated, each adding one more link. Only owner= counts as naming the
    // scope; a rule with shared= alone is refused later.
    if (key == QLatin1String("owner") || key == QLatin1String("shared")) {
        RowUserLink link;
        if (!parseLink(value, &link))
            return false;
        (key == QLatin1String("owner") ? rule->owners : rule->shares).append(link);
        *scopeSet = *scopeSet || key == QLatin1String("owner");
        return true;
    }
    if (key == QLatin1String("adminrow")) {
        rule->administratorColumn = value;
        return isIdent(value);
    }
    if (key == QLatin1String("handover")) {
        // A fixed record of the seed ("User_Sale_Man/回收客户"): the same key everywhere.
        if (!value.contains(QLatin1Char('/')) || value.startsWith(QLatin1Char('/')) ||
            value.endsWith(QLatin1Char('/')))
            return false;
        // Only the shape of the name is checked, with text on both sides of the slash. The key
        // follows from the name, so no database is needed to find it.
        rule->handOverTo = SeedKeys::keyFor(value);
        return true;
    }
    if (key == QLatin1String("owner-may"))
        return WriteRules::operationsOf(value, &rule->ownerOperations);
    if (key == QLatin1String("shared-may"))
        return WriteRules::operationsOf(value, &rule->sharedOperations);
    if (key == QLatin1String("owner-columns"))
        return parseColumns(value, &rule->ownerColumns);
    if (key == QLatin1String("right-may"))
        return WriteRules::operationsOf(value, &rule->rightOperations);
    if (key == QLatin1String("right")) {
        // "<right>[:<letters>][@<scope>&<scope>...]"
        kestrel::RightGrant grant;
        // The text is cut from its end. For "rotx/edit:iu@State=1&Kind=2" the two scopes go first,
        // then the letters "iu", and "rotx/edit" is left as the right. Taking the scopes off
        // before looking for ":" keeps a colon in a scope's value from being read as the start of
        // the letters.
        QString text = value;
        const qsizetype at = text.indexOf(QLatin1Char('@'));
        if (at >= 0) {
            if (!parseScopes(text.mid(at + 1), &grant.scopes))
                return false;
            text.truncate(at);
        }
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        grant.operations = -1; // the rule's right-may, resolved once the line is read
        if (colon >= 0) {
            // Letters that name no operation are refused, because such a grant would allow
            // nothing.
            if (!WriteRules::operationsOf(text.mid(colon + 1), &grant.operations) || grant.operations == 0)
                return false;
            text.truncate(colon);
        }
        if (!parseRight(text, &grant.right))
            return false;
        rule->rights.append(grant);
        return true;
    }
    if (key == QLatin1String("frozen-with")) {
        RowUserLink link;
        // Exactly one hop is asked for: unapprovedParent() compares viaTable and viaUser with the
        // parent's approved=, and a second hop would move the flag out of those two fields.
        if (value.count(QLatin1Char('>')) != 1 || !parseLink(value, &link))
            return false;
        rule->frozenWith.append(link);
        return true;
    }
    if (key == QLatin1String("approved")) {
        rule->approvedColumn = value;
        return isIdent(value);
    }
    if (key == QLatin1String("takeover")) {
        // "<OwnerColumn>[@<scope>&...]"
        const qsizetype at = value.indexOf(QLatin1Char('@'));
        // Without an "@" the position is -1, for which left() returns the whole text, so the
        // column needs no case of its own.
        rule->takeOverColumn = value.left(at);
        if (at >= 0 && !parseScopes(value.mid(at + 1), &rule->takeOverScopes))
            return false;
        return isIdent(rule->takeOverColumn);
    }
    if (key == QLatin1String("guard")) {
        const qsizetype colon = value.indexOf(QLatin1Char(':'));
        GuardedColumns guard;
        // The colon is tested first, since left() with -1 would hand the whole value to
        // parseRight().
        if (colon < 0 || !parseRight(value.left(colon), &guard.right) ||
            !parseColumns(value.mid(colon + 1), &guard.columns))
            return false;
        rule->guards.append(guard);
        return true;
    }
    if (key == QLatin1String("withdraw")) {
        // "<right>:<Flag>,<Approved>": exactly the submission flag and the approval flag.
        const qsizetype colon = value.indexOf(QLatin1Char(':'));
        kestrel::Withdrawal withdrawal;
        // Without a colon this splits the whole value, which does no harm, as the condition that
        // follows then refuses the clause.
        const QStringList columns = value.mid(colon + 1).split(QLatin1Char(','));
        if (colon < 0 || !parseRight(value.left(colon), &withdrawal.right) || columns.size() != 2 ||
            !isIdent(columns[0]) || !isIdent(columns[1]))
            return false;
        withdrawal.flagColumn = columns[0];
        withdrawal.approvedColumn = columns[1];
        rule->withdrawals.append(withdrawal);
        return true;
    }
    if (key == QLatin1String("note")) {
        // A list of its own, as parseColumns() replaces its target: a second note= adds to the
        // first instead of wiping it out.
        QStringList columns;
        if (!parseColumns(value, &columns))
            return false;
        rule->noteColumns += columns;
        return true;
    }
    if (key == QLatin1String("signer")) {
        // Kept apart for the same reason as in note=, so that repeated clauses add up.
        QStringList columns;
        if (!parseColumns(value, &columns))
            return false;
        rule->signerColumns += columns;
        return true;
    }
    if (key == QLatin1String("follows")) {
        ApprovalLink approval;
        if (!parseApproval(value, &approval))
            return false;
        rule->follows.append(approval);
        return true;
    }
    if (key == QLatin1String("match")) {
        // The star sets a flag and leaves the list of columns empty, so code that asks whether a
        // rule matches at all has to look at both.
        if (value == QLatin1String("*")) {
            rule->matchAllChanged = true;
            return true;
        }
        // Parsed straight into the rule, so a second list in the same line takes the place of the
        // first.
        return parseColumns(value, &rule->matchColumns);
    }
    return false;
}

bool hasColumn(const QHash<QString, SchemaTable>& tables, const QString& table,
               const QString& column)
{
    // The map is keyed by lower-case table name, and columns are compared without case, so a rule
    // may spell both differently from the schema.
    const auto it = tables.constFind(table.toLower());
    if (it == tables.cend())
        return false;
    for (const SchemaColumn& c : it->columns)
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Every column a rule names must be a column of the table it names.
QString unknownColumn(const WriteRule& rule, const QHash<QString, SchemaTable>& tables)
{
    // The answer is "Table.Column" of the first name not found, a bare table name for a scope's
    // call table, or an empty text when all are found.
    const auto has = [&](const QString& table, const QString& column) {
        return hasColumn(tables, table, column);
    };
    // Columns of the rule's own table are collected in this list and looked up together at the
    // end. Those of other tables are looked up on the spot, so a fault in another table is
    // reported before one in the rule's own.
    QStringList named =
        rule.matchColumns + rule.signerColumns + rule.noteColumns + rule.ownerColumns;
    for (const kestrel::Withdrawal& withdrawal : rule.withdrawals)
        named << withdrawal.flagColumn << withdrawal.approvedColumn;
    for (const ApprovalLink& link : rule.follows) {
        named.append(link.column);
        // The lines table must hold both keys, and the approved table the second key and the flag.
        // For "PayId>Lines.BillId>Bills.Done" these are Lines.PayId, Lines.BillId, Bills.BillId
        // and Bills.Done; PayId is also needed in the rule's own table.
        for (const auto& [table, column] :
             {std::pair{link.linesTable, link.column}, std::pair{link.linesTable, link.approvedKey},
              std::pair{link.approvedTable, link.approvedKey},
              std::pair{link.approvedTable, link.flagColumn}}) {
            if (!has(table, column))
                return table + QLatin1Char('.') + column;
        }
    }
    // These single columns are optional, and an empty name would be reported as unknown, so each
    // is added only when set.
    if (!rule.administratorColumn.isEmpty())
        named.append(rule.administratorColumn);
    if (!rule.approvedColumn.isEmpty())
        named.append(rule.approvedColumn);
    if (!rule.takeOverColumn.isEmpty())
        named.append(rule.takeOverColumn);
    // The scopes of takeover= and of the grants have the same form and are checked in one go.
    QList<kestrel::RowScope> scopes = rule.takeOverScopes;
    for (const kestrel::RightGrant& grant : rule.rights)
        scopes += grant.scopes;
    for (const kestrel::RowScope& scope : scopes) {
        named.append(scope.path.column);
        if (!scope.path.isDirect() && (!has(scope.path.viaTable, scope.path.viaKey) ||
                                       !has(scope.path.viaTable, scope.path.viaUser)))
            return scope.path.viaTable + QLatin1Char('.') + scope.path.viaUser;
        // The second hop joins on viaUser, so that column has to be in nextTable as well as in
        // viaTable.
        if (!scope.path.nextTable.isEmpty() && (!has(scope.path.nextTable, scope.path.viaUser) ||
                                                !has(scope.path.nextTable, scope.path.nextUser)))
            return scope.path.nextTable + QLatin1Char('.') + scope.path.nextUser;
        // Here the rule names a table without a column, so it is enough that the sources create
        // it.
        if (scope.test == kestrel::RowScope::Test::InCall &&
            !tables.contains(scope.callTable.toLower()))
            return scope.callTable;
    }
    for (const GuardedColumns& guard : rule.guards)
        named += guard.columns;
    // Pointers to the three lists let one loop check them without copying them, as all hold the
    // same kind of link.
    for (const QList<RowUserLink>* links : {&rule.owners, &rule.shares, &rule.frozenWith}) {
        for (const RowUserLink& link : *links) {
            named.append(link.column);
            if (!link.isDirect() &&
                (!has(link.viaTable, link.viaKey) || !has(link.viaTable, link.viaUser)))
                return link.viaTable + QLatin1Char('.') + link.viaUser;
            if (!link.nextTable.isEmpty() &&
                (!has(link.nextTable, link.viaUser) || !has(link.nextTable, link.nextUser)))
                return link.nextTable + QLatin1Char('.') + link.nextUser;
        }
    }
    for (const QString& column : named)
        if (!has(rule.table, column))
            return rule.table + QLatin1Char('.') + column;
    return {};
}

// An approval link opens a table's guarded columns to whoever changed the flag; so the
// flag itself must be guarded by its table's rule.
QString unguardedFlag(const QList<WriteRule>& rules)
{
    // Runs over the finished list, because the table with the flag may have its rule in a later
    // file than the rule that follows it.
    for (const WriteRule& rule : rules) {
        for (const ApprovalLink& link : rule.follows) {
            // Stays false when the approved table has no rule at all, so a missing rule is
            // reported like a missing guard=. The guard's right plays no part; that some guard
            // names the flag is enough.
            bool guarded = false;
            for (const WriteRule& approved : rules) {
                if (approved.table.compare(link.approvedTable, Qt::CaseInsensitive) != 0)
                    continue;
                for (const GuardedColumns& guard : approved.guards)
                    guarded =
                        guarded || guard.columns.contains(link.flagColumn, Qt::CaseInsensitive);
            }
            if (!guarded)
                return QStringLiteral("%1:%2: the write rule for %3 follows %4.%5, which no "
                                      "guard= of %4 names")
                    .arg(rule.sourceName)
                    .arg(rule.line)
                    .arg(rule.table, link.approvedTable, link.flagColumn);
        }
    }
    return {};
}

// A row frozen with another table's row follows that row's approval: the flag must be the
// approved= of its table's rule.
QString unapprovedParent(const QList<WriteRule>& rules)
{
    for (const WriteRule& rule : rules) {
        for (const RowUserLink& link : rule.frozenWith) {
            // A parent without a rule, or with a rule that has no approved=, matches nothing and
            // so counts as a fault.
            bool approved = false;
            for (const WriteRule& parent : rules)
                approved = approved ||
                           (parent.table.compare(link.viaTable, Qt::CaseInsensitive) == 0 &&
                            parent.approvedColumn.compare(link.viaUser, Qt::CaseInsensitive) == 0);
            if (!approved)
                return QStringLiteral("%1:%2: the write rule for %3 is frozen with %4.%5, which "
                                      "is not the approved= of %4")
                    .arg(rule.sourceName)
                    .arg(rule.line)
                    .arg(rule.table, link.viaTable, link.viaUser);
        }
    }
    return {};
}

// A withdrawal matches the approval flag of its own right's guard= (which keeps anyone else
// from setting it); a remark goes with cancelling a guard= of the rule, and neither names a
// guarded column itself.
QString reviewerClauseFault(const WriteRule& rule)
{
    // With a null right a guard= of whatever right counts; with a right given, only a guard= of
    // that same right does.
    const auto guardedBy = [&](const QString& column, const RightNeed* right) {
        for (const GuardedColumns& guard : rule.guards) {
            if (guard.columns.contains(column, Qt::CaseInsensitive) &&
                (!right || guard.right == *right))
                return true;
        }
        return false;
    };
    for (const kestrel::Withdrawal& w : rule.withdrawals) {
        // Example: "withdraw=rotx/edit:Sent,Approved" needs a "guard=rotx/edit:" list with
        // Approved in it, and no guard= of the rule may name Sent.
        if (!guardedBy(w.approvedColumn, &w.right) || guardedBy(w.flagColumn, nullptr))
            return QStringLiteral("withdraw= of %1 needs %2 under a guard= of the same right "
                                  "and %3 under none")
                .arg(rule.table, w.approvedColumn, w.flagColumn);
    }
    if (!rule.approvedColumn.isEmpty() && !guardedBy(rule.approvedColumn, nullptr))
        return QStringLiteral("approved= of %1 needs %2 under a guard=")
            .arg(rule.table, rule.approvedColumn);
    if (!rule.takeOverColumn.isEmpty()) {
        // An owner link that leads through another table does not count, even if its first column
        // has the same name: the column has to hold the owner itself.
        bool ownerColumn = false;
        for (const RowUserLink& link : rule.owners)
            ownerColumn =
                ownerColumn || (link.isDirect() &&
                                link.column.compare(rule.takeOverColumn, Qt::CaseInsensitive) == 0);
        if (!ownerColumn || rule.shares.isEmpty())
            return QStringLiteral("takeover= of %1 needs a direct owner= column and a shared=")
                .arg(rule.table);
    }
    if (!rule.noteColumns.isEmpty() && rule.guards.isEmpty())
        return QStringLiteral("note= of %1 needs a guard=").arg(rule.table);
    // Reached with at least one guard= whenever there are note columns, so what is left to check
    // is that none of them is guarded.
    for (const QString& column : rule.noteColumns) {
        if (guardedBy(column, nullptr))
            return QStringLiteral("note= of %1 names the guarded %2").arg(rule.table, column);
    }
    return {};
}

// "exist=<Col>,.. unique=<Col>,.. refs=<Col>><Table>,.. similar=<Col>,..": false on a
// clause it does not know; *unknown names a column or table the sources do not create.
bool parseLookups(const QString& table, const QStringList& clauses,
                  const QHash<QString, SchemaTable>& tables, kestrel::TableLookups* lookups,
                  QString* unknown)
{
    // There are two ways to fail, and the caller has to test both: false for text that cannot be
    // read, and true with *unknown set for a name that the sources do not create.
    for (const QString& clause : clauses) {
        const qsizetype eq = clause.indexOf(QLatin1Char('='));
        if (eq < 0)
            return false;
        const QString key = clause.left(eq);
        QStringList columns;
        if (key == QLatin1String("refs")) {
            // Empty items are kept by the split, so a comma at the end of refs= makes the clause
            // fail.
            for (const QString& item : clause.mid(eq + 1).split(QLatin1Char(','))) {
                const QStringList parts = item.split(QLatin1Char('>'));
                if (parts.size() != 2 || !isIdent(parts[0]) || !isIdent(parts[1]))
                    return false;
                if (!tables.contains(parts[1].toLower())) {
                    *unknown = parts[1];
                    return true;
                }
                columns.append(parts[0]);
                // The table is stored as the schema spells it, not as the line does, so that later
                // uses see one spelling.
                lookups->references.append({parts[0], tables.value(parts[1].toLower()).name});
            }
        } else if (!parseColumns(clause.mid(eq + 1), &columns)) {
            // The list is read before the key is known, so an unknown key with a good list gets as
            // far as the last branch and is refused there.
            return false;
        } else if (key == QLatin1String("exist")) {
            lookups->existColumns += columns;
        } else if (key == QLatin1String("unique")) {
            lookups->uniqueColumns += columns;
        } else if (key == QLatin1String("similar")) {
            lookups->similarColumns += columns;
        } else {
            return false;
        }
        // For all four keys the columns belong to the table of the lookup line; for refs= that is
        // the column in front of the ">".
        for (const QString& column : columns) {
            if (!hasColumn(tables, table, column)) {
                *unknown = table + QLatin1Char('.') + column;
                return true;
            }
        }
    }
    return true;
}

// The "-- lookup:" lines, one per table at most, each in the file that creates its table,
// put into the rules of their tables.
bool parseLookupLines(const QList<SqlSourceFile>& schema, const QHash<QString, SchemaTable>& tables,
                      QList<WriteRule>* rules, QString* error)
{
    for (const SqlSourceFile& source : schema) {
        const QStringList lines = source.text.split(QLatin1Char('\n'));
        for (qsizetype n = 0; n < lines.size(); ++n) {
            const auto m = lookupLine().match(lines[n]);
            if (!m.hasMatch())
                continue;
            const QString where = QStringLiteral("%1:%2").arg(source.name).arg(n + 1);
            const auto table = tables.constFind(m.captured(1).toLower());
            // Points into *rules so that the lookups are written to the stored rule itself. The
            // list must not grow while the pointer is in use, as appending could move its
            // elements.
            WriteRule* rule = nullptr;
            for (WriteRule& r : *rules)
                if (r.table.compare(m.captured(1), Qt::CaseInsensitive) == 0)
                    rule = &r;
            // Three cases share this message: no such table, a table created in another file, and
            // a table without a write rule.
            if (table == tables.cend() || table->sourceName != source.name || !rule) {
                *error = QStringLiteral("%1: the lookup line names %2, which this file does not "
                                        "create with a write rule")
                             .arg(where, m.captured(1));
                return false;
            }
            // The source name doubles as the mark that the rule has its lookup line. It is set
            // only after a line was read in full, further down.
            if (!rule->lookups.sourceName.isEmpty()) {
                *error = QStringLiteral("%1: a second lookup line for %2").arg(where, rule->table);
                return false;
            }
            QString unknown;
            const QStringList clauses = m.captured(2).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // A line that names a table and nothing else is refused as well, not taken as an empty
            // set of lookups.
            if (clauses.isEmpty() ||
                !parseLookups(rule->table, clauses, tables, &rule->lookups, &unknown)) {
                *error = QStringLiteral("%1: the lookup line of %2 is not understood")
                             .arg(where, rule->table);
                return false;
            }
            if (!unknown.isEmpty()) {
                *error = QStringLiteral("%1: the lookup line names %2, which the sources do not "
                                        "create")
                             .arg(where, unknown);
                return false;
            }
            rule->lookups.sourceName = source.name;
            // The index counts from 0, lines in messages from 1.
            rule->lookups.line = int(n + 1);
        }
    }
    return true;
}

} // namespace

bool WriteRuleSource::parse(const QList<SqlSourceFile>& schema, QList<WriteRule>* rules,
                            QString* error)
{
    // Cleared before anything can fail, so rules from an earlier call are not mixed with the new
    // ones.
    rules->clear();
    QList<SchemaTable> parsed;
    if (!SchemaModel::parse(schema, &parsed, error))
        return false;
    QHash<QString, SchemaTable> tables;
    // Lower-case keys make the lookups ignore case; the table kept under the key still has its own
    // spelling.
    for (const SchemaTable& table : parsed)
        tables.insert(table.name.toLower(), table);
    // From the lower-case table name to "file:line" of its rule, kept so that the message about a
    // second rule can say where the first one is.
    QHash<QString, QString> ruledAt;
    for (const SqlSourceFile& source : schema) {
        const QStringList lines = source.text.split(QLatin1Char('\n'));
        for (qsizetype n = 0; n < lines.size(); ++n) {
            const auto m = ruleLine().match(lines[n]);
            if (!m.hasMatch())
                continue;
            const QString where = QStringLiteral("%1:%2").arg(source.name).arg(n + 1);
            WriteRule rule;
            rule.table = m.captured(1);
            rule.sourceName = source.name;
            rule.line = int(n + 1);
            const auto table = tables.constFind(rule.table.toLower());
            // A rule has to stand in the file that creates its table, so naming a table of another
            // file is refused just like naming none.
            if (table == tables.cend() || table->sourceName != source.name) {
                *error = QStringLiteral("%1: the write rule names %2, which this file does not "
                                        "create")
                             .arg(where, rule.table);
                return false;
            }
            // From here on the rule carries the schema's spelling, which the messages and the
            // lookup lines then use too.
            rule.table = table->name;
            if (ruledAt.contains(rule.table.toLower())) {
                *error = QStringLiteral("%1: a second write rule for %2 (the first is at %3)")
                             .arg(where, rule.table, ruledAt.value(rule.table.toLower()));
                return false;
            }
            bool scopeSet = false;
            const QStringList clauses = m.captured(2).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            for (const QString& clause : clauses) {
                if (!parseClause(clause, &rule, &scopeSet)) {
                    *error = QStringLiteral("%1: the write rule clause \"%2\" is not understood")
                                 .arg(where, clause);
                    return false;
                }
            }
            // Filled in only now because the clauses may come in either order: "right=rotx
            // right-may=iu" must mean the same as "right-may=iu right=rotx". Grants with letters
            // of their own are not negative and keep them.
            for (kestrel::RightGrant& grant : rule.rights) {
                if (grant.operations < 0)
                    grant.operations = rule.rightOperations;
            }
            // The scope has to be written out; a line that names none is refused instead of
            // running on the field's initial value.
            if (!scopeSet) {
                *error = QStringLiteral("%1: the write rule for %2 names neither owner=, "
                                        "company nor readonly")
                             .arg(where, rule.table);
                return false;
            }
            // Needs the complete rule, as each clause can add names. It runs before the check on
            // the reviewer clauses, so that one deals only with columns that exist.
            const QString unknown = unknownColumn(rule, tables);
            if (!unknown.isEmpty()) {
                *error = QStringLiteral("%1: the write rule names %2, which the sources do not "
                                        "create")
                             .arg(where, unknown);
                return false;
            }
            if (const QString fault = reviewerClauseFault(rule); !fault.isEmpty()) {
                *error = QStringLiteral("%1: %2").arg(where, fault);
                return false;
            }
            // Entered only after the rule has passed its own checks, together with the append, so
            // both hold the same tables.
            ruledAt.insert(rule.table.toLower(), where);
            rules->append(rule);
        }
    }
    *error = unguardedFlag(*rules);
    // The first check has just overwritten *error, so an empty text here means that it found
    // nothing, whatever the caller passed in.
    if (error->isEmpty())
        *error = unapprovedParent(*rules);
    if (!error->isEmpty())
        return false;
    // Last, because each lookup line looks for the finished rule of its table.
    return parseLookupLines(schema, tables, rules, error);
}

QStringList WriteRuleSource::tablesWithoutRule(const QList<SqlSourceFile>& schema,
                                               const QList<WriteRule>& rules)
{
    QList<SchemaTable> tables;
    QString error;
    SchemaModel::parse(schema, &tables, &error);
    QStringList missing;
    // Reports the tables in the order of the schema, each by its own name. A readonly rule counts
    // as a rule, so a table that nobody writes needs one as well.
    for (const SchemaTable& table : tables) {
        bool found = false;
        for (const WriteRule& rule : rules)
            found = found || rule.table.compare(table.name, Qt::CaseInsensitive) == 0;
        if (!found)
            missing.append(table.name);
    }
    return missing;
}

QString WriteRuleSource::administratorId()
{
    // The key is worked out from this exact text, so it has to stay the same as the name in the
    // seed; a change of one character gives a different key.
    return SeedKeys::keyFor(QStringLiteral("User_Sale_Man/系统管理员"));
}

WriteRules WriteRuleSource::builtIn()
{
    // The sources are parsed anew on each call and nothing is kept here, so a caller that needs
    // the rules often should hold on to the result.
    QList<WriteRule> rules;
    QString error;
    if (!parse(DbSources::schema(), &rules, &error))
        qCCritical(lcKestrelDb) << "the write rules of the schema do not parse:" << error;
    return WriteRules(rules, administratorId());
}
