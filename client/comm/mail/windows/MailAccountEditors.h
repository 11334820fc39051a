#pragma once

#include "MailAccountRules.h"

#include <QObject>

class MailAccounts;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

// The edit fields of one mail account, shared by the wizard and the account dialog: the
// account's three current rows are mapped into them and back.
class MailAccountEditors : public QObject
{
    Q_OBJECT

public:
    explicit MailAccountEditors(QWidget* owner);

    QLineEdit* name;
    QPlainTextEdit* memo;
    QLineEdit* senderName;
    QLineEdit* email;
    QLineEdit* pop3Host;
    QLineEdit* pop3Port;
    QLineEdit* pop3Account;
    QLineEdit* password; // shows "*"
    QLineEdit* smtpHost;
    QLineEdit* smtpPort;
    QCheckBox* smtpLogin;
    QCheckBox* keepCopy;

    void load(const MailAccounts& accounts);
    // Writes the fields into the rows (not the copies and the password: save does those).
    void store(MailAccounts& accounts) const;
    MailAccountRules::Account values() const;
};
