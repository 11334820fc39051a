#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

// The checks and texts of the automatic-SMS rules window and its two editors.
namespace NodeSetRules {

using Caption = std::function<QString(const QString& field)>;

// The trigger kinds, in the order the rule editor lists them.
QStringList dateTypes();
QString fixedDateType(); // "指定日期"
// The placeholder list: its title entry first, then the placeholders.
QStringList placeholderEntries();
// The template with the chosen entry appended as a placeholder; the title entry (index 0)
// and unknown entries leave it unchanged.
QString appendPlaceholder(const QString& templ, const QString& entry);

// The parent of a new category: the selected category, or "-1" with the root selected.
QString parentOfNew(bool categorySelected, const QString& selectedId);

// Empty when the category may be saved; else the message. duplicates: other categories
// (anywhere in the tree) of that name.
QString checkCategory(const QString& name, int duplicates, const Caption& caption);

// A category with rules or with categories below it stays: deleting it would leave rows
// that no node shows.
QString deleteCategoryRefusal(int ruleCount, int childCount);

struct RuleEntry
{
    QString name;
    QString dateType;
    QString date; // "yyyy-MM-dd", empty for none
    QString dateNum;
    QString typeId;
    QString time; // "hh:mm"
    QString context;
};

// The field a check failed on, for the editor to focus; Field::None when it passes.
enum class RuleField
{
    None,
    Name,
    DateType,
    Date,
    DateNum,
    Type,
    Time,
    Context
};
struct RuleProblem
{
    RuleField field = RuleField::None;
    QString message;
};
RuleProblem checkRule(const RuleEntry& entry, const Caption& caption);

bool isValidTime(const QString& text);
// The preset time of a new rule: the server's time of day, "HH:mm".
QString newRuleTime(const QDateTime& serverNow);
// The filter of the rule list for one category.
QString categoryFilter(const QString& typeId);

} // namespace NodeSetRules
