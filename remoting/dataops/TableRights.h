#pragma once

#include "WriteRules.h"

#include <QList>
#include <QString>

namespace kestrel {

// Who may do what to each table a window writes: the operations the windows offer, the
// right class and bit that enables each in their menus, and what an owner may do to his own
// rows without any right. The write rules of the schema name exactly these (the source
// check holds them to it), and menus that ask "may the user insert into this table" ask
// here, so that what a menu offers is what the server lets through.
struct TableRight
{
    struct Enabling
    {
        int operations = 0; // WriteRule::Insert | Update | Delete
        RightNeed right;

        bool operator==(const Enabling&) const = default;
    };

    QString table;
    QString windows;         // the windows (captions) that write the table, for the reader
    int ownerOperations = 0; // 0 for the company's tables
    QList<Enabling> rights;
};

class TableRights
{
public:
    static const QList<TableRight>& all();
    // The entry of a table (letter case ignored); null when no window writes it.
    static const TableRight* find(const QString& table);
    // The rights that enable an operation (WriteRule::Insert, Update or Delete) on the table.
    static QList<RightNeed> enabling(const QString& table, int operation);
};

} // namespace kestrel
