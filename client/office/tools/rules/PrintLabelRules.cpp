/*
 * Turns the filled search conditions into a comma-separated field list and a list of values, where
 * the n-th value belongs to the n-th field. Marks in the field text, percent signs or a trailing
 * comparison, set the kinds of condition apart. Names chosen from lists are resolved through the
 * locate callback, and one it does not find adds no condition. AreaCopyFilter stands apart and
 * tests a single area row.
 */
#include "PrintLabelRules.h"

#include <QStringList>

namespace {

// Indexed by TextBox, so the order must follow that enum.
const char* const kTextFields[PrintLabelRules::TextBoxCount] = {
    "Cust_Name",    "Cust_Phone",    "Cust_Fax",       "Cust_Mail", "Cust_PostCode",
    "Cust_Address", "Cust_HomePage", "Cust_Back_Open", "Cust_Back",
};

// QueryCustomers derives the data set, name field and key field from each entry, so a new table
// must follow the same naming.
const char* const kLookupTables[PrintLabelRules::LookupCount] = {
    "Base_Cust_Rate",   "Base_Cust_Habit", "Base_Cust_Type",
    "Base_Cust_Source", "Base_Cust_Trade", "Base_Cust_Region",
};

const char* const kDateFields[PrintLabelRules::DateRowCount] = {
    "Customers.Cust_NextTime",
    "Customers.Cust_RegTime",
    "cust_keep.Cust_Keep_TrackDate",
};

} // namespace

QString PrintLabelRules::textField(TextBox box)
{
    return QString::fromLatin1(kTextFields[box]);
}

QString PrintLabelRules::lookupTable(Lookup lookup)
{
    return QString::fromLatin1(kLookupTables[lookup]);
}

PrintLabelRules::Query PrintLabelRules::QueryCustomers(const Conditions& c, const Locate& locate)
{
    QStringList fields;
    QVariantList values;
    auto add = [&](const QString& field, const QString& value) {
        fields << field;
        values << value;
    };
    // Typed texts are searched as typed, blanks included.
    for (int i = 0; i < TextBoxCount; ++i) {
        if (!c.texts[i].isEmpty())
            add(QStringLiteral("%Customers.%1%").arg(QLatin1String(kTextFields[i])), c.texts[i]);
    }
    for (int i = 0; i < LookupCount; ++i) {
        if (c.lookups[i].isEmpty())
            continue;
        const QString table = QLatin1String(kLookupTables[i]);
        // "Base_Cust_Type" gives the data set "pmx_Cust_Type".
        const QString dataSet = QStringLiteral("pmx_") + table.mid(5);
        const QString key = locate(dataSet, table + QStringLiteral("_Name"),
                                   table + QStringLiteral("_ID"), c.lookups[i]);
        if (!key.isEmpty())
            add(QStringLiteral("Customers.%1_ID").arg(table), key);
    }
    // One area condition at most: the most specific level that is filled.
    if (!c.country.isEmpty()) {
        QString field = QStringLiteral("Base_Cust_Area_Country");
        QString text = c.country;
        // A city counts only together with a province; without one the country is used.
        if (!c.province.isEmpty() && !c.city.isEmpty()) {
            field = QStringLiteral("Base_Cust_Area_City");
            text = c.city;
        } else if (!c.province.isEmpty()) {
            field = QStringLiteral("Base_Cust_Area_Province");
            text = c.province;
        }
        // The key only proves that the area exists; the condition compares the text itself.
        if (!locate(QStringLiteral("pmx_Cust_Area"), field, field, text).isEmpty())
            add(QStringLiteral("Base_Cust_Area.") + field, text);
    }
    for (int i = 0; i < DateRowCount; ++i) {
        const DateRange& range = c.dates[i];
        // A range with one end blank is skipped whole.
        if (range.all || range.from.trimmed().isEmpty() || range.to.trimmed().isEmpty())
            continue;
        add(QLatin1String(kDateFields[i]) + QStringLiteral(">="), range.from.trimmed());
        add(QLatin1String(kDateFields[i]) + QStringLiteral("<="), range.to.trimmed());
    }
    if (!c.owner.isEmpty()) {
        const QString key =
            locate(QStringLiteral("pmx_User_Sale_Man"), QStringLiteral("User_Sale_Man_Name"),
                   QStringLiteral("User_Sale_Man_ID"), c.owner);
        if (!key.isEmpty())
            add(QStringLiteral("Customers.User_Sale_Man_ID"), key);
    }
    // Padding comes last, so real values stay aligned with their fields.
    while (values.size() < ValueSlots)
        values << QString();
    return {fields.join(u','), values};
}

bool PrintLabelRules::AreaCopyFilter(const QString& countryText, const QString& provinceText,
                                     const QString& rowCountry, const QString& rowProvince)
{
    // Every text contains the empty string, so without the first two tests an empty box would
    // match every row.
    return !countryText.isEmpty() && !provinceText.isEmpty() && rowCountry.contains(countryText) &&
           rowProvince.contains(provinceText);
}
