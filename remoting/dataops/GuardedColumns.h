#pragma once

#include <QString>
#include <QStringList>

namespace kestrel {

// Columns that two users may change at once from stale copies, where a lost change is
// wrong data (a stock figure computed from what the client read). An update that changes
// one of them also requires the stored value to still be the one the client read; an
// update that then hits no row fails the whole call, so the user reloads and tries again.
class GuardedColumns
{
public:
    // The guarded columns of table (names as declared; compared ignoring case).
    static QStringList of(const QString& table);
    static bool isGuarded(const QString& table, const QString& column);
    // The message of a refused update.
    static QString conflictText(const QString& table);
};

} // namespace kestrel
