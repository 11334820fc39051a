#pragma once

#include <QDate>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>

// The condition rows of the customer query window and the contact-person manager, apart
// from any window: which fields a row offers, how a chosen caption becomes a column, and
// how six rows become the condition list the named queries receive.
namespace CustQueryRules {

// The four field lists, names in the offered order.
QStringList textFields();
QStringList dateFields();
// The query window's lookups end with the two pseudo-fields (share list, province); the
// contact manager offers neither nor the user list.
QStringList queryLookupTables();
QStringList contactLookupTables();
QStringList demandFields();

// The row kinds, numbered as the window keeps them.
enum RowKind
{
    kText = 0,
    kLookup = 1,
    kDate = 2,
    kDemand = 3,
    kNumber = 4
};

QString separatorLine();
QStringList operatorsFor(int kind);

// The caption the windows show for a list name (custom field caption, else custom table
// caption).
using CaptionOf = std::function<QString(const QString& name)>;

// One field row of the client's field-caption set (DB_Info).
struct FieldInfo
{
    QString table;
    QString field;
};

struct FieldChoice
{
    QString name;            // the list name the caption belongs to
    QString field;           // "table.field", empty when the field-caption set has no such field
    std::optional<int> kind; // none: the row keeps its kind
};

// The field choice's items: the four lists' captions with separator lines between them.
QStringList fieldChoiceItems(const QStringList& lookupTables, const CaptionOf& captionOf);

// The field a chosen caption stands for; none for a caption of no list (a separator line),
// which leaves the row's field and kind as they were.
std::optional<FieldChoice> mapCaptionToField(const QString& caption,
                                             const QStringList& lookupTables,
                                             const CaptionOf& captionOf,
                                             const QList<FieldInfo>& fieldInfo);

// The condition entry of a column and an operator text; empty for an unknown operator.
QString addConditionItem(const QString& rowField, const QString& operatorText);

// The state of one condition row as the run reads it.
struct ConditionRow
{
    QString caption; // the field choice's text
    int kind = kText;
    QString field;
    QString operatorText;
    bool boxVisible = false;
    QString boxText;
    bool dateVisible = false;
    QDate date;
    bool checkVisible = false;
    bool checked = false;
};

struct Conditions
{
    QString fields;      // entries joined with ","
    QVariantList values; // one per slot, Null where no entry takes it
};

// The query window's condition list from its six rows (the province and share-list
// pseudo-fields included); ClientError for a number row whose text is no number.
Conditions buildConditions(const QList<ConditionRow>& rows);

// The contact manager's condition list: the rows without pseudo-fields, then, unless the
// period is "[全部]", the birthday's month and day between those of from and to.
Conditions createCondition(const QList<ConditionRow>& rows, bool allPeriods, const QDate& from,
                           const QDate& to);
// The column both contact queries expose with the birthday as "MM-dd".
QString birthdayMonthDayColumn();

// The base-data set that holds a lookup row's values: "pmx_" + table, "Base_" cut out
// unless the table is one of the free selections.
QString lookupDataSetName(const QString& rowField);

// What a run does with the number of matches.
enum class CountAnswer
{
    Silent, // go on
    Inform, // tell that it takes a while, go on
    Ask,    // offer to narrow the conditions
    Refuse  // too many: keep the previous result
};
CountAnswer queryCountAnswer(qint64 count);
CountAnswer contactCountAnswer(qint64 count);
QString countMessage(CountAnswer answer, qint64 count);

} // namespace CustQueryRules

Q_DECLARE_METATYPE(CustQueryRules::ConditionRow)
