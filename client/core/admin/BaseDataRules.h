#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One lookup table of the base-data window: where its rows live and which fields the
// window shows and edits.
struct BaseDataTable
{
    QString table;     // Base_Cust_Rate
    QString dataSet;   // pmx_Cust_Rate, the base-data module's data set and its named query
    QString keyField;  // Base_Cust_Rate_ID, always the first field
    QString nameField; // Base_Cust_Rate_Name (the area table: Base_Cust_Area_Country)
    QString memoField; // Base_Cust_Rate_Memo

    bool isArea() const;
    // The columns the window's grid shows, in order.
    QStringList gridFields() const;
};

// The rules of the base-data window: its tables in page order, which rows may be edited
// or deleted and which tables are searched for a row's key before it is deleted.
class BaseDataRules
{
public:
    static const QString kAreaTable;   // Base_Cust_Area
    static const QString kDefaultName; // 未确定

    // Every lookup table, in page order.
    static const QList<BaseDataTable>& tables();
    // The table of that name (letter case ignored), or null.
    static const BaseDataTable* find(const QString& table);

    struct DeleteRule
    {
        QStringList searchedTables;    // tables that must not hold the row's key
        bool defaultProtected = false; // the default row cannot be deleted
    };
    static DeleteRule deleteRule(const QString& table);

    // Whether a row is its table's default choice: its name is "未确定"; in the area table
    // its country, province and city all are. values: the name, or country, province, city.
    static bool isDefaultRow(const QString& table, const QStringList& values);

    // The refusal of an edit or a delete of a row, or an empty text when it may go ahead.
    static QString editRefusal(const QString& table, bool defaultRow);
    static QString deleteRefusal(const QString& table, bool defaultRow);

    static QString defaultEditText();   // 系统默认选项，不能修改！
    static QString defaultDeleteText(); // 系统默认选项，不能删除！
    static QString inUseText();         // 该资料已经被使用，不能删除！
    static QString deleteQuestion(const QString& pageCaption);
    // The messages of the editors' checks.
    static QString missingText(const QString& label);
    static QString duplicateNameText(const QString& label, const QString& name);
    static QString missingAreaText(const QString& label);
    static QString duplicateAreaText();
};
