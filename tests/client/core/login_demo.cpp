// Renders the login window to PNG files for looking at it (run under Xvfb): as it opens
// with the last user preselected, and waiting after a wrong password.
// Usage: kestrel_login_demo <output folder>
#include "CoreHooks.h"
#include "DM_Client.h"
#include "DemoShots.h"
#include "DialogRecorder.h"
#include "KestrelApplication.h"
#include "Login.h"
#include "LoginFixture.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

using demo::save;

int main(int argc, char** argv)
{
    KestrelApplication app(argc, argv);
    const QDir out = demo::outputFolder(argc, argv);
    QTemporaryDir dir;
    qputenv("TMPDIR", dir.path().toLocal8Bit());
    const QString folder = dir.filePath(QStringLiteral("program"));
    QDir().mkpath(folder);
    if (!loginfixture::makeProgramFolder(folder)) {
        return 1;
    }
    IniFile settings(QDir(folder).filePath(QStringLiteral("UserCtrl.dll")));
    settings.setValue(QStringLiteral("LoginForm"), QStringLiteral("UserName"),
                      QStringLiteral("张三"));
    settings.setValue(QStringLiteral("LoginForm"), QStringLiteral("DepartmentName"),
                      QStringLiteral("销售部"));
    settings.save();
    auto client = std::make_unique<TDM_ClientForm>();
    if (!client->DataModuleCreate(folder)) {
        return 1;
    }
    TLoginForm form(client);
    save(&form, out, QStringLiteral("login"));
    DialogRecorder dialogs;
    form.suiEdit1->setText(QStringLiteral("wrong"));
    form.suiButton1Click();
    form.suiEdit1->setText(QStringLiteral("abc"));
    save(&form, out, QStringLiteral("login_wait"));
    // With the password dialog in the build, a known user offers "修改密码".
    CoreHooks::changePassword = [](TDM_ClientForm&, const QString&, int, QWidget*) {};
    TLoginForm withPasswordDialog(client);
    save(&withPasswordDialog, out, QStringLiteral("login_changepassword"));
    return 0;
}
