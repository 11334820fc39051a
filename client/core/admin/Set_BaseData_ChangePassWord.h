#pragma once

#include "T_Set.h"

class QLineEdit;
class TDM_ClientForm;

// "修改密码": the password of one operator account. Action code 0 (login window, main
// window): the user's own password, the old one asked and checked as the login checks it;
// 1 (rights window): set by an administrator without the old one. The new password is stored
// only as its salted hash.
class TSet_BaseData_ChangePassWordForm : public TT_SetForm
{
    Q_OBJECT

public:
    explicit TSet_BaseData_ChangePassWordForm(TDM_ClientForm* client, QWidget* parent = nullptr);

    // The hook's shape: runs the dialog modally for the account of userId.
    static void Run(TDM_ClientForm& client, const QString& userId, int action, QWidget* parent);

    QString UserID;
    bool Saved = false;

    // Reads the account (pmx_GetPassword) and applies the access rules; false after the
    // message was shown, and the dialog is not to be shown.
    bool LoadAccount();

    QLineEdit* Edit1 = nullptr; // 原密码
    QLineEdit* Edit2 = nullptr; // 新密码
    QLineEdit* Edit3 = nullptr; // 验证密码
    QString accountName() const { return m_accountName; }

protected:
    void FormShow() override;
    bool CheckData() override;
    void SaveData() override;
    void CancelData() override;

private:
    TDM_ClientForm* m_client;
    QString m_accountName;
    bool m_hasPassword = false;
    bool m_loaded = false;
};
