/*
 * Turns caption rows into a one-row data set with a field per name, so that a caption is found by
 * field lookup instead of by searching rows. entriesFrom collects the pairs of name and caption,
 * Build shapes the target from them, and find and caption read row 0 of the result.
 */
#include "CustomCaptions.h"

#include <DataSet.h>

#include <QSet>

using kestrel::DataField;
using kestrel::DataSet;
using kestrel::FieldKind;

QList<CustomCaptions::Entry> CustomCaptions::entriesFrom(const DataSet& rows,
                                                         const QString& nameField,
                                                         const QString& captionField)
{
    QList<Entry> entries;
    if (!rows.isActive()) {
        return entries;
    }
    const int name = rows.indexOf(nameField);
    const int caption = rows.indexOf(captionField);
    for (int row = 0; row < rows.recordCount(); ++row) {
        const QString n = rows.textAt(row, name).trimmed();
        if (!n.isEmpty()) {
            entries.append({n, rows.textAt(row, caption)});
        }
    }
    return entries;
}

void CustomCaptions::Build(const QList<Entry>& entries, DataSet& target)
{
    QList<DataField> fields;
    QVariantList values;
    QSet<QString> seen;
    for (const Entry& e : entries) {
        // Names are compared without regard to case: "Cust_Name" and "CUST_NAME" count as one, and
        // the first caption stays.
        const QString key = e.name.toLower();
        if (seen.contains(key)) {
            continue;
        }
        seen.insert(key);
        // The field is as wide as its caption but at least 1: a caption of 4 characters gives 4,
        // an empty one gives 1.
        fields.append(DataField(e.name, FieldKind::Text,
                                int(std::max<qsizetype>(1, e.caption.size())), e.name));
        values.append(e.caption);
    }
    target.setFields(fields);
    if (fields.isEmpty()) {
        return; // no captions: the data set stays closed and every lookup falls back
    }
    target.open();
    target.appendRecord(values);
    // Without this the appended row would count as an unsaved change.
    target.mergeChangeLog();
}

std::optional<QString> CustomCaptions::find(const DataSet& captions, const QString& name)
{
    const int field = captions.fieldIndex(name);
    if (field < 0 || !captions.isActive() || captions.isEmpty()) {
        return std::nullopt;
    }
    return captions.valueAt(0, field).toString();
}

QString CustomCaptions::caption(const DataSet& captions, const QString& name,
                                const QString& fallback)
{
    const int field = captions.fieldIndex(name);
    if (field < 0 || !captions.isActive() || captions.isEmpty()) {
        return fallback;
    }
    return captions.valueAt(0, field).toString();
}
