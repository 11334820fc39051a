/*
 * Decides what the user, department and password dialogs accept, without touching a window or a
 * database itself. Each check stops at the first rule that fails and returns its message; an empty
 * text lets the caller go on. Duplicate counts come in as a number or as a callback. For a user
 * delete, the fixed table lists are narrowed to the tables in the schema, and the names still in
 * use become the refusal. For a password, access is judged first, then the new value is
 * classified, then that class is turned into text.
 */
#include "UserRules.h"

#include <SeedKeys.h>

namespace {

// Trims only the name looked for, not the list entries: " customers " finds "Customers", but an
// entry with blanks around it is not found.
bool containsIgnoringCase(const QStringList& list, const QString& name)
{
    return list.contains(name.trimmed(), Qt::CaseInsensitive);
}

} // namespace

bool UserRules::isBuiltInAccount(const QString& userName)
{
    // An exact comparison: letter case and surrounding blanks count.
    return userName == administratorName() || userName == recycleAccountName();
}

QString UserRules::checkDepartment(const QString& name, const QString& label, int duplicates)
{
    // The test ignores blanks, but the message below shows the name as it was given.
    if (name.trimmed().isEmpty())
        return QStringLiteral("请输入") + label;
    // With label 部门, name A and duplicates 1 the result is 部门"A"已经存在,请检查！
    if (duplicates > 0)
        return label + QLatin1Char('"') + name + QStringLiteral("\"已经存在,请检查！");
    return {};
}

QString UserRules::chooseDepartmentText(const QString& tableCaption)
{
    return QStringLiteral("请先选择具体的") + tableCaption;
}

QString UserRules::departmentDeleteRefusal(int userCount)
{
    return userCount > 0 ? QStringLiteral("该部门还有用户，不能删除！") : QString();
}

QString UserRules::checkUser(const UserInput& input, const std::function<int()>& duplicates)
{
    if (input.name.trimmed().isEmpty())
        return QStringLiteral("请输入") + input.nameCaption + QStringLiteral("！");
    if (input.departmentId.isEmpty())
        return QStringLiteral("请选择") + input.departmentCaption + QStringLiteral("！");
    if (input.funcId.isEmpty())
        return QStringLiteral("请选择") + input.funcCaption + QStringLiteral("！");
    if (input.name.contains(QLatin1Char('\'')))
        return input.nameCaption + QStringLiteral("中包含有非法字符   ' ，请修改。");
    // An empty callback means no duplicate check; calling an empty std::function would throw
    // std::bad_function_call.
    if (duplicates && duplicates() > 0)
        return input.nameCaption + QLatin1Char('"') + input.name +
               QStringLiteral("\"已经存在！,请检查后重新输入！");
    return {};
}

QString UserRules::checkUserAction(bool dateGiven, const QString& dateCaption)
{
    // The + binds tighter than ?:, so the whole joined text belongs to the case without a date.
    return dateGiven ? QString() : QStringLiteral("请选择") + dateCaption + QStringLiteral("！");
}

QString UserRules::checkAccount(const QString& department, const QString& user,
                                const QString& group, const std::function<int()>& duplicates)
{
    if (department.trimmed().isEmpty())
        return QStringLiteral("请选择部门！");
    if (user.trimmed().isEmpty())
        return QStringLiteral("请选择用户！");
    if (group.trimmed().isEmpty())
        return QStringLiteral("请选择权限组！");
    // The callback runs last, so an incomplete form costs no duplicate lookup.
    if (duplicates && duplicates() > 0)
        return QStringLiteral("该用户已存在，请检查！");
    return {};
}

// The order matters to callers: presentTables keeps it, so a new table must be placed before the
// table its rows depend on.
QStringList UserRules::cascadeTables()
{
    // Children before their parents (addressees and status reports before their plan,
    // documents before their folders, entries before their groups), the user's own row
    // last.
    return {QStringLiteral("User_Action"),          QStringLiteral("Document"),
            QStringLiteral("Document_Dir"),         QStringLiteral("Cust_Group"),
            QStringLiteral("Plan_Calendar"),        QStringLiteral("Plan_WorkPlan_UserList"),
            QStringLiteral("Plan_WorkPlan_Report"), QStringLiteral("Plan_WorkPlan"),
            QStringLiteral("Plan_WorkReport"),      QStringLiteral("Comm_LinkMan"),
            QStringLiteral("Comm_LinkMan_Genre"),   QStringLiteral("Mail_ProxyConfig"),
            QStringLiteral("Mail_Config"),          QStringLiteral("Right_QueryRight"),
            QStringLiteral("Right_UserRight"),      QStringLiteral("User_Sale_Man")};
}

QList<UserReference> UserRules::referenceTables()
{
    // All eight tables hold the user's key in a column of the same name; the third value is the
    // word shown to the user.
    const QString field = QStringLiteral("User_Sale_Man_ID");
    return {{QStringLiteral("Customers"), field, QStringLiteral("客户")},
            {QStringLiteral("Cust_Keep"), field, QStringLiteral("联系记录")},
            {QStringLiteral("Sale_Order"), field, QStringLiteral("销售单")},
            {QStringLiteral("Sale_Return_Goods"), field, QStringLiteral("销售退货单")},
            {QStringLiteral("Stock_Order"), field, QStringLiteral("采购单")},
            {QStringLiteral("Stock_Return_Goods"), field, QStringLiteral("采购退货单")},
            {QStringLiteral("Cust_Expenses"), field, QStringLiteral("费用单")},
            {QStringLiteral("Cust_Tel_Record"), field, QStringLiteral("通话记录")}};
}

// Keeps the order and spelling of the given entries. A schema with "customers" keeps the Customers
// entry; an empty schema list keeps none, which leaves nothing to check.
QList<UserReference> UserRules::presentReferences(const QList<UserReference>& references,
                                                  const QStringList& schemaTables)
{
    QList<UserReference> out;
    for (const UserReference& r : references) {
        if (containsIgnoringCase(schemaTables, r.table))
            out.append(r);
    }
    return out;
}

QStringList UserRules::presentTables(const QStringList& tables, const QStringList& schemaTables)
{
    QStringList out;
    for (const QString& t : tables) {
        if (containsIgnoringCase(schemaTables, t))
            out.append(t);
    }
    return out;
}

QString UserRules::deleteRefusal(const QStringList& whats)
{
    // Nothing in use means no refusal, so the empty text is the go-ahead for the delete.
    if (whats.isEmpty())
        return {};
    return QStringLiteral("该用户还有") + whats.join(QStringLiteral("、")) +
           QStringLiteral("，不能删除！");
}

QString UserRules::deleteQuestion()
{
    return QStringLiteral("删除该用户则属于该用户的所有资料也会一起被删除！确实要删除该用户吗？");
}

QString UserRules::administratorId()
{
    // The key is fetched at the first call and kept for the rest of the run; C++ guards the
    // initialization of a local static between threads.
    static const QString id = SeedKeys::keyFor(QStringLiteral("User_Sale_Man/系统管理员"));
    return id;
}

QString UserRules::passwordAccessRefusal(int action, const QString& accountId,
                                         const QString& currentUserId, bool accountHasPassword,
                                         bool otherOwnAccount)
{
    // This branch returns before the tests for own passwords, so an account without a password can
    // get its first one here. Every action value other than Admin is handled as Own.
    if (action == int(PasswordAction::Admin)) {
        if (accountId == administratorId() && currentUserId != administratorId())
            return QStringLiteral("系统管理员的密码只能由系统管理员本人修改！");
        return {};
    }
    // Tested before the missing password, so the answer about another user's account does not
    // depend on whether it has one.
    if (otherOwnAccount)
        return QStringLiteral("只能修改自己的密码！");
    // Without a password nobody can prove the account is theirs: the first one is set
    // by an administrator.
    if (!accountHasPassword)
        return QStringLiteral("该帐户还没有设置密码，请与系统管理员联系！");
    return {};
}

UserRules::NewPassword UserRules::checkNewPassword(int action, const QString& password,
                                                   const QString& confirmation)
{
    // Compared before the test for emptiness: an empty password with confirmation "x" is a
    // Mismatch, not a question about an empty password. Nothing is trimmed, so a single blank
    // counts as a password.
    if (password != confirmation)
        return NewPassword::Mismatch;
    // EmptyAsk is not a refusal: its text is a question, and the caller may store the empty
    // password only after a yes.
    if (password.isEmpty())
        return action == int(PasswordAction::Admin) ? NewPassword::EmptyAsk
                                                    : NewPassword::EmptyRefused;
    return NewPassword::Ok;
}

QString UserRules::newPasswordText(NewPassword result)
{
    switch (result) {
    case NewPassword::Ok:
        return {};
    case NewPassword::Mismatch:
        return QStringLiteral("两次输入的新密码不相同，请重新确认！");
    case NewPassword::EmptyRefused:
        return QStringLiteral("新密码不能为空！");
    case NewPassword::EmptyAsk:
        return QStringLiteral("新密码为空，该帐户以后不输入密码即可登录。确实要设置空密码吗？");
    }
    // Reached only by a value outside the enumeration; without a default label the compiler can
    // warn when a new enumerator lacks a case.
    return {};
}
