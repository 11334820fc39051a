// The check over the schema's write rules that the catalogue build runs: the rules of this
// build pass, and a rule that asks for a right no box of the rights window grants, or that
// lets owners or right holders do other than what the windows offer, or that lets stored rows
// change without matching their originals, is reported with its file and line.
#include <DbSources.h>
#include <LookupCallCheck.h>
#include <WriteRuleCheck.h>
#include <WriteRuleSource.h>

#include <QtTest>

using kestrel::RightGrant;
using kestrel::RightNeed;
using kestrel::WriteRule;

// The schema's rules are parsed once into m_rules, and the tests alter copies only. A change made
// for one data row therefore cannot reach the next.
class TestWriteRuleCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void builtInRulesPass();
    void faultyRuleIsReported_data();
    void faultyRuleIsReported();
    void changedRowsNeedMatch_data();
    void changedRowsNeedMatch();
    void windowsLookUpOnlyDeclaredPairs();
    void undeclaredLookupIsReported_data();
    void undeclaredLookupIsReported();

private:
    QList<WriteRule> m_rules;
};

void TestWriteRuleCheck::initTestCase()
{
    QString error;
    // When initTestCase() fails, Qt Test runs none of the other functions, so they can rely on a
    // filled m_rules.
    QVERIFY2(WriteRuleSource::parse(DbSources::schema(), &m_rules, &error), qPrintable(error));
}

void TestWriteRuleCheck::builtInRulesPass()
{
    const QStringList faults = WriteRuleCheck::faults(m_rules);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
}

using Change = std::function<void(WriteRule&)>;
// Test data columns store their values in a QVariant, which needs the function type declared as a
// metatype.
Q_DECLARE_METATYPE(Change)

void TestWriteRuleCheck::faultyRuleIsReported_data()
{
    // Each row names the table whose rule is altered, the alteration, and a piece of text that a
    // resulting fault must contain.
    QTest::addColumn<QString>("table");
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("fault");
    // The system bit of a class whose page offers only insert, edit and delete.
    QTest::newRow("system bit nobody can tick") << "Competitor" << Change([](WriteRule& r) {
        // 16 is the bit reported as "system", and 7 stands for insert, update and delete together,
        // printed as "iud".
        r.rights.append({{"rotCompetitor", 16}, 7, {}});
    }) << "right=rotCompetitor/system is a right no box";
    QTest::newRow("guard by an unknown class") << "Cust_Expenses" << Change([](WriteRule& r) {
        // Relies on the table's rule having at least one guard. The bit 8 is the one reported as
        // "review".
        r.guards.first().right = {"rotReviewExpenses", 8};
    }) << "guard=rotReviewExpenses/review";
    // A delete right that writes more than the delete the window offers.
    QTest::newRow("delete bit inserting")
        << "Competitor_Product" << Change([](WriteRule& r) { r.rights.last().operations = 7; })
        << "the rule grants i:rotcompetitor/delete u:rotcompetitor/delete";
    // Like the case before it, this picks a right by its position in the rule, so reordering the
    // clauses in the schema changes which right is altered.
    QTest::newRow("enabling right left out")
        << "Document_Dir" << Change([](WriteRule& r) { r.rights.removeFirst(); })
        << "the windows enable i:rotsharedoc/insert";
    // Owners who may only update must be told so; the default is every operation.
    QTest::newRow("owner default where it is not iud")
        << "Cust_Tel_Record" << Change([](WriteRule& r) { r.ownerOperations = 7; })
        << "owners may iud by the rule, u by the windows";
    QTest::newRow("stale save wins")
        << "Cust_Keep" << Change([](WriteRule& r) { r.matchAllChanged = false; })
        << "has no match=";
    // The rule is looked up under its real name first and renamed afterwards, so the test still
    // finds it.
    QTest::newRow("table no window writes")
        << "Cust_Keep" << Change([](WriteRule& r) { r.table = QStringLiteral("Cust_Keep_Old"); })
        << "no window's rights are listed";
}

void TestWriteRuleCheck::faultyRuleIsReported()
{
    QFETCH(QString, table);
    QFETCH(Change, change);
    QFETCH(QString, fault);
    // The copy keeps the other rules in place, so the check sees the whole set with a single rule
    // changed.
    QList<WriteRule> rules = m_rules;
    const auto it = std::find_if(rules.begin(), rules.end(),
                                 [&](const WriteRule& r) { return r.table == table; });
    QVERIFY(it != rules.end());
    change(*it);
    const QStringList faults = WriteRuleCheck::faults(rules);
    const QString at = it->sourceName + ':' + QString::number(it->line);
    // Every fault must point to the source and line of the altered rule. This also rules out that
    // the change, or an untouched rule, causes complaints elsewhere.
    QVERIFY2(!faults.isEmpty() && std::all_of(faults.cbegin(), faults.cend(),
                                              [&](const QString& f) { return f.contains(at); }),
             qPrintable(faults.join('\n')));
    QVERIFY2(std::any_of(faults.cbegin(), faults.cend(),
                         [&](const QString& f) { return f.contains(fault); }),
             qPrintable(faults.join('\n')));
}

// Whether a table needs match= follows from its rule alone: whoever may update or delete a
// stored row, by any clause, makes a second writer possible; a rule that only inserts does
// not.
void TestWriteRuleCheck::changedRowsNeedMatch_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("refused");
    // Removes both forms of matching, the general flag and the named columns, since either one
    // satisfies the check.
    const Change noMatch = [](WriteRule& r) {
        r.matchAllChanged = false;
        r.matchColumns.clear();
    };
    QTest::newRow("owners edit") << "Cust_Keep" << noMatch << true;
    // Only the flag is cleared here; the columns that the rule names itself remain and are enough.
    QTest::newRow("named columns suffice")
        << "Sale_Order" << Change([](WriteRule& r) { r.matchAllChanged = false; }) << false;
    QTest::newRow("reviewers' flags on rows owners only insert")
        << "Cust_Expenses" << Change([noMatch](WriteRule& r) {
               // noMatch is captured by value, because the change runs in the test function after
               // this one has returned. With owners limited to insert, the guarded flags alone
               // make stored rows changeable.
               noMatch(r);
               r.ownerOperations = WriteRule::Insert;
           })
        << true;
    QTest::newRow("a right that only deletes") << "Competitor_CustList" << noMatch << true;
    QTest::newRow("every user writes a company table") << "NodeSet_Type" << noMatch << true;
    // The rule is left as it stands: it needs no match= because it lets nobody change a stored
    // row. The next case gives owners 7, adding update and delete, and the same rule is refused.
    QTest::newRow("send log") << "Node_Info" << Change([](WriteRule&) {}) << false;
    QTest::newRow("send log its owners may edit")
        << "Node_Info" << Change([](WriteRule& r) { r.ownerOperations = 7; }) << true;
    QTest::newRow("stock log") << "Product_ChangeStorage" << Change([](WriteRule&) {}) << false;
    QTest::newRow("read-only") << "Kis_Glvch" << Change([](WriteRule&) {}) << false;
}

void TestWriteRuleCheck::changedRowsNeedMatch()
{
    QFETCH(QString, table);
    QFETCH(Change, change);
    QFETCH(bool, refused);
    const auto it = std::find_if(m_rules.cbegin(), m_rules.cend(),
                                 [&](const WriteRule& r) { return r.table == table; });
    QVERIFY(it != m_rules.cend());
    WriteRule rule = *it;
    change(rule);
    // The list holds this one rule, so any fault returned belongs to it.
    const QStringList faults = WriteRuleCheck::conditionalWrites({rule});
    QCOMPARE(!faults.isEmpty(), refused);
}

// The client of this build: every lookup a window makes names declared pairs.
void TestWriteRuleCheck::windowsLookUpOnlyDeclaredPairs()
{
    // If the variable is not set, the path becomes "/client", and the next check normally stops
    // the test and prints it.
    const QString client = qEnvironmentVariable("KESTREL_SOURCE_DIR") + "/client";
    QVERIFY2(QFileInfo(client).isDir(), qPrintable(client));
    QStringList faults;
    // A scan that finds no calls would also find no faults, so at least one call is required.
    // Faults met while reading the calls are kept and joined with those of the rule comparison.
    QVERIFY(!LookupCallCheck::calls(client, &faults).isEmpty());
    faults += LookupCallCheck::faults(m_rules, client);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
}

void TestWriteRuleCheck::undeclaredLookupIsReported_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("fault"); // empty: the call passes
    // Defines the table name as a constant, so the cases starting with it also test that the check
    // resolves names from the same source.
    const QString head = "const QString kTable = QStringLiteral(\"Customers\");\n";
    QTest::newRow("declared, from the file's constants")
        << head + "int f() { return m_client.CheckExists(QStringLiteral(\"Cust_ID\"), id, "
                  "kTable,\n    QStringLiteral(\"Cust_Name\"), {name}); }"
        << "";
    QTest::newRow("private column") << head + "int f() { return m_client.CheckExists("
                                              "QStringLiteral(\"Cust_ID\"), id, kTable, "
                                              "QStringLiteral(\"Cust_Memo\"), {name}); }"
                                    << "Customers.Cust_Memo is not declared";
    QTest::newRow("similar names of a counted column")
        << "void f() { c->FindSimilarNames(n, QStringLiteral(\"Customers\"), "
           "QStringLiteral(\"Cust_Phone\")); }"
        << "Customers.Cust_Phone is not declared for the similar-name report";
    // All arguments are plain variables without a definition in the source, so no table or column
    // can be derived from them.
    QTest::newRow("names the check cannot read")
        << "int f() { return m_client.CheckExists(key, id, table, field, {v}); }"
        << "cannot be read";
    // The lookup comment supplies the pair that the call's variables hide. The fault is then about
    // that pair, no longer about names that cannot be read.
    QTest::newRow("comment naming an undeclared pair")
        << "int f() {\n    // lookup: Mail_ReceiveInfo.Mail_ReceiveInfo_Subject\n"
           "    return m_client.CheckExists(key, id, table, field, {v}); }"
        << "Mail_ReceiveInfo.Mail_ReceiveInfo_Subject is not declared";
}

void TestWriteRuleCheck::undeclaredLookupIsReported()
{
    QFETCH(QString, source);
    QFETCH(QString, fault);
    QTemporaryDir dir;
    QFile file(dir.filePath("Window.cpp"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(source.toUtf8());
    // Closing writes the buffered text to disk before the check reads the directory.
    file.close();
    const QStringList faults = LookupCallCheck::faults(m_rules, dir.path());
    if (fault.isEmpty()) {
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
        return;
    }
    // Exactly one fault is allowed, so an undeclared pair from a comment must not be reported a
    // second time as unreadable.
    QCOMPARE(faults.size(), 1);
    QVERIFY2(faults.first().startsWith("Window.cpp:") && faults.first().contains(fault),
             qPrintable(faults.first()));
}

QTEST_GUILESS_MAIN(TestWriteRuleCheck)
#include "tst_WriteRuleCheck.moc"
