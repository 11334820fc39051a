#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace kestrel {

// A database connection held for a long time can be lost under the program: the database
// restarts, or an administrator ends the session. Such a connection does not come back by
// itself, so every statement on it would fail for good. These helpers tell a lost session from
// a statement that failed on its own, and open a fresh session in its place.
class DatabaseSession
{
public:
    // Opens db and prepares the session; false with the reason. The default only opens.
    using Opener = std::function<bool(QSqlDatabase& db, QString* error)>;

    enum class State
    {
        Alive,    // the session answers: the failure was the statement's own
        Reopened, // the session was lost and a fresh one is open now
        Down      // the session was lost and no fresh one could be opened (error says why)
    };

    // One cheap round trip: true when the session still answers.
    static bool isAlive(QSqlDatabase& db);
    // Before a call: a session closed by an earlier failed recovery is opened again. False
    // with the reason when that fails.
    static bool ensureOpen(QSqlDatabase& db, const Opener& opener, QString* error);
    // After a failed statement: checks the session and, when it is lost, opens a new one.
    static State recover(QSqlDatabase& db, const Opener& opener, QString* error);
    // The text for a failure whose own message is empty.
    static QString nonEmpty(const QString& message, const QString& fallback);
};

} // namespace kestrel
