#pragma once

#include "MimeMailReader.h"

#include <QSet>
#include <QString>

class TDM_ClientForm;
class TDM_UserForm;

// Writing received mails into the user's mail store, on the main thread. Each mail goes
// with its attachments in one update call straight to the data side; the open list sets
// of the tools module then get its row and its attachment rows (without contents) as
// already stored, so nothing has to be read again.
class MailStore
{
public:
    MailStore(TDM_ClientForm& client, TDM_UserForm& tools);

    // The keys of all the user's stored mails, in every account and folder, and of the
    // received mails deleted for good; opens the user's mail list when it is not open.
    // False with the reason when they cannot be read.
    bool knownKeys(QSet<QString>* keys, QString* error);

    struct Incoming
    {
        QString accountId;
        QString key;
        qint64 serverSize = 0;
        QString saveDate; // "yyyy-MM-dd"
        ReceivedMail mail;
    };
    // Stores one mail in the Inbox; false with the reason when the store refused it (then
    // nothing of it is stored).
    bool storeReceived(const Incoming& incoming, QString* error);

    // The stored body of an empty mail: one byte.
    static QByteArray emptyBody();

private:
    TDM_ClientForm& m_client;
    TDM_UserForm& m_tools;
};
