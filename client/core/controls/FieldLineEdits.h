#pragma once

#include <QList>
#include <QString>

class QWidget;
class QFormLayout;

namespace kestrel {
class DataSet;
}

// The text boxes of an edit dialog, each for one field of the edited record: filled from
// the current row when the dialog shows, written back into the row being edited on save.
// A box left empty writes null, so an untouched optional field stays unset.
class FieldLineEdits
{
public:
    // A line edit (or, with multiLine, a plain-text box) for field, labelled in the form.
    QWidget* add(QFormLayout* form, const QString& field, const QString& label,
                 bool multiLine = false);
    QWidget* editor(const QString& field) const;
    QString text(const QString& field) const;
    void setText(const QString& field, const QString& text);

    void load(const kestrel::DataSet& dataSet);
    // The data set must be editing or inserting a row.
    void store(kestrel::DataSet& dataSet) const;

private:
    struct Entry
    {
        QString field;
        QWidget* editor = nullptr;
    };
    QList<Entry> m_entries;
};
