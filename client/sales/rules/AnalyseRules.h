#pragma once

#include "AnalyseConditions.h"

#include <functional>

// The sales-side analysis windows' own conditions, classification lists and queries, on
// the shared filter bar's conditions.
namespace AnalyseRules {

// The customer analysis' own inputs.
struct CustomerFilter
{
    QString customerType;
    bool followUpPage = false; // page 2: the dates travel in its parameter
    bool contacted = true;     // "已联系" selected
    QString contactWay;
    QString contactNature;
    QString followUpPerson;
};
Conditions buildCustomerConditions(const FilterValues& filter, const People& people,
                                   const CustomerFilter& customer);

// One entry of a classification list: the caption shown and what it stands for. The
// windows keep the entries in list order and map a choice by its place, never by looking
// the caption up again (two custom captions may be equal).
struct ClassItem
{
    QString caption;
    QString name;         // table name or field name
    bool isTable = false; // a table caption (name is the table)
};
using CaptionOf = std::function<QString(const QString& name)>;

// The customer classification list: the classification tables, then the area fields and
// the demand flags.
QList<ClassItem> customerClassItems(const CaptionOf& tableCaption, const CaptionOf& fieldCaption);

// The named query and parameters that group the customers by an item.
struct GroupQuery
{
    QString queryName;
    QString paramNames;
    QVariantList paramValues;
};
GroupQuery customerGroupQuery(const ClassItem& item);

// ---- Customer analysis: follow-up, revisits, service, contribution, relationship,
// opportunities ----

// The customer analysis' pages, in the order of its side buttons.
enum CustomerPage
{
    kCustClassPage = 0,
    kCustTrendPage = 1,
    kCustFollowUpPage = 2,
    kCustRevisitPage = 3,
    kCustServicePage = 4,
    kCustContributionPage = 5,
    kCustRelationshipPage = 6,
    kCustOpportunityPage = 7,
};

// The date field the period filters on a page of the customer analysis.
QString customerDateField(int page);

// The revisit classification list: the revisit type and option tables, then the revisit
// flags.
QList<ClassItem> revisitClassItems(const CaptionOf& tableCaption, const CaptionOf& fieldCaption);
// The service classification list: acceptor, source, state, class, product (tables only).
QList<ClassItem> serviceClassItems(const CaptionOf& tableCaption);
// The opportunity classification list: rate and state (tables only).
QList<ClassItem> opportunityClassItems(const CaptionOf& tableCaption);

// The period of a page as its "&" parameter carries it, and the service user ("[全部]" for
// every one).
struct ActivityFilter
{
    QDate from;
    QDate to;
    bool contacted = true; // follow-up details: "已联系" rather than "未联系"
    QString serviceUser;
};

// Follow-up details: the contacts of the period, or the customers not contacted in it.
GroupQuery followUpDetailsQuery(const ActivityFilter& filter);
// Follow-up statistics by contact way (byWay) or contact nature.
GroupQuery followUpStatisticsQuery(bool byWay, const ActivityFilter& filter);
// The record lists of the follow-up, revisit and service pages; the user and the rights
// group go in as the server will check them against the session.
GroupQuery activityListQuery(int page, const QString& userId, const QString& rightGroup,
                             const ActivityFilter& filter);
GroupQuery revisitDetailsQuery(const ActivityFilter& filter);
GroupQuery revisitGroupQuery(const ClassItem& item);
GroupQuery serviceDetailsQuery(const ActivityFilter& filter);
GroupQuery serviceGroupQuery(const ClassItem& item, const ActivityFilter& filter);
// Sales by a customer classification item (the list of the classification page).
GroupQuery contributionQuery(const ClassItem& item);
GroupQuery opportunityGroupQuery(const ClassItem& item);

} // namespace AnalyseRules

// ---- Sales analysis ----------------------------------------------------------------------
namespace AnalyseRules {

// The pages of the sales analysis, by the tag of their side buttons.
enum SalesPage
{
    kOrderLinesPage = 0,
    kSalesSummaryPage,
    kSalesClassPage,
    kSalesRankingPage,
    kSalesTrendPage,
    kContractDetailPage,
    kContractClassPage,
    kContractTopPage,
    kContractTrendPage,
    kSalesPageCount
};
// The five order pages; the contract pages follow them.
bool isOrderPage(int page);
// The date field the period filters on a page.
QString salesDateField(int page);

// The rankings of page 3 and the dimensions of page 7, in list order.
enum SalesRanking
{
    kRankCustomers = 0,
    kRankDepartments,
    kRankPeople,
    kRankProducts
};
// Week, month, quarter, year: the trend lists of pages 4 and 8.
enum TrendSpan
{
    kTrendWeek = 0,
    kTrendMonth,
    kTrendQuarter,
    kTrendYear
};

// An id that no product and no user name has: an in-list of it matches nothing.
QString noMatchLiteral();

// A product as the product type condition reads it.
struct ProductRow
{
    QString id;
    QString typeName;
};
// The ids of the products of a type, as literals; noMatchLiteral() when the type has none.
QString productTypeInList(const QList<ProductRow>& products, const QString& typeName);

// The sales window's own inputs; texts as the inputs show them.
struct SalesFilter
{
    int page = kOrderLinesPage;
    int ranking = kRankCustomers; // page 3's choice
    QString customer;
    QString orderLineNumber;
    QString productType;
    QString maker;
    QString personInCharge;
    QString product;
};
// The base list, then customer, order-line number, product type, maker, person in charge
// and product; the order-only inputs count on the five order pages only, the product on
// the order lines and the department ranking only.
Conditions buildSalesConditions(const FilterValues& filter, const People& people,
                                const SalesFilter& sales, const QList<ProductRow>& products);

// The classification lists of pages 2 (customer tables) and 6 (contract choices).
QList<ClassItem> salesClassItems(const CaptionOf& tableCaption);
QList<ClassItem> contractClassItems(const CaptionOf& tableCaption);

// The named query and parameters of each grouped page. The product goes as a parameter on
// page 2 and in the customer ranking; the label expressions follow the database kind.
GroupQuery salesClassQuery(const ClassItem& item, const QString& product);
GroupQuery salesRankingQuery(int ranking, const QString& product);
GroupQuery salesTrendQuery(int span, int dbKind);
GroupQuery contractClassQuery(const ClassItem& item);
GroupQuery contractTopQuery(int dimension);
GroupQuery contractTrendQuery(int span, int dbKind);

} // namespace AnalyseRules

// ---- Receivables and payables --------------------------------------------------------------
namespace AnalyseRules {

// Every receivables or payables query receives this many condition values.
constexpr int kMoneyConditionSlots = 8;

// The visible users (of one department when departmentName is not empty) as literals,
// comma-separated, without the current user; noMatchLiteral() when none. ClientError
// "无法定位部门" for a department the list does not hold.
QString visibleUserInList(const People& people, const QString& departmentName);

struct MoneyFilter
{
    bool payables = false;
    QDate from;
    QDate to;
    QString department; // empty: all departments
    QString salesman;   // empty: every visible user of the department
    QString customer;   // part of the name
};
// The period (both days included), the salesperson or visible users, the customer.
Conditions buildMoneyConditions(const MoneyFilter& filter, const People& people);
// The condition values padded to slotCount entries.
QVariantList paddedValues(const Conditions& conditions, int slotCount);

// The parameters of the receivables and payables queries: the rights group and the user,
// as literals.
GroupQuery moneyQuery(bool payables, const QString& rightGroupId, const QString& userId);

} // namespace AnalyseRules
