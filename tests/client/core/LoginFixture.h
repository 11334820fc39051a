#pragma once

// A local-mode program folder for the login tests: the real schema, seed rows and query
// catalogue on a SQLite UserData.dll, with these accounts beside the seeded administrator
// and recycle account:
//   销售部: 孙八 (sb-pw), 张三 (zs-sales), 李四 (disabled, ls-pw), 王五 (still the plain "old-pw"
//   of an
//           earlier version), 赵六 (no password at all), 钱七 (an empty password set on purpose)
//   市场部: 张三 (zs-market), in the account data before 销售部's 张三
// (市场部 sorts first, so its 张三 is the first account of that name.)
// 系统管理员's password is admin-pw.

#include "BuiltInCatalogue.h"

#include <AccountPassword.h>
#include <DbSources.h>
#include <NamedQuerySource.h>
#include <QueryCatalogueFile.h>
#include <SqliteDatabaseCreator.h>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QtTest>

namespace loginfixture {

inline const QString kSales = QStringLiteral("D-SALES");
inline const QString kMarket = QStringLiteral("D-MARKET");

inline bool exec(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        qWarning() << sql << q.lastError().text();
        return false;
    }
    return true;
}

inline QString adminId(QSqlDatabase& db)
{
    QString id;
    QString error;
    AccountPassword::userIdByName(db, QStringLiteral("系统管理员"), &id, &error);
    return id;
}

inline bool addUser(QSqlDatabase& db, const QString& id, const QString& name,
                    const QString& department, bool forbidden, const QString& storedPassword)
{
    QSqlQuery q(db);
    q.prepare("select Right_Module_ID from Right_Module where Right_Module_Name = '总经理'");
    if (!q.exec() || !q.next())
        return false;
    const QString group = q.value(0).toString();
    QSqlQuery u(db);
    u.prepare("insert into User_Sale_Man (User_Sale_Man_ID, User_Sale_Man_Name, "
              "User_Department_ID, User_Sale_Man_Sex) values (?, ?, ?, '女')");
    u.addBindValue(id);
    u.addBindValue(name);
    u.addBindValue(department);
    if (!u.exec())
        return false;
    QSqlQuery r(db);
    r.prepare("insert into Right_UserRight (Right_UserRight_ID, User_Sale_Man_ID, "
              "Right_Module_ID, Right_UserRight_PassWord, Right_UserRight_IsForbid) "
              "values (?, ?, ?, ?, ?)");
    r.addBindValue(QStringLiteral("R-") + id);
    r.addBindValue(id);
    r.addBindValue(group);
    r.addBindValue(storedPassword.isNull() ? QVariant() : QVariant(storedPassword));
    r.addBindValue(forbidden ? 1 : 0);
    if (!r.exec()) {
        qWarning() << r.lastError().text();
        return false;
    }
    return true;
}

// The users above on an application database that already holds the schema and seed.
inline bool addUsers(QSqlDatabase& db)
{
    QString error;
    bool ok = exec(db, "insert into User_Department (User_Department_ID, User_Department_Name) "
                       "values ('D-SALES', '销售部'), ('D-MARKET', '市场部')") &&
              addUser(db, "U-ZS", "张三", kSales, false, QString()) &&
              addUser(db, "U-ZS2", "张三", kMarket, false, QString()) &&
              addUser(db, "U-LS", "李四", kSales, true, QString()) &&
              addUser(db, "U-WW", "王五", kSales, false, "old-pw") &&
              addUser(db, "U-ZL", "赵六", kSales, false, QString()) &&
              addUser(db, "U-QQ", "钱七", kSales, false, QString()) &&
              addUser(db, "U-SB", "孙八", kSales, false, QString());
    ok = ok && AccountPassword::set(db, "U-ZS", "zs-sales", &error) &&
         AccountPassword::set(db, "U-ZS2", "zs-market", &error) &&
         AccountPassword::set(db, "U-LS", "ls-pw", &error) &&
         AccountPassword::set(db, "U-QQ", "", &error) &&
         AccountPassword::set(db, "U-SB", "sb-pw", &error) &&
         AccountPassword::set(db, adminId(db), "admin-pw", &error);
    if (!error.isEmpty())
        qWarning() << error;
    return ok;
}

using builtin::writeCatalogue;

// Runs f on a connection to the folder's database.
template <typename F>
bool withDatabase(const QString& folder, F&& f)
{
    const QString name = QUuid::createUuid().toString();
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(QDir(folder).filePath("UserData.dll"));
        ok = db.open() && f(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// A complete program folder of the local run mode.
inline bool makeProgramFolder(const QString& folder)
{
    QString error;
    if (!builtin::makeProgramFiles(folder, &error)) {
        qWarning() << error;
        return false;
    }
    return withDatabase(folder, [](QSqlDatabase& db) { return addUsers(db); });
}

inline QString storedPassword(const QString& folder, const QString& userId)
{
    QString stored;
    withDatabase(folder, [&](QSqlDatabase& db) {
        QSqlQuery q(db);
        q.prepare(
            "select Right_UserRight_PassWord from Right_UserRight where User_Sale_Man_ID = ?");
        q.addBindValue(userId);
        if (q.exec() && q.next())
            stored = q.value(0).toString();
        return true;
    });
    return stored;
}

} // namespace loginfixture
