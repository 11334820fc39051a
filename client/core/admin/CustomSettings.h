#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kestrel {
class DataSet;
}

// One column of a custom-settings tab.
struct CustomSettingsColumn
{
    QString field;
    QString title;
    bool readOnly = false;
};

// One tab of the custom-settings window: which caption rows (or prefix rows) it shows,
// how they are saved and which field "恢复默认值" copies into which.
struct CustomSettingsTab
{
    enum class Source
    {
        Fields,  // field rows of DB_Info, by DB_Info_FieldName
        Tables,  // table rows of DB_Info, by DB_Info_TableName
        Prefixes // all rows of Base_OrderPrefix
    };

    QString caption;
    QString dataSet; // Custom1 .. Custom10, pmx_Base_OrderPrefix
    Source source = Source::Fields;
    QStringList names; // rows to show, in order (not for Prefixes)
    QList<CustomSettingsColumn> columns;
    QString saveTable;
    QString saveKey;
    QString defaultField; // copied into currentField by "恢复默认值"
    QString currentField;
};

// The tabs of the custom-settings window and the rules that fill and reset them, on plain
// data sets.
class CustomSettings
{
public:
    // The eleven tabs in tab order, which is also the order unsaved tabs are saved in.
    static const QList<CustomSettingsTab>& tabs();
    static const CustomSettingsTab* find(const QString& dataSet);

    // The name field of the raw caption rows a tab is filled from.
    static QString rowNameField(const CustomSettingsTab& tab);

    // target becomes raw's structure with, for each of the tab's names in order, the raw
    // row of that name (letter case ignored) when there is one; no change log. Names
    // without a row are skipped.
    static void fill(const CustomSettingsTab& tab, const kestrel::DataSet& raw,
                     kestrel::DataSet& target);

    // Every row's current value becomes its default value; the current row stays current.
    // Returns the number of rows that changed.
    static int restoreDefaults(const CustomSettingsTab& tab, kestrel::DataSet& dataSet);

    static QString windowCaption();   // 自定义设置
    static QString restoreQuestion(); // 确实要恢复默认值吗？当前设置将失效！
    static QString closeQuestion();   // 设置已经改变，是否保存？
};
