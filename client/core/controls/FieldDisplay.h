#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class QListWidgetItem;

// Display texts of grid fields and the small field helpers of the list windows that do not
// depend on a data set.
class FieldDisplay
{
public:
    enum class FieldKind
    {
        Text, // string and wide string
        Boolean,
        Memo, // memo and wide memo
        Other
    };

    // Whether a field of this kind and name gets its display text from FieldGetText.
    static bool needsDisplayHook(FieldKind kind, const QString& fieldName);

    // The shown text of a field: document-type codes as their names, Booleans as "是" /
    // "否", memos as their text. nullopt: the field's own display text stands.
    static std::optional<QString> FieldGetText(FieldKind kind, const QString& fieldName,
                                               const QVariant& value, bool dataSetEmpty);

    // The caption key of a column's field: the name less a trailing "_name" or else
    // "name" (any letter case); "cust_name" keeps its whole name.
    static QString captionKey(const QString& fieldName);

    // A line-list field kept in step with a check-list box: a ticked item's text becomes
    // the new last line, a cleared one removes its first equal line. Lines end in "\r\n"
    // as the stored texts do.
    static QString CheckListToField(const QString& fieldText, const QString& itemText,
                                    bool checked);
    static void CheckListToField(const QListWidgetItem* clickedItem,
                                 const std::function<QString()>& readField,
                                 const std::function<void(const QString&)>& writeField);
};
