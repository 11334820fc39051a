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
    // The folder all pages of this object live under.
    QString root() const { return m_root; }

private:
    QString folderOf(const QString& mailId) const;

    TDM_ClientForm& m_client;
    QString m_root;
};
