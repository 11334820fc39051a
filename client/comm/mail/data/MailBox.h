#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class TDM_ClientForm;
class TDM_UserForm;

namespace kestrel {
class DataSet;
}

// The user's stored mails as the mail window works on them, in the tools module's list
// sets: folders and their counts, the read mark, moving, deleting (to the Trash, and for
// good from there with the attachments), and the attachments of a mail. Rows are found by
// key, never by a filter text, so a key from a mail server cannot change what is found.
class MailBox
{
public:
    struct Row
    {
        QString key;
        QString accountId;
        int folder = 0;
        QString from;
        QString to;
        QString subject;
        QString date;
        qint64 size = 0;
        bool read = false;
    };
    struct Attachment
    {
        QString id;
        QString name; // a bare file name
        qint64 size = 0;
    };
    struct Count
    {
        int unread = 0;
        int total = 0;
    };

    MailBox(TDM_ClientForm& client, TDM_UserForm& tools);

    kestrel::DataSet& mails() const;
    // Opens the user's mail and attachment lists that are not open.
    void open();

    QList<Row> rows(const QString& accountId, int folder) const;
    std::optional<Row> row(const QString& key) const;
    Count count(const QString& accountId, int folder) const;

    // Each false only when the update call failed (shown by the client's error dialog).
    // A received mail deleted for good is remembered for its account, so that a copy left
    // on the server is not fetched again.
    bool markRead(const QString& key);
    bool remove(const QStringList& keys);
    // The reason when the update call failed (for the move dialog to show), else empty.
    QString move(const QStringList& keys, const QString& accountId, int folder);

    QList<Attachment> attachments(const QString& mailId) const;
    QByteArray attachmentContent(const QString& attachmentId) const;
    bool removeAttachment(const QString& attachmentId);

private:
    kestrel::DataSet& set(const QString& name) const;
    bool apply(bool withAttachments, kestrel::DataSet* remembered);
    QString applyQuiet();

    TDM_ClientForm& m_client;
    TDM_UserForm& m_tools;
};
