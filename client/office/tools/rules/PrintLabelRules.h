#pragma once

#include <QString>
#include <QVariantList>

#include <array>
#include <functional>

// The envelope-label wizard's condition page turned into the customer query's condition
// list, and the filter of its city list.
class PrintLabelRules
{
public:
    static constexpr int ValueSlots = 24;

    // The free-text boxes, in the order their conditions are listed.
    enum TextBox
    {
        CustName,
        CustPhone,
        CustFax,
        CustMail,
        CustPostCode,
        CustAddress,
        CustHomePage,
        CustBackOpen,
        CustBack,
        TextBoxCount
    };
    // The lookup lists, in order.
    enum Lookup
    {
        Rate,
        Habit,
        Type,
        Source,
        Trade,
        Region,
        LookupCount
    };
    enum DateRow
    {
        NextTime,
        RegTime,
        KeepTrackDate,
        DateRowCount
    };

    struct DateRange
    {
        bool all = true; // "查询全部": no date limit
        QString from;    // "yyyy-MM-dd" or empty
        QString to;
    };

    struct Conditions
    {
        std::array<QString, TextBoxCount> texts;
        std::array<QString, LookupCount> lookups;
        QString country;
        QString province;
        QString city;
        std::array<DateRange, DateRowCount> dates;
        QString owner;
    };

    // The key of the row whose name field equals text exactly; an empty string when no row
    // has it. lookupDataSet names the base data set (pmx_Cust_Rate, pmx_Cust_Area,
    // pmx_User_Sale_Man, ...).
    using Locate = std::function<QString(const QString& lookupDataSet, const QString& nameField,
                                         const QString& keyField, const QString& text)>;

    struct Query
    {
        QString condFields;  // comma-separated
        QVariantList values; // always ValueSlots long, unused slots empty
    };

    // The field of each text box and the table of each lookup list, in the order above:
    // the window captions its boxes with them, the query conditions name them.
    static QString textField(TextBox box);
    static QString lookupTable(Lookup lookup);

    static Query QueryCustomers(const Conditions& conditions, const Locate& locate);
    // Whether an area row belongs in the city list: both texts occur in the row's country
    // and province; an empty text occurs nowhere.
    static bool AreaCopyFilter(const QString& countryText, const QString& provinceText,
                               const QString& rowCountry, const QString& rowProvince);
};
