#pragma once

#include "ServiceAccounts.h"
#include "T_Set.h"

class QLineEdit;

// "修改密码" of the SMS account: the service changes it, and then the data side stores the
// new password itself. The dialog closes after asking the service, whatever it answered.
class TChangeNodePasswordForm : public TT_SetForm
{
    Q_OBJECT

public:
    explicit TChangeNodePasswordForm(TDM_ClientForm* client, QWidget* parent = nullptr);

    QLineEdit* oldEdit() const { return m_old; }
    QLineEdit* newEdit() const { return m_new; }
    QLineEdit* confirmEdit() const { return m_confirm; }
    // True when the service accepted the change.
    bool Changed = false;

protected:
    bool CheckData() override;

private:
    ServiceAccounts m_sms;
    QLineEdit* m_old = nullptr;
    QLineEdit* m_new = nullptr;
    QLineEdit* m_confirm = nullptr;
};
