#pragma once

#include <QString>
#include <QStringList>

namespace kestrel {

// Names that a client sends and that end up in statement text as identifiers.
class SqlIdentifiers
{
public:
    // QueryValue::isPlainIdentifier: ASCII letters, digits and underscores, no leading digit.
    static bool isPlain(QStringView text);
    // A plain identifier, or two joined by one "." (table.column).
    static bool isQualified(QStringView text);
    // The last part of a qualified identifier.
    static QString columnPart(const QString& qualified);

    // A comma list, each entry trimmed of blanks at both ends; empty entries kept so that
    // positions still line up with the values.
    static QStringList splitList(const QString& commaList);

    // Columns that hold secrets, as the schema sources mark them: no client-supplied
    // condition, check or search may name them, and only a query bound to the caller's
    // own rows may return them.
    static bool isSecretColumn(QStringView column);
};

} // namespace kestrel
