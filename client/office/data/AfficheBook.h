#pragma once

#include "AfficheRules.h"

#include <QList>
#include <QString>

class TDM_ClientForm;

namespace kestrel {
class DataSet;
}

// What the pop-up shows of one announcement.
struct AfficheText
{
    QString title;
    QString publisher;
    QString content;
};

// Loading and saving of the announcements on the tools module's two sets: publishing
// with its reader rows and its message, deleting, and the reader's confirmation.
class AfficheBook
{
public:
    explicit AfficheBook(TDM_ClientForm& client);

    kestrel::DataSet& affiches() const;
    kestrel::DataSet& readers() const;
    // Opens both sets for the current user unless they are open (the start-up opens them).
    void Open();
    // Both sets again with their stored requests.
    void Reopen();

    // The tree of the users the announcement may go to (every user, filters aside).
    QList<AfficheRules::BoardDepartment> UserTree() const;
    // The departments and users read again: people registered since the start-up join.
    void ReloadUsers();
    // Publishing and deleting need the system right of the board.
    bool MayPublish() const;

    // Publishes to the recipients (the publisher not among them): one update call with
    // the announcement and a reader row for each of them and the publisher, then the
    // message to all of them. A refusal's text comes back and nothing is written; a
    // failed save was shown and is reverted (its text is then empty, the result false).
    bool Publish(const QString& title, const QString& content,
                 const QList<AfficheRules::BoardUser>& recipients, QString* refusal,
                 QString* afficheId = nullptr);
    // Deletes the current announcement with every reader row of it, in one update call.
    bool DeleteCurrent();

    // Moves to the announcement (the sets opened first when the start-up has not);
    // false (and empty texts) when it is gone.
    bool Find(const QString& afficheId, AfficheText* text);
    // The reader's OK: his unread row turns read and, when no unread row of it is left,
    // the announcement too. Both sets are read again first. False when nothing was there
    // to record or the save failed.
    bool Confirm(const QString& afficheId);

private:
    kestrel::DataSet& toolsSet(const QString& name) const;

    TDM_ClientForm& m_client;
};
