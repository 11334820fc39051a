// The import wizard's rules: the source pages' checks, the ODBC connection strings, the
// caption-to-column mapping and the lookup keys.
#include "LoadDataRules.h"

#include <QTest>

using Rules = LoadDataRules;
// Lets a whole SourceInput travel through the test table as one cell, which QFETCH later reads
// back by its type.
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
    void datesAndLengths_data();
    void datesAndLengths();
    void odbcDriverChoices();
};

// The rows copy one complete SQL Server input and spoil a single field, so a wrong message points
// at one check. A new SQL Server row should start from sql as well, or an earlier check may answer
// first.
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
    // The user stays empty here; the flag alone turns the refusal of the row above into an
    // accepted input.
    noUser.systemLogin = true;
    QTest::newRow("system login needs no user") << noUser << "";
    Rules::SourceInput noServer = sql;
    noServer.server.clear();
    QTest::newRow("no server") << noServer << "请选择服务器名！";
    Rules::SourceInput blankDb = sql;
    // Three blanks must count as no name at all, so a plain test for an empty string would not do.
    blankDb.database = "   ";
    QTest::newRow("database of blanks") << blankDb << "请输入数据库名称！";
    Rules::SourceInput noOwner = sql;
    noOwner.owner.clear();
    QTest::newRow("no owner") << noOwner << "请输入所有者名！";

    // User and owner are filled in, so what is reported is the service name. The same empty field
    // on a SQL Server input asks for a server name instead.
    Rules::SourceInput oracle;
    oracle.kind = Rules::Oracle;
    oracle.user = "scott";
    oracle.owner = "SYS";
    QTest::newRow("oracle without service") << oracle << "请输入服务名！";

    Rules::SourceInput access;
    access.kind = Rules::Access;
    QTest::newRow("no access file") << access << "请选择Access文件！";
    // This path does not begin with "/exists", so the test's file check calls it missing, and the
    // message must quote the path as given.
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
    // The file check is passed in, so the result does not depend on the machine's disk: a path
    // exists when it starts with "/exists".
    QCOMPARE(Rules::checkSourcePage(input,
                                    [](const QString& file) { return file.startsWith("/exists"); }),
             problem);
}

// A value is written bare where it can be read back unchanged, and in braces otherwise. A blank
// inside the value does not call for braces.
void tst_LoadDataRules::odbcValues_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << "scott"
                           << "scott";
    QTest::newRow("inner blank") << "my db"
                                 << "my db";
    // A ";" would start another attribute: the value goes in braces.
    QTest::newRow("semicolon") << "pw;UID=admin"
                               << "{pw;UID=admin}";
    // Inside braces a single "}" would end the value early, so it is doubled: a}b becomes a}}b
    // and, with the outer braces, {a}}b}.
    QTest::newRow("closing brace doubled") << "a}b"
                                           << "{a}}b}";
    // Unlike the inner blank of "my db", a blank at the start needs braces to remain part of the
    // value.
    QTest::newRow("leading blank") << " x"
                                   << "{ x}";
}

void tst_LoadDataRules::odbcValues()
{
    QFETCH(QString, value);
    QFETCH(QString, written);
    QCOMPARE(Rules::odbcValue(value), written);
}

// The strings are compared whole, so the order of the attributes and the closing semicolon count
// too.
void tst_LoadDataRules::connectionStrings()
{
    QCOMPARE(Rules::oracleConnection("Oracle", "scott", "ti;ger", "orcl"),
             QString("DRIVER=Oracle;UID=scott;PWD={ti;ger};SERVER=orcl;"));
    // An empty Access password leaves the PWD attribute out; the next case shows it appear once
    // there is one.
    QCOMPARE(Rules::accessConnection("MDBTools", "/data/a.mdb", ""),
             QString("DRIVER=MDBTools;DBQ=/data/a.mdb;"));
    QCOMPARE(Rules::accessConnection("MDBTools", "/data/a.mdb", "s}e"),
             QString("DRIVER=MDBTools;DBQ=/data/a.mdb;PWD={s}}e};"));
    // The server text is split at its comma: "db1.local,1433" gives SERVER=db1.local and
    // PORT=1433. The blanks around the database name are dropped, and the password is braced
    // because of its semicolon.
    QCOMPARE(Rules::sqlServerConnection("FreeTDS", "db1.local,1433", " 客户库 ", "sa", "p;w"),
             QString("DRIVER=FreeTDS;SERVER=db1.local;PORT=1433;DATABASE=客户库;UID=sa;"
                     "PWD={p;w};ClientCharset=UTF-8;"));
    // Without a comma no PORT is written. An empty password is still written as "PWD=;" here, in
    // contrast to the Access string.
    QCOMPARE(Rules::sqlServerConnection("FreeTDS", "db1", "crm", "sa", ""),
             QString("DRIVER=FreeTDS;SERVER=db1;DATABASE=crm;UID=sa;PWD=;ClientCharset=UTF-8;"));
}

void tst_LoadDataRules::captionsToColumns()
{
    // Two targets share a caption: the order name, phone, ..., the lookups, then back,
    // decides which column it is.
    const auto field = [](const QString& name) {
        // Only Cust_Back gets a different caption here; other fields answer with their own column
        // name, which lets the test look them up by that name.
        return name == "Cust_Back" ? QString("等级") : name;
    };
    const auto table = [](const QString& name) {
        return name == "Base_Cust_Rate" ? QString("等级") : name;
    };
    // The captions come from the two callbacks, so Cust_Back and the rate lookup both end up as
    // "等级" and compete for it.
    const QList<Rules::Target> targets = Rules::customerTargets(field, table);
    QCOMPARE(targets.size(), 19);
    QCOMPARE(targets.at(8).caption, QString("等级")); // Cust_Back in grid order
    // Cust_Back stands at index 8 in the grid, yet the lookup wins, because lookups are searched
    // before it. Taking the first match in grid order would return the wrong column.
    QCOMPARE(Rules::customerColumnOf("等级", targets), QString("Base_Cust_Rate_ID"));
    QCOMPARE(Rules::customerColumnOf("Cust_TaxNo", targets), QString("Cust_TaxNo"));
    QCOMPARE(Rules::customerColumnOf("不存在", targets), QString());
    QCOMPARE(targets.at(17).lookupName, QString("Base_Cust_Area_City"));

    // A row is filled in advance when a source column has the same name as its caption. Row 1
    // finds no such column and stays empty; row 12 takes "等级".
    const QList<Rules::MappingRow> rows =
        Rules::initialMapping(targets, {"Cust_Name", "等级", "其它"});
    QCOMPARE(rows.at(0).source, QString("Cust_Name"));
    QCOMPARE(rows.at(1).source, QString());
    QCOMPARE(rows.at(12).source, QString("等级"));
}

// The table covers the fallbacks in order: the key of the name itself, then the key of the "未确定"
// row, then "-1".
void tst_LoadDataRules::lookupKeys_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("known");
    QTest::addColumn<bool>("undecidedRow");
    QTest::addColumn<QString>("key");
    QTest::newRow("found") << "重要" << true << true << "R1";
    QTest::newRow("unknown name: undecided") << "VIP" << true << true << "R0";
    // With neither "VIP" nor "未确定" to be found, the result is the text "-1" and not an empty key.
    QTest::newRow("unknown name, no undecided row") << "VIP" << true << false << "-1";
    // "重要" would give R1, but the source has no such column, so the value is ignored and the
    // undecided row is used.
    QTest::newRow("column not in the source") << "重要" << false << true << "R0";
}

void tst_LoadDataRules::lookupKeys()
{
    QFETCH(QString, value);
    QFETCH(bool, known);
    QFETCH(bool, undecidedRow);
    QFETCH(QString, key);
    // The callback plays the lookup table and answers an empty string for a name it does not hold,
    // which is what sends lookupValue on to its fallback.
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

// The source column of the name is checked before the person. An empty result means the import may
// start.
void tst_LoadDataRules::startChecks()
{
    const QStringList columns{"名称", "电话"};
    QCOMPARE(Rules::checkStart("", "客户名称", columns, "张三"),
             QString("请选择客户信息中[客户名称]的源字段！"));
    // A column that is not among the source's columns is refused with the same message as no
    // column at all.
    QCOMPARE(Rules::checkStart("别的", "客户名称", columns, "张三"),
             QString("请选择客户信息中[客户名称]的源字段！"));
    QCOMPARE(Rules::checkStart("名称", "客户名称", columns, ""), QString("请选择所属人员！"));
    QCOMPARE(Rules::checkStart("名称", "客户名称", columns, "张三"), QString());
}

void tst_LoadDataRules::resultText()
{
    // The four counts are rows read, imported, rejected and duplicate, and here they add up: 10 =
    // 5 + 3 + 2. The rejected row 4 has no name, so its line goes without the brackets that row 7
    // shows around "丁".
    QCOMPARE(
        Rules::resultText({"甲", "乙"}, {"丙"}, {{4, "", "客户名称为空"}, {7, "丁", "x"}},
                          {10, 5, 3, 2}),
        QString("甲\n乙\n上述客户在系统中已经存在，所以无法导入上述客户的资料!\n\n成功导入数据！"
                "\n共读取10行，导入5行，拒绝3行，重复2行。\n\n下列行没有导入：\n"
                "第4行：客户名称为空\n第7行（丁）：x"
                "\n\n但下列客户在导入时出现错误，所以无法导入下列客户的资料：\n丙"));
    // Empty lists drop their whole sections. The line break before the success text and the line
    // of counts remain, with zeros.
    QCOMPARE(Rules::resultText({}, {}, {}, {}),
             QString("\n成功导入数据！\n共读取0行，导入0行，拒绝0行，重复0行。"));
    QCOMPARE(Rules::progressText(20, 3), QString("共有20笔, 系统正在处理第3笔。 请稍等..."));
}

// A row gives the column, the text read, the value to store and the message. A refused text stores
// nothing, so stored and problem are never both filled.
void tst_LoadDataRules::datesAndLengths_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("problem");
    QTest::newRow("date as stored") << "Cust_RegTime"
                                    << "2026-03-05"
                                    << "2026-03-05"
                                    << "";
    // Month and day without leading zeros are accepted and padded, so 2026/3/5 is stored as
    // 2026-03-05.
    QTest::newRow("date with slashes") << "Cust_RegTime"
                                       << "2026/3/5"
                                       << "2026-03-05"
                                       << "";
    QTest::newRow("date with dots") << "Cust_RegTime"
                                    << "2026.12.31"
                                    << "2026-12-31"
                                    << "";
    QTest::newRow("date in digits") << "Cust_RegTime"
                                    << "20260305"
                                    << "2026-03-05"
                                    << "";
    // The column keeps a date only, so the time of day is cut off without a message.
    QTest::newRow("date and time") << "Cust_RegTime"
                                   << "2026-03-05 08:30:00"
                                   << "2026-03-05"
                                   << "";
    // An empty date is no error: it stays empty, unlike a word that cannot be read as a date.
    QTest::newRow("empty date") << "Cust_RegTime"
                                << ""
                                << ""
                                << "";
    QTest::newRow("word for a date") << "Cust_RegTime"
                                     << "昨天"
                                     << ""
                                     << "登记“昨天”不是有效的日期";
    QTest::newRow("month 13") << "Cust_RegTime"
                              << "2026-13-45"
                              << ""
                              << "登记“2026-13-45”不是有效的日期";
    // The text has the right form, but the day does not exist. It must be refused and not rolled
    // over into March.
    QTest::newRow("30 February") << "Cust_RegTime"
                                 << "2026-02-30"
                                 << ""
                                 << "登记“2026-02-30”不是有效的日期";
    // The limit itself is allowed. Length is counted in characters, since 200 of these take 600
    // bytes in UTF-8.
    QTest::newRow("name at its length")
        << "Cust_Name" << QString(200, u'名') << QString(200, u'名') << "";
    // One character more is refused with the actual count in the message, and the text is not cut
    // down to fit.
    QTest::newRow("name too long") << "Cust_Name" << QString(201, u'名') << ""
                                   << "登记超过200个字符（有201个）";
    QTest::newRow("post code too long") << "Cust_PostCode" << QString(21, u'1') << ""
                                        << "登记超过20个字符（有21个）";
    QTest::newRow("memo has no limit")
        << "Cust_Memo" << QString(5000, u'记') << QString(5000, u'记') << "";
}

void tst_LoadDataRules::datesAndLengths()
{
    QFETCH(QString, column);
    QFETCH(QString, text);
    QFETCH(QString, stored);
    QFETCH(QString, problem);
    QString found;
    // The caption is passed in because the message begins with it. On success the message stays
    // empty, which the next line checks.
    QCOMPARE(Rules::columnValue(column, QStringLiteral("登记"), text, &found), stored);
    QCOMPARE(found, problem);
}

void tst_LoadDataRules::odbcDriverChoices()
{
    // The ANSI driver comes first on purpose: the Unicode driver has to move to the front and the
    // ANSI one to the end, while the two entries between them keep their order.
    const QStringList choices{"DRIVER={PostgreSQL ANSI};", "DRIVER={MDBTools};",
                              "DRIVER={PostgreSQL Unicode};", "DSN=crm;"};
    QCOMPARE(Rules::preferUnicodeDrivers(choices),
             (QStringList{"DRIVER={PostgreSQL Unicode};", "DRIVER={MDBTools};", "DSN=crm;",
                          "DRIVER={PostgreSQL ANSI};"}));
    QVERIFY(Rules::ansiDriverNote("DRIVER={PostgreSQL Unicode};SERVER=x;").isEmpty());
    QVERIFY(Rules::ansiDriverNote("DRIVER={PostgreSQL ANSI};SERVER=x;").contains("Unicode"));
    // The string holds a full-width blank followed by an ordinary one, and both count as blank.
    // Blanks around a real character do not make the name blank.
    QVERIFY(Rules::isBlankName(QStringLiteral("　 ")));
    QVERIFY(!Rules::isBlankName(QStringLiteral(" 甲 ")));
}

// No application object is created: the rules under test work on plain values and need neither an
// event loop nor a screen.
QTEST_APPLESS_MAIN(tst_LoadDataRules)
#include "tst_LoadDataRules.moc"
