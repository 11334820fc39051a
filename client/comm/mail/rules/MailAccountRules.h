#pragma once

#include <QColor>
#include <QString>

#include <functional>

// The checks of the account wizard and the account dialog, and the proxy dialog's checks
// and enabling rule, as plain functions over the edited values.
namespace MailAccountRules {

struct Account
{
    QString name;        // Mail_Config_Name
    QString senderName;  // Mail_SendConfig_Name
    QString email;       // Mail_SendConfig_EMail
    QString pop3Host;    // Mail_ReceiveConfig_Host
    QString pop3Account; // Mail_ReceiveConfig_Account
    QString smtpHost;    // Mail_SendConfig_Host
    QString smtpPort;    // Mail_SendConfig_Port as edited
    QString pop3Port;    // Mail_ReceiveConfig_Port as edited
};

// Which checks run: the wizard's page 1, 2 or 3 its own, its page 4 all of pages 1 to 3,
// the account dialog all of them with the ports.
enum class Scope
{
    WizardPage1 = 1,
    WizardPage2 = 2,
    WizardPage3 = 3,
    WizardAll = 4,
    AccountDialog = 5,
};

// The first failed check's message, empty when all pass. nameTaken tells whether another
// account of the user has the (trimmed) name.
QString check(const Account& account, Scope scope,
              const std::function<bool(const QString& name)>& nameTaken);

// "是" when the proxy is used.
QString usedText();
QString unusedText();

struct ProxyEnabling
{
    bool ticked = false;
    bool server = false;      // type, host, port
    bool credentials = false; // user, password
};
ProxyEnabling proxyEnabling(const QString& authentication, const QString& version);
// The colour of a disabled proxy field.
QColor disabledColour();

// The proxy checks when the proxy is used: "请选择类型！", "服务器不能为空！", "端口不能为空！".
QString checkProxy(const QString& version, const QString& host, const QString& port);

} // namespace MailAccountRules
