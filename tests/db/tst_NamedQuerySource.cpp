/*
 * Checks how named queries travel from commented SQL text to the catalogue file and back.
 * NamedQuerySource::parse turns source text into NamedQuery records, and the first slots feed it
 * small sources, good and bad, and compare summaries, messages or positions. Further slots cover
 * the compact mark text, which is what the catalogue file stores in its columns, and
 * QueryCatalogueFile's writing and reading of that file. Between them, a few slots parse the
 * built-in sources and hold them to rules on their names, their conditions and what may be read
 * before login. The slots share no state, so each builds its own queries.
 */
#include <DbSources.h>
#include <NamedQuerySource.h>
#include <QueryCatalogueFile.h>

#include <DataSet.h>

#include <QFile>
#include <QTemporaryDir>

#include <QtTest>

// The reader of the named-query sources and the built-in catalogue sources.
class TestNamedQuerySource : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void errors_data();
    void errors();
    void errorsNameTheirFileAndLine();
    void duplicateAcrossFiles();
    void markTextRoundTrip();
    void rawFormAndQualifiedMarks();
    void markTextRejects_data();
    void markTextRejects();
    void builtInSourcesParse();
    void lookupQueriesArePresent();
    void beforeLoginQueries();
    void catalogueFileRoundTrip();
    void catalogueFileFields();
    void catalogueFileRejects_data();
    void catalogueFileRejects();
    void catalogueFileWithoutRawForms();
};

namespace {
// One line per query: name|query|memo|before-login|session|raw|samples
QString summary(const NamedQuery& q)
{
    // Leaves out the own-secrets flag and the raw forms; rawFormAndQualifiedMarks and
    // catalogueFileRoundTrip check those directly.
    QStringList samples;
    for (auto it = q.samples.cbegin(); it != q.samples.cend(); ++it)
        samples << it.key() + QLatin1Char('=') + it.value();
    return QStringList{q.name,
                       q.query,
                       q.memo,
                       q.beforeLogin ? "yes" : "no",
                       NamedQuerySource::sessionParamsText(q),
                       NamedQuerySource::rawIdentifiersText(q),
                       samples.join(QLatin1Char(';'))}
        .join(QLatin1Char('|'));
}
} // namespace

// Expected strings follow the order of summary(), so a run of bars stands for empty parts:
// "||no|||" means no SQLite text, not before login, and no session, raw or sample marks.
void TestNamedQuerySource::parse_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("expected");
    // The @where line is ordinary query text to the reader and stays in place; only the line break
    // at the end is dropped.
    QTest::newRow("plain") << "-- name: pmx_A\nselect a from A\n@where\n"
                           << QStringList{"pmx_A|select a from A\n@where||no|||"};
    // Comments vanish wherever they stand: ahead of the first name, in a header, within the text,
    // or just before the next name.
    QTest::newRow("two queries, comments dropped")
        << "-- File comment\n\n-- name: pmx_A\n-- what A is\nselect a\n-- inner note\nfrom A\n\n"
           "-- The next one.\n-- name: wkt_B\nselect b from B\n"
        << QStringList{"pmx_A|select a\nfrom A||no|||", "wkt_B|select b from B||no|||"};
    // Lines after the sqlite mark go to the memo, the lines before it to the query.
    QTest::newRow("sqlite text") << "-- name: qel_C\nselect x || y\n-- sqlite:\nselect x + y\n"
                                 << QStringList{"qel_C|select x || y|select x + y|no|||"};
    // Blanks around the equals sign and the commas are dropped, while the sample keeps its quotes
    // as written.
    QTest::newRow("marks")
        << "-- name: pmx_D\n-- before-login\n-- session: @Right_Module_ID = right_group\n"
           "-- session: @Sale_Man_ID = user_id\n-- raw: &TableName = Sale_Order, Stock_Order\n"
           "-- sample: @Day = '2026-01-01'\n"
           "select * from &TableName where g = @Right_Module_ID and u = @Sale_Man_ID "
           "and d = @Day\n"
        << QStringList{"pmx_D|select * from &TableName where g = @Right_Module_ID and u = "
                       "@Sale_Man_ID and d = @Day||yes|@Right_Module_ID=right_group;@Sale_Man_ID="
                       "user_id|&TableName=Sale_Order,Stock_Order|@Day='2026-01-01'"};
    // A marked slot has to occur in one of the two texts, not in both; @U is found only in the
    // second.
    QTest::newRow("mark slot used only in sqlite text")
        << "-- name: pmx_E\n-- session: @U = user_name\nselect 1\n-- sqlite:\nselect @U\n"
        << QStringList{"pmx_E|select 1|select @U|no|@U=user_name||"};
    // Prose with a colon must pass, whereas "sesion: @U = user_id" in errors_data is refused as a
    // misspelt mark. A change to the reader's typo check has to satisfy both rows.
    QTest::newRow("comment in header that looks like prose")
        << "-- name: pmx_F\n-- Note: the rows of one group.\n-- rows of it: all\nselect 1\n"
        << QStringList{"pmx_F|select 1||no|||"};
}

void TestNamedQuerySource::parse()
{
    QFETCH(QString, source);
    QFETCH(QStringList, expected);
    QList<NamedQuery> queries;
    QString error;
    QVERIFY2(NamedQuerySource::parse({{"q.sql", source}}, &queries, &error), qPrintable(error));
    QStringList got;
    for (const NamedQuery& q : queries)
        got << summary(q);
    // Comparing whole lists also checks the number and the order of the queries.
    QCOMPARE(got, expected);
}

void TestNamedQuerySource::errors_data()
{
    QTest::addColumn<QString>("source");
    // A part of the message is enough, so the wording around it may change freely.
    QTest::addColumn<QString>("message");
    QTest::newRow("text before a name") << "select 1\n-- name: A\nselect 2"
                                        << "before the first";
    QTest::newRow("bad name") << "-- name: pmx-A\nselect 1"
                              << "not a valid query name";
    QTest::newRow("empty name") << "-- name:\nselect 1"
                                << "not a valid query name";
    QTest::newRow("twice") << "-- name: A\nselect 1\n-- name: A\nselect 2"
                           << "defined twice";
    // The before-login mark belongs to the header, so A is still without text when the next name
    // begins.
    QTest::newRow("no text") << "-- name: A\n-- before-login\n\n-- name: B\nselect 1"
                             << "has no SQL text";
    QTest::newRow("empty sqlite text") << "-- name: A\nselect 1\n-- sqlite:\n"
                                       << "empty SQLite text";
    QTest::newRow("second sqlite line") << "-- name: A\nselect 1\n-- sqlite:\nselect 2\n"
                                           "-- sqlite:\nselect 3"
                                        << "second";
    QTest::newRow("unknown mark") << "-- name: A\n-- sesion: @U = user_id\nselect @U"
                                  << "unknown mark \"sesion\"";
    QTest::newRow("unknown session value") << "-- name: A\n-- session: @U = boss\nselect @U"
                                           << "session mark";
    QTest::newRow("session without slot mark") << "-- name: A\n-- session: U = user_id\nselect 1"
                                               << "session mark";
    // A raw slot takes unquoted text, so a session value is accepted on an @ slot only.
    QTest::newRow("session value on a raw slot")
        << "-- name: A\n-- session: &Sale_Man_ID = user_id\nselect 1 where u = &Sale_Man_ID"
        << "session mark on the raw slot &Sale_Man_ID";
    // A query that returns secrets has to be tied to the session's user. Binding the right group
    // is not enough, since the members of a group are not one user.
    QTest::newRow("own secrets not bound to the user")
        << "-- name: A\n-- own-secrets\n-- session: @G = right_group\nselect @G"
        << "binds no slot to the session's user_id";
    QTest::newRow("raw on a quoted slot") << "-- name: A\n-- raw: @T = Sale_Order\nselect @T"
                                          << "raw mark";
    // One bad entry spoils the whole mark, even though Sale_Order before it is fine. Raw values
    // enter the SQL unquoted, so nothing but identifiers may be listed.
    QTest::newRow("raw identifier not plain")
        << "-- name: A\n-- raw: &T = Sale_Order, x; drop table y\nselect &T"
        << "not an identifier or table.column";
    // A mark for a slot the text lacks is reported, which also catches a slot name misspelt in the
    // mark.
    QTest::newRow("marked slot unused") << "-- name: A\n-- session: @U = user_id\nselect 1"
                                        << "does not use";
    // One dot separates table and column; a.b.c has one too many.
    QTest::newRow("raw identifier with two dots") << "-- name: A\n-- raw: &T = a.b.c\nselect &T"
                                                  << "not an identifier or table.column";
    // The forms are a fixed set, and one unknown name among known ones refuses the mark.
    QTest::newRow("raw-form unknown form")
        << "-- name: A\n-- raw-form: &D = followUpRange, anyText\nselect 1 where &D"
        << "\"anyText\" is not a form of AnalyseRawForms";
    QTest::newRow("raw-form on a quoted slot")
        << "-- name: A\n-- raw-form: @D = followUpRange\nselect 1 where @D"
        << "raw-form mark";
    QTest::newRow("raw-form slot unused") << "-- name: A\n-- raw-form: &D = followUpRange\nselect 1"
                                          << "marks &D, which its text does not use";
}

void TestNamedQuerySource::errors()
{
    QFETCH(QString, source);
    QFETCH(QString, message);
    QList<NamedQuery> queries;
    QString error;
    QVERIFY(!NamedQuerySource::parse({{"q.sql", source}}, &queries, &error));
    QVERIFY2(error.contains(message), qPrintable(error));
}

void TestNamedQuerySource::errorsNameTheirFileAndLine()
{
    QList<NamedQuery> queries;
    QString error;
    QVERIFY(!NamedQuerySource::parse(
        {{"10_a.sql", "-- name: A\nselect 1\n\n-- name: B\n-- raw: &X = a b\nselect &X\n"}},
        &queries, &error));
    QVERIFY2(error.startsWith(QLatin1String("10_a.sql:5: ")), qPrintable(error));
    QVERIFY(!NamedQuerySource::parse({{"10_a.sql", "-- name: A\nselect 1\n\n-- name: A\n"}},
                                     &queries, &error));
    QVERIFY2(error.startsWith(QLatin1String("10_a.sql:4: ")), qPrintable(error));
    QVERIFY(!NamedQuerySource::parse({{"10_a.sql", "\n-- name: A\n-- raw: &X = a\nselect 1\n"}},
                                     &queries, &error));
    QVERIFY2(error.startsWith(QLatin1String("10_a.sql:2: ")), qPrintable(error));
}

// Names must be unique over the whole set of files, and the later file is the one blamed.
void TestNamedQuerySource::duplicateAcrossFiles()
{
    QList<NamedQuery> queries;
    QString error;
    QVERIFY(!NamedQuerySource::parse(
        {{"10_a.sql", "-- name: pmx_A\nselect 1\n"}, {"20_b.sql", "-- name: pmx_A\nselect 2\n"}},
        &queries, &error));
    QVERIFY2(error.startsWith(QLatin1String("20_b.sql:1: ")), qPrintable(error));
}

// Writes the marks as text and parses them again. The catalogue file depends on this being
// lossless, because it stores the marks in that form.
void TestNamedQuerySource::markTextRoundTrip()
{
    NamedQuery q;
    q.sessionParams.insert("@Right_Module_ID", SessionValue::RightGroupId);
    q.sessionParams.insert("@Sale_Man_ID", SessionValue::UserId);
    q.sessionParams.insert("@Who", SessionValue::UserName);
    q.sessionParams.insert("@Dept", SessionValue::DepartmentId);
    q.rawIdentifiers.insert("&TableName", {"Sale_Order", "Stock_Order"});
    QMap<QString, SessionValue> session;
    QMap<QString, QStringList> raw;
    QVERIFY(NamedQuerySource::parseSessionParams(NamedQuerySource::sessionParamsText(q), &session));
    QVERIFY(NamedQuerySource::parseRawIdentifiers(NamedQuerySource::rawIdentifiersText(q), &raw));
    QCOMPARE(session, q.sessionParams);
    QCOMPARE(raw, q.rawIdentifiers);
    // session still holds the four entries from above, so this shows that empty text is valid and
    // clears the map instead of leaving old values.
    QVERIFY(NamedQuerySource::parseSessionParams(QString(), &session));
    QVERIFY(session.isEmpty());
}

// Covers qualified identifiers and raw forms, including two raw-form marks in one query that must
// stay apart by slot.
void TestNamedQuerySource::rawFormAndQualifiedMarks()
{
    QList<NamedQuery> queries;
    QString error;
    QVERIFY2(NamedQuerySource::parse(
                 {{"q.sql", "-- name: pmx_A\n"
                            "-- raw: &SelectName = Cust_Contract.Cust_Name, User_Sale_Man_Name\n"
                            "-- raw-form: &FirstDate = followUpRange, notContacted\n"
                            "-- raw-form: &Label = salesWeek\n"
                            "select &SelectName, &Label from A where &FirstDate\n@where\n"}},
                 &queries, &error),
             qPrintable(error));
    // value(0) returns a copy, which the const reference keeps alive until the end of the slot.
    const NamedQuery& q = queries.value(0);
    QCOMPARE(q.rawIdentifiers.value("&SelectName"),
             (QStringList{"Cust_Contract.Cust_Name", "User_Sale_Man_Name"}));
    QCOMPARE(q.rawForms.value("&FirstDate"), (QStringList{"followUpRange", "notContacted"}));
    QCOMPARE(q.rawForms.value("&Label"), QStringList{"salesWeek"});
    QMap<QString, QStringList> back;
    QVERIFY(NamedQuerySource::parseRawForms(NamedQuerySource::rawFormsText(q), &back));
    QCOMPARE(back, q.rawForms);
    // Reading the compact text applies the same set of forms as the sources do, so a catalogue
    // file cannot bring in a form of its own.
    QVERIFY(!NamedQuerySource::parseRawForms("&D=followUpRange,anyText", &back));
}

// A row fills one of the two columns; the empty one is passed over, because empty text is valid
// and would not be rejected.
void TestNamedQuerySource::markTextRejects_data()
{
    QTest::addColumn<QString>("session");
    QTest::addColumn<QString>("raw");
    QTest::newRow("session value") << "@A=root"
                                   << "";
    QTest::newRow("session slot") << "A=user_id"
                                  << "";
    QTest::newRow("session value on a raw slot") << "&A=user_id"
                                                 << "";
    QTest::newRow("raw slot") << ""
                              << "@A=x";
    QTest::newRow("raw identifier") << ""
                                    << "&A=x y";
}

void TestNamedQuerySource::markTextRejects()
{
    QFETCH(QString, session);
    QFETCH(QString, raw);
    QMap<QString, SessionValue> s;
    QMap<QString, QStringList> r;
    if (!session.isEmpty())
        QVERIFY(!NamedQuerySource::parseSessionParams(session, &s));
    if (!raw.isEmpty())
        QVERIFY(!NamedQuerySource::parseRawIdentifiers(raw, &r));
}

// Parsing the whole set at once also applies the checks that reach across files, such as unique
// names.
void TestNamedQuerySource::builtInSourcesParse()
{
    QList<NamedQuery> queries;
    QString error;
    QVERIFY2(NamedQuerySource::parse(DbSources::queries(), &queries, &error), qPrintable(error));
    for (const NamedQuery& q : queries) {
        // Callers add their conditions at @where, so a built-in query without it could not take
        // them.
        QVERIFY2(q.query.contains(QLatin1String("@where")), qPrintable(q.name));
        // Case matters here: the flag column is spelt HasPassword with a small w and does not
        // match PassWord itself. A text that mentions PassWord must therefore also name the flag.
        QVERIFY2(!q.query.contains(QLatin1String("PassWord"), Qt::CaseSensitive) ||
                     q.query.contains(QLatin1String("Right_UserRight_HasPassword")),
                 qPrintable(q.name));
    }
}

void TestNamedQuerySource::lookupQueriesArePresent()
{
    // The data sets the client opens as lookups, each under its own name.
    QStringList names = {"pmx_Cust_Rate",
                         "pmx_Cust_Habit",
                         "pmx_Cust_Type",
                         "pmx_Cust_Source",
                         "pmx_Cust_Trade",
                         "pmx_Cust_Region",
                         "pmx_Cust_Credit",
                         "pmx_Cust_FashNature",
                         "pmx_Cust_Fashion",
                         "pmx_Sale_Return_Goods_Reason",
                         "pmx_Cust_Service_State",
                         "pmx_Cust_Service_Class",
                         "pmx_Cust_StopReason",
                         "pmx_Competitor_Level",
                         "pmx_Competitor_Kind",
                         "pmx_Competitor_Celebrity",
                         "pmx_Competitor_Force",
                         "pmx_Competitor_Agent_Ability",
                         "pmx_Competitor_Agent_Experience"};
    // Numbered lookups are generated, here pmx_Base_Cust_Select1 up to pmx_Base_Cust_Select6.
    for (int i = 1; i <= 6; ++i)
        names << QStringLiteral("pmx_Base_Cust_Select%1").arg(i);
    names << "pmx_Competitor_SelectCustom1"
          << "pmx_Competitor_SelectCustom2"
          << "pmx_Cust_Contract_SelectCustom1"
          << "pmx_Cust_Contract_SelectCustom2"
          << "pmx_Cust_Bond_Man_SelectCustom1"
          << "pmx_Cust_Bond_Man_SelectCustom2"
          << "pmx_Cust_ReVisit_Type";
    for (int i = 1; i <= 12; ++i)
        names << QStringLiteral("pmx_Cust_ReVisit_Select%1").arg(i);
    names << "pmx_User_Func"
          << "pmx_Cust_Keep_Select1"
          << "pmx_Cust_Keep_Select2"
          << "pmx_Cust_SaleWren_Select"
          << "pmx_Cust_Service_Select1"
          << "pmx_Cust_Service_Select2"
          << "pmx_Cust_SaleWren_Rate"
          << "pmx_Cust_SaleWren_State"
          << "pmx_Base_OrderPrefix"
          << "pmx_Plan_WorkPlan_Class"
          << "pmx_Plan_WorkReport_Class"
          << "pmx_Cust_Service_Source"
          << "pmx_Cust_Expenses_Type"
          << "pmx_Cust_Contract_Type"
          << "pmx_Cust_Area";
    // Guards the list itself: 19 names above, then 6, 7, 12 and 15 make 59. An entry dropped by
    // accident would otherwise go unnoticed, as it would simply not be looked for.
    QCOMPARE(names.size(), 59);
    // Added after the count, since these queries serve accounts, rights, captions and areas and
    // are not part of the 59.
    names << "pmx_Right_UserRight"
          << "pmx_Right_Module"
          << "pmx_Right_Group"
          << "pmx_Right_Class"
          << "pmx_Right_QueryRight"
          << "pmx_User_Sale_Man"
          << "pmx_Right_GroupEx"
          << "pmx_User_Department"
          << "pmx_User_Action"
          << "pmx_GetPassword"
          << "pmx_Right_ManagerQueryRight"
          << "pmx_CanDeleteUserRight"
          << "pmx_Company_Info"
          << "pmx_User_QueryRight"
          << "pmx_SelectCountry"
          << "pmx_SelectProvince"
          << "CustomFieldName"
          << "CustomTableName";
    QList<NamedQuery> queries;
    QString error;
    QVERIFY(NamedQuerySource::parse(DbSources::queries(), &queries, &error));
    QSet<QString> present;
    for (const NamedQuery& q : queries)
        present.insert(q.name);
    // Only missing names fail; the catalogue may hold further queries.
    for (const QString& name : names)
        QVERIFY2(present.contains(name), qPrintable(name));
}

void TestNamedQuerySource::beforeLoginQueries()
{
    QList<NamedQuery> queries;
    QString error;
    QVERIFY(NamedQuerySource::parse(DbSources::queries(), &queries, &error));
    QStringList open;
    for (const NamedQuery& q : queries) {
        if (q.beforeLogin)
            open << q.name;
        // The right group has to come from the session, so that the rows follow the logged-in user
        // and not a value sent by the client.
        if (q.name == QLatin1String("pmx_User_QueryRight"))
            QCOMPARE(q.sessionParams.value("@Right_Module_ID"), SessionValue::RightGroupId);
    }
    // Sorting makes the result independent of the order of the source files. The comparison is
    // exact, so marking another query before-login fails here until the list is extended as well.
    open.sort();
    // What start-up and the login window read; never the users' personal data.
    QCOMPARE(open, QStringList({"CustomFieldName", "CustomTableName", "pmx_Right_Class",
                                "pmx_Right_Group", "pmx_Right_Module", "pmx_Right_QueryRight",
                                "pmx_Right_UserRight", "pmx_User_Department"}));
}

void TestNamedQuerySource::catalogueFileRoundTrip()
{
    QList<NamedQuery> queries;
    QString error;
    // pmx_A carries only the before-login flag and Chinese text, and pmx_B the other marks. The
    // two texts of pmx_B differ by the blanks around an equals sign, so a mix-up of query and memo
    // would show.
    QVERIFY(NamedQuerySource::parse(
        {{"q.sql", "-- name: pmx_A\n-- before-login\nselect '甲' from A @where\n"
                   "-- name: pmx_B\n-- own-secrets\n-- session: @U = user_id\n"
                   "-- raw: &T = Sale_Order, Stock_Order\n"
                   "-- raw-form: &D = revisitRange, serviceRange\n"
                   "select * from &T where u = @U and &D\n-- sqlite:\n"
                   "select * from &T where u=@U and &D\n"}},
        &queries, &error));
    QTemporaryDir dir;
    const QString path = dir.filePath("ClientCtrl.dll");
    QVERIFY2(QueryCatalogueFile::write(queries, path, &error), qPrintable(error));
    QList<NamedQuery> back;
    QVERIFY2(QueryCatalogueFile::read(path, &back, &error), qPrintable(error));
    QCOMPARE(back.size(), 2);
    // Checks both values of the flag, since a reader that set it for everything would still return
    // it for pmx_B.
    QVERIFY(back[1].ownSecrets && !back[0].ownSecrets);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(back[i].name, queries[i].name);
        QCOMPARE(back[i].query, queries[i].query);
        QCOMPARE(back[i].memo, queries[i].memo);
        QCOMPARE(back[i].beforeLogin, queries[i].beforeLogin);
        QCOMPARE(back[i].ownSecrets, queries[i].ownSecrets);
        QCOMPARE(back[i].sessionParams, queries[i].sessionParams);
        QCOMPARE(back[i].rawIdentifiers, queries[i].rawIdentifiers);
        QCOMPARE(back[i].rawForms, queries[i].rawForms);
    }
    // The loop only shows that both sides agree; this makes sure they do not agree on an empty
    // list.
    QCOMPARE(back[1].rawForms.value("&D"), (QStringList{"revisitRange", "serviceRange"}));
}

void TestNamedQuerySource::catalogueFileFields()
{
    // Readers that know only the three classic fields find them by name.
    kestrel::DataSet dataSet;
    // Filling from an empty list gives a data set with the fields but no records, which is enough
    // to look at the names.
    QueryCatalogueFile::fill({}, dataSet);
    for (const char* field : {"functionname", "query", "memo", "beforelogin", "sessionparams",
                              "rawidents", "ownsecrets", "rawforms"})
        QVERIFY2(dataSet.hasField(QString::fromLatin1(field)), field);
}

void TestNamedQuerySource::catalogueFileRejects_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << QByteArray() << "cannot read";
    QTest::newRow("not a packet") << QByteArray("select 1") << "is not a query catalogue";
    // A well-formed packet of another shape: it can be read as a data set, so it must be refused
    // for its fields.
    kestrel::DataSet other;
    other.setFields({kestrel::DataField("name", kestrel::FieldKind::Text, 10)});
    other.open();
    QTest::newRow("other data set") << other.toPacket(false) << "is not a query catalogue";
    kestrel::DataSet bad;
    // Takes the right fields from an empty catalogue, then adds the record by hand. That way the
    // bad mark gets into the file without meeting the source reader first.
    QueryCatalogueFile::fill({}, bad);
    // Values follow the field order: name, query, memo, before-login, session marks, raw
    // identifiers, own secrets, raw forms. Only "@U=nobody" is wrong.
    bad.appendRecord({"pmx_X", "select 1", "", false, "@U=nobody", "", false, ""});
    QTest::newRow("bad marks") << bad.toPacket(false) << "do not parse";
    kestrel::DataSet badForm;
    QueryCatalogueFile::fill({}, badForm);
    badForm.appendRecord({"pmx_X", "select &D", "", false, "", "", false, "&D=anyText"});
    QTest::newRow("unknown raw form") << badForm.toPacket(false) << "do not parse";
}

void TestNamedQuerySource::catalogueFileRejects()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath("ClientCtrl.dll");
    // The "missing" row has no content and creates no file, so read() meets a path that does not
    // exist.
    if (!content.isEmpty()) {
        // The file object ends with this block, which closes it and flushes the content before
        // read() opens the path.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QList<NamedQuery> queries;
    QString error;
    QVERIFY(!QueryCatalogueFile::read(path, &queries, &error));
    QVERIFY2(error.contains(message), qPrintable(error));
    // A refused file must leave no queries behind, so a caller cannot go on with half a catalogue.
    QVERIFY(queries.isEmpty());
}

// A catalogue written before the raw-form column existed still reads; its queries have no
// raw forms (so the server takes no composed fragment for them).
void TestNamedQuerySource::catalogueFileWithoutRawForms()
{
    kestrel::DataSet old;
    // The fields of today's catalogue without rawforms, seven instead of eight.
    old.setFields({kestrel::DataField("functionname", kestrel::FieldKind::Text, 100),
                   kestrel::DataField("query", kestrel::FieldKind::Memo),
                   kestrel::DataField("memo", kestrel::FieldKind::Memo),
                   kestrel::DataField("beforelogin", kestrel::FieldKind::Boolean),
                   kestrel::DataField("sessionparams", kestrel::FieldKind::Memo),
                   kestrel::DataField("rawidents", kestrel::FieldKind::Memo),
                   kestrel::DataField("ownsecrets", kestrel::FieldKind::Boolean)});
    old.open();
    // The text uses both a raw identifier slot and &D, but the record can describe only the first.
    old.appendRecord({"pmx_A", "select &T from x where &D", "", false, "", "&T=Sale_Order", false});
    QTemporaryDir dir;
    const QString path = dir.filePath("ClientCtrl.dll");
    old.saveToFile(path, false);
    QList<NamedQuery> queries;
    QString error;
    QVERIFY2(QueryCatalogueFile::read(path, &queries, &error), qPrintable(error));
    QCOMPARE(queries.size(), 1);
    // The older marks must still arrive; the missing column affects the raw forms alone.
    QCOMPARE(queries[0].rawIdentifiers.value("&T"), QStringList{"Sale_Order"});
    QVERIFY(queries[0].rawForms.isEmpty());
}

QTEST_GUILESS_MAIN(TestNamedQuerySource)
#include "tst_NamedQuerySource.moc"
