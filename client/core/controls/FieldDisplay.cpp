/*
 * Turns field values into display texts, field names into caption keys, and check-list clicks into
 * edited line lists. It works on plain values and callbacks and holds no state. needsDisplayHook
 * names the fields for which FieldGetText returns a text, so a change to one must be matched in
 * the other.
 */
#include "FieldDisplay.h"

#include <QListWidgetItem>
#include <QStringList>

namespace {

const QString kDocumentTypeField = QStringLiteral("Document_Type_ID");

QStringList splitLines(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
    }
    // A closing line end leaves one empty piece after the split, which is not a line: "a\r\nb\r\n"
    // gives a and b, and an empty text gives no lines. Only one piece is dropped, so a real blank
    // line before it stays.
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

} // namespace

bool FieldDisplay::needsDisplayHook(FieldKind kind, const QString& fieldName)
{
    switch (kind) {
    case FieldKind::Boolean:
    case FieldKind::Memo:
        return true;
    case FieldKind::Text:
        return fieldName.compare(kDocumentTypeField, Qt::CaseInsensitive) == 0;
    case FieldKind::Other:
        break;
    }
    return false;
}

std::optional<QString> FieldDisplay::FieldGetText(FieldKind kind, const QString& fieldName,
                                                  const QVariant& value, bool dataSetEmpty)
{
    switch (kind) {
    case FieldKind::Text: {
        if (fieldName.compare(kDocumentTypeField, Qt::CaseInsensitive) != 0) {
            return std::nullopt;
        }
        const QString code = value.isNull() ? QString() : value.toString();
        if (code == QLatin1String("1")) {
            return QStringLiteral("WORD文档");
        }
        if (code == QLatin1String("2")) {
            return QStringLiteral("EXCEL表格");
        }
        if (code == QLatin1String("3")) {
            return QStringLiteral("其它文档");
        }
        // An empty code counts as a deleted document only if there are rows; an empty data set
        // shows blank. Unlisted codes show as they are.
        if (code.isEmpty() && !dataSetEmpty) {
            return QStringLiteral("该文档已被删除");
        }
        return code;
    }
    case FieldKind::Boolean:
        return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    case FieldKind::Memo:
        return value.isNull() ? QString() : value.toString();
    case FieldKind::Other:
        break;
    }
    return std::nullopt;
}

QString FieldDisplay::captionKey(const QString& fieldName)
{
    if (fieldName.compare(QLatin1String("cust_name"), Qt::CaseInsensitive) == 0) {
        return fieldName;
    }
    // The longer ending is tried first, or "dept_name" would keep its underscore. The name "name"
    // alone gives an empty key.
    if (fieldName.endsWith(QLatin1String("_name"), Qt::CaseInsensitive)) {
        return fieldName.left(fieldName.size() - 5);
    }
    if (fieldName.endsWith(QLatin1String("name"), Qt::CaseInsensitive)) {
        return fieldName.left(fieldName.size() - 4);
    }
    return fieldName;
}

QString FieldDisplay::CheckListToField(const QString& fieldText, const QString& itemText,
                                       bool checked)
{
    QStringList lines = splitLines(fieldText);
    if (checked) {
        // Ticking doesn't look for an equal line, so the same text can be in the list twice.
        lines.append(itemText);
    } else {
        lines.removeOne(itemText);
    }
    QString text;
    for (const QString& line : lines) {
        // Every line is written anew, so a bare "\n" in the old text becomes "\r\n".
        text += line + QLatin1String("\r\n");
    }
    return text;
}

void FieldDisplay::CheckListToField(const QListWidgetItem* clickedItem,
                                    const std::function<QString()>& readField,
                                    const std::function<void(const QString&)>& writeField)
{
    if (!clickedItem) {
        return;
    }
    // The item's check state must already be the new one when this is called.
    writeField(CheckListToField(readField(), clickedItem->text(),
                                clickedItem->checkState() == Qt::Checked));
}
