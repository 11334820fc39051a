#pragma once

#include <QSqlDatabase>
#include <QString>

namespace kestrel {

// The PostgreSQL session settings that the server's SQL text relies on, for every
// session a server opens: standard_conforming_strings on (a doubled quote is the only
// escape inside a literal; a backslash is an ordinary character, so it cannot end one),
// client encoding UTF-8 and ISO dates. Set twice over: in the connection options, and on
// the opened session, which is then checked.
class PgSession
{
public:
    // Connection options for QSqlDatabase::setConnectOptions (with the connect time-out).
    static QString connectOptions();
    // Sets the settings on an open session and checks standard_conforming_strings; false
    // with the reason (the caller must not use the session then). Nothing to do on other
    // databases.
    static bool require(QSqlDatabase& db, QString* error);
};

} // namespace kestrel
