/*
 * Carries one mail account between its three current data rows and the edit fields of a window.
 * Loading reads the configuration, send and receive rows as they stand, so the caller has to put
 * them on the wanted account first. Storing goes the other way and leaves the rows in edit state,
 * for the caller to save or cancel. For checking, the raw field texts are handed out without
 * touching the rows.
 */
#include "MailAccountEditors.h"

#include "MailAccounts.h"

#include <DataSet.h>

#include <QCheckBox>
#include <QIntValidator>
#include <QLineEdit>
#include <QPlainTextEdit>

using kestrel::DataSet;

MailAccountEditors::MailAccountEditors(QWidget* owner)
    : QObject(owner), name(new QLineEdit(owner)), memo(new QPlainTextEdit(owner)),
      senderName(new QLineEdit(owner)), email(new QLineEdit(owner)), pop3Host(new QLineEdit(owner)),
      pop3Port(new QLineEdit(owner)), pop3Account(new QLineEdit(owner)),
      password(new QLineEdit(owner)), smtpHost(new QLineEdit(owner)),
      smtpPort(new QLineEdit(owner)),
      smtpLogin(new QCheckBox(QStringLiteral("SMTP服务器需要身份验证"), owner)),
      keepCopy(new QCheckBox(QStringLiteral("保留服务器备份。即邮件收取后不从服务器删除。"), owner))
{
    password->setEchoMode(QLineEdit::Password);
    // The range holds for typing; setText in load does not pass through it.
    for (QLineEdit* port : {pop3Port, smtpPort})
        port->setValidator(new QIntValidator(1, 65535, port));
}

void MailAccountEditors::load(const MailAccounts& accounts)
{
    const DataSet& c = accounts.configs();
    const DataSet& s = accounts.sendConfigs();
    const DataSet& r = accounts.receiveConfigs();
    name->setText(c.text(u"Mail_Config_Name"));
    memo->setPlainText(c.text(u"Mail_Config_Memo"));
    senderName->setText(s.text(u"Mail_SendConfig_Name"));
    email->setText(s.text(u"Mail_SendConfig_EMail"));
    smtpHost->setText(s.text(u"Mail_SendConfig_Host"));
    smtpPort->setText(s.text(u"Mail_SendConfig_Port"));
    // Any non-zero value counts as checked, while store writes back just 1 or 0.
    smtpLogin->setChecked(s.value(u"Mail_SendConfig_LoginType").toInt() != 0);
    pop3Host->setText(r.text(u"Mail_ReceiveConfig_Host"));
    pop3Port->setText(r.text(u"Mail_ReceiveConfig_Port"));
    pop3Account->setText(r.text(u"Mail_ReceiveConfig_Account"));
    password->setText(accounts.currentPassword());
    keepCopy->setChecked(r.value(u"Mail_ReceiveConfigKeepBackup").toInt() != 0);
}

void MailAccountEditors::store(MailAccounts& accounts) const
{
    DataSet& c = accounts.configs();
    DataSet& s = accounts.sendConfigs();
    DataSet& r = accounts.receiveConfigs();
    // A row already being edited or inserted keeps its state; calling edit on it is left out.
    for (DataSet* set : {&c, &s, &r}) {
        if (set->state() == DataSet::State::Browse)
            set->edit();
    }
    c.setValue(u"Mail_Config_Name", name->text().trimmed());
    c.setValue(u"Mail_Config_Memo", memo->toPlainText());
    s.setValue(u"Mail_SendConfig_Name", senderName->text());
    s.setValue(u"Mail_SendConfig_Host", smtpHost->text().trimmed());
    // An empty port field is stored as 0, since toInt gives 0 for text that is no number.
    s.setValue(u"Mail_SendConfig_Port", smtpPort->text().toInt());
    s.setValue(u"Mail_SendConfig_LoginType", smtpLogin->isChecked() ? 1 : 0);
    r.setValue(u"Mail_ReceiveConfig_Host", pop3Host->text().trimmed());
    r.setValue(u"Mail_ReceiveConfig_Port", pop3Port->text().toInt());
    r.setValue(u"Mail_ReceiveConfigKeepBackup", keepCopy->isChecked() ? 1 : 0);
}

MailAccountRules::Account MailAccountEditors::values() const
{
    // The values are matched by position and are all QStrings, so a swapped pair would still
    // compile. Note that the SMTP port comes before the POP3 port.
    return {name->text(),        senderName->text(), email->text(),    pop3Host->text(),
            pop3Account->text(), smtpHost->text(),   smtpPort->text(), pop3Port->text()};
}
