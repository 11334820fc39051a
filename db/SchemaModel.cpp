/*
 * Reads table names, columns and captions out of SQL text, line by line with regular expressions
 * rather than an SQL parser, so the layout of the sources matters. parse() collects the tables and
 * their columns first, then parseCaptionEntries() goes over the same texts again for the separate
 * caption lines. Both share one map from lower-case field name to table, which keeps a field from
 * being captioned twice across all sources. uncaptionedColumns() works on the finished list.
 */
#include "SchemaModel.h"

#include <QRegularExpression>
#include <QSet>

namespace {
// The opening bracket must end the line, apart from a trailing comment: "CREATE TABLE User_Action
// ( -- Actions" gives User_Action and Actions. A line that goes on with columns after the bracket,
// or has IF NOT EXISTS before the name, does not match, and the table is passed over.
const QRegularExpression& tableLine()
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*CREATE\\s+TABLE\\s+(\\w+)\\s*\\(\\s*(?:--\\s*(.*?))?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Two words in a row are enough to match, so "PRIMARY KEY (a)" looks like a column too;
// isConstraintWord() sorts such lines out.
const QRegularExpression& columnLine()
{
    static const QRegularExpression re(QStringLiteral("^\\s*(\\w+)\\s+\\w+"));
    return re;
}

// "-- caption: User_Action.Total = Sum" gives User_Action, Total and Sum. Unlike the CREATE TABLE
// pattern, this one minds letter case, so "Caption:" is not recognised.
const QRegularExpression& captionLine()
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*--\\s*caption:\\s*(\\w+)\\.(\\w+)\\s*=\\s*(.+?)\\s*$"));
    return re;
}

bool isConstraintWord(const QString& word)
{
    static const QStringList words = {"PRIMARY",    "UNIQUE", "FOREIGN",
                                      "CONSTRAINT", "CHECK",  "REFERENCES"};
    return words.contains(word, Qt::CaseInsensitive);
}
} // namespace

bool SchemaModel::parse(const QList<SqlSourceFile>& sources, QList<SchemaTable>* tables,
                        QString* error)
{
    tables->clear();
    QSet<QString> tableNames;
    QHash<QString, QString> captionedAt; // field (lower case) -> table
    for (const SqlSourceFile& source : sources) {
        const QStringList lines = source.text.split(QLatin1Char('\n'));
        // Points into *tables. It stays valid because nothing is appended to the list until a
        // closing line has reset it.
        SchemaTable* open = nullptr;
        for (qsizetype n = 0; n < lines.size(); ++n) {
            const QString& line = lines.at(n);
            const QString where = QStringLiteral("%1:%2").arg(source.name).arg(n + 1);
            if (!open) {
                const auto m = tableLine().match(line);
                if (!m.hasMatch())
                    continue;
                const QString name = m.captured(1);
                if (tableNames.contains(name.toLower())) {
                    *error = QStringLiteral("%1: table %2 is defined twice").arg(where, name);
                    return false;
                }
                if (m.captured(2).isEmpty()) {
                    *error = QStringLiteral("%1: table %2 has no caption").arg(where, name);
                    return false;
                }
                tableNames.insert(name.toLower());
                tables->append({name, m.captured(2), source.name, {}, {}});
                open = &tables->last();
                continue;
            }
            // The first line that starts with a closing bracket ends the table, so a bracket
            // nested in a column or constraint must not be closed at the start of a line.
            if (line.trimmed().startsWith(QLatin1Char(')'))) {
                open = nullptr;
                continue;
            }
            // Only the part before the comment is matched, so words of a caption are never taken
            // for a column. "Pass TEXT, -- Password [secret]" gives the column Pass, the caption
            // "Password" and secret set.
            const qsizetype dash = line.indexOf(QLatin1String("--"));
            const auto m = columnLine().match(dash < 0 ? line : line.left(dash));
            if (!m.hasMatch() || isConstraintWord(m.captured(1)))
                continue;
            const QString column = m.captured(1);
            QString caption = dash < 0 ? QString() : line.mid(dash + 2).trimmed();
            static const QString secretMark = QStringLiteral("[secret]");
            const bool secret = caption.endsWith(secretMark);
            if (secret)
                caption = caption.chopped(secretMark.size()).trimmed();
            // Only captioned columns enter the map, so a reference column without caption may
            // recur in many tables.
            if (!caption.isEmpty()) {
                const QString key = column.toLower();
                if (captionedAt.contains(key)) {
                    *error = QStringLiteral("%1: field %2 is captioned in %3 already")
                                 .arg(where, column, captionedAt.value(key));
                    return false;
                }
                captionedAt.insert(key, open->name);
            }
            open->columns.append({column, caption, secret});
        }
        if (open) {
            *error = QStringLiteral("%1: table %2 is not closed").arg(source.name, open->name);
            return false;
        }
    }
    // Runs once all tables are known, so an entry may name a table from a later source.
    return parseCaptionEntries(sources, tables, &captionedAt, error);
}

bool SchemaModel::parseCaptionEntries(const QList<SqlSourceFile>& sources,
                                      QList<SchemaTable>* tables,
                                      QHash<QString, QString>* captionedAt, QString* error)
{
    for (const SqlSourceFile& source : sources) {
        const QStringList lines = source.text.split(QLatin1Char('\n'));
        for (qsizetype n = 0; n < lines.size(); ++n) {
            const auto m = captionLine().match(lines.at(n));
            if (!m.hasMatch())
                continue;
            const QString where = QStringLiteral("%1:%2").arg(source.name).arg(n + 1);
            SchemaTable* table = nullptr;
            for (SchemaTable& t : *tables)
                if (t.name.compare(m.captured(1), Qt::CaseInsensitive) == 0)
                    table = &t;
            const QString key = m.captured(2).toLower();
            // One condition covers both failures, and the message depends on whether the table was
            // found. Because each accepted entry joins the map below, two entries for one field
            // clash as well, even under different tables.
            if (!table || captionedAt->contains(key)) {
                *error = table ? QStringLiteral("%1: field %2 is captioned in %3 already")
                                     .arg(where, m.captured(2), captionedAt->value(key))
                               : QStringLiteral("%1: the caption names table %2, which the "
                                                "sources do not create")
                                     .arg(where, m.captured(1));
                return false;
            }
            captionedAt->insert(key, table->name);
            table->extraCaptions.append({m.captured(2), m.captured(3)});
        }
    }
    return true;
}

QStringList SchemaModel::uncaptionedColumns(const QList<SchemaTable>& tables)
{
    // All captions are gathered before any column is judged, since the captioning table may come
    // later in the list. User_Sale_Man_ID without caption in User_Action passes if some table
    // captions that name; otherwise "User_Action.User_Sale_Man_ID" is returned.
    QSet<QString> captioned;
    for (const SchemaTable& table : tables) {
        for (const SchemaColumn& column : table.columns)
            if (!column.caption.isEmpty())
                captioned.insert(column.name.toLower());
        for (const SchemaColumn& entry : table.extraCaptions)
            captioned.insert(entry.name.toLower());
    }
    QStringList missing;
    for (const SchemaTable& table : tables)
        for (const SchemaColumn& column : table.columns)
            if (column.caption.isEmpty() && !captioned.contains(column.name.toLower()))
                missing.append(table.name + QLatin1Char('.') + column.name);
    return missing;
}
