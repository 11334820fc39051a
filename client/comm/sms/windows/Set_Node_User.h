#pragma once

#include "ServiceAccounts.h"
#include "T_Set.h"

class QLineEdit;

// "设置短信帐户" and "设置传真帐户": the company's one account of the kind, made on the
// first use and edited afterwards. The password box starts empty: the stored password is
// never shown; a typed one replaces it, an empty box keeps it.
class TSet_Node_UserForm : public TT_SetForm
{
    Q_OBJECT

public:
    TSet_Node_UserForm(TDM_ClientForm* client, ServiceAccounts::Kind kind,
                       QWidget* parent = nullptr);

    QLineEdit* userEdit() const { return m_user; }
    QLineEdit* passwordEdit() const { return m_password; }
    QLineEdit* codeEdit() const { return m_code; }

    // Empty when the entries may be saved; else the message (plain function of the
    // entries). nameTaken: another account, of either kind, has the name.
    static QString checkEntries(ServiceAccounts::Kind kind, const QString& user,
                                const QString& password, bool passwordStored, bool nameTaken);

protected:
    void FormShow() override;
    bool CheckData() override;
    void SaveData() override;
    void CancelData() override;

private:
    ServiceAccounts m_accounts;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_code = nullptr;
    bool m_started = false;
    bool m_passwordStored = false;
};

// The fax account dialog is the same dialog of the other kind.
class TSet_Fax_UserForm : public TSet_Node_UserForm
{
    Q_OBJECT

public:
    explicit TSet_Fax_UserForm(TDM_ClientForm* client, QWidget* parent = nullptr)
        : TSet_Node_UserForm(client, ServiceAccounts::Kind::Fax, parent)
    {
    }
};
