#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace kestrel {
class DataSet;
}

// The custom captions of fields and tables (DB_Info): a one-row data set with one text
// field per name, holding that name's current caption, which labels, grid titles and
// messages read.
class CustomCaptions
{
public:
    struct Entry
    {
        QString name;
        QString caption;
    };

    // The entries of DB_Info rows: nameField / captionField of every row, in row order
    // ("DB_Info_FieldName" / "DB_Info_CurrentCaption" for fields, "DB_Info_TableName" /
    // "DB_Info_TableCurCaption" for tables). Rows with an empty name are left out.
    static QList<Entry> entriesFrom(const kestrel::DataSet& rows, const QString& nameField,
                                    const QString& captionField);

    // Rebuilds target: one text field per entry (the first entry of a name wins), one row
    // with the captions, no change log. Without entries target is left closed.
    static void Build(const QList<Entry>& entries, kestrel::DataSet& target);

    // The caption of name in a built data set; fallback when it has no such field.
    static QString caption(const kestrel::DataSet& captions, const QString& name,
                           const QString& fallback = QString());
    // The caption of name, nullopt when the data set has no such field (or no row). An
    // empty caption is a caption: a title set to it shows nothing.
    static std::optional<QString> find(const kestrel::DataSet& captions, const QString& name);
};
