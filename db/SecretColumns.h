#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// The columns that hold secrets (passwords, also as hashes, and the passwords of outside
// services), as the schema sources mark them with "[secret]" after the caption. No named
// query returns them except to a query bound to its caller's own rows (its "own-secrets"
// mark), and no client-named condition, existence check or search may use them.
class SecretColumns
{
public:
    // Column names compare without letter case (PostgreSQL folds them).
    static bool contains(QStringView column);
    static QStringList names();
};
