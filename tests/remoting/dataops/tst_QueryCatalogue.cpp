/*
 * Checks how QueryCatalogue loads named queries with their marks and finds them again by name.
 * Most tests write a small catalogue into a temporary directory, load it and inspect the entry;
 * the raw-form test goes from query source text through a data set instead. The tests also fix
 * what a failed load leaves behind: an error text and an empty catalogue, never a partly filled
 * one.
 */
#include "DataOpsFixture.h"

#include <NamedQuerySource.h>
#include <QueryCatalogue.h>
#include <QueryCatalogueFile.h>

#include <QFile>
#include <QTest>

using namespace kestrel;

class TestQueryCatalogue : public QObject
{
    Q_OBJECT
private slots:
    void lookupIsExact();
    void textChoice_data();
    void textChoice();
    void marksAreRead();
    void fileWithoutMarksStillLoads();
    void rawFormsAreRead();
    void badFilesAreRefused();
    void copiesAreIndependent();
};

void TestQueryCatalogue::lookupIsExact()
{
    QTemporaryDir dir;
    QueryCatalogue catalogue;
    QVERIFY(catalogue.load(writeCatalogue(dir, {{"pmx_Customer", "select 1", ""}})));
    QVERIFY(catalogue.find("pmx_Customer"));
    QCOMPARE(catalogue.find("pmx_Customer")->text, QStringLiteral("select 1"));
    // Names are not trimmed, folded or matched by prefix. Each miss differs from the stored name
    // in one way, and find must give a null result for it.
    QVERIFY(!catalogue.find("pmx_customer"));
    QVERIFY(!catalogue.find("pmx_Customer "));
    QVERIFY(!catalogue.find("pmx_Cust"));
    QVERIFY(!catalogue.find(""));
}

void TestQueryCatalogue::textChoice_data()
{
    // The enum travels as an int because it isn't declared as a meta-type here; textChoice
    // converts it back.
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("expected");
    const int server = int(QueryCatalogue::TextChoice::Query);
    const int local = int(QueryCatalogue::TextChoice::MemoOrQuery);
    QTest::newRow("server ignores memo") << server << "select 2"
                                         << "select 1";
    QTest::newRow("local takes memo") << local << "select 2"
                                      << "select 2";
    // A memo of blanks and line breaks counts as empty, so the local choice falls back to the
    // query text.
    QTest::newRow("local blank memo") << local << "  \r\n"
                                      << "select 1";
}

void TestQueryCatalogue::textChoice()
{
    QFETCH(int, choice);
    QFETCH(QString, memo);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    // The choice is given at construction, before load; the entry then exposes a single text,
    // whichever was chosen.
    QueryCatalogue catalogue{QueryCatalogue::TextChoice(choice)};
    QVERIFY(catalogue.load(writeCatalogue(dir, {{"q", "select 1", memo}})));
    QCOMPARE(catalogue.find("q")->text, expected);
}

void TestQueryCatalogue::marksAreRead()
{
    QTemporaryDir dir;
    QueryCatalogue catalogue;
    // Session marks are separated by semicolons, and the identifiers of one raw slot by commas. @G
    // is read although the query text doesn't use it.
    QVERIFY(catalogue.load(
        writeCatalogue(dir, {{"q", "select @U, &Order", "", true, "@U=user_id;@G=right_group",
                              "&Order=Cust_Name,Cust_ID"}})));
    const NamedQueryEntry* e = catalogue.find("q");
    QVERIFY(e->beforeLogin);
    QCOMPARE(e->sessionParams.value("@U"), SessionField::UserId);
    QCOMPARE(e->sessionParams.value("@G"), SessionField::RightGroupId);
    QCOMPARE(e->rawIdentifiers.value("&Order"), (QStringList{"Cust_Name", "Cust_ID"}));
}

// Absent marks must give the strict reading: the query is not available before login and has no
// session parameters.
void TestQueryCatalogue::fileWithoutMarksStillLoads()
{
    QTemporaryDir dir;
    QueryCatalogue catalogue;
    QVERIFY(catalogue.load(writeCatalogue(dir, {{"q", "select 1", ""}}, false)));
    QVERIFY(!catalogue.find("q")->beforeLogin);
    QVERIFY(catalogue.find("q")->sessionParams.isEmpty());
}

// The raw-form column as the build writes it; a file from before that column loads with no
// forms, and a form name this build does not know refuses the file.
void TestQueryCatalogue::rawFormsAreRead()
{
    QList<NamedQuery> queries;
    QString error;
    // Follows the marks along the whole path: comment lines in the source are parsed into queries,
    // filled into a packet and loaded. The blanks around "=" and "," in the source must be gone
    // from the resulting lists.
    QVERIFY2(NamedQuerySource::parse(
                 {{"q.sql", "-- name: q\n-- raw-form: &FirstDate = followUpRange, notContacted\n"
                            "-- raw: &S = Cust_Contract.Cust_Name\nselect &S where &FirstDate\n"}},
                 &queries, &error),
             qPrintable(error));
    DataSet packet;
    QueryCatalogueFile::fill(queries, packet);
    QueryCatalogue catalogue;
    QVERIFY2(catalogue.loadFromDataSet(packet, &error), qPrintable(error));
    QCOMPARE(catalogue.find("q")->rawForms.value("&FirstDate"),
             (QStringList{"followUpRange", "notContacted"}));
    QCOMPARE(catalogue.find("q")->rawIdentifiers.value("&S"),
             QStringList{"Cust_Contract.Cust_Name"});

    QTemporaryDir dir;
    QVERIFY(catalogue.load(writeCatalogue(dir, {{"old", "select &S", "", false, "", "&S=A.B"}})));
    QVERIFY(catalogue.find("old")->rawForms.isEmpty());

    // The packet's only row is altered in place; first, edit, setValue and post must run in this
    // order so that the change is stored before the packet is loaded again.
    packet.first();
    packet.edit();
    packet.setValue(u"rawforms", QStringLiteral("&FirstDate=anyText"));
    packet.post();
    QVERIFY(!catalogue.loadFromDataSet(packet, &error));
    // The catalogue held "old" from the load before, so a refused load also discards earlier
    // entries instead of keeping them in use.
    QVERIFY(catalogue.isEmpty());
}

void TestQueryCatalogue::badFilesAreRefused()
{
    QTemporaryDir dir;
    QueryCatalogue catalogue;
    QString error;
    QVERIFY(!catalogue.load(dir.filePath("missing.dll"), &error));
    QVERIFY(!error.isEmpty());

    QFile junk(dir.filePath("junk.dll"));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not a packet");
    // Closing flushes the bytes, so the load meets a file with wrong content rather than an empty
    // one.
    junk.close();
    // Cleared before each load, as a message left from the previous failure would satisfy the next
    // check.
    error.clear();
    QVERIFY(!catalogue.load(junk.fileName(), &error));
    QVERIFY(!error.isEmpty());

    error.clear();
    // An unknown session field refuses the whole file, and the error has to name the query
    // concerned.
    QVERIFY(
        !catalogue.load(writeCatalogue(dir, {{"q", "select @U", "", false, "@U=nobody"}}), &error));
    QVERIFY(error.contains("q"));
    QVERIFY(catalogue.isEmpty());
}

void TestQueryCatalogue::copiesAreIndependent()
{
    QTemporaryDir dir;
    QueryCatalogue main;
    QVERIFY(main.load(writeCatalogue(dir, {{"a", "select 1", ""}})));
    // The copy is taken between two loads of main. Reloading main must not reach it: the copy
    // still finds "a" and doesn't see "b".
    QueryCatalogue copy = main;
    QVERIFY(main.load(writeCatalogue(dir, {{"b", "select 2", ""}})));
    QVERIFY(copy.find("a"));
    QVERIFY(!copy.find("b"));
    QVERIFY(main.find("b"));
}

QTEST_GUILESS_MAIN(TestQueryCatalogue)
#include "tst_QueryCatalogue.moc"
