/*
 * Translates between what the query windows show and what the named queries take. A caption
 * becomes a field with a kind, the kind decides the operators offered, and the filled condition
 * rows become a comma list of entries beside a fixed number of value slots. Operators and two
 * special captions are matched by their displayed text, so that wording is part of the logic. One
 * helper pairs entries with slots, for the rows as well as for the birthday bounds. Record counts
 * are graded separately into an answer and its message.
 */
#include "CustQueryRules.h"

#include <ClientError.h>
#include <RawConditionForms.h>

namespace CustQueryRules {

namespace {

// The two captions are compared with the captions of rows and choices; another wording on either
// side ends the special handling of province and share list.
const QString kProvinceCaption = QStringLiteral("省区名称");
const QString kShareCaption = QStringLiteral("共享列表");
const QString kEqual = QStringLiteral("等于");
const QString kUnequal = QStringLiteral("不等于");

QStringList numbered(const QString& stem, int count)
{
    QStringList names;
    // Counts from 1 and includes count: Cust_Demand with 18 gives Cust_Demand1 to Cust_Demand18.
    for (int i = 1; i <= count; ++i)
        names << stem + QString::number(i);
    return names;
}

QStringList baseLookups()
{
    return QStringList{QStringLiteral("Base_Cust_Rate"),   QStringLiteral("Base_Cust_Habit"),
                       QStringLiteral("Base_Cust_Type"),   QStringLiteral("Base_Cust_Source"),
                       QStringLiteral("Base_Cust_Trade"),  QStringLiteral("Base_Cust_Area"),
                       QStringLiteral("Base_Cust_Region"), QStringLiteral("Base_Cust_Credit")} +
           numbered(QStringLiteral("Base_Cust_Select"), 6);
}

// The first field row of the caption set that stands for a list name: the name itself,
// else (letter case aside) its name column, else its city column.
std::optional<FieldInfo> fieldInfoFor(const QString& name, const QList<FieldInfo>& rows)
{
    for (const FieldInfo& row : rows) {
        if (row.field == name)
            return row;
    }
    // The suffix is the outer loop, so a _Name column wins over a _City column that stands earlier
    // in rows. Base_Cust_Rate, for instance, is matched by Base_Cust_Rate_Name.
    for (const QString& suffix :
         {QStringLiteral("_Name"), QStringLiteral("Name"), QStringLiteral("_City")}) {
        for (const FieldInfo& row : rows) {
            if (row.field.compare(name + suffix, Qt::CaseInsensitive) == 0)
                return row;
        }
    }
    return std::nullopt;
}

std::optional<int> kindOf(const QString& name, const QString& field,
                          const QStringList& lookupTables)
{
    // Cust_Prompt is listed among the text fields but compared as a number; the name test singles
    // it out.
    if (textFields().contains(name))
        return name.contains(QLatin1String("Prompt")) ? kNumber : kText;
    if (dateFields().contains(name))
        return kDate;
    if (demandFields().contains(name))
        return kDemand;
    // Lookups are recognised by the table in front of the dot, not by the name, so field must be
    // settled before the kind is asked for.
    if (lookupTables.contains(field.section(QLatin1Char('.'), 0, 0)))
        return kLookup;
    return std::nullopt;
}

// Tables the named queries join under their own names; every other column is one of the
// customer alias "Cust".
bool keepsTableName(const QString& table)
{
    static const QStringList tables =
        QStringList{QStringLiteral("Cust_Bond_Man"), QStringLiteral("Cust_Keep"),
                    QStringLiteral("Cust_Contract"), QStringLiteral("Base_Cust_Credit")} +
        numbered(QStringLiteral("Base_Cust_Select"), 6);
    return tables.contains(table);
}

QVariant numberOf(const QString& text)
{
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    if (!ok)
        throw ClientError(QStringLiteral("'%1' 不是有效的数值").arg(text));
    return number;
}

// The entry and value of a row's ordinary editors; no entry when no editor holds a value.
std::optional<std::pair<QString, QVariant>> editorCondition(const ConditionRow& row)
{
    // The first editor holding a value wins, in the order box, date, check box. An empty box falls
    // through to the date. A check box that is reached counts even when unchecked and then asks
    // for false.
    QVariant value;
    if (row.boxVisible && !row.boxText.isEmpty())
        value = (row.kind == kDemand || row.kind == kNumber) ? numberOf(row.boxText)
                                                             : QVariant(row.boxText);
    else if (row.dateVisible && row.date.isValid())
        value = row.date.toString(QStringLiteral("yyyy-MM-dd"));
    else if (row.checkVisible)
        value = row.checked;
    else
        return std::nullopt;
    return std::make_pair(addConditionItem(row.field, row.operatorText), value);
}

// The province and share-list rows: a sub-select composed so that the server takes it.
std::optional<std::pair<QString, QVariant>> pseudoCondition(const ConditionRow& row)
{
    const bool province = row.caption == kProvinceCaption;
    if (!(province || row.caption == kShareCaption) || !row.boxVisible || row.boxText.isEmpty())
        return std::nullopt;
    const bool notIn = row.operatorText == kUnequal;
    // Any other operator yields a pair with an empty entry rather than no pair, which keeps
    // rowConditions from falling back to editorCondition for this row.
    if (row.operatorText != kEqual && !notIn)
        return std::make_pair(QString(), QVariant());
    if (province)
        return std::make_pair(kestrel::RawConditionForms::areaEntry(notIn),
                              QVariant(kestrel::RawConditionForms::areasOfProvince(row.boxText)));
    return std::make_pair(kestrel::RawConditionForms::shareEntry(notIn),
                          QVariant(kestrel::RawConditionForms::customersSharedWith(row.boxText)));
}

// Appends one entry; its value takes the slot numbered by the entries before it, so a row
// whose operator adds no entry leaves its value to be overwritten by the next row.
void append(Conditions& conditions, QStringList& entries, const QString& entry,
            const QVariant& value)
{
    // If the first row's operator is unknown, its value goes to slot 0 without an entry; the
    // second row's value then replaces it there and its entry becomes the first. Past the last
    // slot a value is dropped, so callers must not bring more entries than slots.
    const qsizetype slot = entries.size();
    if (slot < conditions.values.size())
        conditions.values[slot] = value;
    if (!entry.isEmpty())
        entries << entry;
}

Conditions rowConditions(const QList<ConditionRow>& rows, int slotCount, bool withPseudoFields)
{
    Conditions conditions;
    // The slots are created up front because append assigns by index. The list keeps this length
    // however few rows are filled.
    for (int i = 0; i < slotCount; ++i)
        conditions.values << QVariant();
    QStringList entries;
    for (const ConditionRow& row : rows) {
        std::optional<std::pair<QString, QVariant>> condition;
        // The special rows are tried first, since editorCondition would turn them into an ordinary
        // comparison with the box text.
        if (withPseudoFields)
            condition = pseudoCondition(row);
        if (!condition)
            condition = editorCondition(row);
        if (condition)
            append(conditions, entries, condition->first, condition->second);
    }
    conditions.fields = entries.join(QLatin1Char(','));
    return conditions;
}

} // namespace

QStringList textFields()
{
    return QStringList{QStringLiteral("Cust_Name"),      QStringLiteral("Cust_Phone"),
                       QStringLiteral("Cust_Fax"),       QStringLiteral("Cust_Mail"),
                       QStringLiteral("Cust_PostCode"),  QStringLiteral("Cust_Address"),
                       QStringLiteral("Cust_HomePage"),  QStringLiteral("Cust_Back"),
                       QStringLiteral("Cust_Back_Open"), QStringLiteral("Cust_TaxNo"),
                       QStringLiteral("Cust_Prompt")} +
           numbered(QStringLiteral("Cust_TextCustom"), 5) +
           QStringList{
               QStringLiteral("Cust_Bond_Man_Name"),      QStringLiteral("Cust_TextCustom6"),
               QStringLiteral("Cust_Contract_ID"),        QStringLiteral("Cust_Contract_Name"),
               QStringLiteral("Cust_Bond_Man_PhoneWork"), QStringLiteral("Cust_Bond_Man_Mobile"),
               QStringLiteral("Cust_Bond_Man_PhoneHome"), QStringLiteral("Cust_Bond_Man_QQ"),
               QStringLiteral("Cust_Bond_Man_MSN"),       QStringLiteral("Cust_Bond_Man_ICQ"),
               QStringLiteral("Cust_Bond_Man_Mail")};
}

QStringList dateFields()
{
    return {QStringLiteral("Cust_Keep_TrackDate"), QStringLiteral("Cust_NextTime"),
            QStringLiteral("Cust_LastTime"),       QStringLiteral("Cust_RegTime"),
            QStringLiteral("Cust_DateCustom1"),    QStringLiteral("Cust_DateCustom2")};
}

QStringList queryLookupTables()
{
    return QStringList{QStringLiteral("User_Sale_Man")} + baseLookups() +
           QStringList{QStringLiteral("Cust_Sale_Man_List"), QStringLiteral("Base_Cust_Area1")};
}

QStringList contactLookupTables()
{
    return baseLookups();
}

QStringList demandFields()
{
    return numbered(QStringLiteral("Cust_Demand"), 18);
}

QString separatorLine()
{
    return QStringLiteral("---------");
}

QStringList operatorsFor(int kind)
{
    // These texts come back in ConditionRow::operatorText and are compared literally in
    // addConditionItem, so a wording has to change in both places.
    const QString contains = QStringLiteral("包含");
    const QString atLeast = QStringLiteral("大于等于");
    const QString atMost = QStringLiteral("小于等于");
    switch (kind) {
    case kText:
        return {kEqual, kUnequal, contains};
    case kLookup:
        return {kEqual, kUnequal};
    case kDemand:
        return {kEqual};
    default:
        return {kEqual, kUnequal, atLeast, atMost};
    }
}

QStringList fieldChoiceItems(const QStringList& lookupTables, const CaptionOf& captionOf)
{
    QStringList items;
    const QList<QStringList> lists{textFields(), dateFields(), lookupTables, demandFields()};
    for (qsizetype i = 0; i < lists.size(); ++i) {
        // The line goes between groups, not before the first, so four groups give three
        // separators.
        if (i > 0)
            items << separatorLine();
        for (const QString& name : lists[i])
            items << captionOf(name);
    }
    return items;
}

std::optional<FieldChoice> mapCaptionToField(const QString& caption,
                                             const QStringList& lookupTables,
                                             const CaptionOf& captionOf,
                                             const QList<FieldInfo>& fieldInfo)
{
    // Demand fields are searched before lookups, unlike the order in fieldChoiceItems. This
    // matters only where two names share a caption, as the first hit wins.
    const QList<QStringList> lists{textFields(), dateFields(), demandFields(), lookupTables};
    for (const QStringList& list : lists) {
        for (const QString& name : list) {
            if (captionOf(name) != caption)
                continue;
            FieldChoice choice{name, {}, {}};
            // The caption set has priority; the two fixed columns serve only when it has no row
            // for the name. With neither, field stays empty.
            if (const auto row = fieldInfoFor(name, fieldInfo))
                choice.field = row->table + QLatin1Char('.') + row->field;
            else if (caption == kShareCaption)
                choice.field = QStringLiteral("User_Sale_Man.User_Sale_Man_Name");
            else if (caption == kProvinceCaption)
                choice.field = QStringLiteral("Base_Cust_Area1.Base_Cust_Area_Province");
            choice.kind = kindOf(name, choice.field, lookupTables);
            return choice;
        }
    }
    return std::nullopt;
}

QString addConditionItem(const QString& rowField, const QString& operatorText)
{
    // Customers.Cust_Name becomes Cust.Cust_Name, while Cust_Bond_Man.Cust_Bond_Man_QQ stays as it
    // is.
    const QString table = rowField.section(QLatin1Char('.'), 0, 0);
    const QString column = keepsTableName(table)
                               ? rowField
                               : QStringLiteral("Cust.") + rowField.section(QLatin1Char('.'), 1);
    if (operatorText == kEqual)
        return column;
    if (operatorText == kUnequal)
        return column + QStringLiteral("<>");
    if (operatorText == QStringLiteral("包含"))
        return QLatin1Char('%') + column + QLatin1Char('%');
    if (operatorText == QStringLiteral("大于等于"))
        return column + QStringLiteral(">=");
    if (operatorText == QStringLiteral("小于等于"))
        return column + QStringLiteral("<=");
    // An unknown operator gives an empty text, which append takes as no entry.
    return {};
}

Conditions buildConditions(const QList<ConditionRow>& rows)
{
    // Six slots, so at most six rows may add an entry.
    return rowConditions(rows, 6, true);
}

QString birthdayMonthDayColumn()
{
    return QStringLiteral("Cust_Bond_Man_BirthMonthDay");
}

Conditions createCondition(const QList<ConditionRow>& rows, bool allPeriods, const QDate& from,
                           const QDate& to)
{
    // Of the eight slots two are needed for the birthday bounds, which leaves six for rows when a
    // period is given. Province and share rows get no sub-select here.
    Conditions conditions = rowConditions(rows, 8, false);
    if (allPeriods)
        return conditions;
    // append finds the next slot from the entry count, so the joined list is split again: after
    // three entries the bounds take slots 3 and 4. An empty list is handled apart, because
    // splitting an empty string gives one empty entry and would shift the bounds by one.
    QStringList entries =
        conditions.fields.isEmpty() ? QStringList() : conditions.fields.split(QLatin1Char(','));
    // The year drops out and both parts have two digits, so 5 March becomes 03-05 and sorts before
    // 11-20 as text.
    const QString monthDay = QStringLiteral("MM-dd");
    append(conditions, entries, birthdayMonthDayColumn() + QStringLiteral(">="),
           from.toString(monthDay));
    append(conditions, entries, birthdayMonthDayColumn() + QStringLiteral("<="),
           to.toString(monthDay));
    conditions.fields = entries.join(QLatin1Char(','));
    return conditions;
}

QString lookupDataSetName(const QString& rowField)
{
    QString table = rowField.section(QLatin1Char('.'), 0, 0);
    // Base_Cust_Rate gives pmx_Cust_Rate, but a table with Select in its name keeps its prefix:
    // Base_Cust_Select3 gives pmx_Base_Cust_Select3.
    if (!table.contains(QLatin1String("Select")))
        table.remove(QStringLiteral("Base_"));
    return QStringLiteral("pmx_") + table;
}

CountAnswer queryCountAnswer(qint64 count)
{
    // Up to 1500 is silent, 1501 to 4999 informs, 5000 and more asks.
    if (count >= 5000)
        return CountAnswer::Ask;
    return count > 1500 ? CountAnswer::Inform : CountAnswer::Silent;
}

CountAnswer contactCountAnswer(qint64 count)
{
    // The refusal is tested first, as queryCountAnswer would only ask for such a count; 9999 still
    // asks.
    return count >= 10000 ? CountAnswer::Refuse : queryCountAnswer(count);
}

QString countMessage(CountAnswer answer, qint64 count)
{
    const QString head = QStringLiteral("将要返回") + QString::number(count);
    switch (answer) {
    case CountAnswer::Inform:
        return head + QStringLiteral("条记录，数据量较大，请耐心等候！");
    // The text asks whether to change the conditions, so a yes means going back, not running the
    // query.
    case CountAnswer::Ask:
        return head + QStringLiteral("条记录，查询将要花比较长的时间！") + QLatin1Char('\r') +
               QStringLiteral("建议修改查询条件以减少查询结果，是否需要修改查询条件？");
    case CountAnswer::Refuse:
        return head + QStringLiteral("条记录，数据量太大，请修改查询条件！");
    case CountAnswer::Silent:
        break;
    }
    return {};
}

} // namespace CustQueryRules
