#include "AccountCheck.h"

#include "ServerLog.h"

#include <QSqlError>
#include <QSqlQuery>

#include <crypt.h>
#include <memory>

namespace kestrel {

namespace {

bool constantTimeEqual(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

QByteArray cryptWith(const QString& password, const QByteArray& setting)
{
    auto data = std::make_unique<crypt_data>();
    const char* out = crypt_r(password.toUtf8().constData(), setting.constData(), data.get());
    if (!out || out[0] == '*')
        return {};
    return QByteArray(out);
}

} // namespace

QString AccountCheck::hashPassword(const QString& password)
{
    char salt[CRYPT_GENSALT_OUTPUT_SIZE];
    if (!crypt_gensalt_rn("$y$", 0, nullptr, 0, salt, sizeof salt)) {
        qCWarning(lcServer) << "no salt for a password hash";
        return {};
    }
    return QString::fromLatin1(cryptWith(password, QByteArray(salt)));
}

bool AccountCheck::isHash(const QString& stored)
{
    if (!stored.startsWith(QLatin1Char('$')))
        return false;
    const int check = crypt_checksalt(stored.toLatin1().constData());
    return check == CRYPT_SALT_OK || check == CRYPT_SALT_METHOD_LEGACY;
}

bool AccountCheck::verifyPassword(const QString& password, const QString& stored)
{
    if (stored.isEmpty())
        return false;
    if (!isHash(stored))
        return constantTimeEqual(password.toUtf8(), stored.toUtf8());
    const QByteArray computed = cryptWith(password, stored.toLatin1());
    return !computed.isEmpty() && constantTimeEqual(computed, stored.toLatin1());
}

AccountCheck::Result AccountCheck::login(QSqlDatabase& db, const QString& userName,
                                         const QString& userId, const QString& password,
                                         AccountInfo* account, QString* error)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(
        QStringLiteral("select u.User_Sale_Man_Name, u.User_Department_ID, r.Right_UserRight_ID, "
                       "r.Right_Module_ID, r.Right_UserRight_PassWord, r.Right_UserRight_IsForbid "
                       "from User_Sale_Man u left join Right_UserRight r "
                       "on r.User_Sale_Man_ID = u.User_Sale_Man_ID where u.User_Sale_Man_ID = ?"));
    query.addBindValue(userId);
    if (!query.exec()) {
        if (error)
            *error = query.lastError().text();
        return Result::Failed;
    }
    if (!query.next() || query.value(0).toString() != userName)
        return Result::NameMismatch;
    if (query.isNull(2))
        return Result::NoAccount;
    if (query.value(5).toInt() != 0)
        return Result::Forbidden;
    const QString accountId = query.value(2).toString();
    const QString stored = query.value(4).toString();
    account->userId = userId;
    account->userName = userName;
    account->departmentId = query.value(1).toString();
    account->rightGroupId = query.value(3).toString();
    query.finish();
    if (stored.isEmpty())
        return Result::NoPassword;
    if (!verifyPassword(password, stored))
        return Result::WrongPassword;
    if (!isHash(stored)) {
        const QString hash = hashPassword(password);
        QSqlQuery update(db);
        update.prepare(QStringLiteral("update Right_UserRight set Right_UserRight_PassWord = ? "
                                      "where Right_UserRight_ID = ?"));
        update.addBindValue(hash);
        update.addBindValue(accountId);
        if (hash.isEmpty() || !update.exec())
            qCWarning(lcServer) << "a clear password could not be rewritten as a hash";
    }
    return Result::Ok;
}

QString AccountCheck::message(Result result)
{
    switch (result) {
    case Result::Ok:
        return {};
    case Result::NameMismatch:
        return QStringLiteral("用户名与用户编号不符，登录被拒绝");
    case Result::NoAccount:
        return QStringLiteral("该用户没有操作员帐户，登录被拒绝");
    case Result::Forbidden:
        return QStringLiteral("该帐户已停用，登录被拒绝");
    case Result::NoPassword:
        return QStringLiteral("该帐户尚未设置密码，请与系统管理员联系");
    case Result::WrongPassword:
        return QStringLiteral("密码错误，登录被拒绝");
    case Result::Failed:
        return QStringLiteral("登录时读取数据库失败");
    }
    return {};
}

bool AccountCheck::hasSystemRight(QSqlDatabase& db, const QString& groupId,
                                  const QString& rightClass, QString* error)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(
        QStringLiteral("select g.Right_Group_RightType from Right_Group g "
                       "inner join Right_Class c on c.Right_Class_ID = g.Right_Class_ID "
                       "where g.Right_Module_ID = ? and lower(c.Right_Class_Name) = lower(?)"));
    query.addBindValue(groupId);
    query.addBindValue(rightClass);
    if (!query.exec()) {
        if (error)
            *error = query.lastError().text();
        return false;
    }
    if (!query.next())
        return false;
    const int type = query.value(0).toInt();
    return type > 0 && (type & 16) != 0;
}

} // namespace kestrel
