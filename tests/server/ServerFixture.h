/*
 * Builds the test data in layers: lists of SQL for tables and rows, which run executes on an open
 * connection, and beside them the write rules and query catalogue that refer to those tables.
 * createSqliteDatabase puts the SQL layers together in a new file, the schema first because the
 * rows need its tables. The ids tie the layers together: renaming a table, a column or user u1
 * means changing the rows, queries and rules that mention it too.
 */
#pragma once

// A small application database and catalogue for the server's tests: users with
// accounts (an administrator holding the rights window's system right, a sales user
// without it, a disabled account, an account still holding a clear password) and
// customers owned by users.

#include <AccountCheck.h>
#include <DataSet.h>
#include <PasswordHash.h>
#include <QueryCatalogue.h>
#include <TDataModule2.h>
#include <WriteRuleSource.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace fixture {

// No foreign keys are declared, so the database accepts ids that match no row. The seed inserts
// give values without column names and therefore depend on the column order here.
inline QStringList schemaStatements()
{
    return {
        "create table User_Sale_Man (User_Sale_Man_ID varchar(50) primary key, "
        "User_Sale_Man_Name varchar(50) not null, User_Department_ID varchar(50))",
        "create table Right_Module (Right_Module_ID varchar(50) primary key, "
        "Right_Module_Name varchar(50))",
        "create table Right_Class (Right_Class_ID varchar(50) primary key, "
        "Right_Class_Name varchar(100))",
        "create table Company_Info (Company_Info_ID varchar(50) primary key, "
        "Company_Info_Name varchar(200))",
        "create table Right_Group (Right_Group_ID varchar(50) primary key, "
        "Right_Module_ID varchar(50), Right_Class_ID varchar(50), Right_Group_RightType integer)",
        "create table Right_UserRight (Right_UserRight_ID varchar(50) primary key, "
        "User_Sale_Man_ID varchar(50), Right_Module_ID varchar(50), "
        "Right_UserRight_PassWord varchar(255), Right_UserRight_IsForbid smallint default 0)",
        "create table Customer (Cust_ID varchar(50) primary key, Cust_Name varchar(100), "
        "User_Sale_Man_ID varchar(50))",
        "create table Base_Cust_Area (Base_Cust_Area_ID varchar(50) primary key, "
        "Base_Cust_Area_country varchar(50), Base_Cust_Area_province varchar(50), "
        "Base_Cust_Area_City varchar(50))",
    };
}

inline QStringList seedStatements()
{
    const QString adminHash = PasswordHash::make("admin-pw");
    const QString salesHash = PasswordHash::make("sales-pw");
    // Account a1 belongs to u1 and so on up to a4 and u4. The two-argument arg fills both places
    // in one pass, so text inside the first hash is never taken for a place marker. %2 occurs
    // twice: u2 and u3 share a password hash and differ in the forbid flag, 0 against 1, so a
    // refused login for u3 can be put down to the flag. u4 has its password stored as plain text.
    return {
        QStringLiteral("insert into User_Sale_Man values ('u1', '系统管理员', 'd1'), "
                       "('u2', '张三', 'd2'), ('u3', '李四', 'd2'), ('u4', '王五', 'd2')"),
        "insert into Right_Module values ('g_admin', 'admin'), ('g_sales', 'sales')",
        "insert into Right_Class values ('c1', 'rotRightSet')",
        "insert into Right_Group values ('r1', 'g_admin', 'c1', 16), ('r2', 'g_sales', 'c1', 32)",
        QStringLiteral("insert into Right_UserRight values ('a1', 'u1', 'g_admin', '%1', 0), "
                       "('a2', 'u2', 'g_sales', '%2', 0), ('a3', 'u3', 'g_sales', '%2', 1), "
                       "('a4', 'u4', 'g_sales', 'plain-pw', 0)")
            .arg(adminHash, salesHash),
        "insert into Customer values ('k1', 'Alpha', 'u1'), ('k2', 'Beta', 'u2'), "
        "('k3', 'Gamma', 'u2')",
    };
}

// The schema's write rules with this database's administrator (u1) and its own customer
// table, which every logged-in user writes (the owners' rules are tested on the schema's
// own tables).
inline std::shared_ptr<const kestrel::WriteRules> writeRules()
{
    using namespace kestrel;
    // A copy of the built-in list, so the rule appended below stays out of the built-in rules
    // themselves.
    QList<WriteRule> rules = WriteRuleSource::builtIn().rules();
    WriteRule customer;
    customer.table = QStringLiteral("Customer");
    customer.scope = WriteRule::Scope::Company;
    customer.matchAllChanged = true;
    customer.lookups.existColumns = {QStringLiteral("Cust_ID"), QStringLiteral("Cust_Name")};
    customer.lookups.similarColumns = {QStringLiteral("Cust_Name")};
    rules.append(customer);
    return std::make_shared<const WriteRules>(rules, QStringLiteral("u1"));
}

// A query catalogue of the given entries (name, text, memo, before login, session
// parameters, raw identifiers), saved in dir as the server keeps it.
inline kestrel::QueryCatalogue catalogueOf(const QTemporaryDir& dir,
                                           const QList<QVariantList>& entries)
{
    using namespace kestrel;
    DataSet set;
    // Each entry is appended as a whole record, so its values must stand in this field order:
    // name, query, memo, before login, session parameters, raw identifiers.
    set.setFields(
        {DataField("functionname", FieldKind::Text, 100), DataField("query", FieldKind::Memo),
         DataField("memo", FieldKind::Memo), DataField("beforelogin", FieldKind::Boolean),
         DataField("sessionparams", FieldKind::Memo), DataField("rawidents", FieldKind::Memo)});
    set.open();
    for (const QVariantList& entry : entries)
        set.appendRecord(entry);
    // Despite its extension this is the saved data set. The name is fixed, so a second call with
    // the same dir writes to the same path; a test that needs two catalogue files side by side
    // needs two directories.
    const QString path = dir.filePath("ClientCtrl.dll");
    set.saveToFile(path, false);
    QueryCatalogue c;
    c.load(path);
    return c;
}

inline kestrel::QueryCatalogue catalogue(const QTemporaryDir& dir)
{
    // Only pmx_Right_Module is marked for use before login. pmx_MyCustomers takes its owner from
    // the session: with u2 its inner select finds k2 and k3 of the seed rows, where pmx_Customer
    // finds all three. In both, the inner select keeps @where outside, so it can only name the
    // columns selected there.
    return catalogueOf(dir, {{"pmx_Right_Module",
                              "select Right_Module_ID, Right_Module_Name from "
                              "Right_Module @where order by Right_Module_ID",
                              "", true, "", ""},
                             {"pmx_MyCustomers",
                              "select * from (select Cust_ID, Cust_Name from Customer where "
                              "User_Sale_Man_ID=@User_Sale_Man_ID) c @where order by Cust_ID",
                              "", false, "@User_Sale_Man_ID=user_id", ""},
                             {"pmx_Customer",
                              "select * from (select Cust_ID, Cust_Name from Customer) c "
                              "@where order by Cust_ID",
                              "", false, "", ""}});
}

inline bool run(QSqlDatabase db, const QStringList& statements)
{
    // Stops at the first statement that fails and logs it. No transaction is opened here, so on a
    // plain connection the statements before it stay in effect.
    for (const QString& sql : statements) {
        QSqlQuery q(db);
        if (!q.exec(sql)) {
            qWarning() << sql << q.lastError().text();
            return false;
        }
    }
    return true;
}

// A SQLite file at path holding the schema and the seed rows, plus what extra adds.
inline bool createSqliteDatabase(const QString& path,
                                 const std::function<bool(QSqlDatabase)>& extra = {})
{
    // One fixed connection name, so calls must follow one another and extra must not call this
    // function again.
    const QString name = QStringLiteral("fixture_setup");
    bool ok = false;
    {
        // The path should not already hold these tables: SQLite opens an existing file as it is,
        // and the first create table would then fail and make the result false. extra runs last,
        // once the seed rows are in, and its own result counts as well.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            qWarning() << path << db.lastError().text();
        else
            ok = run(db, schemaStatements()) && run(db, seedStatements()) && (!extra || extra(db));
    }
    // Stands outside the block because Qt wants no QSqlDatabase or query on the connection alive
    // when it is removed; db has gone out of scope by now.
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace fixture
