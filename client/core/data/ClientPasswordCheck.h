#pragma once

#include <AccountPassword.h>

#include <QString>

class TDM_ClientForm;

// A user's password checked in either run mode: in the local one against the stored hash
// (a plain value of an earlier version is replaced by its hash on a match), in the networked
// one by the server's login, which also tells it who works at this client; the hashes never
// leave the server. The login window and the password dialog word the outcome each their way.
struct ClientPasswordCheck
{
    enum class Outcome
    {
        Ok,
        Refused, // no such account, disabled, no password set, or no match
        Failed   // the check itself could not be made
    };
    Outcome outcome = Outcome::Failed;
    bool local = false;
    // Local run mode: the database's reason.
    AccountPassword::Check localResult = AccountPassword::Check::Failed;
    // The local read error, the server's refusal or the lost connection's text.
    QString message;

    static ClientPasswordCheck run(TDM_ClientForm& client, const QString& userName,
                                   const QString& userId, const QString& password);
};
