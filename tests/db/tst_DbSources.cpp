/*
 * Checks the helpers that turn the SQL sources into something the installer can run, and then the
 * built-in sources themselves. Most slots are table-driven: a _data slot lists small inputs with
 * the expected result, and its partner runs one helper on them. The helpers split scripts into
 * statements, adapt them to a dialect, replace seed-key marks by keys and read captions out of
 * schema comments. The last two slots apply the schema model and an ordering check to the real
 * sources, so they fail when a source file breaks a rule the small inputs only illustrate.
 */
#include <DbSources.h>
#include <SchemaModel.h>
#include <SecretColumns.h>
#include <SeedKeys.h>
#include <SqlScript.h>

#include <QtTest>

// The plain-SQL side of the sources: statement splitting, the dialect
// rewrite, seed keys and the caption model of the schema.
class TestDbSources : public QObject
{
    Q_OBJECT

private slots:
    void statements_data();
    void statements();
    void forDialect_data();
    void forDialect();
    void seedKeys_data();
    void seedKeys();
    void seedKeysAreStable();
    void schemaModel_data();
    void schemaModel();
    void builtInSchemaIsCaptioned();
    void builtInSourcesArePresent();
};

void TestDbSources::statements_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("two") << "create table a (x int);\ncreate table b (y int);"
                         << QStringList{"create table a (x int)", "create table b (y int)"};
    // A comment goes up to its line end, but the line break and the blank before it stay, which is
    // why the expected text has "( " followed by a new line.
    QTest::newRow("comments dropped") << "-- head\ncreate table a ( -- 表\n x int -- 字段\n);"
                                      << QStringList{"create table a ( \n x int \n)"};
    // Neither the semicolon nor the two dashes count inside a literal, and the doubled quote does
    // not end it.
    QTest::newRow("semicolon in literal")
        << "insert into t values ('a;b', 'it''s; -- no comment');"
        << QStringList{"insert into t values ('a;b', 'it''s; -- no comment')"};
    QTest::newRow("no trailing semicolon") << "select 1" << QStringList{"select 1"};
    // Pieces that are empty once comments are gone yield no statement at all.
    QTest::newRow("blank statements") << " ;\n;\n -- only a comment\n" << QStringList{};
}

void TestDbSources::statements()
{
    QFETCH(QString, script);
    QFETCH(QStringList, expected);
    QCOMPARE(SqlScript::statements(script), expected);
}

void TestDbSources::forDialect_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("postgres");
    QTest::newRow("blob") << "create table d (x BLOB, y blob)"
                          << "create table d (x bytea, y bytea)";
    // Only the whole word is a type: the underscore makes BLOB_Size one name, which must stay.
    QTest::newRow("word inside a name") << "create table d (BLOB_Size integer)"
                                        << "create table d (BLOB_Size integer)";
    QTest::newRow("other types") << "create table d (x varchar(50), y double precision)"
                                 << "create table d (x varchar(50), y double precision)";
}

void TestDbSources::forDialect()
{
    QFETCH(QString, statement);
    QFETCH(QString, postgres);
    QCOMPARE(SqlScript::forDialect(statement, SqlDialect::Postgres), postgres);
    // The sources are written in the SQLite form, so for that dialect the text has to come back
    // untouched.
    QCOMPARE(SqlScript::forDialect(statement, SqlDialect::Sqlite), statement);
}

void TestDbSources::seedKeys_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // "!" for a failure
    const QString a = SeedKeys::keyFor("User/a");
    QTest::newRow("none") << "insert into t values (1)"
                          << "insert into t values (1)";
    QTest::newRow("one") << "('{{id:User/a}}')"
                         << "('" + a + "')";
    // Blanks around the name do not count, and a name gives the same key wherever it appears.
    // References between seed rows depend on this.
    QTest::newRow("twice, spaced") << "{{id:User/a}},{{id: User/a }}" << a + "," + a;
    QTest::newRow("unclosed") << "('{{id:User/a')"
                              << "!";
    // A mark has to close on the line it opens on, even if the braces do follow later.
    QTest::newRow("closed on a later line") << "'{{id:User/a\n}}'"
                                            << "!";
    QTest::newRow("empty name") << "'{{id: }}'"
                                << "!";
}

void TestDbSources::seedKeys()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QString resolved, error;
    const bool ok = SeedKeys::resolve(text, &resolved, &error);
    // One comparison covers both directions: a row marked "!" must fail, and another row must not.
    // A failure also has to explain itself.
    QCOMPARE(ok, expected != QLatin1String("!"));
    if (ok)
        QCOMPARE(resolved, expected);
    else
        QVERIFY(!error.isEmpty());
}

void TestDbSources::seedKeysAreStable()
{
    const QString key = SeedKeys::keyFor(QStringLiteral("User_Sale_Man/系统管理员"));
    // 36 characters is a UUID in text form without braces: 32 hexadecimal digits and 4 dashes.
    QCOMPARE(key.size(), 36);
    QCOMPARE(key, key.toUpper());
    QVERIFY(!key.contains(QLatin1Char('{')));
    // The key depends on the name alone, so tests and seed files can compute it separately and
    // still meet.
    QCOMPARE(SeedKeys::keyFor(QStringLiteral("User_Sale_Man/系统管理员")), key);
    QVERIFY(SeedKeys::keyFor(QStringLiteral("User_Sale_Man/回收客户")) != key);
}

void TestDbSources::schemaModel_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("summary"); // table:caption[field=caption,...] or "!" + error part
    // U_ID has no comment and gets an empty caption. Its REFERENCES line continues the column
    // instead of starting a new one, and the index statement adds nothing.
    QTest::newRow("captions")
        << "CREATE TABLE T ( -- 表\n  T_ID varchar(50) NOT NULL PRIMARY KEY, -- 编号\n"
           "  U_ID varchar(50)\n    REFERENCES U (U_ID) DEFERRABLE INITIALLY DEFERRED,\n"
           "  T_Memo text -- 备注\n);\nCREATE INDEX T_U ON T (U_ID);"
        << "T:表[T_ID=编号,U_ID=,T_Memo=备注]";
    QTest::newRow("table constraint skipped")
        << "create table T ( -- 表\n a int, -- 甲\n b int, -- 乙\n PRIMARY KEY (a, b)\n);"
        << "T:表[a=甲,b=乙]";
    // The [secret] mark is cut from the caption and kept as a flag, which the summary shows as a
    // star.
    QTest::newRow("secret mark")
        << "CREATE TABLE T ( -- 表\n a int, -- 甲\n a_pw varchar(9) -- 密码 [secret]\n);"
        << "T:表[a=甲,a_pw=密码*]";
    QTest::newRow("table without caption") << "CREATE TABLE T (\n a int -- 甲\n);"
                                           << "!has no caption";
    // T and t clash because table names are compared without regard to case.
    QTest::newRow("table twice") << "CREATE TABLE T ( -- 表\n a int -- 甲\n);\n"
                                    "CREATE TABLE t ( -- 表\n b int -- 乙\n);"
                                 << "!defined twice";
    // A caption belongs to a field name across the whole schema, so a in T and A in U count as the
    // same field.
    QTest::newRow("field captioned twice") << "CREATE TABLE T ( -- 表\n a int -- 甲\n);\n"
                                              "CREATE TABLE U ( -- 表\n A int -- 甲\n);"
                                           << "!captioned in T";
    QTest::newRow("not closed") << "CREATE TABLE T ( -- 表\n a int -- 甲\n"
                                << "!not closed";
}

void TestDbSources::schemaModel()
{
    QFETCH(QString, source);
    QFETCH(QString, summary);
    QList<SchemaTable> tables;
    QString error;
    const bool ok = SchemaModel::parse({{"t.sql", source}}, &tables, &error);
    // For a failing row the rest of the summary is a part of the message, and the message must
    // start with the file's name.
    if (summary.startsWith(QLatin1Char('!'))) {
        QVERIFY(!ok);
        QVERIFY2(error.contains(summary.mid(1)), qPrintable(error));
        QVERIFY(error.startsWith(QLatin1String("t.sql:")));
        return;
    }
    QVERIFY2(ok, qPrintable(error));
    QCOMPARE(tables.size(), 1);
    QStringList fields;
    for (const SchemaColumn& c : tables.first().columns)
        fields << c.name + QLatin1Char('=') + c.caption + (c.secret ? "*" : "");
    QCOMPARE(QStringLiteral("%1:%2[%3]")
                 .arg(tables.first().name, tables.first().caption, fields.join(QLatin1Char(','))),
             summary);
}

void TestDbSources::builtInSchemaIsCaptioned()
{
    QList<SchemaTable> tables;
    QString error;
    QVERIFY2(SchemaModel::parse(DbSources::schema(), &tables, &error), qPrintable(error));
    // A lower bound, so that new tables do not break the test while a lost part of the schema
    // does.
    QVERIFY(tables.size() >= 69);
    QCOMPARE(SchemaModel::uncaptionedColumns(tables), QStringList());
    // The passwords stay on the server: the operators' hashes, the mail passwords and the
    // SMS and fax service passwords.
    QCOMPARE(
        SecretColumns::names(),
        QStringList({"mail_proxyconfig_password", "mail_receiveconfig_password",
                     "mail_sendconfig_password", "node_password", "right_userright_password"}));
    // The names are listed in lower case, but a lookup must succeed in any spelling such as this
    // one.
    QVERIFY(SecretColumns::contains(u"Node_Password"));
}

void TestDbSources::builtInSourcesArePresent()
{
    for (const auto& list : {DbSources::schema(), DbSources::seed(), DbSources::queries()}) {
        QVERIFY(!list.isEmpty());
        // The strict comparison demands sorted names and rules out duplicates at the same time.
        for (int i = 1; i < list.size(); ++i)
            QVERIFY(list.at(i - 1).name < list.at(i).name);
    }
}

QTEST_GUILESS_MAIN(TestDbSources)
#include "tst_DbSources.moc"
