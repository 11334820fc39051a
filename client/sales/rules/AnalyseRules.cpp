/*
 * Turns the choices of the analysis windows into conditions and into named queries with their
 * parameters, without running them. The class item functions offer the possible groupings with
 * their captions; the group query functions take a chosen item back and derive table and column
 * names from it. Each GroupQuery with parameters pairs a comma-separated list of names with values
 * in the same order, so the two have to be changed together.
 */
#include "AnalyseRules.h"

#include <AnalyseRawForms.h>

namespace AnalyseRules {

namespace {

// The customer classification tables, in list order.
QStringList customerClassTables()
{
    QStringList tables = {QStringLiteral("Base_Cust_Rate"),  QStringLiteral("Base_Cust_Habit"),
                          QStringLiteral("Base_Cust_Type"),  QStringLiteral("Base_Cust_Source"),
                          QStringLiteral("Base_Cust_Trade"), QStringLiteral("Base_Cust_Region"),
                          QStringLiteral("Base_Cust_Credit")};
    for (int i = 1; i <= 6; ++i)
        tables << QStringLiteral("Base_Cust_Select%1").arg(i);
    return tables;
}

} // namespace

// Region, area, salesman and customer type apply to every page. The follow-up page leaves out the
// closed period, and only there do the contact way, nature and person count.
Conditions buildCustomerConditions(const FilterValues& filter, const People& people,
                                   const CustomerFilter& customer)
{
    Conditions conditions;
    appendRegion(conditions, filter);
    appendArea(conditions, filter);
    if (!customer.followUpPage)
        appendClosedPeriod(conditions, filter);
    appendSalesman(conditions, filter, people);
    if (!isAll(customer.customerType))
        conditions.append(QStringLiteral("Base_Cust_Type.Base_Cust_Type_Name"),
                          customer.customerType);
    // Without a contact there is nothing for the three Cust_Keep conditions to describe, so they
    // are left out even when filled in.
    if (!customer.followUpPage || !customer.contacted)
        return conditions;
    const QList<std::pair<QString, QString>> followUp = {
        {QStringLiteral("Cust_Keep.Cust_Fashion_Name"), customer.contactWay},
        {QStringLiteral("Cust_Keep.Cust_FashNature_Name"), customer.contactNature},
        {QStringLiteral("Cust_Keep.User_Sale_Man_Name"), customer.followUpPerson}};
    for (const auto& [field, text] : followUp) {
        if (!isAll(text))
            conditions.append(field, text);
    }
    return conditions;
}

// Gives the thirteen tables first, then 3 area fields and 18 Cust_Demand fields, 34 items
// together. customerGroupQuery later tells the two kinds apart by isTable, so it must be true
// exactly for the tables.
QList<ClassItem> customerClassItems(const CaptionOf& tableCaption, const CaptionOf& fieldCaption)
{
    const QStringList tables = customerClassTables();
    QStringList fields = {QStringLiteral("Base_Cust_Area_Country"),
                          QStringLiteral("Base_Cust_Area_Province"),
                          QStringLiteral("Base_Cust_Area_City")};
    for (int i = 1; i <= 18; ++i)
        fields << QStringLiteral("Cust_Demand%1").arg(i);
    QList<ClassItem> items;
    for (const QString& table : tables)
        items.append({tableCaption(table), table, true});
    for (const QString& field : fields)
        items.append({fieldCaption(field), field, false});
    return items;
}

// A field is grouped by its own name. A table also needs its name and id columns, derived by
// suffix: Base_Cust_Rate gives Base_Cust_Rate, Base_Cust_Rate_Name and Base_Cust_Rate_ID, so a
// table added to the list has to follow this naming.
GroupQuery customerGroupQuery(const ClassItem& item)
{
    if (!item.isTable)
        return {
            QStringLiteral("pmx_AnalyseCustGroupby1"), QStringLiteral("&FieldName"), {item.name}};
    return {QStringLiteral("pmx_AnalyseCustGroupby2"),
            QStringLiteral("&TableName,&FieldName,&FieldID"),
            {item.name, item.name + QStringLiteral("_Name"), item.name + QStringLiteral("_ID")}};
}

// ---- Customer analysis: follow-up, revisits, service, contribution, relationship,
// opportunities ----

namespace {

QList<ClassItem> tableItems(const QStringList& tables, const CaptionOf& tableCaption)
{
    QList<ClassItem> items;
    for (const QString& table : tables)
        items.append({tableCaption(table), table, true});
    return items;
}

// An empty choice and the all item both mean no particular person and are handed on as a null
// string.
QString serviceUserForm(const ActivityFilter& filter)
{
    const bool everyone = filter.serviceUser.isEmpty() || isAll(filter.serviceUser);
    return kestrel::AnalyseRawForms::serviceUser(everyone ? QString() : filter.serviceUser);
}

// The name a grouping query reads: the field itself, or the table's name column.
QString groupedName(const ClassItem& item)
{
    return item.isTable ? item.name + QStringLiteral("_Name") : item.name;
}

} // namespace

// A page without a case of its own gets Cust_RegTime, so a new page with another date needs a case
// here.
QString customerDateField(int page)
{
    switch (page) {
    case kCustFollowUpPage:
        return QStringLiteral("Cust_Keep_TrackDate");
    case kCustRevisitPage:
        return QStringLiteral("Cust_ReVisit_Date");
    case kCustServicePage:
        return QStringLiteral("Cust_Service_Date");
    case kCustOpportunityPage:
        return QStringLiteral("Cust_SaleWren_BargainDate");
    default:
        return QStringLiteral("Cust_RegTime");
    }
}

QList<ClassItem> revisitClassItems(const CaptionOf& tableCaption, const CaptionOf& fieldCaption)
{
    QStringList tables = {QStringLiteral("Cust_ReVisit_Type")};
    for (int i = 1; i <= 12; ++i)
        tables << QStringLiteral("Cust_ReVisit_Select%1").arg(i);
    QList<ClassItem> items = tableItems(tables, tableCaption);
    for (int i = 1; i <= 18; ++i) {
        const QString field = QStringLiteral("Cust_ReVisit_State%1").arg(i);
        items.append({fieldCaption(field), field, false});
    }
    return items;
}

QList<ClassItem> serviceClassItems(const CaptionOf& tableCaption)
{
    return tableItems({QStringLiteral("User_Sale_Man"), QStringLiteral("Cust_Service_Source"),
                       QStringLiteral("Cust_Service_State"), QStringLiteral("Cust_Service_Class"),
                       QStringLiteral("Product")},
                      tableCaption);
}

QList<ClassItem> opportunityClassItems(const CaptionOf& tableCaption)
{
    return tableItems({QStringLiteral("Cust_SaleWren_Rate"), QStringLiteral("Cust_SaleWren_State")},
                      tableCaption);
}

GroupQuery followUpDetailsQuery(const ActivityFilter& filter)
{
    using kestrel::AnalyseRawForms;
    // The same two days serve both cases: contacted picks the range form, otherwise the
    // not-contacted form, and either goes in whole as the one &FirstDate value.
    const QString range = filter.contacted ? AnalyseRawForms::followUpRange(filter.from, filter.to)
                                           : AnalyseRawForms::notContacted(filter.from, filter.to);
    return {QStringLiteral("pmx_AnalyseCust_Keep"), QStringLiteral("&FirstDate"), {range}};
}

// Unlike followUpDetailsQuery, this takes the follow-up range whatever filter.contacted says;
// byWay only chooses the query.
GroupQuery followUpStatisticsQuery(bool byWay, const ActivityFilter& filter)
{
    return {byWay ? QStringLiteral("pmx_AnalyseCust_KeepByFashion")
                  : QStringLiteral("pmx_AnalyseCust_KeepByFashNature"),
            QStringLiteral("&FirstDate"),
            {kestrel::AnalyseRawForms::followUpRange(filter.from, filter.to)}};
}

GroupQuery activityListQuery(int page, const QString& userId, const QString& rightGroup,
                             const ActivityFilter& filter)
{
    using kestrel::AnalyseRawForms;
    QString name = QStringLiteral("wkt_Cust_keepAnalyse");
    QString range = AnalyseRawForms::followUpRange(filter.from, filter.to);
    if (page == kCustRevisitPage) {
        name = QStringLiteral("wkt_Cust_Revisit_Analyse");
        range = AnalyseRawForms::revisitRange(filter.from, filter.to);
    } else if (page == kCustServicePage) {
        name = QStringLiteral("wkt_Cust_Service_Analyse");
        range = AnalyseRawForms::serviceRange(filter.from, filter.to);
    }
    // The two @ values and the & text share one list, so userId, rightGroup and range must stay in
    // this order.
    return {name,
            QStringLiteral("@User_Sale_Man_ID,@Right_Module_ID,&FirstDate"),
            {userId, rightGroup, range}};
}

GroupQuery revisitDetailsQuery(const ActivityFilter& filter)
{
    return {QStringLiteral("pmx_AnalyseCust_ReVisit"),
            QStringLiteral("&date"),
            {kestrel::AnalyseRawForms::revisitRange(filter.from, filter.to)}};
}

// Cust_ReVisit_Type is grouped by Cust_ReVisit_Type_Name, whereas the field Cust_ReVisit_State3 is
// passed unchanged.
GroupQuery revisitGroupQuery(const ClassItem& item)
{
    return {QStringLiteral("pmx_AnalyseCustGroupbyRevisit"),
            QStringLiteral("&FieldName"),
            {groupedName(item)}};
}

GroupQuery serviceDetailsQuery(const ActivityFilter& filter)
{
    return {
        QStringLiteral("pmx_AnalyseCust_Service"),
        QStringLiteral("&date,&ServiceUser"),
        {kestrel::AnalyseRawForms::serviceRange(filter.from, filter.to), serviceUserForm(filter)}};
}

GroupQuery serviceGroupQuery(const ClassItem& item, const ActivityFilter& filter)
{
    return {QStringLiteral("pmx_AnalyseCustGroupbyService"),
            QStringLiteral("&FieldName,&ServiceUser"),
            {groupedName(item), serviceUserForm(filter)}};
}

// Both queries take the same three parameters. A field item has no table or id column, so its name
// goes in the middle place, while a table item fills all three by suffix as in customerGroupQuery.
GroupQuery contributionQuery(const ClassItem& item)
{
    const QString params = QStringLiteral("&TableName,&FieldName,&FieldID");
    if (!item.isTable)
        return {QStringLiteral("pmx_AnalyseCustGroupbySale2"),
                params,
                {QString(QLatin1String("")), item.name, QString(QLatin1String(""))}};
    return {QStringLiteral("pmx_AnalyseCustGroupbySale1"),
            params,
            {item.name, item.name + QStringLiteral("_Name"), item.name + QStringLiteral("_ID")}};
}

// The column is qualified with its table, as in Cust_SaleWren_Rate.Cust_SaleWren_Rate_Name.
// isTable is not looked at, so the item has to be a table, as those from opportunityClassItems
// are.
GroupQuery opportunityGroupQuery(const ClassItem& item)
{
    return {QStringLiteral("pmx_AnalyseCust_SaleWrenGroup"),
            QStringLiteral("&FieldName"),
            {item.name + QLatin1Char('.') + item.name + QStringLiteral("_Name")}};
}

} // namespace AnalyseRules

// ---- Sales analysis ----------------------------------------------------------------------
namespace AnalyseRules {

namespace {

bool given(const QString& text)
{
    return !text.isEmpty() && text != allItem();
}

} // namespace

// Rests on the page numbering: order pages lie below kContractDetailPage, and a page added on the
// wrong side would get the wrong date field and conditions.
bool isOrderPage(int page)
{
    return page < kContractDetailPage;
}

QString salesDateField(int page)
{
    return isOrderPage(page) ? QStringLiteral("Sale_Order_Date")
                             : QStringLiteral("Cust_Contract_InureDate");
}

// Fills an in-list that would otherwise be empty. Standard SQL has no empty list, and dropping the
// condition would widen the result, so this must remain a value equal to no product id or user
// name.
QString noMatchLiteral()
{
    return quoted(QStringLiteral("{83087C91-E0BA-4F32-8BB2-9E291413ECDA}"));
}

// Compares the type name exactly, case included. Two matching products with ids 5 and 9 give both
// ids, each quoted, joined by a comma; no match gives noMatchLiteral.
QString productTypeInList(const QList<ProductRow>& products, const QString& typeName)
{
    QStringList ids;
    for (const ProductRow& product : products) {
        if (product.typeName == typeName)
            ids.append(quoted(product.id));
    }
    return ids.isEmpty() ? noMatchLiteral() : ids.join(QLatin1Char(','));
}

// Works in two stages: the base conditions and the customer for every page, then those for orders
// only. A contract page returns after the first, so line number, product type, maker, person in
// charge and product have no effect there.
Conditions buildSalesConditions(const FilterValues& filter, const People& people,
                                const SalesFilter& sales, const QList<ProductRow>& products)
{
    FilterValues dated = filter;
    dated.dateField = salesDateField(sales.page);
    Conditions conditions = buildBaseConditions(dated, people);
    if (!sales.customer.isEmpty())
        conditions.append(QStringLiteral("customers.Cust_Name"), sales.customer);
    if (!isOrderPage(sales.page))
        return conditions;
    if (!sales.orderLineNumber.isEmpty())
        conditions.append(QStringLiteral("sale_order_detail.Sale_Order_Detail_Number"),
                          sales.orderLineNumber);
    // A name ending in "in" takes a ready list as its value, here the quoted ids, in place of a
    // single text.
    if (given(sales.productType))
        conditions.append(QStringLiteral("Product_IDin"),
                          productTypeInList(products, sales.productType));
    if (given(sales.maker))
        conditions.append(QStringLiteral("Sale_Order_MadeMan"), sales.maker);
    if (given(sales.personInCharge))
        conditions.append(QStringLiteral("Sale_Order.User_Sale_Man_Name"), sales.personInCharge);
    // salesRankingQuery gives the department ranking no parameters, so the product has to go in
    // here. The customer ranking and salesClassQuery pass the product as &Product_Name instead.
    const bool productAsCondition =
        sales.page == kOrderLinesPage ||
        (sales.page == kSalesRankingPage && sales.ranking == kRankDepartments);
    if (productAsCondition && !sales.product.isEmpty())
        conditions.append(QStringLiteral("Product_Name"), sales.product);
    return conditions;
}

QList<ClassItem> salesClassItems(const CaptionOf& tableCaption)
{
    QList<ClassItem> items;
    for (const QString& table : customerClassTables())
        items.append({tableCaption(table), table, true});
    return items;
}

// The caption comes from the table, but the name is already the column, with isTable false. The
// suffix rule would fail here, as the custom columns end in Name without an underscore;
// contractClassQuery passes the name straight on.
QList<ClassItem> contractClassItems(const CaptionOf& tableCaption)
{
    const QList<std::pair<QString, QString>> choices = {
        {QStringLiteral("Cust_Contract_Type"), QStringLiteral("Cust_Contract_Type_Name")},
        {QStringLiteral("Cust_Contract_SelectCustom1"),
         QStringLiteral("Cust_Contract_SelectCustom1Name")},
        {QStringLiteral("Cust_Contract_SelectCustom2"),
         QStringLiteral("Cust_Contract_SelectCustom2Name")}};
    QList<ClassItem> items;
    for (const auto& [table, field] : choices)
        items.append({tableCaption(table), field, false});
    return items;
}

// Takes table items such as those from salesClassItems. The table comes third here, after its name
// and id columns, unlike the order in customerGroupQuery.
GroupQuery salesClassQuery(const ClassItem& item, const QString& product)
{
    const QString& t = item.name;
    return {QStringLiteral("qel_QuerySale_SalesType"),
            QStringLiteral("&FieldName,&FieldID,&TableName,&Product_Name"),
            {t + QStringLiteral("_Name"), t + QStringLiteral("_ID"), t,
             kestrel::AnalyseRawForms::productName(product)}};
}

GroupQuery salesRankingQuery(int ranking, const QString& product)
{
    switch (ranking) {
    case kRankCustomers:
        return {QStringLiteral("qel_QuerySale_SalesCustomersTop"),
                QStringLiteral("&Product_Name"),
                {kestrel::AnalyseRawForms::productName(product)}};
    case kRankDepartments:
        return {QStringLiteral("qel_QuerySale_SalesGroupTop"), {}, {}};
    case kRankPeople:
        return {QStringLiteral("qel_QuerySale_SalesManTop"), {}, {}};
    default:
        return {QStringLiteral("qel_QuerySale_SalesProductTop"), {}, {}};
    }
}

// Only week and month need a label expression, which depends on the kind of database. Quarter and
// year, the latter also for an unknown span, have queries without parameters.
GroupQuery salesTrendQuery(int span, int dbKind)
{
    using kestrel::AnalyseRawForms;
    switch (span) {
    case kTrendWeek:
        return {QStringLiteral("qel_QuerySale_SalesDirectionWeek"),
                QStringLiteral("&SelectName"),
                {AnalyseRawForms::salesWeek(dbKind)}};
    case kTrendMonth:
        return {QStringLiteral("qel_QuerySale_SalesDirectionMonth"),
                QStringLiteral("&SelectName"),
                {AnalyseRawForms::salesMonth(dbKind)}};
    case kTrendQuarter:
        return {QStringLiteral("qel_QuerySale_SalesDirectionQuarter"), {}, {}};
    default:
        return {QStringLiteral("qel_QuerySale_SalesDirectionYear"), {}, {}};
    }
}

GroupQuery contractClassQuery(const ClassItem& item)
{
    return {QStringLiteral("pmx_QueryContractType"), QStringLiteral("&SelectName"), {item.name}};
}

GroupQuery contractTopQuery(int dimension)
{
    // The position is the dimension: 0 customer, 1 department, 2 user. Clamping keeps other
    // numbers in range, so -1 picks the first column and 7 the last.
    const QStringList columns = {QStringLiteral("Cust_Contract.Cust_Name"),
                                 QStringLiteral("User_Department.User_Department_Name"),
                                 QStringLiteral("User_Sale_Man.User_Sale_Man_Name")};
    return {QStringLiteral("pmx_QueryContractTop"),
            QStringLiteral("&SelectName"),
            {columns.value(std::clamp(dimension, 0, int(columns.size()) - 1))}};
}

// Unlike salesTrendQuery, one query serves every span and only the label expression changes, so
// quarter and year need the database kind too.
GroupQuery contractTrendQuery(int span, int dbKind)
{
    using kestrel::AnalyseRawForms;
    QString label;
    switch (span) {
    case kTrendWeek:
        label = AnalyseRawForms::contractWeek(dbKind);
        break;
    case kTrendMonth:
        label = AnalyseRawForms::contractMonth(dbKind);
        break;
    case kTrendQuarter:
        label = AnalyseRawForms::contractQuarter(dbKind);
        break;
    default:
        label = AnalyseRawForms::contractYear(dbKind);
        break;
    }
    return {QStringLiteral("pmx_QueryContractDirection"), QStringLiteral("&SelectName"), {label}};
}

} // namespace AnalyseRules

// ---- Receivables and payables --------------------------------------------------------------
namespace AnalyseRules {

QString visibleUserInList(const People& people, const QString& departmentName)
{
    // The names come back as literals and are joined as they are, without the quoting that
    // productTypeInList does.
    const QStringList names =
        departmentUserLiterals(people, departmentName, QStringLiteral("无法定位部门"));
    return names.isEmpty() ? noMatchLiteral() : names.join(QLatin1Char(','));
}

Conditions buildMoneyConditions(const MoneyFilter& filter, const People& people)
{
    const QString dateField =
        filter.payables ? QStringLiteral("Stock_Order_Date") : QStringLiteral("sale_order_date");
    Conditions conditions;
    conditions.append(dateField + QStringLiteral(">="), dayText(filter.from));
    conditions.append(dateField + QStringLiteral("<="), dayText(filter.to));
    // A salesman counts only together with a department. With either missing, the user list for
    // the department, which may be empty, takes its place, so the query stays confined to named
    // users.
    if (!filter.department.isEmpty() && !filter.salesman.isEmpty())
        conditions.append(QStringLiteral("User_Sale_Man_Name"), filter.salesman);
    else
        conditions.append(QStringLiteral("User_Sale_Man_Namein"),
                          visibleUserInList(people, filter.department));
    if (!filter.customer.isEmpty())
        conditions.append(QStringLiteral("%Cust_Name%"), filter.customer);
    return conditions;
}

// Makes one value per slot for a query with a fixed number of them: 3 filled conditions and 5
// slots give 3 values and 2 nulls. Surplus values are not cut, so 6 values stay 6.
QVariantList paddedValues(const Conditions& conditions, int slotCount)
{
    QVariantList values = conditions.filled();
    while (values.size() < slotCount)
        values.append(QVariant());
    return values;
}

// Both ids are quoted here, unlike in activityListQuery, which hands them on plain under @ names.
GroupQuery moneyQuery(bool payables, const QString& rightGroupId, const QString& userId)
{
    return {payables ? QStringLiteral("pmx_QueryStockMoney") : QStringLiteral("pmx_QuerySaleMoney"),
            QStringLiteral("&right_module_id,&user_sale_man_id"),
            {quoted(rightGroupId), quoted(userId)}};
}

} // namespace AnalyseRules
