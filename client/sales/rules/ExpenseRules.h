#pragma once

#include <RunModeChoice.h>

#include <QDate>
#include <QString>
#include <QVariant>

#include <QList>
#include <QStringList>
#include <QVariantList>

#include <functional>

namespace kestrel {
class DataSet;
}

// The conditions, checks and calculations of the expense sheets, apart from any widget.
// A sheet's state lives in two flags: submitted and reviewed.
class ExpenseRules
{
public:
    // The custom caption of a field.
    using Caption = std::function<QString(const QString& field)>;

    // The editor's action codes.
    enum Action
    {
        NewSheet = 0,
        EditSheet = 1,
        ReviewSheet = 2,
        CancelReview = 3
    };

    enum class State
    {
        Draft,
        Submitted,
        Reviewed
    };
    static State state(bool submitted, bool reviewed);
    // A reviewed sheet is fixed until its review is cancelled.
    static bool editable(bool reviewed) { return !reviewed; }

    // --- the editor -----------------------------------------------------------------
    static QString submitCaption(bool submitted);
    static QString reviewCaption(bool submitted, bool reviewed);
    // "新增"/"编辑"/"查看" + the table caption.
    static QString editorTitle(int actionCode, bool reviewed, const QString& tableCaption);
    // The review button serves the review queue only.
    static bool reviewButtonVisible(int actionCode);
    // The question before a review or its cancellation; empty for the other codes.
    static QString reviewQuestion(int actionCode);

    // The review flags a sheet takes from the review button (the review's date from the
    // server, its author the current user); a cancellation keeps the sheet submitted.
    struct ReviewMarks
    {
        bool submitted = false;
        bool reviewed = false;
        QVariant date;     // "yyyy-MM-dd" or null
        QVariant reviewer; // name or null
    };
    static ReviewMarks reviewMarks(int actionCode, bool submittedBefore, const QDate& serverDate,
                                   const QString& userName);

    // The editor's boxes, in check order.
    struct SheetInput
    {
        QString number;
        QString date; // "yyyy-MM-dd", empty when cleared
        QString type;
        double amount = 0;
    };
    // numberTaken: another sheet (not the one the dialog opened) has the number;
    // storedReviewed: the sheet the dialog opened is reviewed on the server now (asked
    // only for a stored sheet). Each runs only when every rule before it passed.
    static QString checkSheet(const SheetInput& input, const Caption& caption,
                              const std::function<bool()>& numberTaken,
                              const std::function<bool()>& storedReviewed);

    // --- the list ---------------------------------------------------------------------
    struct SheetFilter
    {
        QDate from;
        QDate to;
        QString type;     // "[全部]": any
        QString saleMan;  // "[全部]": any
        QString customer; // empty: any
    };
    // The filter expression of the sheet list's "查 询"; names are quoted as values.
    static QString sheetFilter(const SheetFilter& filter);
    // The salesperson list of a department: "[全部]" followed by the users (rows with
    // User_Department_ID, User_Sale_Man_Name) of that department; "[全部]" alone when no
    // department is chosen.
    static QStringList salesPeopleOf(const QString& departmentId, const kestrel::DataSet* users);
    // "编辑" reads "查看" on a reviewed sheet.
    static QString editMenuCaption(bool reviewed, const QString& tableCaption);
    static QString deleteQuestion(const QString& tableCaption);
    static QString statusText(int records);
    // The footer's total of the amounts, shown with two decimals.
    static QString totalText(double total);

    // --- the accounting link ----------------------------------------------------------
    // The package kind (FinanceLinkKind): below 1 or above 3 the link is off.
    static bool linkOn(int kind) { return ServerParams::financeLinkOn(kind); }
    // The link's page shows only while the link is on and the user holds the system right
    // of rotKisGlvch.
    static bool linkPageVisible(int kind, bool hasRight) { return linkOn(kind) && hasRight; }
    // The windows that read the postings: the expense window's page and the receivables
    // window's page. Both read the same queries; they differ in the accounts, the captions,
    // the detail columns and the names of their data sets.
    enum class LinkUse
    {
        Expenses,
        Receivables
    };
    struct LinkKind
    {
        QString pageCaption; // the tab of the package's postings
        QString detailQuery; // also the name of its data set
        QString groupQuery;
        QString accountField; // with the "starts with" mark
        QString dateField;
        QString accountPrefix; // the accounts the use reads
    };
    // Empty names while the link is off.
    static LinkKind linkKind(int kind, LinkUse use = LinkUse::Expenses);
    // The data set of a query for the use: the receivables window keeps its own sets,
    // named after the query with "1" appended.
    static QString linkSetName(const QString& query, LinkUse use);
    // A detail column and the title the window gives it (empty: the caption dictionary's).
    struct LinkColumn
    {
        QString field;
        QString title;
    };
    // The detail table's columns of the kind, in order; for the expenses the fifth is the
    // amount.
    static QList<LinkColumn> linkColumns(int kind, LinkUse use = LinkUse::Expenses);
    static QString linkAmountField(int kind);
    // The detail columns the footer totals: the amount, or due, received and outstanding.
    static QList<int> linkSumColumns(LinkUse use);
    // The group table's title of FDebit.
    static QString groupAmountTitle(LinkUse use);

    // The condition list of both queries of a kind (condition marks, in sending order).
    struct Conditions
    {
        QString fields;
        QVariantList values;
    };
    // The account prefix alone: the load's conditions.
    static Conditions accountCondition(int kind, LinkUse use = LinkUse::Expenses);
    struct PostingFilter
    {
        QDate from;
        QDate to;
        QString account; // each of these four only when not empty
        QString department;
        QString employee;
        QString customer;
    };
    // The "查 询" conditions: account prefix, the two dates, then the non-empty "contains"
    // conditions on the account name, department, employee and customer.
    static Conditions postingConditions(int kind, const PostingFilter& filter,
                                        LinkUse use = LinkUse::Expenses);
    // The grouping list ("费用类别" or "科目名称", "客户名称", "部门名称", "职员名称") and
    // the column each entry groups by (FAcctName for an index outside the list).
    static QStringList groupingNames(LinkUse use = LinkUse::Expenses);
    static QString groupingField(int index);
    // A group's share: "0.00" followed by "%".
    static QString percentText(double percent);
};
