#pragma once

#include <QString>

// Fixed record keys of the seed rows. A seed source writes {{id:some/name}}
// where a key goes; every installation gives that name the same key (a
// name-based GUID, upper case, without braces), so seed rows can refer to
// each other and stay the same from one database to the next.
class SeedKeys
{
public:
    static QString keyFor(const QString& name);

    // The text with every {{id:...}} token replaced. A token that is not
    // closed, or has an empty name, fails (false, error set).
    static bool resolve(const QString& text, QString* resolved, QString* error);
};
