#pragma once

// The write rules of the schema as a table of cases, run through the server's update call
// (on PostgreSQL) and through the local run mode's update (on SQLite): the same rules must
// give the same answers in both run modes. The database is the installed schema with a few
// users: 张三 and 李四 hold no right, 赵六 holds the system rights of the user register and
// of the customer hand-over; the administrator is the built-in account.

#include <DataDelta.h>
#include <PasswordHash.h>
#include <SeedKeys.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace writerules {

inline QString admin()
{
    return SeedKeys::keyFor(QStringLiteral("User_Sale_Man/系统管理员"));
}
inline QString recycle()
{
    return SeedKeys::keyFor(QStringLiteral("User_Sale_Man/回收客户"));
}

// Users as the cases name them: login name, key, password.
struct User
{
    QString name;
    QString id;
};
inline User user(const QString& who)
{
    if (who == QLatin1String("admin"))
        return {QStringLiteral("系统管理员"), admin()};
    if (who == QLatin1String("zs"))
        return {QStringLiteral("张三"), QStringLiteral("u-zs")};
    if (who == QLatin1String("ls"))
        return {QStringLiteral("李四"), QStringLiteral("u-ls")};
    return {QStringLiteral("赵六"), QStringLiteral("u-zl")};
}
inline QString password()
{
    return QStringLiteral("pw-1234");
}

inline bool seed(QSqlDatabase db)
{
    const QString hash = PasswordHash::make(password());
    const QString classUser = SeedKeys::keyFor(QStringLiteral("Right_Class/rotUser"));
    const QString classAssign = SeedKeys::keyFor(QStringLiteral("Right_Class/rotCustAssign"));
    const QStringList statements{
        "insert into User_Sale_Man (User_Sale_Man_ID, User_Sale_Man_Name, "
        "User_Sale_Man_IfDepartment_Mgr) values ('u-zs', '张三', 0), ('u-ls', '李四', 0), "
        "('u-zl', '赵六', 0)",
        "insert into Right_Module (Right_Module_ID, Right_Module_Name) values "
        "('g-sales', '销售'), ('g-hr', '人事')",
        QStringLiteral("insert into Right_Group values ('rg1', 'g-hr', '%1', 16), "
                       "('rg2', 'g-hr', '%2', 16)")
            .arg(classUser, classAssign),
        QStringLiteral("insert into Right_UserRight (Right_UserRight_ID, User_Sale_Man_ID, "
                       "Right_Module_ID, Right_UserRight_PassWord, Right_UserRight_IsForbid) "
                       "values ('a-zs', 'u-zs', 'g-sales', '%1', 0), "
                       "('a-ls', 'u-ls', 'g-sales', '%1', 0), ('a-zl', 'u-zl', 'g-hr', '%1', 0)")
            .arg(hash),
        QStringLiteral("update Right_UserRight set Right_UserRight_PassWord = '%1' where "
                       "User_Sale_Man_ID = '%2'")
            .arg(hash, admin()),
        "insert into Customers (Cust_ID, Cust_Name, User_Sale_Man_ID) values "
        "('c-zs', '甲公司', 'u-zs'), ('c-ls', '乙公司', 'u-ls'), ('c-zs2', '丙公司', 'u-zs')",
        "insert into Mail_Config (Mail_Config_ID, User_Sale_Man_ID, Mail_Config_Name) values "
        "('mc-zs', 'u-zs', 'zs'), ('mc-ls', 'u-ls', 'ls')",
        "insert into Mail_ReceiveInfo (Mail_ReceiveInfo_ID, Mail_Config_ID) values "
        "('m-zs', 'mc-zs'), ('m-ls', 'mc-ls')",
        "create table Scratch (Scratch_ID varchar(50) primary key, Scratch_Name varchar(50))",
    };
    for (const QString& statement : statements) {
        QSqlQuery query(db);
        if (!query.exec(statement)) {
            qWarning() << statement << query.lastError().text();
            return false;
        }
    }
    return true;
}

// One change of one row: its fields, original values (update, delete) and new values
// (update, insert).
struct Change
{
    QString table;
    QString key;
    QStringList fields;
    QStringList original;
    QStringList values;
};

inline kestrel::DataDelta delta(const Change& c)
{
    using namespace kestrel;
    QList<DataField> fields;
    for (const QString& name : c.fields)
        fields.append(DataField(name, FieldKind::Text, 100));
    DataDelta d(fields);
    // An empty text stands for NULL (a field never filled in).
    const auto list = [](const QStringList& texts) {
        QVariantList out;
        for (const QString& t : texts)
            out.append(t.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(t));
        return out;
    };
    if (c.original.isEmpty()) {
        d.addInserted(list(c.values));
    } else if (c.values.isEmpty()) {
        d.addDeleted(list(c.original));
    } else {
        QList<FieldChange> changes;
        for (int i = 0; i < c.fields.size(); ++i)
            changes.append(c.values[i] == c.original[i] ? FieldChange::Unchanged
                                                        : FieldChange::SetValue);
        d.addModified(list(c.original), changes, list(c.values));
    }
    return d;
}

// The whole table as text, to tell a change from none.
inline QString snapshot(QSqlDatabase db, const QString& table, const QString& key)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("select * from %1 order by %2").arg(table, key)))
        return query.lastError().text();
    QStringList rows;
    while (query.next()) {
        QStringList values;
        for (int i = 0; i < query.record().count(); ++i)
            values.append(query.value(i).toString());
        rows.append(values.join(QLatin1Char('|')));
    }
    return rows.join(QLatin1Char('\n'));
}

// (user, change, accepted): in order, each accepted change touching rows of its own.
inline void addCases()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("original");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<bool>("accepted");
    const QStringList user{"User_Sale_Man_ID", "User_Sale_Man_Name", "User_Sale_Man_Mobile"};
    const QStringList cust{"Cust_ID", "Cust_Name", "User_Sale_Man_ID"};
    const QString a = admin();
    const auto row = [](const char* name, const QString& who, const QString& table,
                        const QString& key, const QStringList& fields, const QStringList& original,
                        const QStringList& values, bool accepted) {
        QTest::newRow(name) << who << table << key << fields << original << values << accepted;
    };
    // Renaming oneself into the administrator, or renaming the administrator.
    row("own row renamed 系统管理员", "zs", "User_Sale_Man", user[0], user, {"u-zs", "张三", ""},
        {"u-zs", "系统管理员", ""}, false);
    row("administrator's row renamed", "zs", "User_Sale_Man", user[0], user, {a, "系统管理员", ""},
        {a, "张三", ""}, false);
    row("administrator's row by the register's right", "zl", "User_Sale_Man", user[0], user,
        {a, "系统管理员", ""}, {a, "管理员", ""}, false);
    row("own mobile", "zs", "User_Sale_Man", user[0], user, {"u-zs", "张三", ""},
        {"u-zs", "张三", "13900000000"}, true);
    row("another user's mobile", "zs", "User_Sale_Man", user[0], user, {"u-ls", "李四", ""},
        {"u-ls", "李四", "13900000001"}, false);
    row("rename by the register's right", "zl", "User_Sale_Man", user[0], user,
        {"u-ls", "李四", ""}, {"u-ls", "李四甲", ""}, true);
    row("rename by the administrator", "admin", "User_Sale_Man", user[0], user,
        {"u-ls", "李四甲", ""}, {"u-ls", "李四", ""}, true);
    // Customers: owner, forged owners, hand-over.
    row("own new customer", "zs", "Customers", cust[0], cust, {}, {"c-new1", "丁公司", "u-zs"},
        true);
    row("new customer for another user", "zs", "Customers", cust[0], cust, {},
        {"c-new2", "戊公司", "u-ls"}, false);
    row("forged owner in the original values", "zs", "Customers", cust[0], cust,
        {"c-ls", "乙公司", "u-zs"}, {"c-ls", "乙公司改", "u-zs"}, false);
    row("another user's customer", "zs", "Customers", cust[0], cust, {"c-ls", "乙公司", "u-ls"},
        {"c-ls", "乙公司改", "u-ls"}, false);
    row("hand-over without the right", "zs", "Customers", cust[0], cust, {"c-zs", "甲公司", "u-zs"},
        {"c-zs", "甲公司", "u-ls"}, false);
    row("hand-over with the right", "zl", "Customers", cust[0], cust, {"c-zs", "甲公司", "u-zs"},
        {"c-zs", "甲公司", "u-ls"}, true);
    row("delete of another user's customer", "zs", "Customers", cust[0], cust,
        {"c-ls", "乙公司", "u-ls"}, {}, false);
    // An owner's delete is a hand-over to the recycle account; only the administrator purges.
    row("delete of own customer", "zs", "Customers", cust[0], cust, {"c-zs2", "丙公司", "u-zs"}, {},
        false);
    row("own customer to the recycle account", "zs", "Customers", cust[0], cust,
        {"c-zs2", "丙公司", "u-zs"}, {"c-zs2", "丙公司", recycle()}, true);
    row("another user's customer to the recycle account", "zs", "Customers", cust[0], cust,
        {"c-ls", "乙公司", "u-ls"}, {"c-ls", "乙公司", recycle()}, false);
    row("delete by the hand-over right", "zl", "Customers", cust[0], cust,
        {"c-ls", "乙公司", "u-ls"}, {}, false);
    row("delete by the administrator", "admin", "Customers", cust[0], cust,
        {"c-ls", "乙公司", "u-ls"}, {}, true);
    // Attachments belong to the owner of their mail's account, two tables away.
    const QStringList attachment{"Mail_AttachmentInfo_ID", "Mail_ReceiveInfo_ID"};
    row("attachment of an own mail", "zs", "Mail_AttachmentInfo", attachment[0], attachment, {},
        {"ma-1", "m-zs"}, true);
    row("attachment of another user's mail", "zs", "Mail_AttachmentInfo", attachment[0], attachment,
        {}, {"ma-2", "m-ls"}, false);
    row("attachment moved to another user's mail", "zs", "Mail_AttachmentInfo", attachment[0],
        attachment, {"ma-1", "m-zs"}, {"ma-1", "m-ls"}, false);
    // Accounts: a guarded column without its right; the own password is the owner's.
    const QStringList account{"Right_UserRight_ID", "User_Sale_Man_ID", "Right_Module_ID"};
    row("own rights group (guarded)", "zs", "Right_UserRight", account[0], account,
        {"a-zs", "u-zs", "g-sales"}, {"a-zs", "u-zs", "g-hr"}, false);
    row("own account deleted", "zs", "Right_UserRight", account[0], account,
        {"a-zs", "u-zs", "g-sales"}, {}, false);
    // Company-wide tables and a table without a rule.
    const QStringList rate{"Base_Cust_Rate_ID", "Base_Cust_Rate_Name"};
    row("lookup row without the right", "zs", "Base_Cust_Rate", rate[0], rate, {},
        {"r-new1", "重点"}, false);
    row("lookup row by the administrator", "admin", "Base_Cust_Rate", rate[0], rate, {},
        {"r-new2", "重点"}, true);
    const QStringList company{"Company_Info_ID", "Company_Info_Name"};
    row("company information without the right", "zl", "Company_Info", company[0], company, {},
        {"ci-1", "本公司"}, false);
    const QStringList scratch{"Scratch_ID", "Scratch_Name"};
    row("table without a rule", "zs", "Scratch", scratch[0], scratch, {}, {"s1", "x"}, false);
    row("table without a rule by the administrator", "admin", "Scratch", scratch[0], scratch, {},
        {"s2", "x"}, true);
}

} // namespace writerules
