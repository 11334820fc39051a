// The import wizard's rules: the source pages' checks, the ODBC connection strings, the
// caption-to-column mapping and the lookup keys.
#include "LoadDataRules.h"

#include <QTest>

using Rules = LoadDataRules;
Q_DECLARE_METATYPE(LoadDataRules::SourceInput)

class tst_LoadDataRules : public QObject
{
    Q_OBJECT

private slots:
    void sourcePageChecks_data();
    void sourcePageChecks();
    void odbcValues_data();
    void odbcValues();
    void connectionStrings();
    void captionsToColumns();
    void lookupKeys_data();
    void lookupKeys();
    void startChecks();
    void resultText();
};

void tst_LoadDataRules::sourcePageChecks_data()
{
    QTest::addColumn<Rules::SourceInput>("input");
    QTest::addColumn<QString>("problem");
    Rules::SourceInput sql;
    sql.kind = Rules::SqlServer;
    sql.server = "localhost";
    sql.database = "crm";
    sql.user = "sa";
    sql.owner = "public";
    QTest::newRow("server complete") << sql << "";
    Rules::SourceInput noUser = sql;
    noUser.user.clear();
    QTest::newRow("no user") << noUser << "请输入用户名！";
    noUser.systemLogin = true;
    QTest::newRow("system login needs no user") << noUser << "";
    Rules::SourceInput noServer = sql;
    noServer.server.clear();
    QTest::newRow("no server") << noServer << "请选择服务器名！";
    Rules::SourceInput blankDb = sql;
    blankDb.database = "   ";
    QTest::newRow("database of blanks") << blankDb << "请输入数据库名称！";
    Rules::SourceInput noOwner = sql;
    noOwner.owner.clear();
    QTest::newRow("no owner") << noOwner << "请输入所有者名！";

    Rules::SourceInput oracle;
    oracle.kind = Rules::Oracle;
    oracle.user = "scott";
    oracle.owner = "SYS";
    QTest::newRow("oracle without service") << oracle << "请输入服务名！";

    Rules::SourceInput access;
    access.kind = Rules::Access;
    QTest::newRow("no access file") << access << "请选择Access文件！";
    access.file = "/nowhere/a.mdb";
    QTest::newRow("missing access file") << access << "文件'/nowhere/a.mdb'并不存在！请检查。";
    Rules::SourceInput excel;
    excel.kind = Rules::Excel;
    QTest::newRow("no workbook") << excel << "请选择Execl文件！";
    excel.file = "/exists.xls";
    QTest::newRow("workbook") << excel << "";
    Rules::SourceInput other;
    other.kind = Rules::Other;
    QTest::newRow("no connection string") << other << "请填写数据连接属性！";
}

void tst_LoadDataRules::sourcePageChecks()
{
    QFETCH(Rules::SourceInput, input);
    QFETCH(QString, problem);
    QCOMPARE(Rules::checkSourcePage(input,
                                    [](const QString& file) { return file.startsWith("/exists"); }),
             problem);
}

void tst_LoadDataRules::odbcValues_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << "scott" << "scott";
    QTest::newRow("inner blank") << "my db" << "my db";
    // A ";" would start another attribute: the value goes in braces.
    QTest::newRow("semicolon") << "pw;UID=admin" << "{pw;UID=admin}";
    QTest::newRow("closing brace doubled") << "a}b" << "{a}}b}";
    QTest::newRow("leading blank") << " x" << "{ x}";
}

void tst_LoadDataRules::odbcValues()
{
    QFETCH(QString, value);
    QFETCH(QString, written);
    QCOMPARE(Rules::odbcValue(value), written);
}

void tst_LoadDataRules::connectionStrings()
{
    QCOMPARE(Rules::oracleConnection("Oracle", "scott", "ti;ger", "orcl"),
             QString("DRIVER=Oracle;UID=scott;PWD={ti;ger};SERVER=orcl;"));
    QCOMPARE(Rules::accessConnection("MDBTools", "/data/a.mdb", ""),
             QString("DRIVER=MDBTools;DBQ=/data/a.mdb;"));
    QCOMPARE(Rules::accessConnection("MDBTools", "/data/a.mdb", "s}e"),
             QString("DRIVER=MDBTools;DBQ=/data/a.mdb;PWD={s}}e};"));
}

void tst_LoadDataRules::captionsToColumns()
{
    // Two targets share a caption: the order name, phone, ..., the lookups, then back,
    // decides which column it is.
    const auto field = [](const QString& name) {
        return name == "Cust_Back" ? QString("等级") : name;
    };
    const auto table = [](const QString& name) {
        return name == "Base_Cust_Rate" ? QString("等级") : name;
    };
    const QList<Rules::Target> targets = Rules::customerTargets(field, table);
    QCOMPARE(targets.size(), 19);
    QCOMPARE(targets.at(8).caption, QString("等级")); // Cust_Back in grid order
    QCOMPARE(Rules::customerColumnOf("等级", targets), QString("Base_Cust_Rate_ID"));
    QCOMPARE(Rules::customerColumnOf("Cust_TaxNo", targets), QString("Cust_TaxNo"));
    QCOMPARE(Rules::customerColumnOf("不存在", targets), QString());
    QCOMPARE(targets.at(17).lookupName, QString("Base_Cust_Area_City"));

    const QList<Rules::MappingRow> rows =
        Rules::initialMapping(targets, {"Cust_Name", "等级", "其它"});
    QCOMPARE(rows.at(0).source, QString("Cust_Name"));
    QCOMPARE(rows.at(1).source, QString());
    QCOMPARE(rows.at(12).source, QString("等级"));
}

void tst_LoadDataRules::lookupKeys_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("known");
    QTest::addColumn<bool>("undecidedRow");
    QTest::addColumn<QString>("key");
    QTest::newRow("found") << "重要" << true << true << "R1";
    QTest::newRow("unknown name: undecided") << "VIP" << true << true << "R0";
    QTest::newRow("unknown name, no undecided row") << "VIP" << true << false << "-1";
    QTest::newRow("column not in the source") << "重要" << false << true << "R0";
}

void tst_LoadDataRules::lookupKeys()
{
    QFETCH(QString, value);
    QFETCH(bool, known);
    QFETCH(bool, undecidedRow);
    QFETCH(QString, key);
    QCOMPARE(Rules::lookupValue(value, known,
                                [&](const QString& name) {
                                    if (name == "重要")
                                        return QString("R1");
                                    if (name == "未确定" && undecidedRow)
                                        return QString("R0");
                                    return QString();
                                }),
             key);
}

void tst_LoadDataRules::startChecks()
{
    const QStringList columns{"名称", "电话"};
    QCOMPARE(Rules::checkStart("", "客户名称", columns, "张三"),
             QString("请选择客户信息中[客户名称]的源字段！"));
    QCOMPARE(Rules::checkStart("别的", "客户名称", columns, "张三"),
             QString("请选择客户信息中[客户名称]的源字段！"));
    QCOMPARE(Rules::checkStart("名称", "客户名称", columns, ""), QString("请选择所属人员！"));
    QCOMPARE(Rules::checkStart("名称", "客户名称", columns, "张三"), QString());
}

void tst_LoadDataRules::resultText()
{
    QCOMPARE(Rules::resultText({"甲", "乙"}, {"丙"}),
             QString("甲\n乙\n上述客户在系统中已经存在，所以无法导入上述客户的资料!\n\n成功导入数据！"
                     "\n\n但下列客户在导入时出现错误，所以无法导入下列客户的资料：\n丙"));
    QCOMPARE(Rules::resultText({}, {}), QString("\n成功导入数据！"));
    QCOMPARE(Rules::progressText(20, 3), QString("共有20笔, 系统正在处理第3笔。 请稍等..."));
}

QTEST_APPLESS_MAIN(tst_LoadDataRules)
#include "tst_LoadDataRules.moc"
