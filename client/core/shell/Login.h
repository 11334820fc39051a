#pragma once

#include "LoginRules.h"
#include "T_Root.h"

#include <QTimer>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class ReloginHost;
class TDM_ClientForm;

namespace kestrel {
class DataSet;
}

// The login window: the user picks a department and a user and gives the password. In the
// networked run mode the application server checks it (the client never sees a password
// hash); in the local run mode the local database's salted hash does. After failures OK
// waits a while (the window stays usable, Cancel works). A login from the main window
// (a change of user) rebuilds the data layer for the new user.
class TLoginForm : public TT_RootForm
{
    Q_OBJECT

public:
    // client is replaced by a new data layer on a change of user (host given).
    explicit TLoginForm(std::unique_ptr<TDM_ClientForm>& client, ReloginHost* host = nullptr,
                        QWidget* parent = nullptr);
    ~TLoginForm() override;

    // Runs the window modally; true when a user logged in. host: the main window on a
    // change of user, null at start-up.
    static bool Run(std::unique_ptr<TDM_ClientForm>& client, ReloginHost* host, QWidget* parent);

    // The waits after failures; tests shorten them.
    static inline LoginDelays Delays;

    enum class PasswordCheck
    {
        Ok,
        Refused, // no such account, disabled, no password set, or no match
        Failed   // the check itself could not be made (message set)
    };
    // Checks the password of the account userId: in the networked mode by the server's
    // Login (which also tells it who works at this client), in the local mode against the
    // stored hash (a plain value of an earlier version is replaced by its hash on a match).
    // An account without any password is refused whatever is typed.
    static PasswordCheck CheckPassword(TDM_ClientForm& client, const QString& userName,
                                       const QString& userId, const QString& password,
                                       QString* message);

    void FormCreate();
    void LoadLastUser();
    void suiComboBox1Change();
    void suiComboBox2Change();
    void suiButton1Click();
    void suiButton2Click();
    void suiButton3Click();

    kestrel::DataSet& Accounts() { return *m_accounts; }
    int FailureCount = 0;
    bool waiting() const { return m_wait.isActive(); }
    int waitIntervalMs() const { return m_wait.interval(); }
    TDM_ClientForm* client() const { return m_client.get(); }

    QComboBox* suiComboBox1;
    QComboBox* suiComboBox2;
    QLineEdit* suiEdit1;
    QPushButton* suiButton1;
    QPushButton* suiButton2;
    QPushButton* suiButton3;
    QLabel* welcomeLabel;

signals:
    void loginFailed(int failureCount, int waitMs);

private:
    void buildControls();
    void FormShow() override;
    void fillAccounts();
    void failed();
    void waitOver();
    bool succeeded();
    void rebuildClient();
    void openAccountSets(const QString& rightGroupId);
    void findRecycleAccount();
    void rememberUser(const QString& userName, const QString& departmentName);
    kestrel::DataSet* departments() const;

    std::unique_ptr<TDM_ClientForm>& m_client;
    ReloginHost* m_host;
    kestrel::DataSet* m_accounts;
    QTimer m_wait;
    bool m_filling = false;
};
