/*
 * Keeps a list of field names with their editors and moves text between these and a data set row.
 * Both editor types are handled behind text() and setText(), which load and store go through. load
 * fills the boxes and store writes them back; neither starts or posts an edit.
 */
#include "FieldLineEdits.h"

#include <DataSet.h>

#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

QWidget* FieldLineEdits::add(QFormLayout* form, const QString& field, const QString& label,
                             bool multiLine)
{
    QWidget* parent = form->parentWidget();
    QWidget* editor = nullptr;
    if (multiLine) {
        auto* box = new QPlainTextEdit(parent);
        // Tab moves to the next box instead of entering a tab character.
        box->setTabChangesFocus(true);
        box->setFixedHeight(60);
        editor = box;
    } else {
        editor = new QLineEdit(parent);
    }
    editor->setObjectName(field);
    form->addRow(label, editor);
    m_entries.append({field, editor});
    return editor;
}

QWidget* FieldLineEdits::editor(const QString& field) const
{
    // Letter case is ignored and the first match wins, so a field added twice is reached only
    // through its first editor.
    for (const Entry& e : m_entries) {
        if (e.field.compare(field, Qt::CaseInsensitive) == 0)
            return e.editor;
    }
    return nullptr;
}

QString FieldLineEdits::text(const QString& field) const
{
    QWidget* w = editor(field);
    if (auto* line = qobject_cast<QLineEdit*>(w))
        return line->text();
    if (auto* box = qobject_cast<QPlainTextEdit*>(w))
        return box->toPlainText();
    return {};
}

void FieldLineEdits::setText(const QString& field, const QString& text)
{
    QWidget* w = editor(field);
    if (auto* line = qobject_cast<QLineEdit*>(w))
        line->setText(text);
    else if (auto* box = qobject_cast<QPlainTextEdit*>(w))
        box->setPlainText(text);
}

void FieldLineEdits::load(const kestrel::DataSet& dataSet)
{
    for (const Entry& e : m_entries) {
        const int field = dataSet.fieldIndex(e.field);
        // A missing field or an empty data set clears the box, so no text of an earlier record
        // stays in it.
        setText(e.field, field >= 0 && !dataSet.isEmpty() ? dataSet.text(field) : QString());
    }
}

void FieldLineEdits::store(kestrel::DataSet& dataSet) const
{
    for (const Entry& e : m_entries) {
        const int field = dataSet.fieldIndex(e.field);
        if (field < 0)
            continue;
        const QString value = text(e.field);
        // A field that is null already is not written again; one that held a value is set to null
        // when its box is emptied.
        if (value.isEmpty() && dataSet.isNull(field))
            continue;
        dataSet.setValue(field, value.isEmpty() ? QVariant() : QVariant(value));
    }
}
