#pragma once

#include <QList>
#include <QString>

class TDM_ClientForm;
class TDM_UserForm;

// A mail as the composer keeps it in the store.
struct MailDraft
{
    // A listed attachment: a file from disk, or one stored with a mail (read from the
    // store by its key, wherever the mail it came with was unpacked).
    struct Attachment
    {
        QString name;
        QString path;
        QString storedId;
    };

    QString mailId;
    bool isNew = true;
    QString configId;
    int folder = 2;
    QString subject;
    QString from;
    QString to;
    QString cc;
    QString bcc;
    QString reply;
    QString massList;
    int priority = 2;
    QString html;          // the editor's source, pictures as the page names them
    QString pictureFolder; // where pictures named by bare name are found
    QList<Attachment> attachments;
};

// Storing the composer's mail: the mail row, its pictures (type 1) and listed attachments
// (type 2) replace what the mail had, in one server transaction. Every file is read before
// anything is sent, so a file that cannot be read leaves the store as it was.
class MailDraftStore
{
public:
    MailDraftStore(TDM_ClientForm& client, TDM_UserForm& tools);

    // False with the reason for the user when nothing was stored.
    bool save(const MailDraft& draft, const QString& date, QString* error);

    // Moves a stored mail into another folder (the list row follows); false with the reason.
    bool setFolder(const QString& mailId, int folder, QString* error);

    // A stored mail as the composer reopens, answers or forwards it: its row, its date and
    // its listed attachments (read from the store by key when the mail is stored again or
    // sent); false when it is not stored.
    bool load(const QString& mailId, MailDraft* mail, QString* date);

    // The bytes of a stored attachment; false when it is not there.
    bool storedContent(const QString& attachmentId, QByteArray* bytes);

private:
    struct File
    {
        QString name;
        QByteArray bytes;
        int type = 2;
    };
    bool readFiles(const MailDraft& draft, QString* html, QList<File>* files, QString* error);
    QStringList previousKeys(const QString& mailId);

    TDM_ClientForm& m_client;
    TDM_UserForm& m_tools;
};
