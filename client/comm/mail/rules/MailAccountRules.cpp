/*
 * Validates edited mail account and proxy values and gives back the first problem as a message, an
 * empty string meaning success. The account check walks the field groups in page order and asks a
 * small scope test whether each one applies, while the ports belong to the dialog scope alone. No
 * state is held between calls.
 */
#include "MailAccountRules.h"

#include <TextChecks.h>

namespace MailAccountRules {

namespace {
bool blank(const QString& text)
{
    return text.trimmed().isEmpty();
}

bool covers(Scope scope, int page)
{
    // The values 1 to 3 of Scope double as page numbers, so renumbering the enum would break this
    // comparison. WizardAll is 4 and equals no page, hence its own test.
    return int(scope) == page || scope == Scope::WizardAll || scope == Scope::AccountDialog;
}
} // namespace

QString check(const Account& account, Scope scope,
              const std::function<bool(const QString& name)>& nameTaken)
{
    if (covers(scope, 1)) {
        if (blank(account.name))
            return QStringLiteral("请输入用户名！");
        // An empty nameTaken skips the duplicate test. Otherwise it gets the trimmed name, so " a
        // " is looked up as "a".
        if (nameTaken && nameTaken(account.name.trimmed()))
            return QStringLiteral("该用户名已被占用，请检查！");
    }
    if (covers(scope, 2)) {
        if (blank(account.senderName))
            return QStringLiteral("请输入发送者姓名！");
        if (!kestrel::IsValidEmail(account.email))
            return QStringLiteral("邮件地址格式有误！");
    }
    if (covers(scope, 3)) {
        if (blank(account.pop3Host))
            return QStringLiteral("请输入POP3服务器！");
        if (blank(account.pop3Account))
            return QStringLiteral("请输入POP3帐号名！");
        if (blank(account.smtpHost))
            return QStringLiteral("请输入SMTP服务器！");
    }
    if (scope == Scope::AccountDialog) {
        if (blank(account.smtpPort))
            return QStringLiteral("请输入SMTP端口！");
        if (blank(account.pop3Port))
            return QStringLiteral("请输入POP端口！");
    }
    return QString();
}

QString usedText()
{
    return QStringLiteral("是");
}

QString unusedText()
{
    return QStringLiteral("否");
}

ProxyEnabling proxyEnabling(const QString& authentication, const QString& version)
{
    ProxyEnabling enabling;
    if (authentication != usedText())
        return enabling;
    enabling.ticked = true;
    enabling.server = true;
    // Any version other than the exact text "Socket4" enables the credentials, an empty one
    // included.
    enabling.credentials = version != QLatin1String("Socket4");
    return enabling;
}

QColor disabledColour()
{
    return QColor(232, 232, 232);
}

QString checkProxy(const QString& version, const QString& host, const QString& port)
{
    if (blank(version))
        return QStringLiteral("请选择类型！");
    if (blank(host))
        return QStringLiteral("服务器不能为空！");
    if (blank(port))
        return QStringLiteral("端口不能为空！");
    return QString();
}

} // namespace MailAccountRules
