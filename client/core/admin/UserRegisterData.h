#pragma once

#include "DeleteDeltas.h"
#include "UserRules.h"

#include <QString>
#include <QStringList>

class TDM_ClientForm;

namespace kestrel {
class DataSet;
}

// The data work of the staff register and the password dialog, on the data sets of the
// base-data module: the one-transaction user delete, saving a new user with the general
// managers' query right, and checking and setting operator passwords, in either run mode.
class UserRegisterData
{
public:
    // The custom caption of a table (fallback when it has none).
    static QString tableCaption(TDM_ClientForm& client, const QString& table,
                                const QString& fallback);

    // The tables the database schema of this build defines (what the delete may name).
    static QStringList schemaTables();

    // --- user delete -------------------------------------------------------------------
    enum class DeleteOutcome
    {
        Deleted,
        Refused, // message: what still points to the user
        Failed   // the update failed (already shown in the error dialog) or a read failed
    };
    struct DeleteResult
    {
        DeleteOutcome outcome = DeleteOutcome::Failed;
        QString message;
    };
    // Refuses while rows of the present reference tables still name the user; otherwise
    // deletes the user with the rows of every present cascade table and the user's mails
    // and mail settings in one update call, then drops the user's row from
    // pmx_User_Sale_Man without a second update and reloads the open account and
    // query-right data sets.
    static DeleteResult
    DeleteUser(TDM_ClientForm& client, const QString& userId,
               const QList<UserReference>& references = UserRules::referenceTables(),
               const QStringList& schema = schemaTables());
    // The names (UserReference::what) of the present references that still hold rows of the
    // user. Throws ClientError when a check fails.
    static QStringList referencesInUse(TDM_ClientForm& client, const QString& userId,
                                       const QList<UserReference>& references);
    // The delete set: one delete-by-key per present cascade table, then the two mail
    // change sets (each twice) when they hold rows.
    static DeleteDeltas userDeleteSet(const QString& userId, const QStringList& cascadeTables,
                                      const kestrel::DataSet* mailInfo,
                                      const kestrel::DataSet* mailSettings);

    // --- new user ---------------------------------------------------------------------
    // Saves the appended user (userId) of users together with a query-right row that lets the group
    // "总经理" see the new user (none when the group does not exist), in one update call.
    // A refusal is raised (ClientError); the user's row stays in the change log.
    static void SaveNewUser(TDM_ClientForm& client, kestrel::DataSet& users, const QString& userId);

    // --- passwords ----------------------------------------------------------------------
    // Checks password against the account of userId as the login does: locally against the
    // stored hash, networked by the server. Empty when it matches, else the message.
    static QString VerifyPassword(TDM_ClientForm& client, const QString& userName,
                                  const QString& userId, const QString& password);
    // Stores the salted hash of password for the account of userId (an empty password
    // becomes the hash of the empty text, never an empty column). A refusal is raised
    // (ClientError).
    static void SetPassword(TDM_ClientForm& client, const QString& userId, const QString& password);
};
