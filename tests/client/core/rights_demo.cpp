// Renders the rights window (each of its pages) and the company dialog to PNG files on a
// fresh local database, for looking at them. Usage: kestrel_rights_demo <output folder>
#include "BaseData_Right.h"
#include "DemoShots.h"
#include "KestrelApplication.h"
#include "RightsFixture.h"
#include "Set_BaseData_SelfInfo.h"
#include "Set_BaseData_UserQueryRight.h"
#include "Set_BaseData_UserRightGroup.h"
#include "UiStyle.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QTabWidget>

using demo::save;

// Fills a fresh client with two users and one rights group, then saves the rights window, its two
// editors and the company dialog. The steps build on each other: the users are inserted by SQL,
// and the group and its members come from the window's own click handlers, with a prepared answer
// for the editor each one opens. The later pictures show that state. Both editors are afterwards
// built on window.data(), so the rights window must stay alive, though hidden, until they are
// done.
int main(int argc, char** argv)
{
    KestrelApplication app(argc, argv);
    const QDir out = demo::outputFolder(argc, argv);
    UiStyleManager styles;
    styles.ApplyUIStyle(1);

    rightsfixture::LocalClient local;
    if (!local.ok())
        return 1;
    QSqlQuery q(local.db());
    for (const QString& name : {QStringLiteral("张三"), QStringLiteral("李四")}) {
        // The select yields one user for each department record, all with the same generated ID,
        // so the statement counts on a single department in the table.
        q.exec("insert into User_Sale_Man (User_Sale_Man_ID, User_Sale_Man_Name, "
               "User_Department_ID, User_Sale_Man_IfDepartment_Mgr) select " +
               rightsfixture::quoted(TDM_ClientForm::NewGuid()) + ", " +
               rightsfixture::quoted(name) + ", User_Department_ID, 0 from User_Department");
    }
    // The inserts went straight to the database, so the users data set is reopened to see them.
    local.form->ReopenDataSet(RightsData(*local.form).users());
    local.form->TelephonyOn = true;

    TBaseData_RightForm window(local.form.get());
    // Fills in and confirms the editor in place of a user. The cast is unchecked, so the runner
    // must fit the editor that the next click opens.
    TBaseData_RightForm::setEditorRunner([](TT_SetForm& editor) {
        auto& group = static_cast<TSet_BaseData_UserRightGroupForm&>(editor);
        group.nameEdit()->setText(QStringLiteral("销售部"));
        group.Confirm();
    });
    window.NewGroupClick();
    // click runs the handlers of the clicked signal as for a user; setChecked would not emit it.
    for (const char* box : {"rotCustomers__Insert", "rotCustomers__Edit", "rotSale_Order__Insert",
                            "rotCust_Keep__Insert", "rotCust_Contract__Insert"})
        window.rightBox(QLatin1String(box))->click();
    TBaseData_RightForm::setEditorRunner([](TT_SetForm& editor) {
        auto& members = static_cast<TSet_BaseData_UserQueryRightForm&>(editor);
        members.AddAll();
        members.Confirm();
    });
    window.EditQueryRightClick();
    // The runner is static and thus shared by all rights windows, so it is cleared after use.
    TBaseData_RightForm::setEditorRunner({});

    window.pages()->setCurrentIndex(0);
    save(&window, out, QStringLiteral("rights_accounts"));
    window.pages()->setCurrentIndex(1);
    save(&window, out, QStringLiteral("rights_query"));
    window.pages()->setCurrentIndex(2);
    auto* rightPages = window.findChild<QTabWidget*>(QStringLiteral("RightPages"));
    // The outer page stays at index 2 while its inner tabs are walked; tab 0 is saved as
    // rights_operation_1.
    for (int i = 0; i < rightPages->count(); ++i) {
        rightPages->setCurrentIndex(i);
        save(&window, out, QStringLiteral("rights_operation_%1").arg(i + 1));
    }
    window.SelectGroup(window.data().GroupRows().first().id);
    save(&window, out, QStringLiteral("rights_operation_managers"));
    window.hide();

    TSet_BaseData_UserRightGroupForm group(window.data());
    group.ActionCode = 1;
    group.setWindowTitle(QStringLiteral("编辑权限组"));
    group.Prepare(window.data().GroupRows().last().id);
    save(&group, out, QStringLiteral("rights_group_editor"));
    group.reject();

    // Prepare of the member editor takes no group ID, unlike that of the group editor, so the
    // group is selected first.
    window.SelectGroup(window.data().GroupRows().last().id);
    TSet_BaseData_UserQueryRightForm members(window.data());
    members.ActionCode = 1;
    members.Prepare();
    save(&members, out, QStringLiteral("rights_query_editor"));
    members.reject();

    TSet_BaseData_SelfInfoForm company(local.form.get());
    company.edit("Company_Info_Name")->setText(QStringLiteral("北京晨星科技有限公司"));
    company.edit("Company_Info_Phone")->setText(QStringLiteral("010-62345678"));
    company.edit("Company_Info_Email")->setText(QStringLiteral("office@chenxing.cn"));
    save(&company, out, QStringLiteral("company_info"));
    company.reject();
    return 0;
}
