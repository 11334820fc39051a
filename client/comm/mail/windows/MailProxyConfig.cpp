/*
 * Edits the one proxy row that MailAccounts holds. The constructor puts the row into edit and
 * copies it to the controls; on OK, CheckData tests them and SaveData writes them back through
 * store before saving, while CancelData drops the edit. The password takes its own way: it is read
 * by currentProxyPassword and handed to saveProxy, not set in the row by store.
 */
#include "MailProxyConfig.h"

#include "MailAccountRules.h"
#include "MailAccounts.h"

#include <ClientDialogs.h>
#include <ClientError.h>
#include <DataSet.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLineEdit>

using kestrel::DataSet;

TMailProxyConfigForm::TMailProxyConfigForm(MailAccounts& accounts, QWidget* parent)
    : TT_SetForm(parent), useProxy(new QCheckBox(QStringLiteral("邮件代理服务器"), contentPanel())),
      version(new QComboBox(contentPanel())), host(new QLineEdit(contentPanel())),
      port(new QLineEdit(contentPanel())), user(new QLineEdit(contentPanel())),
      password(new QLineEdit(contentPanel())), m_accounts(accounts)
{
    setObjectName(QStringLiteral("MailProxyConfigForm"));
    setWindowTitle(QStringLiteral("代理服务器设置"));
    ActionCode = 1;
    version->addItems(
        {QStringLiteral("Socket4"), QStringLiteral("Socket4A"), QStringLiteral("Socket5")});
    // The validator still lets unfinished input such as an empty field stand, so CheckData has to
    // test the port as well.
    port->setValidator(new QIntValidator(1, 65535, port));
    password->setEchoMode(QLineEdit::Password);
    auto* form = new QFormLayout(contentPanel());
    form->addRow(useProxy);
    form->addRow(QStringLiteral("类型："), version);
    form->addRow(QStringLiteral("服务器："), host);
    form->addRow(QStringLiteral("端口："), port);
    form->addRow(QStringLiteral("用户ID："), user);
    form->addRow(QStringLiteral("密码："), password);

    m_accounts.editProxy();
    const DataSet& row = m_accounts.proxies();
    // The switch is stored as text; a value other than usedText, an empty one included, shows as
    // off.
    useProxy->setChecked(row.text(u"Mail_ProxyConfig_Authentication") ==
                         MailAccountRules::usedText());
    // A version that is not in the list gives index -1, which leaves the box without a choice.
    version->setCurrentIndex(version->findText(row.text(u"Mail_ProxyConfig_Version")));
    host->setText(row.text(u"Mail_ProxyConfig_Host"));
    port->setText(row.text(u"Mail_ProxyConfig_Port"));
    user->setText(row.text(u"Mail_ProxyConfig_User"));
    password->setText(m_accounts.currentProxyPassword());
    // Called by hand because the signals are connected after loading, so filling the controls does
    // not trigger it.
    applyEnabling();
    connect(useProxy, &QCheckBox::toggled, this, &TMailProxyConfigForm::applyEnabling);
    connect(version, &QComboBox::currentTextChanged, this, &TMailProxyConfigForm::applyEnabling);
    resize(360, 260);
}

// Lets proxyEnabling decide from the switch and the version, for two groups: type, host and port,
// and apart from them user and password.
void TMailProxyConfigForm::applyEnabling()
{
    const auto enabling = MailAccountRules::proxyEnabling(
        useProxy->isChecked() ? MailAccountRules::usedText() : MailAccountRules::unusedText(),
        version->currentText());
    const auto paint = [](QWidget* field, bool enabled) {
        field->setEnabled(enabled);
        QPalette palette = field->palette();
        // The grey is set in the field's own palette, so enabling must put the style's base colour
        // back or the field would stay grey.
        palette.setColor(QPalette::Base,
                         enabled ? field->style()->standardPalette().color(QPalette::Base)
                                 : MailAccountRules::disabledColour());
        field->setPalette(palette);
    };
    // The casts give the braced list one element type; a combo box and line edits offer none to
    // deduce.
    for (QWidget* field :
         {static_cast<QWidget*>(version), static_cast<QWidget*>(host), static_cast<QWidget*>(port)})
        paint(field, enabling.server);
    for (QWidget* field : {user, password})
        paint(field, enabling.credentials);
}

bool TMailProxyConfigForm::CheckData()
{
    // With the proxy off the other fields may be empty or half filled without holding up OK.
    if (!useProxy->isChecked())
        return true;
    const QString message =
        MailAccountRules::checkProxy(version->currentText(), host->text(), port->text());
    if (message.isEmpty())
        return true;
    ClientDialogs::MessageDialog(message);
    return false;
}

void TMailProxyConfigForm::store()
{
    DataSet& row = m_accounts.proxies();
    // A row already being edited or inserted goes on as it is; calling edit is needed just for one
    // at rest.
    if (row.state() == DataSet::State::Browse)
        row.edit();
    row.setValue(u"Mail_ProxyConfig_Authentication", useProxy->isChecked()
                                                         ? MailAccountRules::usedText()
                                                         : MailAccountRules::unusedText());
    row.setValue(u"Mail_ProxyConfig_Version", version->currentText());
    row.setValue(u"Mail_ProxyConfig_Host", host->text().trimmed());
    // An empty port becomes 0, which can happen when the proxy is off and CheckData has skipped
    // it.
    row.setValue(u"Mail_ProxyConfig_Port", port->text().toInt());
    row.setValue(u"Mail_ProxyConfig_User", user->text());
}

void TMailProxyConfigForm::SaveData()
{
    store();
    QString error;
    if (!m_accounts.saveProxy(password->text(), &error))
        throw ClientError(error);
}

void TMailProxyConfigForm::CancelData()
{
    m_accounts.cancelProxy();
}
