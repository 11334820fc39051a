#pragma once

// A local-mode client on a fresh SQLite application database (the built-in schema, seed
// rows and query catalogue), with a few users of our own beside the built-in accounts.

#include "BuiltInCatalogue.h"

#include <DM_Client.h>
#include <DataSet.h>
#include <LocalDataService.h>

#include <DbSources.h>
#include <NamedQuerySource.h>
#include <PasswordHash.h>
#include <QueryCatalogue.h>
#include <QueryCatalogueFile.h>
#include <SchemaInstaller.h>
#include <SqliteDatabaseCreator.h>

#include <QDebug>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

namespace usersfixture {

using builtin::writeCatalogue;

inline bool exec(QSqlDatabase db, const QString& sql, const QVariantList& binds = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& v : binds)
        q.addBindValue(v);
    if (!q.exec()) {
        qWarning() << sql << q.lastError().text();
        return false;
    }
    return true;
}

inline int count(QSqlDatabase db, const QString& sql, const QVariantList& binds = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& v : binds)
        q.addBindValue(v);
    if (!q.exec() || !q.next()) {
        qWarning() << sql << q.lastError().text();
        return -1;
    }
    return q.value(0).toInt();
}

inline QString scalar(QSqlDatabase db, const QString& sql, const QVariantList& binds = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& v : binds)
        q.addBindValue(v);
    if (!q.exec() || !q.next())
        return {};
    return q.value(0).toString();
}

// The fixture's own rows: a department 销售部 with 张三 (an account with a password, a
// personnel record, a query-right row) and 李四 (an account without a password).
struct Rows
{
    QString department = QStringLiteral("D-SALES");
    QString zhang = QStringLiteral("U-ZHANG");
    QString li = QStringLiteral("U-LI");
};

inline bool addRows(QSqlDatabase db, const Rows& r)
{
    const QString group = scalar(db, "select Right_Module_ID from Right_Module where "
                                     "Right_Module_Name = '总经理'");
    const QString func = scalar(db, "select User_Func_ID from User_Func");
    return exec(db,
                "insert into User_Department (User_Department_ID, User_Department_Name) "
                "values (?, '销售部')",
                {r.department}) &&
           exec(db,
                "insert into User_Sale_Man (User_Sale_Man_ID, User_Sale_Man_Name, "
                "User_Department_ID, User_Sale_Man_Sex, User_Func_ID) values (?, '张三', ?, '男', "
                "?),"
                " (?, '李四', ?, '女', ?)",
                {r.zhang, r.department, func, r.li, r.department, func}) &&
           exec(db,
                "insert into Right_UserRight (Right_UserRight_ID, User_Sale_Man_ID, "
                "Right_Module_ID, Right_UserRight_PassWord) values ('A-ZHANG', ?, ?, ?), "
                "('A-LI', ?, ?, null)",
                {r.zhang, group, PasswordHash::make(QStringLiteral("zhang-pw")), r.li, group}) &&
           exec(db,
                "insert into User_Action (User_Action_ID, User_Sale_Man_ID, User_Action_Date, "
                "User_Action_content) values ('ACT-1', ?, '2026-01-05', '入职')",
                {r.zhang}) &&
           exec(db,
                "insert into Right_QueryRight (Right_QueryRight_ID, Right_Module_ID, "
                "User_Sale_Man_ID) values ('Q-ZHANG', ?, ?)",
                {group, r.zhang});
}

// A client in the local run mode on path (made when missing), logged in as userName.
inline std::unique_ptr<TDM_ClientForm> localClient(const QTemporaryDir& dir,
                                                   const QString& userName, QString* connection)
{
    const QString path = dir.filePath(QStringLiteral("UserData.dll"));
    const QString catalogue = dir.filePath(QStringLiteral("ClientCtrl.dll"));
    if (!QFile::exists(catalogue) && !writeCatalogue(catalogue))
        return nullptr;
    *connection = QStringLiteral("users-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), *connection);
    db.setDatabaseName(path);
    QString error;
    if (!db.open() || !SchemaInstaller::configureConnection(db, &error))
        return nullptr;
    kestrel::QueryCatalogue queries(kestrel::QueryCatalogue::TextChoice::MemoOrQuery);
    if (!queries.load(catalogue, &error)) {
        qWarning() << error;
        return nullptr;
    }
    auto form = std::make_unique<TDM_ClientForm>();
    form->RunMode = RunModeLocal;
    form->useDataService(std::make_unique<LocalDataService>(db, 0, queries));
    form->LoadFieldCaptions();
    form->LoadTableCaptions();
    const QString id = scalar(db,
                              "select User_Sale_Man_ID from User_Sale_Man where "
                              "User_Sale_Man_Name = ?",
                              {userName});
    // The department and rights group as the login reads them: queries bound to the
    // caller's group answer as they would for this user.
    const QString department = scalar(
        db, "select User_Department_ID from User_Sale_Man where User_Sale_Man_ID = ?", {id});
    const QString group = scalar(
        db, "select Right_Module_ID from Right_UserRight where User_Sale_Man_ID = ?", {id});
    form->SetLoginState(id, userName, QStringLiteral("男"), department, group);
    return form;
}

// Appends and posts a new user 王五 in department to the open staff register; returns the
// new user's key.
inline QString appendWang(kestrel::DataSet& users, const QString& department)
{
    const QString id = TDM_ClientForm::NewGuid();
    users.append();
    users.setValue(u"User_Sale_Man_ID", id);
    users.setValue(u"User_Sale_Man_Name", "王五");
    users.setValue(u"User_Department_ID", department);
    users.post();
    return id;
}

} // namespace usersfixture
