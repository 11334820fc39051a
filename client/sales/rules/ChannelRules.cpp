/*
 * Supplies the channel analysis with its classification list, month grouping, follow-up conditions
 * and ratio column. The list pairs captions with grouping names, and withRatios() takes rows that
 * carry GroupCount and copies them into a second data set, adding each row's share as text. The
 * functions keep no state between calls.
 */
#include "ChannelRules.h"

#include <AnalyseRawForms.h>
#include <DataSet.h>

using kestrel::DataField;
using kestrel::DataSet;
using kestrel::FieldKind;

namespace ChannelRules {

QList<ClassItem> classItems()
{
    QList<ClassItem> items{{QStringLiteral("渠道等级"), QStringLiteral("Channel_Rate_Name")},
                           {QStringLiteral("信誉等级"), QStringLiteral("Channel_Credit_Name")},
                           {QStringLiteral("规模"), QStringLiteral("Channel_Dimensions_Name")},
                           {QStringLiteral("行业"), QStringLiteral("Channel_Trade_Name")},
                           {QStringLiteral("类型"), QStringLiteral("Channel_Type_Name")},
                           {QStringLiteral("状态"), QStringLiteral("Channel_Habit_Name")},
                           {QStringLiteral("区域"), QStringLiteral("Channel_Region_Name")}};
    // "自定义7" to "自定义12" are the channel's six own selections.
    for (int i = 1; i <= 6; ++i)
        items.append({QStringLiteral("自定义%1").arg(i + 6),
                      QStringLiteral("Base_Channel_Select%1_Name").arg(i)});
    return items;
}

QString monthGroup(int dbKind)
{
    return kestrel::AnalyseRawForms::channelMonth(dbKind);
}

void appendFollowUp(AnalyseRules::Conditions& conditions, const FollowUpFilter& filter)
{
    const QString all = AnalyseRules::allItem();
    // The conditions are appended in this order. Only the exact allItem() text is skipped, so an
    // empty text still goes to append().
    const std::pair<QString, QString> lists[] = {
        {QStringLiteral("Cust_Keep.Cust_Fashion_Name"), filter.contactWay},
        {QStringLiteral("Cust_Keep.Cust_FashNature_Name"), filter.contactNature},
        {QStringLiteral("Cust_Keep.User_Sale_Man_Name"), filter.followUpPerson}};
    for (const auto& [field, text] : lists) {
        if (text != all)
            conditions.append(field, text);
    }
}

QString ratioField()
{
    return QStringLiteral("GroupRatio");
}

QString ratioText(const QVariant& count, double sum)
{
    if (sum == 0)
        return QStringLiteral("0.00%");
    // Each share is rounded by itself, so a column need not add up to 100.00%: three rows with
    // count 1 give 33.33% each, 99.99% together.
    return QString::number(count.toDouble() / sum * 100, 'f', 2) + QLatin1Char('%');
}

void withRatios(const DataSet& result, DataSet& target)
{
    // Without a GroupCount field the index is negative; the sum then stays 0 and every row gets
    // "0.00%".
    const int countField = result.fieldIndex(u"GroupCount");
    double sum = 0;
    for (int row = 0; countField >= 0 && row < result.recordCount(); ++row)
        sum += result.valueAt(row, countField).toDouble();
    // The ratio field goes last because its value is appended last to each row below.
    QList<DataField> fields = result.fields();
    fields.append(DataField(ratioField(), FieldKind::Text, 20));
    // result is still read after target is closed and given new fields, so the two must be
    // separate data sets.
    target.close();
    target.setFields(fields);
    target.open();
    target.setLogChanges(false);
    for (int row = 0; row < result.recordCount(); ++row) {
        QVariantList values;
        for (int field = 0; field < result.fields().size(); ++field)
            values.append(result.valueAt(row, field));
        values.append(
            ratioText(countField >= 0 ? result.valueAt(row, countField) : QVariant(), sum));
        target.appendRecord(values);
    }
    target.setLogChanges(true);
    target.first();
}

} // namespace ChannelRules
