// Renders the staff register, its editors and the password dialog on a sample local
// database to PNG files for looking at them. Usage: kestrel_users_demo <output folder>
#include "DemoShots.h"
#include "UsersFixture.h"

#include <AccountPassword.h>
#include <BaseData_User.h>
#include <DM_User.h>
#include <KestrelApplication.h>
#include <LQComboBox.h>
#include <Set_BaseData_ChangePassWord.h>
#include <Set_BaseData_User.h>
#include <Set_BaseData_UserRight.h>

#include <DataSet.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTreeWidget>

using demo::save;

// Builds a database in a temporary folder, opens a client on it, fills it and then takes the
// pictures, one block per window. It returns 1 when the database cannot be created or the client
// cannot be opened.
int main(int argc, char** argv)
{
    KestrelApplication app(argc, argv);
    const QDir out = demo::outputFolder(argc, argv);
    // Removed with its contents when main returns, so it is declared ahead of the client that
    // works on the files in it.
    QTemporaryDir dir;
    QString error;
    // The file must exist before localClient, which is given the same folder.
    if (!SqliteDatabaseCreator().create(dir.filePath(QStringLiteral("UserData.dll")), &error)) {
        qWarning() << error;
        return 1;
    }
    // Receives the name of the client's database connection. The sample rows are written through
    // that same connection, and it is closed by this name at the end.
    QString connection;
    auto client = usersfixture::localClient(dir, QStringLiteral("系统管理员"), &connection);
    if (!client)
        return 1;
    QSqlDatabase db = QSqlDatabase::database(connection);
    usersfixture::Rows rows;
    usersfixture::addRows(db, rows);
    // Fills the dates, phones and mail of one person only, so that the pictures have a record with
    // these fields set.
    usersfixture::exec(
        db, QStringLiteral("update User_Sale_Man set User_Sale_Man_Birthday = '1988-03-12', "
                           "User_Sale_Man_InDate = '2021-07-01', User_Sale_Man_PhoneWork = "
                           "'010-62881234', User_Sale_Man_Mobile = '13912345678', "
                           "User_Sale_Man_Mail = 'zhangsan@example.com' where "
                           "User_Sale_Man_Name = '张三'"));
    {
        TBaseData_UserForm window(client.get());
        window.resize(960, 560);
        window.show();
        // Without MatchRecursive only top-level items would be searched, and a department deeper
        // in the tree would be missed.
        const auto sales = window.TreeView1->findItems(QStringLiteral("销售部"),
                                                       Qt::MatchExactly | Qt::MatchRecursive);
        if (!sales.isEmpty())
            window.TreeView1->setCurrentItem(sales.first());
        // Puts the list on its first record before the picture is taken and before the editor is
        // opened on top of this window.
        window.Users()->first();
        save(&window, out, QStringLiteral("user_register"));

        // Declared after the window, which is its parent, so it is destroyed first and the window
        // does not delete a stack object.
        TSet_BaseData_UserForm editor(client.get(), &window);
        editor.ActionCode = 1;
        save(&editor, out, QStringLiteral("user_editor"));
        editor.reject();
    }
    {
        TSet_BaseData_ChangePassWordForm dialog(client.get());
        dialog.ActionCode = 0;
        dialog.UserID = client->CurrentUserID;
        QString setError;
        // The password is stored before LoadAccount, so the account is loaded with it already in
        // place.
        AccountPassword::set(db, client->CurrentUserID, QStringLiteral("admin-pw"), &setError);
        dialog.LoadAccount();
        dialog.Edit1->setText(QStringLiteral("old"));
        save(&dialog, out, QStringLiteral("change_password"));
        dialog.reject();
        // The second picture shows the same dialog with the other ActionCode and another person's
        // account, li from the sample rows.
        TSet_BaseData_ChangePassWordForm admin(client.get());
        admin.ActionCode = 1;
        admin.UserID = rows.li;
        admin.LoadAccount();
        save(&admin, out, QStringLiteral("change_password_admin"));
        admin.reject();
    }
    {
        TSet_BaseData_UserRightForm account(client.get());
        account.ActionCode = 0;
        account.show();
        // On a combo box that cannot be edited, setCurrentText changes nothing when the list lacks
        // the text, so these names have to match the sample rows exactly.
        account.DepartmentCombo->setCurrentText(QStringLiteral("销售部"));
        account.UserCombo->setCurrentText(QStringLiteral("李四"));
        account.GroupCombo->setCurrentText(QStringLiteral("总经理"));
        save(&account, out, QStringLiteral("account_editor"));
        account.reject();
    }
    // The client goes before its connection is closed, so nothing of it still uses the database.
    // The false argument keeps the lookup from opening the connection again just to close it.
    client.reset();
    QSqlDatabase::database(connection, false).close();
    return 0;
}
