#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace kestrel {

// A right that a rule asks for: a right class and the bit of Right_Group_RightType.
struct RightNeed
{
    QString rightClass; // rotCustAssign
    int bit = 16;       // system 16, review 8, insert 1, edit 2, delete 4, list 32

    bool operator==(const RightNeed&) const = default;
};

// Whose a row is: the user in a column of the row itself, or the user of another table's
// row that a column of this row names (a mail setting belongs to the user of its account;
// a customer is shared with the users of its share rows).
struct RowUserLink
{
    QString column;    // column of the ruled table
    QString viaTable;  // empty: column holds the user's key itself
    QString viaKey;    // column of viaTable matched against column
    QString viaUser;   // column of viaTable holding the user's key, or naming the row of
                       // nextTable that does (an attachment belongs to its mail's account)
    QString nextTable; // empty: viaUser holds the user's key itself
    QString nextUser;  // column of nextTable holding the user's key

    bool isDirect() const { return viaTable.isEmpty(); }
    // The tables the link walks, for a FROM clause, and the column with the user's key.
    QString fromTables() const
    {
        if (nextTable.isEmpty())
            return viaTable;
        return viaTable + QLatin1String(" join ") + nextTable + QLatin1String(" on ") + nextTable +
               QLatin1Char('.') + viaUser + QLatin1Char('=') + viaTable + QLatin1Char('.') +
               viaUser;
    }
    QString userColumn() const
    {
        return nextTable.isEmpty() ? viaTable + QLatin1Char('.') + viaUser
                                   : nextTable + QLatin1Char('.') + nextUser;
    }
    bool operator==(const RowUserLink&) const = default;
};

// A condition on a row: the value at the end of a path from the row (a column of the row
// itself, or of the row another table's row that a column names, up to two hops as in
// RowUserLink) equals a fixed value, or names a row of another table that the same update
// call inserts (for an insert) or deletes (for a delete).
struct RowScope
{
    enum class Test
    {
        Equals, // the value at the end of path is value
        InCall  // the value at the end of path is the key of a row of callTable that this
                // call inserts or deletes, as the operation is
    };
    RowUserLink path;
    Test test = Test::Equals;
    QString value;
    QString callTable;

    bool operator==(const RowScope&) const = default;
};

// A right that lets its holders write rows of the table: what they may do, and on which
// rows (all of them when no scope is given; every scope must hold otherwise).
struct RightGrant
{
    RightNeed right;
    int operations = 7; // WriteRule::Insert | Update | Delete
    QList<RowScope> scopes;

    bool operator==(const RightGrant&) const = default;
};

// Columns that only the holders of one right may change.
struct GuardedColumns
{
    RightNeed right;
    QStringList columns;

    bool operator==(const GuardedColumns&) const = default;
};

// A submission that the holders of a right may withdraw on rows of any user: they set the
// flag to false, and nothing else, while the row is not approved (the approval flag, a
// guarded column of the same right, is false in the database).
struct Withdrawal
{
    RightNeed right;
    QString flagColumn;     // Sale_Order_Refered
    QString approvedColumn; // Sale_Order_Checked

    bool operator==(const Withdrawal&) const = default;
};

// An approval of another table that lets its reviewer change the guarded columns of this
// table's rows in the same call: the rows named by the lines of the approved rows (the stock
// of the products of an approved order). Each hop names the next table's row by the column
// of the same name there.
struct ApprovalLink
{
    QString column;        // column of the ruled table naming its row (Product_ID)
    QString linesTable;    // Sale_Order_Detail: has column and approvedKey
    QString approvedKey;   // Sale_Order_ID: column of linesTable and key of approvedTable
    QString approvedTable; // Sale_Order
    QString flagColumn;    // Sale_Order_Checked, a guarded column of approvedTable

    bool operator==(const ApprovalLink&) const = default;
};

// A column of one table that another table's rows name by its key (the rows of
// Customers that name a Base_Cust_Rate row): counted over every row for a caller who may
// delete rows of that table, so that a delete is refused while rows still name the row.
struct LookupReference
{
    QString column;
    QString referredTable;

    bool operator==(const LookupReference&) const = default;
};

// The lookups the windows make on a table (IsExist and GetLikeName), declared beside its
// write rule: the columns they may name, and how far they reach.
struct TableLookups
{
    QStringList existColumns;  // counted over the rows the caller may see
    QStringList uniqueColumns; // unique over the table (keys, document numbers): a lookup
                               // of the one column counts every row, as an insert meets it
    QList<LookupReference> references;
    QStringList similarColumns; // the similar-name report, over the rows the caller may see
    QString sourceName;
    int line = 0;

    bool isEmpty() const
    {
        return existColumns.isEmpty() && uniqueColumns.isEmpty() && references.isEmpty() &&
               similarColumns.isEmpty();
    }
    // Whether a lookup may name the column as its key or a field.
    bool allowsExist(const QString& column) const;
    bool allowsSimilar(const QString& column) const
    {
        return similarColumns.contains(column, Qt::CaseInsensitive);
    }
    bool operator==(const TableLookups&) const = default;
};

// Who may write one table through the data calls (UpdateDataTables and the local run
// mode's update), declared beside the table's schema.
struct WriteRule
{
    enum class Scope
    {
        Owned,   // rows belong to users (owners, shares)
        Company, // rows belong to the company
        ReadOnly // no client writes at all
    };
    enum Operation
    {
        Insert = 1,
        Update = 2,
        Delete = 4
    };

    QString table;
    Scope scope = Scope::Owned;
    QList<RowUserLink> owners;                      // any one of them makes the row the caller's
    QList<RowUserLink> shares;                      // users a row is shared with write it as well
    int ownerOperations = Insert | Update | Delete; // what owners (and shares) may do
    int sharedOperations = -1;                      // what shares may do of that (-1: as owners)
    QStringList ownerColumns; // the columns an owner's or share's update may change
                              // (empty: any)
    QList<RightGrant> rights;                       // holders write the rows of their scope
    int rightOperations = Insert | Update | Delete; // what a right without its own letters
                                                    // lets its holders do
    QList<GuardedColumns> guards;
    QString administratorColumn;    // rows whose column holds the administrator's key are
                                    // written by the administrator alone
    QString handOverTo;             // the one user (a fixed key) an owner may hand his own row
                                    // to without the table's right (the recycle account)
    QStringList signerColumns;      // who signed: a value written there becomes the caller's name
    QList<ApprovalLink> follows;    // approvals whose reviewers also change the guarded columns
    QList<Withdrawal> withdrawals;  // submissions reviewers may withdraw
    QStringList noteColumns;        // a reviewer's remark, changed only with cancelling
    QString approvedColumn;         // a row whose stored flag is set is frozen but for its
                                    // approval columns (the flag's guard=), never deleted
    QList<RowUserLink> frozenWith;  // the row is frozen while the row of another table that
                                    // a column names is approved (an approved order's
                                    // lines): viaUser is that table's approved= flag
    QString takeOverColumn;         // an owner column a user the row is shared with may set
                                    // to himself (taking the row over) on the rows of
    QList<RowScope> takeOverScopes; // these scopes
    bool matchAllChanged = false;   // conditional writes on every changed field
    QStringList matchColumns;       // conditional writes on these fields
    TableLookups lookups;           // what the windows' lookups may ask of the table
    QString sourceName;
    int line = 0;

    bool operator==(const WriteRule&) const = default;
};

// The rules of every table, and the key of the administrator account, who may write
// every table that is not read-only.
class WriteRules
{
public:
    WriteRules() = default;
    WriteRules(const QList<WriteRule>& rules, QString administratorId);

    const WriteRule* find(const QString& table) const; // ignoring case; null when none
    const QString& administratorId() const { return m_administratorId; }
    QList<WriteRule> rules() const { return m_rules.values(); }
    // The links of other tables' rules whose approval flag is a column of table.
    QList<ApprovalLink> approvalsOf(const QString& table) const
    {
        return m_approvals.values(table.trimmed().toLower());
    }

    // Right words of the rule format and their bits ("system", "review", ...); 0 if unknown.
    static int bitOf(const QString& word);
    // The operations of letters ("iud": Insert | Update | Delete); false on any other letter.
    static bool operationsOf(const QString& letters, int* operations);

private:
    QHash<QString, WriteRule> m_rules;             // lower-case table -> rule
    QMultiHash<QString, ApprovalLink> m_approvals; // lower-case approved table -> links
    QString m_administratorId;
};

} // namespace kestrel
