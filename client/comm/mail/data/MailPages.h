#pragma once

#include <QString>

class TDM_ClientForm;

// Stored mails as pages in the client's temporary folder: every shown mail gets a folder
// of its own (so two mails' pictures of the same name never mix), holding the page and
// the mail's inline pictures under the names its body uses. The body and each picture
// are read by key, one at a time.
class MailPages
{
public:
    explicit MailPages(TDM_ClientForm& client);
    ~MailPages(); // removes every folder it made

    // The page of the mail (written when missing); empty when the mail is not stored.
    QString pageOf(const QString& mailId);
    // The page written anew from the store (with its pictures), for a mail stored since.
    QString freshPageOf(const QString& mailId);
    // A page of its own named name in the folder of key (the folder of a stored mail's
    // pictures when key is that mail's); empty when it cannot be written.
    QString writePage(const QString& key, const QString& name, const QString& html);
    // The folder all pages of this object live under.
    QString root() const { return m_root; }

private:
    QString folderOf(const QString& mailId) const;

    TDM_ClientForm& m_client;
    QString m_root;
};
