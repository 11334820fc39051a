/*
 * Runs the client in local mode on real databases, first an SQLite file and then PostgreSQL. Each
 * test puts a query catalogue and either a database file or server settings into a temporary
 * folder, starts a TDM_ClientForm there and lets start-up choose the database from what it finds.
 * One shared sequence, exercise(), then opens, saves, fails, checks and deletes through the form
 * and confirms the stored rows over a second connection. Its steps build on each other's data, so
 * moving or adding one changes the counts further down. Connections have to be released before
 * they are removed, which explains many of the inner blocks.
 */
#include "ClientConfig.h"
#include "ClientError.h"
#include "ClientTestMain.h"
#include "DM_Client.h"
#include "DM_User.h"
#include "DialogRecorder.h"
#include "LocalDataService.h"
#include "TestPgCluster.h"

#include <DataSet.h>
#include <WriteRuleSource.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

using kestrel::DataField;
using kestrel::DataSet;
using kestrel::FieldKind;

// The local run mode end to end: start-up by the files beside the program, then the named
// queries, saving in one transaction and the existence and similar-name checks, on the
// SQLite file and on PostgreSQL.
class TestLocalData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sqliteDataPath();
    void sqliteBackupAndRestore();
    void sqliteCorruptFileEndsStartup();
    void postgresDataPath();

private:
    // Lives as long as the test object, so the temporary folder set in initTestCase stays valid
    // for each test.
    QTemporaryDir m_temp;
    void writeCatalogue(const QString& dir);
    static bool createSchema(QSqlDatabase db);
    // The data path's mechanics run as the administrator's key, whom no write rule limits
    // (the tables here are the test's own).
    static QString user() { return WriteRuleSource::administratorId(); }
    void exercise(TDM_ClientForm& form, QSqlDatabase db);
    static int count(QSqlDatabase db, const QString& sql);
};

void TestLocalData::initTestCase()
{
    // Start-up empties the client's temporary folder: keep it a folder of this test.
    qputenv("TMPDIR", m_temp.path().toLocal8Bit());
}

void TestLocalData::writeCatalogue(const QString& dir)
{
    DataSet catalogue;
    // One record per named query: its name, its text and a memo.
    catalogue.setFields({DataField("functionname", FieldKind::Text, 100),
                         DataField("query", FieldKind::Memo), DataField("memo", FieldKind::Memo)});
    catalogue.open();
    // The marker @where is the place for the caller's conditions. The two Custom queries have a
    // fixed condition of their own and no marker. pmx_Broken names a table the schema lacks, for
    // the case of a query that cannot open.
    const QList<QStringList> rows{
        {"pmx_Product", "select * from Product @where order by Product_ID", ""},
        {"pmx_Product_Type", "select * from Product_Type @where order by Type_ID", ""},
        {"pmx_Broken", "select * from NoSuchTable @where", ""},
        {"pmx_Sale_Order", "select * from Sale_Order @where", ""},
        {"pmx_GetMaxSale_Order_ID",
         "select max(Sale_Order_ID) as Sale_Order_ID from Sale_Order @where", ""},
        {"pmx_Base_OrderPrefix", "select * from Base_OrderPrefix @where", ""},
        {"pmx_Right_UserRight", "select * from Right_UserRight @where", ""},
        {"pmx_Right_Module", "select * from Right_Module @where", ""},
        {"pmx_Right_Group", "select * from Right_Group @where", ""},
        {"pmx_Right_GroupEx", "select * from Right_Group @where", ""},
        {"pmx_Right_Class", "select * from Right_Class @where", ""},
        {"pmx_Right_QueryRight", "select * from Right_QueryRight @where", ""},
        {"pmx_User_Sale_Man", "select * from User_Sale_Man @where", ""},
        {"CustomFieldName",
         "select * from DB_Info where DB_Info_FieldName is not null and DB_Info_FieldName<>''", ""},
        {"CustomTableName",
         "select * from DB_Info where DB_Info_TableName is not null and DB_Info_TableName<>''", ""},
    };
    for (const QStringList& r : rows) {
        catalogue.appendRecord({r[0], r[1], r[2]});
    }
    // The rows become stored data before saving, so that the file is not a list of pending
    // insertions.
    catalogue.mergeChangeLog();
    // A data file in spite of its extension; start-up looks for it in the folder it is given.
    catalogue.saveToFile(QDir(dir).filePath("ClientCtrl.dll"), false);
}

bool TestLocalData::createSchema(QSqlDatabase db)
{
    // The same statements run on both databases, so only types and syntax known to SQLite and
    // PostgreSQL may be used. The inserted rows are the starting point for the counts in
    // exercise().
    const QStringList statements{
        "create table Product_Type (Type_ID varchar(36) primary key, Type_Name varchar(50) not "
        "null)",
        "create table Product (Product_ID varchar(36) primary key, Product_Name varchar(100) not "
        "null, Product_Price double precision, Type_ID varchar(36))",
        "create table Customers (Cust_ID varchar(36) primary key, Cust_Name varchar(100))",
        "create table Base_Cust_Area (Base_Cust_Area_ID varchar(36) primary key, "
        "Base_Cust_Area_country varchar(50), Base_Cust_Area_province varchar(50), "
        "Base_Cust_Area_City varchar(50))",
        "create table Sale_Order (Sale_Order_ID varchar(36) primary key)",
        "create table Base_OrderPrefix (Base_OrderPrefixName varchar(50) primary key, "
        "Base_OrderPrefixCurrentText varchar(20), Base_OrderPrefixDefaultText varchar(20), "
        "Base_OrderPrefixLength integer)",
        "create table DB_Info (db_info_id varchar(36) primary key, DB_Info_FieldName varchar(50), "
        "DB_Info_CurrentCaption varchar(50), DB_Info_TableName varchar(50), "
        "DB_Info_TableCurCaption varchar(50))",
        "create table Right_UserRight (Right_UserRight_ID varchar(36) primary key, "
        "User_Sale_Man_ID varchar(36), Right_Module_ID varchar(36))",
        "create table Right_Module (Right_Module_ID varchar(36) primary key, Right_Module_Name "
        "varchar(50))",
        "create table Right_Group (Right_Group_ID varchar(36) primary key, Right_Module_ID "
        "varchar(36), Right_Class_ID varchar(36), Right_Group_RightType integer)",
        "create table Right_Class (Right_Class_ID varchar(36) primary key, Right_Class_Name "
        "varchar(50), Right_Class_CurCaption varchar(50))",
        "create table Right_QueryRight (Right_QueryRight_ID varchar(36) primary key, "
        "Right_Module_ID varchar(36), User_Sale_Man_ID varchar(36))",
        "create table User_Sale_Man (User_Sale_Man_ID varchar(36) primary key, "
        "User_Sale_Man_Name varchar(50))",
        QStringLiteral("insert into Right_UserRight values ('r1', '%1', 'g1')").arg(user()),
        "insert into Right_Class values ('c1', 'rotSale_Order', '销售订单')",
        "insert into Right_Group values ('x1', 'g1', 'c1', 3)",
        QStringLiteral("insert into User_Sale_Man values ('%1', '张三')").arg(user()),
        "insert into Product_Type values ('t1', '文具')",
        "insert into Product values ('p1', '钢笔', 12.5, 't1')",
        "insert into Product values ('p2', '铅笔', 1.5, 't1')",
        "insert into Product values ('p3', '橡皮', 0.8, 't1')",
        "insert into Customers values ('c1', '深圳市蓝海电子有限公司')",
        "insert into Customers values ('c2', '蓝海贸易')",
        "insert into Customers values ('c3', '北方机械')",
        "insert into Base_Cust_Area values ('a1', '中国', '广东', '深圳')",
        "insert into Sale_Order values ('XS0041')",
        "insert into Base_OrderPrefix values ('Sale_Order', 'XS', 'XS', 4)",
        "insert into DB_Info values ('i1', 'Sale_Order_ID', '订单编号', null, null)",
        "insert into DB_Info values ('i2', null, null, 'Customers', '客户')",
    };
    QSqlQuery q(db);
    for (const QString& s : statements) {
        // Statements run one by one and the first failure ends the set-up. The statement is logged
        // with the database's error, as the caller sees only false.
        if (!q.exec(s)) {
            qWarning() << s << q.lastError().text();
            return false;
        }
    }
    return true;
}

int TestLocalData::count(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    // A query that fails or returns no row gives -1. No count can equal that, so a broken query
    // fails the comparison instead of passing for zero.
    if (!q.exec(sql) || !q.next()) {
        return -1;
    }
    return q.value(0).toInt();
}

// The shared sequence for both databases; db is a second connection to the data the form uses. The
// Qt check macros only return from this method when they fail, so a caller goes on with its own
// steps afterwards.
void TestLocalData::exercise(TDM_ClientForm& form, QSqlDatabase db)
{
    QCOMPARE(form.RunMode, int(RunModeLocal));
    // The local parameter string has every feature digit set; telephony stays off.
    QVERIFY(!form.TelephonyOn);
    form.SetLoginState(user(), "张三", "男", "d1", "g1");
    // The group's entry has the value 3, which covers the first right asked for but not the
    // second.
    QVERIFY(form.UserHasRight(user(), "rotSale_Order", 0, 1));
    QVERIFY(!form.UserHasRight(user(), "rotSale_Order", 0, 2));
    QCOMPARE(form.fieldCaption("Sale_Order_ID"), QStringLiteral("订单编号"));
    QCOMPARE(form.CustomTableName().text(u"Customers"), QStringLiteral("客户"));

    TDM_UserForm* goods = form.module("DM_GoodsForm");
    DataSet* products = goods->addDataSet("pmx_Product");
    DataSet* types = goods->addDataSet("pmx_Product_Type");

    // Open with a condition, reopen with the kept request.
    form.OpenNamedQuery(*products, "pmx_Product", "Product_Price>=", {1});
    QCOMPARE(products->recordCount(), 2);
    // Changed behind the form's back: p3 now meets the condition too. The reopen finds three rows
    // only if it repeats the condition with its value against the current data.
    QSqlQuery(db).exec("update Product set Product_Price = 2 where Product_ID = 'p3'");
    form.ReopenDataSet(*products);
    QCOMPARE(products->recordCount(), 3);
    form.OpenNamedQuery(*types, "pmx_Product_Type");

    // A query that does not open leaves the data set closed; an unknown name is an error.
    DataSet broken;
    form.OpenNamedQuery(broken, "pmx_Broken");
    // A failing statement and an unknown name are treated differently: the first leaves the data
    // set closed without an exception, the second throws.
    QVERIFY(!broken.isActive());
    QVERIFY_THROWS_EXCEPTION(ClientError, form.OpenNamedQuery(broken, "pmx_Nope"));

    // Change: edit, insert, delete; all in one call.
    QVERIFY(products->locate(u"Product_ID", "p1"));
    products->edit();
    // The apostrophe shows that values reach the database intact, and the null price that an
    // emptied field is stored as null and not as zero.
    products->setValue(u"Product_Name", QStringLiteral("O'钢笔"));
    products->setNull(u"Product_Price");
    products->post();
    products->append();
    products->setValue(u"Product_ID", QStringLiteral("p4"));
    products->setValue(u"Product_Name", QStringLiteral("墨水"));
    products->post();
    QVERIFY(products->locate(u"Product_ID", "p2"));
    products->deleteRecord();
    types->append();
    types->setValue(u"Type_ID", QStringLiteral("t2"));
    types->setValue(u"Type_Name", QStringLiteral("纸张"));
    types->post();
    {
        DialogRecorder dialogs;
        // Sends one update, one insert and one delete for Product together with one insert for
        // Product_Type.
        QVERIFY(form.ApplyUpdates("Product,Product_Type", "Product_ID,Type_ID", {products, types}));
        QVERIFY(dialogs.shown.isEmpty());
    }
    QVERIFY(!products->hasChanges());
    // Three rows, plus p4, minus p2.
    QCOMPARE(count(db, "select count(*) from Product"), 3);
    QCOMPARE(count(db, "select count(*) from Product where Product_Name = 'O''钢笔' and "
                       "Product_Price is null"),
             1);
    QCOMPARE(count(db, "select count(*) from Product_Type"), 2);

    // A failure in the second table rolls the first back too, and the edits stay.
    QVERIFY(products->locate(u"Product_ID", "p3"));
    products->edit();
    products->setValue(u"Product_Name", QStringLiteral("白橡皮"));
    products->post();
    types->append();
    // The product change comes first in the lists, so it may already have been carried out when
    // this key is refused. Only a common transaction can take it back.
    types->setValue(u"Type_ID", QStringLiteral("t1")); // duplicate key
    types->setValue(u"Type_Name", QStringLiteral("重复"));
    types->post();
    {
        DialogRecorder dialogs;
        QVERIFY(
            !form.ApplyUpdates("Product,Product_Type", "Product_ID,Type_ID", {products, types}));
        QCOMPARE(dialogs.texts(DialogKind::Error).size(), 1);
    }
    // Counted over the other connection, which sees only what was committed.
    QCOMPARE(count(db, "select count(*) from Product where Product_Name = '白橡皮'"), 0);
    QVERIFY(products->hasChanges());
    QVERIFY(types->hasChanges());
    {
        // The quiet form gives the same refusal as text, for reporting once for many rows.
        DialogRecorder dialogs;
        // Nothing was cleared by the failure, so the same two changes are sent again and refused
        // again, this time without a dialog.
        const QString error =
            form.ApplyUpdatesQuiet("Product,Product_Type", "Product_ID,Type_ID", {products, types});
        QVERIFY(!error.isEmpty());
        QVERIFY(dialogs.texts(DialogKind::Error).isEmpty());
        QVERIFY(types->hasChanges());
    }
    // Drops the duplicate type and leaves the product change pending. The save that follows goes
    // through with changes in the first table only.
    types->cancelUpdates();
    QVERIFY(form.ApplyUpdates("Product,Product_Type", "Product_ID,Type_ID", {products, types}));
    QCOMPARE(count(db, "select count(*) from Product where Product_Name = '白橡皮'"), 1);

    // A name sent from outside that is not a table refuses the whole call.
    {
        DialogRecorder dialogs;
        products->edit();
        products->setValue(u"Product_Name", QStringLiteral("x"));
        products->post();
        QVERIFY(!form.ApplyUpdates("Product;drop table Product", "Product_ID", {products}));
        // The name is refused as a whole, with one dialog and a false result. Later counts on
        // Product would fail had the table been dropped.
        QCOMPARE(dialogs.texts(DialogKind::Error).size(), 1);
        // Discards the edit made for this refusal.
        products->cancelUpdates();
    }

    // Existence check and similar names.
    QCOMPARE(form.CheckExists("Product_ID", "p1", "Product", "Product_Name", {"墨水"}), 1);
    QCOMPARE(form.CheckExists("Product_ID", "p4", "Product", "Product_Name", {"墨水"}), 0);
    // The place name 深圳 is ignored in the comparison, because it is a city in Base_Cust_Area. What
    // is left still matches the stored name, although that one has 市 after the city. The report
    // lists ignored words separately.
    const QString report = form.FindSimilarNames("深圳蓝海电子有限公司", "Customers", "Cust_Name");
    QVERIFY2(report.startsWith(QStringLiteral("相似结果如下:\r\n深圳市蓝海电子有限公司\r\n")),
             qPrintable(report));
    QVERIFY(report.contains(QStringLiteral("被忽略的关键字如下:\r\n深圳\r\n")));

    // Deleting by key across tables and the next document number.
    QVERIFY(
        form.DeleteRowsByKey({"Product", "Product_Type"}, {"Type_ID", "Type_ID"}, {"t1", "t2"}));
    QCOMPARE(count(db, "select count(*) from Product"), 1); // p4 has no type
    // The second group removes t2 by its own value, so t1 remains even though its products are
    // gone.
    QCOMPARE(count(db, "select count(*) from Product_Type"), 1);
    DataSet maxOrder;
    maxOrder.setObjectName("pmx_GetMaxSale_Order_ID");
    // The stored maximum is XS0041 and the prefix row asks for four digits.
    QCOMPARE(form.NewDocumentNumber(maxOrder, "Sale_Order_ID", "Sale_Order"),
             QStringLiteral("XS0042"));
}

void TestLocalData::sqliteDataPath()
{
    QTemporaryDir dir;
    writeCatalogue(dir.path());
    {
        // The inner block ends the life of this handle. Removing a connection while a handle to it
        // exists makes Qt warn and leaves the handle unusable.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "setup");
        db.setDatabaseName(dir.filePath("UserData.dll"));
        QVERIFY(db.open());
        QVERIFY(createSchema(db));
        db.close();
    }
    QSqlDatabase::removeDatabase("setup");
    DialogRecorder dialogs;
    TDM_ClientForm form;
    QVERIFY(form.DataModuleCreate(dir.path()));
    // The database file beside the catalogue, with no server settings, selects the file database.
    QCOMPARE(form.DbKind, int(DbKindFile));
    QVERIFY(dialogs.shown.isEmpty());
    // A separate connection to the same file, so the checks read what was written to disk and not
    // what the form remembers.
    QSqlDatabase check = QSqlDatabase::addDatabase("QSQLITE", "check");
    check.setDatabaseName(dir.filePath("UserData.dll"));
    QVERIFY(check.open());
    exercise(form, check);
    check.close();
    // Replaces the handle with an empty one, which releases the connection before its name is
    // removed.
    check = QSqlDatabase();
    QSqlDatabase::removeDatabase("check");
}

void TestLocalData::sqliteBackupAndRestore()
{
    QTemporaryDir dir;
    writeCatalogue(dir.path());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "setup");
        db.setDatabaseName(dir.filePath("UserData.dll"));
        QVERIFY(db.open());
        QVERIFY(createSchema(db));
        db.close();
    }
    QSqlDatabase::removeDatabase("setup");
    DialogRecorder startDialogs;
    TDM_ClientForm form;
    QVERIFY(form.DataModuleCreate(dir.path()));
    QVERIFY(startDialogs.shown.isEmpty());
    // A name with a space and Chinese characters, so that the path has to pass through the backup
    // unharmed.
    const QString backup = dir.filePath("备份 1.bak");
    QVERIFY(form.BackupDatabase(backup));
    form.SetLoginState(user(), "张三", "男", "d1", "g1");
    // The three products all have type t1, so this empties the table after the backup was taken.
    QVERIFY(form.DeleteRowsByKey({"Product"}, {"Type_ID"}, {"t1"}));
    DataSet* products = form.module("DM_GoodsForm")->addDataSet("pmx_Product");
    form.OpenNamedQuery(*products, "pmx_Product");
    QCOMPARE(products->recordCount(), 0);
    QVERIFY(form.RestoreDatabase(backup));
    // The open data set still shows the empty result; the restored rows appear only after it is
    // reopened.
    form.ReopenDataSet(*products);
    QCOMPARE(products->recordCount(), 3);

    QFile junk(dir.filePath("junk.bak"));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    // Content that no database can read. The restore must refuse it and leave the current data in
    // place.
    junk.write("not a database");
    junk.close();
    QVERIFY(!form.RestoreDatabase(junk.fileName()));
    QCOMPARE(startDialogs.texts(DialogKind::Error).size(), 1);
    // Shows that the connection still works after the refused restore and that the three rows are
    // still there.
    form.ReopenDataSet(*products);
    QCOMPARE(products->recordCount(), 3);
}

void TestLocalData::sqliteCorruptFileEndsStartup()
{
    QTemporaryDir dir;
    writeCatalogue(dir.path());
    QFile file(dir.filePath("UserData.dll"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file exists, so start-up chooses the file database and fails only when it tries to use
    // it.
    file.write("this is not a database file at all");
    file.close();
    DialogRecorder dialogs;
    TDM_ClientForm form;
    QVERIFY(!form.DataModuleCreate(dir.path()));
    QCOMPARE(form.Tag, 2);
    QVERIFY(form.StartupFailed);
    const QStringList errors = dialogs.texts(DialogKind::Error);
    // One dialog for one failure, not one for each query that start-up would have run.
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors[0].startsWith(QStringLiteral("连接数据库出错，错误信息如下：\r'")));
}

// Gives an empty text both when the row is missing and when the query fails, so compare it only
// with non-empty names.
static QString typeName(QSqlDatabase db, const QString& id)
{
    QSqlQuery q(db);
    q.prepare("select Type_Name from Product_Type where Type_ID=?");
    q.addBindValue(id);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

void TestLocalData::postgresDataPath()
{
    KESTREL_REQUIRE_PG();
    // A database made for this test and dropped at its end. An earlier failed check returns before
    // that step.
    const QString database = TestPgCluster::createScratchDatabase("clientlocal");
    QVERIFY(!database.isEmpty());
    TestPgCluster::addConnection("pgcheck", database);
    {
        // This block and the inner one fix the order of release: the form goes first, then this
        // handle, then the connection name. PostgreSQL does not drop a database that still has
        // sessions.
        QSqlDatabase db = QSqlDatabase::database("pgcheck");
        QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
        QVERIFY(createSchema(db));

        QTemporaryDir dir;
        writeCatalogue(dir.path());
        LocalServerSettings settings;
        settings.host = TestPgCluster::host();
        settings.port = TestPgCluster::port();
        settings.databaseName = database;
        settings.userName = TestPgCluster::user();
        settings.password = TestPgCluster::password();
        // The settings file beside the catalogue makes start-up choose the server. It has to be
        // saved before the form starts.
        IniFile ini(dir.filePath(LocalServerSettings::fileName()));
        settings.write(ini);
        QVERIFY(ini.save());

        DialogRecorder dialogs;
        {
            TDM_ClientForm form;
            QVERIFY(form.DataModuleCreate(dir.path()));
            QCOMPARE(form.DbKind, int(DbKindServer));
            QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.allTexts().join('|')));
            exercise(form, db);

            // A restore first keeps a dump of the database it replaces.
            QVERIFY(QSqlQuery(db).exec("insert into Product_Type values ('tb', '备份前')"));
            const QString backup = dir.filePath("before.dump");
            // The dump holds the name 备份前; the update that follows makes the live data differ from
            // it.
            QVERIFY(form.BackupDatabase(backup));
            QVERIFY(
                QSqlQuery(db).exec("update Product_Type set Type_Name='之后' where Type_ID='tb'"));
            QVERIFY(form.RestoreDatabase(backup));
            // Read over the connection opened before the restore, so it also shows that the
            // restored data is visible there.
            QCOMPARE(typeName(db, "tb"), QStringLiteral("备份前"));
            // previousCopy belongs to the local service and not to the general interface, hence
            // the cast. It is valid because this form was started in local mode.
            const QString previous =
                static_cast<LocalDataService*>(form.dataService())->previousCopy();
            // The copy lies in the program's folder and is named after the database, a dot and a
            // further part.
            QVERIFY(previous.startsWith(dir.filePath(database) + "."));
            QVERIFY(QFileInfo(previous).size() > 0);
            QVERIFY(
                QSqlQuery(db).exec("update Product_Type set Type_Name='又改' where Type_ID='tb'"));
            // The copy was taken just before the first restore, when the name was 之后. Restoring it
            // brings back that state, neither the backup's 备份前 nor the later 又改.
            QVERIFY(form.RestoreDatabase(previous));
            QCOMPARE(typeName(db, "tb"), QStringLiteral("之后"));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("pgcheck");
    TestPgCluster::dropDatabase(database);
}

KESTREL_CLIENT_TEST_MAIN(TestLocalData)
#include "tst_LocalDataPg.moc"
