#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// A table whose rows name a user (field) and that other users still need after the user is
// gone: deleting the user is refused while any row points to it. what names such rows in
// the refusal.
struct UserReference
{
    QString table;
    QString field;
    QString what;
    bool operator==(const UserReference&) const = default;
};

// The rules of the staff register, its editors and the password dialog, as plain functions:
// each check returns the message for the information dialog, or an empty text when the
// input passes.
class UserRules
{
public:
    static QString administratorName() { return QStringLiteral("系统管理员"); }
    // The administrator's user key, the same in every installation: rights go by it,
    // never by the name, which another user may carry too.
    static QString administratorId();
    static QString recycleAccountName() { return QStringLiteral("回收客户"); }
    // The general managers' rights group: every new user joins its query rights.
    static QString managerGroupName() { return QStringLiteral("总经理"); }

    // The built-in accounts, which the register neither edits nor deletes.
    static bool isBuiltInAccount(const QString& userName);
    static QString builtInAccountText() { return QStringLiteral("系统默认帐户，不能修改或删除！"); }

    // --- department editor and delete ------------------------------------------------
    // label: the name's caption; duplicates: other departments of that name.
    static QString checkDepartment(const QString& name, const QString& label, int duplicates);
    static QString chooseDepartmentText(const QString& tableCaption);
    static QString departmentDeleteRefusal(int userCount);

    // --- user editor --------------------------------------------------------------------
    struct UserInput
    {
        QString name;
        QString departmentId;
        QString funcId;
        QString nameCaption;       // custom caption of User_Sale_Man_Name
        QString departmentCaption; // of User_Department_Name
        QString funcCaption;       // of User_Func_Name
    };
    // The checks in their order; duplicates is asked only when everything before passed
    // (a name with a quote never reaches the database).
    static QString checkUser(const UserInput& input, const std::function<int()>& duplicates);

    // --- personnel record editor ------------------------------------------------------------
    static QString checkUserAction(bool dateGiven, const QString& dateCaption);

    // --- operator account editor ------------------------------------------------------------
    static QString checkAccount(const QString& department, const QString& user,
                                const QString& group, const std::function<int()>& duplicates);

    // --- user delete ------------------------------------------------------------------------
    // The user's own data, removed with the user in one transaction, in this order, all by
    // User_Sale_Man_ID.
    static QStringList cascadeTables();
    // Every table whose rows still matter once their user is gone; a table joins the check
    // as soon as the database schema defines it.
    static QList<UserReference> referenceTables();
    // The entries (tables) that the schema's tables define, letter case ignored.
    static QList<UserReference> presentReferences(const QList<UserReference>& references,
                                                  const QStringList& schemaTables);
    static QStringList presentTables(const QStringList& tables, const QStringList& schemaTables);
    // "该用户还有客户、销售单，不能删除！" for what still points to the user.
    static QString deleteRefusal(const QStringList& whats);
    static QString deleteQuestion();

    // --- passwords --------------------------------------------------------------------------
    enum class PasswordAction
    {
        Own = 0,   // the user's own password: the old one is asked
        Admin = 1, // set from the rights window: no old password
    };
    // Whether the current user may open the dialog for the account at all: the
    // administrator's password is set without the old one only by the administrator; a
    // logged-in user changes only the own password by the old one (otherOwnAccount).
    // Users are given by their keys.
    static QString passwordAccessRefusal(int action, const QString& accountId,
                                         const QString& currentUserId, bool accountHasPassword,
                                         bool otherOwnAccount = false);
    enum class NewPassword
    {
        Ok,
        Mismatch,     // new and confirmation differ
        EmptyRefused, // an own password may not be empty
        EmptyAsk,     // an empty password only after the administrator confirms it
    };
    static NewPassword checkNewPassword(int action, const QString& password,
                                        const QString& confirmation);
    static QString newPasswordText(NewPassword result);
    static QString wrongOldPasswordText() { return QStringLiteral("原密码不正确！"); }
};
