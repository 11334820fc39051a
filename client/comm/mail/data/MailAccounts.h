#pragma once

#include "MailPasswordCipher.h"
#include "Pop3Session.h"
#include "SmtpSession.h"

#include <QString>

class TDM_ClientForm;
class TDM_UserForm;

namespace kestrel {
class DataSet;
}

// The user's mail accounts and proxy in the tools module's sets: new rows, saving the
// three account sets together, deleting an account with its mails, the proxy row, and
// the POP3 connection values of an account. Passwords go into the sets encrypted and come
// out decrypted here.
class MailAccounts
{
public:
    MailAccounts(TDM_ClientForm& client, TDM_UserForm& tools, const MailPasswordCipher& cipher);

    kestrel::DataSet& configs() const;
    kestrel::DataSet& sendConfigs() const;
    kestrel::DataSet& receiveConfigs() const;
    kestrel::DataSet& proxies() const;

    // Opens the four settings sets of the current user that are not open.
    void open();

    // Appends a new account's three rows (ports 25 and 110, login required, copy kept on
    // the server) and returns its key.
    QString appendNew();
    // Puts the account's three rows into edit; the name of a missing row's table when one
    // cannot be located ("Mail_Config", ...), else empty.
    QString locate(const QString& accountId);
    // Another account of the current user has this name.
    bool nameTaken(const QString& accountId, const QString& name) const;
    // The copies (both addresses, the SMTP login and password from the POP3 ones, the
    // password encrypted), then one update call of the three sets; the reason on failure.
    bool save(const QString& address, const QString& pop3Account, const QString& password,
              QString* error);
    void cancel();
    // The password of the current receive row, decrypted (empty when it does not open).
    QString currentPassword() const;

    // The account, its settings, its mails and their attachments and the mails it remembers
    // as deleted, in one update call; the proxy row stays.
    bool remove(const QString& accountId);

    // The user's proxy row in edit, appended (unused, SOCKS 5, port 1080) when missing.
    void editProxy();
    // Deletes the row when the proxy is not used, encrypts the password, one update call.
    bool saveProxy(const QString& password, QString* error);
    void cancelProxy();
    QString currentProxyPassword() const;

    // The connection values of an account from its receive row and the proxy row; false
    // with the reason when the account is missing or a password does not decrypt.
    bool pop3Account(const QString& accountId, Pop3Account* account, QString* error) const;
    // The account's SMTP side with the user's proxy; false with the reason (a composer
    // whose account has no sending row: that no sending account is set up).
    bool smtpAccount(const QString& accountId, SmtpAccount* account, QString* error) const;
    static QString noSendingAccountText();
    bool keepsCopy(const QString& accountId) const;
    QString addressOf(const QString& accountId) const;

private:
    kestrel::DataSet& set(const QString& name) const;
    // The user's proxy into the proxy fields of account.
    bool proxyOf(MailEndpoint* account, QString* error) const;
    QString decrypted(const QString& stored) const;

    TDM_ClientForm& m_client;
    TDM_UserForm& m_tools;
    const MailPasswordCipher& m_cipher;
};
