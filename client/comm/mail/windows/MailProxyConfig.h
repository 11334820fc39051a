#pragma once

#include <T_Set.h>

class MailAccounts;
class QCheckBox;
class QComboBox;
class QLineEdit;

// The proxy settings "代理服务器设置" of the user (one SOCKS proxy for all accounts). A
// proxy switched off leaves no row.
class TMailProxyConfigForm : public TT_SetForm
{
    Q_OBJECT

public:
    TMailProxyConfigForm(MailAccounts& accounts, QWidget* parent = nullptr);

    QCheckBox* useProxy;
    QComboBox* version;
    QLineEdit* host;
    QLineEdit* port;
    QLineEdit* user;
    QLineEdit* password;

    bool CheckData() override;
    void SaveData() override;
    void CancelData() override;

private:
    void applyEnabling();
    void store();

    MailAccounts& m_accounts;
};
