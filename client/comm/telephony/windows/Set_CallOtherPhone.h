#pragma once

#include <T_Set.h>

class QComboBox;
class QLineEdit;
class TDM_ClientForm;
class TLQDBGrid;
namespace kestrel {
class DataSet;
}

// "呼叫转移": passes the own extension's current call on to a typed number or a user's
// office number. Its OK button ("呼叫转移") sends the request and leaves the dialog open, so
// a second transfer may follow; the user closes it. The user list is the base data's shared
// one, so the department filter goes when the dialog closes.
class TSet_CallOtherPhoneForm : public TT_SetForm
{
    Q_OBJECT

public:
    explicit TSet_CallOtherPhoneForm(TDM_ClientForm& client, QWidget* parent = nullptr);
    ~TSet_CallOtherPhoneForm() override;

    // Opens the dialog modally (action code 0).
    static void CallOtherPhone(TDM_ClientForm& client, QWidget* parent);

    // "呼叫转移": the check, then the request; the dialog stays open either way.
    void TransferClick();
    // The department choice as the user list's filter.
    void DepartmentChanged();
    // A double click on a user: his office number into the number box.
    void UserDoubleClick();

    bool CheckData() override;
    void SaveData() override;

    kestrel::DataSet& users() { return m_users; }
    QComboBox* departmentBox() const { return m_department; }
    QLineEdit* numberBox() const { return m_number; }
    TLQDBGrid* grid() const { return m_grid; }

protected:
    void FormShow() override;
    void FormClose() override;

private:
    TDM_ClientForm& m_client;
    kestrel::DataSet& m_users;
    TLQDBGrid* m_grid = nullptr;
    QComboBox* m_department = nullptr;
    QLineEdit* m_number = nullptr;
    bool m_started = false;
};
