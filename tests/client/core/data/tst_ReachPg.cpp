// What an ordinary user reaches of other users' rows through the application server on
// PostgreSQL: the existence count and the similar-name report answer only for the pairs the
// windows declare and only over the rows the caller sees, the import's duplicate query
// only for the import right, and the reader and addressee lists of plans, work reports and
// announcements are kept by their owners, a reader changing his own read mark alone; an
// approved order's lines and files stay as approved, and a stale save never overwrites
// another's.
// 张三 and 孙八 work in 销售部 in one group, 钱七 in 市场部 in the same group; 赵六 keeps
// the user register.
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "TestInstallation.h"

#include <AccountPassword.h>

#include <AnalyseRawForms.h>
#include <ClientError.h>
#include <DM_Client.h>
#include <DataDelta.h>
#include <DataService.h>
#include <DataSet.h>
#include <DbSources.h>
#include <NamedQuerySource.h>
#include <Set_BaseData_ChangePassWord.h>
#include <TestPgCluster.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <QtTest>

using kestrel::DataDelta;
using kestrel::DataField;
using kestrel::FieldChange;
using kestrel::FieldKind;

namespace {

// These names serve both as logins for client() and as the owners that the "{A}", "{B}" and "{C}"
// placeholders resolve to. kUserAdmin and kAdmin have no placeholder because no case stores a row
// of theirs.
const QString kA = QStringLiteral("张三");
const QString kB = QStringLiteral("孙八");
const QString kC = QStringLiteral("钱七");
const QString kUserAdmin = QStringLiteral("赵六");
const QString kAdmin = QStringLiteral("admin");

// A second salesman with the same rights as the standard one, so that a difference between 张三 and
// 孙八 in a case comes from who owns the row and not from their rights. He is appended by hand to
// rightsprofiles::all() in both initTestCase() and client(), and the two lists must agree.
RightsProfile colleague()
{
    RightsProfile p = rightsprofiles::salesman();
    p.user = kB;
    p.password = QStringLiteral("sb-pw");
    return p;
}

// "{A}", "{B}", "{C}" stand for the users' keys in the rows of the cases.
QString withUsers(QString text, const QHash<QString, QString>& ids)
{
    // A text without placeholders comes back unchanged, so callers pass every value through here
    // without looking first. While m_ids is still empty nothing is replaced, which is why
    // initTestCase() fills it before running any SQL.
    for (auto it = ids.cbegin(); it != ids.cend(); ++it)
        text.replace(it.key(), it.value());
    return text;
}

} // namespace

// All cases share one server installation and its rows. Qt Test runs the slots in the order they
// are declared, and rows stored by earlier cases stay in the database, so a case must use keys of
// its own or count on what ran before it. Logins are opened on first use and kept in m_clients
// until cleanupTestCase().
class TestReach : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void existenceCount_data();
    void existenceCount();
    void similarNames_data();
    void similarNames();
    void importDuplicatesOnlyForTheImportRight();
    void readerLists_data();
    void readerLists();
    void approvedOrderKeepsItsChildren_data();
    void approvedOrderKeepsItsChildren();
    void staleSecondSave_data();
    void staleSecondSave();
    void ownPasswordChange();
    void noQueryShowsAColleaguesPrivateRows();
    void failedSaveKeepsPasswordsOut();

private:
    // Logs in on the first call for a name and hands out the same session afterwards. The
    // reference holds until cleanupTestCase() clears the map, since the map owns the form through
    // a pointer and later insertions don't move it.
    TDM_ClientForm& client(const QString& who);
    // Applies one row of the table as who: an insert (no stored), a delete (no values) or
    // an update from stored to values. The fields name the key first; "#" before an
    // integer field, "%" before a money field. "{k}" is key, "{A}" and so on the users.
    // The refusal, empty when stored.
    QString change(const QString& who, const QString& table, const QStringList& fields,
                   const QStringList& stored, const QStringList& values, const QString& key);
    // Puts a case's starting row straight into the database, past the application server, so that
    // a row the user could not have created himself can still be the subject of his change.
    bool storeRow(const QString& table, const QStringList& fields, const QStringList& stored,
                  const QString& key);
    // Kept outside the private slots section so that Qt Test doesn't run it as a test. It declares
    // the columns for two data functions whose rows are both read by the body of readerLists().
    static void readerLists_data_columns();
    bool exec(const QString& sql);
    // A snapshot of one row as text, for comparing before and after. It reads the database
    // directly, so it shows the stored state whatever the user himself may see.
    QString rowText(const QString& table, const QString& key, const QString& value);

    // Declared before m_clients, so that even without cleanupTestCase() the logins are destroyed
    // before the installation they are connected to.
    std::unique_ptr<TestInstallation> m_site;
    std::map<QString, std::unique_ptr<TDM_ClientForm>> m_clients;
    QHash<QString, QString> m_ids;
};

void TestReach::initTestCase()
{
    KESTREL_REQUIRE_PG();
    m_site = TestInstallation::make(TestInstallation::Mode::Server);
    QVERIFY2(m_site->ok(), qPrintable(m_site->error()));
    QList<RightsProfile> profiles = rightsprofiles::all();
    // 孙八 must be created together with the others here, or client(kB) would find no account to log
    // in to.
    profiles.append(colleague());
    QVERIFY2(m_site->makeProfiles(profiles), qPrintable(m_site->error()));
    // The users have to exist before their keys can be looked up, and exec() below needs the keys
    // to fill in the owners of the rows.
    m_ids = {{"{A}", m_site->userId(kA)}, {"{B}", m_site->userId(kB)}, {"{C}", m_site->userId(kC)}};
    // Each of the three users owns one customer, so a count of 0 or 1 tells whose rows were
    // searched. 孙八 has two plans and there are two announcements, so that moving a reader row has
    // a real target. 张三 has one approved and one open sales order, which lets the same change be
    // tried on both sides of the approval.
    const QStringList rows{
        "insert into Customers (Cust_ID, Cust_Name, Cust_Phone, User_Sale_Man_ID) values "
        "('cust-a', '甲方贸易', '0731-1111', '{A}'), ('cust-b', '乙方精密仪器', '0731-2222', "
        "'{B}'), ('cust-c', '丙方物流', '0731-3333', '{C}')",
        "insert into Sale_Order (Sale_Order_ID, Cust_ID, User_Sale_Man_ID) values "
        "('XS-B-1', 'cust-b', '{B}')",
        "insert into Competitor (Competitor_ID, Competitor_Name) values ('comp-1', '对手一号')",
        "insert into Plan_WorkPlan (Plan_WorkPlan_ID, User_Sale_Man_ID, Plan_WorkPlan_Title) "
        "values ('plan-b', '{B}', '乙的计划'), ('plan-b2', '{B}', '乙的另一计划')",
        "insert into Plan_WorkReport (Plan_WorkReport_ID, User_Sale_Man_ID) values "
        "('rep-b', '{B}')",
        "insert into Affiche (Affiche_ID, Affiche_Title) values ('aff-1', '放假'), "
        "('aff-2', '调薪')",
        "insert into Sale_Order (Sale_Order_ID, Cust_ID, User_Sale_Man_ID, Sale_Order_Checked) "
        "values ('XS-A-OK', 'cust-a', '{A}', 1), ('XS-A-NEW', 'cust-a', '{A}', 0)",
        "insert into Stock_Order (Stock_Order_ID, Cust_ID, User_Sale_Man_ID, Stock_Order_Checked) "
        "values ('CG-A-OK', 'cust-a', '{A}', 1)",
        "insert into Mail_Config (Mail_Config_ID, User_Sale_Man_ID, Mail_Config_Name) values "
        "('mc-a', '{A}', '工作邮箱')",
        "insert into Document_Dir (Document_Dir_ID, Document_Dir_ParentID, Document_Dir_Name, "
        "User_Sale_Man_ID) values ('dir-a', '-1', '我的文件', '{A}')",
    };
    for (const QString& row : rows)
        QVERIFY(exec(row));
}

void TestReach::cleanupTestCase()
{
    // The sessions go first because they are logged in to the installation that the next line
    // takes down.
    m_clients.clear();
    m_site.reset();
}

TDM_ClientForm& TestReach::client(const QString& who)
{
    // The lookup creates an empty entry for a new name. It either gets a login below or the
    // process ends at qFatal, so an empty entry is never returned or found again.
    auto& slot = m_clients[who];
    if (!slot) {
        // The administrator's login comes from the installation itself and not from the list of
        // profiles.
        if (who == kAdmin) {
            slot = m_site->administrator();
        } else {
            // The same list as in initTestCase(), needed here for the password that belongs to the
            // name. A name that is in neither list leaves the slot empty.
            QList<RightsProfile> profiles = rightsprofiles::all();
            profiles.append(colleague());
            for (const RightsProfile& p : profiles) {
                if (p.user == who)
                    slot = m_site->login(p);
            }
        }
    }
    // QVERIFY can't be used here, since it returns without a value and this function owes its
    // caller a reference. An unknown name or a failed login therefore ends the whole run with a
    // message.
    if (!slot)
        qFatal("no login as %s: %s", qPrintable(who), qPrintable(m_site->error()));
    return *slot;
}

bool TestReach::exec(const QString& sql)
{
    QSqlQuery query(m_site->db());
    if (query.exec(withUsers(sql, m_ids)))
        return true;
    // The caller's QVERIFY reports only that the statement failed, so the statement, with its
    // placeholders still in it, and the database's reason are printed here.
    qWarning() << sql << query.lastError().text();
    return false;
}

QString TestReach::rowText(const QString& table, const QString& key, const QString& value)
{
    QSqlQuery query(m_site->db());
    // Table and column names can't be bound as parameters, so they are put into the text, while
    // the value is bound. Both names come from the cases in this class.
    query.prepare(QStringLiteral("select * from %1 where %2 = ?").arg(table, key));
    query.addBindValue(value);
    // A missing row gives a fixed text instead of an empty one, so an insert shows as a change
    // from "(none)" and a delete as a change to it. A query that fails gives the same text.
    if (!query.exec() || !query.next())
        return QStringLiteral("(none)");
    QStringList values;
    // All columns are taken, not just those a case names, so a side effect on another column shows
    // up too. Null and empty text both become an empty piece, so a change from one to the other
    // would not be seen.
    for (int i = 0; i < query.record().count(); ++i)
        values.append(query.value(i).toString());
    return values.join('|');
}

void TestReach::existenceCount_data()
{
    // The cases keep two outcomes apart: 0 means the question was answered but the caller sees no
    // such row, and -1 means the server declined to answer for that table, key and field.
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<int>("count"); // -1: refused
    const QString customers = "Customers";
    // The customer exists as cust-b, so the 0 comes from 张三 not seeing it. The case with its owner
    // further down asks the same question and gets 1.
    QTest::newRow("a colleague's customer by name")
        << kA << customers << "Cust_ID"
        << "Cust_Name" << QStringList{"乙方精密仪器"} << 0;
    QTest::newRow("a colleague's customer by telephone")
        << kA << customers << "Cust_ID"
        << "Cust_Phone" << QStringList{"0731-2222"} << 0;
    // cust-c belongs to 钱七 in the other department.
    QTest::newRow("another department's customer") << kA << customers << "Cust_ID"
                                                   << "Cust_Name" << QStringList{"丙方物流"} << 0;
    QTest::newRow("the owner's own customer") << kB << customers << "Cust_ID"
                                              << "Cust_Name" << QStringList{"乙方精密仪器"} << 1;
    QTest::newRow("the administrator sees every customer")
        << kAdmin << customers << "Cust_ID"
        << "Cust_Name" << QStringList{"乙方精密仪器"} << 1;
    // An order number is unique over the table: the insert would meet it anyway.
    QTest::newRow("an order number a colleague took")
        << kA << "Sale_Order"
        << "Sale_Order_ID"
        << "Sale_Order_ID" << QStringList{"XS-B-1"} << 1;
    // The competitor row is stored without an owner, so there is no colleague to hide it from and
    // 张三 counts it.
    QTest::newRow("the company's competitor") << kA << "Competitor"
                                              << "Competitor_ID"
                                              << "Competitor_Name" << QStringList{"对手一号"} << 1;
    // Asks the same question as the user register case that follows. 孙八 has one customer, so the
    // answers 0 and 1 differ only by who asks.
    QTest::newRow("a colleague's customers by their owner")
        << kA << customers << "User_Sale_Man_ID"
        << "User_Sale_Man_ID" << QStringList{"{B}"} << 0;
    // Deleting a user is refused while customers name him.
    QTest::newRow("the user register counts a user's customers")
        << kUserAdmin << customers << "User_Sale_Man_ID"
        << "User_Sale_Man_ID" << QStringList{"{B}"} << 1;
    // No mail is stored at this point, so the expected refusal has to depend on the pair asked for
    // and not on a matching row.
    QTest::newRow("mail subjects") << kA << "Mail_ReceiveInfo"
                                   << "Mail_ReceiveInfo_ID"
                                   << "Mail_ReceiveInfo_Subject" << QStringList{"工资"} << -1;
    QTest::newRow("a customer's memo") << kA << customers << "Cust_ID"
                                       << "Cust_Memo" << QStringList{"x"} << -1;
    QTest::newRow("plan titles") << kA << "Plan_WorkPlan"
                                 << "Plan_WorkPlan_ID"
                                 << "Plan_WorkPlan_Title" << QStringList{"乙的计划"} << -1;
    // 甲方贸易 is 张三's own customer and Cust_Name with Cust_ID is accepted in the cases above, so the
    // key column alone is left as the reason for the refusal.
    QTest::newRow("an undeclared key column") << kA << customers << "Cust_Memo"
                                              << "Cust_Name" << QStringList{"甲方贸易"} << -1;
    // Seeing every row doesn't widen the set of questions: the administrator is refused the same
    // lookup as 张三 above.
    QTest::newRow("the administrator's lookups are declared too")
        << kAdmin << "Mail_ReceiveInfo"
        << "Mail_ReceiveInfo_ID"
        << "Mail_ReceiveInfo_Subject" << QStringList{"工资"} << -1;
}

void TestReach::existenceCount()
{
    QFETCH(QString, who);
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(QString, fields);
    QFETCH(QStringList, values);
    QFETCH(int, count);
    QVariantList sent;
    // Data functions hold "{B}" as plain text; the user's key is put in only now, just before the
    // value is sent.
    for (const QString& v : values)
        sent.append(withUsers(v, m_ids));
    // Starts at a value no count can have, so a call that throws can't be mistaken for an answer
    // of 0.
    int found = -1;
    QString refusal;
    try {
        found = client(who).dataService()->isExist(key, QString(), table, fields, sent);
    } catch (const ClientError& e) {
        refusal = QString::fromUtf8(e.what());
    }
    // Checking for part of the server's wording makes sure the lookup was turned down as such. Any
    // other error, such as a lost connection, carries a different text and fails the case.
    if (count < 0) {
        QVERIFY2(refusal.contains("不能在表"), qPrintable(refusal));
        return;
    }
    // Checked before the count so that an unexpected refusal is reported with its reason and not
    // as a bare -1.
    QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
    QCOMPARE(found, count);
}

void TestReach::similarNames_data()
{
    // The flags are independent: a colleague's customer gives an answer without the name (false,
    // false), while an undeclared field gives no answer at all (listed false, refused true).
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("listed"); // whether 乙方精密仪器 is in the report
    QTest::addColumn<bool>("refused");
    QTest::newRow("a colleague's customer") << kA << "Customers"
                                            << "Cust_Name" << false << false;
    QTest::newRow("the owner's customer") << kB << "Customers"
                                          << "Cust_Name" << true << false;
    QTest::newRow("telephones") << kA << "Customers"
                                << "Cust_Phone" << false << true;
    QTest::newRow("plan titles") << kA << "Plan_WorkPlan"
                                 << "Plan_WorkPlan_Title" << false << true;
}

void TestReach::similarNames()
{
    QFETCH(QString, who);
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(bool, listed);
    QFETCH(bool, refused);
    QString report;
    QString refusal;
    try {
        // The search text is the stored name without its last two characters, so a hit needs the
        // similar-name search and not an exact match.
        report = client(who).dataService()->getLikeName("乙方精密", table, field);
    } catch (const ClientError& e) {
        refusal = QString::fromUtf8(e.what());
    }
    QCOMPARE(!refusal.isEmpty(), refused);
    // After a refusal the report is still empty, so every refused case must also have listed set
    // to false.
    QCOMPARE(report.contains("乙方精密仪器"), listed);
}

// The import asks which of its names and telephones customers carry already: a salesman
// without the import right learns nothing of a colleague's customers by it.
void TestReach::importDuplicatesOnlyForTheImportRight()
{
    // cust-b is the one customer with this telephone, so the administrator gets one row and 张三
    // none for the very same request.
    for (const auto& [who, rows] : {std::pair{kA, 0}, std::pair{kAdmin, 1}}) {
        kestrel::DataSet found;
        // The value carries its own SQL quotes inside the text, as the raw list of telephones for
        // this query.
        client(who).OpenNamedQuery(found, "pmx_LoadDataExisting", "Cust_Phonein",
                                   {QStringLiteral("'0731-2222'")});
        // The query has to open for 张三 as well: he is answered with an empty result and not with
        // an error.
        QVERIFY2(found.isActive(), qPrintable(who));
        QCOMPARE(found.recordCount(), rows);
    }
}

void TestReach::readerLists_data_columns()
{
    // readerLists() fetches these columns by name and serves both tests that use them, so a
    // renamed column has to be changed there too.
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("fields"); // as change() takes them
    QTest::addColumn<QStringList>("stored"); // empty: an insert
    QTest::addColumn<QStringList>("values"); // empty: a delete
    QTest::addColumn<bool>("allowed");
}

void TestReach::readerLists_data()
{
    readerLists_data_columns();
    const QString plans = "Plan_WorkPlan_UserList";
    // The key comes first, because change() sends the first field as the key and readerLists()
    // looks the row up by it. "#" makes the read mark an integer in the delta.
    const QStringList planFields{"Plan_WorkPlan_UserList_ID", "Plan_WorkPlan_ID",
                                 "User_Sale_Man_ID", "#Plan_WorkPlan_UserList_Readed"};
    QTest::newRow("addressee of a colleague's plan by his own hand")
        << kA << plans << planFields << QStringList{} << QStringList{"{k}", "plan-b", "{A}", "0"}
        << false;
    // The one difference between the two rows is the read mark, from 0 to 1. The next case leaves
    // the mark alone and changes the plan instead, which must be refused.
    QTest::newRow("addressee confirms his notice")
        << kA << plans << planFields << QStringList{"{k}", "plan-b", "{A}", "0"}
        << QStringList{"{k}", "plan-b", "{A}", "1"} << true;
    // plan-b2 exists and has the same owner as plan-b, so the refusal can't come from a missing
    // plan.
    QTest::newRow("addressee moves his row to another plan")
        << kA << plans << planFields << QStringList{"{k}", "plan-b", "{A}", "0"}
        << QStringList{"{k}", "plan-b2", "{A}", "0"} << false;
    QTest::newRow("addressee drops himself")
        << kA << plans << planFields << QStringList{"{k}", "plan-b", "{A}", "0"} << QStringList{}
        << false;
    // 钱七 makes exactly the change that the addressee himself is allowed above; only the person
    // differs.
    QTest::newRow("another user marks an addressee's row read")
        << kC << plans << planFields << QStringList{"{k}", "plan-b", "{A}", "0"}
        << QStringList{"{k}", "plan-b", "{A}", "1"} << false;
    QTest::newRow("the plan's owner chooses an addressee")
        << kB << plans << planFields << QStringList{} << QStringList{"{k}", "plan-b", "{C}", "0"}
        << true;
    const QString reports = "Plan_WorkReport_UserList";
    // There is no read mark in this list. The reader's own right is the opposite of the one for
    // plans: he may delete his row but not change it.
    const QStringList reportFields{"Plan_WorkReport_UserList_ID", "Plan_WorkReport_ID",
                                   "User_Sale_Man_ID", "User_Sale_Man_Name"};
    QTest::newRow("reader of a colleague's report by his own hand")
        << kA << reports << reportFields << QStringList{} << QStringList{"{k}", "rep-b", "{A}", kA}
        << false;
    QTest::newRow("reader changes his row")
        << kA << reports << reportFields << QStringList{"{k}", "rep-b", "{A}", kA}
        << QStringList{"{k}", "rep-b", "{A}", kB} << false;
    QTest::newRow("reader drops the report from his review list")
        << kA << reports << reportFields << QStringList{"{k}", "rep-b", "{A}", kA} << QStringList{}
        << true;
    QTest::newRow("the writer names a reader") << kB << reports << reportFields << QStringList{}
                                               << QStringList{"{k}", "rep-b", "{A}", kA} << true;
    const QString board = "Affiche_ReaderList";
    const QStringList boardFields{"Affiche_ReaderList_ID", "Affiche_ID", "User_Sale_Man_ID",
                                  "#Affiche_ReaderList_Readed"};
    QTest::newRow("reader of an announcement by his own hand")
        << kA << board << boardFields << QStringList{} << QStringList{"{k}", "aff-2", "{A}", "1"}
        << false;
    // The mark goes from 1 to 2 here, where the plan list goes from 0 to 1. The two cases after
    // this one keep the mark and move or delete the row, and both are refused.
    QTest::newRow("reader marks an announcement read")
        << kA << board << boardFields << QStringList{"{k}", "aff-1", "{A}", "1"}
        << QStringList{"{k}", "aff-1", "{A}", "2"} << true;
    QTest::newRow("reader moves his row to another announcement")
        << kA << board << boardFields << QStringList{"{k}", "aff-1", "{A}", "1"}
        << QStringList{"{k}", "aff-2", "{A}", "1"} << false;
    QTest::newRow("reader drops his row")
        << kA << board << boardFields << QStringList{"{k}", "aff-1", "{A}", "1"} << QStringList{}
        << false;
}

namespace {

// Field names marked by kind: "#" an integer, "%" a number, none a text.
QList<DataField> fieldsOf(const QStringList& markedNames)
{
    QList<DataField> out;
    for (const QString& f : markedNames) {
        // The kind decides how change() converts the case's text: with "#" the text "12" is sent
        // as the integer 12, with "%" as a floating-point number, and without a mark as it stands.
        const FieldKind kind = f.startsWith('#')   ? FieldKind::Integer
                               : f.startsWith('%') ? FieldKind::Float
                                                   : FieldKind::Text;
        // The mark is cut off, since the name goes into SQL and into the delta:
        // "#Affiche_ReaderList_Readed" becomes the integer field Affiche_ReaderList_Readed.
        out.append(DataField(kind == FieldKind::Text ? f : f.mid(1), kind, 100));
    }
    return out;
}

} // namespace

bool TestReach::storeRow(const QString& table, const QStringList& fields, const QStringList& stored,
                         const QString& key)
{
    const QList<DataField> dataFields = fieldsOf(fields);
    QStringList columns;
    for (const DataField& f : dataFields)
        columns.append(f.name);
    QSqlQuery insert(m_site->db());
    // One "?" for each field: three fields give "insert into T (a,b,c) values (?,?,?)".
    insert.prepare(QStringLiteral("insert into %1 (%2) values (%3)")
                       .arg(table, columns.join(','),
                            QStringList(columns.size(), QStringLiteral("?")).join(',')));
    // Bound by position, so stored needs one text for every field and in the same order. Numbers
    // are bound as text too and left to the database to convert.
    for (const QString& text : stored)
        insert.addBindValue(withUsers(QString(text).replace("{k}", key), m_ids));
    if (insert.exec())
        return true;
    qWarning() << insert.lastError().text();
    return false;
}

QString TestReach::change(const QString& who, const QString& table, const QStringList& fields,
                          const QStringList& stored, const QStringList& values, const QString& key)
{
    const QList<DataField> dataFields = fieldsOf(fields);
    // Turns the texts of a case into typed values. Positions match dataFields, so a case may not
    // list more texts than fields. The key goes in first, then the users' keys.
    const auto row = [&](const QStringList& texts) {
        QVariantList out;
        for (int i = 0; i < texts.size(); ++i) {
            const QString t = withUsers(QString(texts[i]).replace("{k}", key), m_ids);
            // An empty text means null, whatever the field's kind. Without this check an empty
            // integer would be sent as 0.
            if (t.isEmpty()) {
                out.append(QVariant());
                continue;
            }
            switch (dataFields[i].kind) {
            case FieldKind::Integer:
                out.append(t.toInt());
                break;
            case FieldKind::Float:
                out.append(t.toDouble());
                break;
            default:
                out.append(t);
            }
        }
        return out;
    };
    DataDelta delta(dataFields);
    // Which list is empty decides the operation. The check on stored comes first, so a case with
    // no starting row is an insert.
    if (stored.isEmpty()) {
        delta.addInserted(row(values));
    } else if (values.isEmpty()) {
        delta.addDeleted(row(stored));
    } else {
        QList<FieldChange> changes;
        // The comparison uses the texts before replacement, where "{k}" equals "{k}". For a read
        // mark going from 0 to 1 the result is Unchanged three times and then SetValue. An empty
        // new text gives SetNull, in line with the null that row() produces for it.
        for (int i = 0; i < values.size(); ++i)
            changes.append(values[i] == stored[i] ? FieldChange::Unchanged
                           : values[i].isEmpty()  ? FieldChange::SetNull
                                                  : FieldChange::SetValue);
        // The stored values travel along as the originals the user loaded. staleSecondSave()
        // relies on this by passing originals that no longer match the database.
        delta.addModified(row(stored), changes, row(values));
    }
    try {
        // The save runs under the login of who, so the server judges it by that user's rights. The
        // key column's name is taken from the parsed fields, without any mark.
        client(who).dataService()->applyDeltas(table, dataFields.first().name, {delta});
    } catch (const ClientError& e) {
        // The server's text is returned as the result; callers take an empty result to mean that
        // the row was stored.
        return QString::fromUtf8(e.what());
    }
    return {};
}

void TestReach::readerLists()
{
    QFETCH(QString, who);
    QFETCH(QString, table);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, values);
    QFETCH(bool, allowed);
    // A new key for every case keeps it apart from the rows that earlier cases left in the same
    // table.
    const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!stored.isEmpty())
        QVERIFY(storeRow(table, fields, stored, key));
    // For an insert nothing has been stored yet and this is "(none)", so the comparisons below
    // work for inserts, changes and deletes alike.
    const QString before = rowText(table, fieldsOf(fields).first().name, key);
    const QString refusal = change(who, table, fields, stored, values, key);
    const QString after = rowText(table, fieldsOf(fields).first().name, key);
    // Both sides are checked twice. An allowed change must raise no error and also alter the row,
    // and a refused one must raise an error and also leave the row as it was.
    if (allowed) {
        QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
        QVERIFY(after != before);
    } else {
        QVERIFY2(!refusal.isEmpty(), "the change went through");
        QCOMPARE(after, before);
    }
}

// The stock moved with the approval: the order's lines and files stay as approved. A
// collection is recorded against an approved order, as the order editor does; its own
// approval keeps it.
void TestReach::approvedOrderKeepsItsChildren_data()
{
    readerLists_data_columns();
    const QString lines = "Sale_Order_Detail";
    // "%" sends the quantity as a floating-point number. 张三 owns all the orders used here, so
    // ownership can't be the reason for a refusal.
    const QStringList lineFields{"Sale_Order_Detail_ID", "Sale_Order_ID", "Product_ID",
                                 "%Sale_Order_Detail_Num"};
    QTest::newRow("quantity of an approved line")
        << kA << lines << lineFields << QStringList{"{k}", "XS-A-OK", "p-1", "10"}
        << QStringList{"{k}", "XS-A-OK", "p-1", "1000"} << false;
    QTest::newRow("line added to an approved order")
        << kA << lines << lineFields << QStringList{} << QStringList{"{k}", "XS-A-OK", "p-1", "5"}
        << false;
    QTest::newRow("line of an approved order deleted")
        << kA << lines << lineFields << QStringList{"{k}", "XS-A-OK", "p-1", "10"} << QStringList{}
        << false;
    // The line starts on the open order, where its quantity may be changed as the next case shows.
    // What counts here is the order it would end up on.
    QTest::newRow("line moved onto an approved order")
        << kA << lines << lineFields << QStringList{"{k}", "XS-A-NEW", "p-1", "10"}
        << QStringList{"{k}", "XS-A-OK", "p-1", "10"} << false;
    // The counterpart to the first case: same user, table and field, but on the order that isn't
    // approved. It shows that the refusals come from the approval.
    QTest::newRow("line of an order under way")
        << kA << lines << lineFields << QStringList{"{k}", "XS-A-NEW", "p-1", "10"}
        << QStringList{"{k}", "XS-A-NEW", "p-1", "12"} << true;
    QTest::newRow("file added to an approved order")
        << kA << "Sale_Order_Files" << QStringList{"Sale_Order_Files_ID", "Sale_Order_ID"}
        << QStringList{} << QStringList{"{k}", "XS-A-OK"} << false;
    QTest::newRow("quantity of an approved purchase line")
        << kA << "Stock_Order_Detail"
        << QStringList{"Stock_Order_Detail_ID", "Stock_Order_ID", "Product_ID",
                       "%Stock_Order_Detail_Num"}
        << QStringList{"{k}", "CG-A-OK", "p-1", "10"}
        << QStringList{"{k}", "CG-A-OK", "p-1", "1000"} << false;
    // The exception among the children of an approved order: a new collection row for XS-A-OK must
    // go through.
    QTest::newRow("collection against an approved order")
        << kA << "Sale_Gathering"
        << QStringList{"Sale_Gathering_ID", "Sale_Order_ID", "%Sale_Gathering_Money"}
        << QStringList{} << QStringList{"{k}", "XS-A-OK", "50"} << true;
}

void TestReach::approvedOrderKeepsItsChildren()
{
    // QFETCH reads the data of the test function that is running, so the shared body works on the
    // rows of approvedOrderKeepsItsChildren_data() here.
    readerLists();
}

// Two windows load a row; the first saves; the second's save of the same row from what it
// loaded (a change, or a delete) finds the row changed and stores nothing.
void TestReach::staleSecondSave_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("second"); // empty: a delete
    // Writes the columns in the order declared above. The typed parameters also let the braced
    // lists below become QStringLists, and an empty {} in last place becomes the empty list that
    // change() takes as a delete.
    const auto row = [](const char* name, const QString& who, const QString& table,
                        const QStringList& fields, const QStringList& stored,
                        const QStringList& first, const QStringList& second) {
        QTest::newRow(name) << who << table << fields << stored << first << second;
    };
    const QStringList keep{"Cust_Keep_ID", "User_Sale_Man_ID", "Cust_Keep_Content"};
    row("contact record", kA, "Cust_Keep", keep, {"{k}", "{A}", "初稿"}, {"{k}", "{A}", "甲改"},
        {"{k}", "{A}", "乙改"});
    row("contact record deleted", kA, "Cust_Keep", keep, {"{k}", "{A}", "初稿"},
        {"{k}", "{A}", "甲改"}, {});
    // Traced for the first case: the line is stored with 1, the first save makes it 2, and the
    // second save still claims 1 as its original while asking for 3. The row must stay at 2.
    const QStringList line{"Sale_Order_Detail_ID", "Sale_Order_ID", "%Sale_Order_Detail_Num"};
    row("order line", kA, "Sale_Order_Detail", line, {"{k}", "XS-A-NEW", "1"},
        {"{k}", "XS-A-NEW", "2"}, {"{k}", "XS-A-NEW", "3"});
    row("order line deleted", kA, "Sale_Order_Detail", line, {"{k}", "XS-A-NEW", "1"},
        {"{k}", "XS-A-NEW", "2"}, {});
    // The generated key serves as the order number here, so the case doesn't touch the orders set
    // up in initTestCase().
    const QStringList order{"Sale_Order_ID", "Cust_ID", "User_Sale_Man_ID",
                            "%Sale_Order_Sum_Money"};
    row("order total", kA, "Sale_Order", order, {"{k}", "cust-a", "{A}", "100"},
        {"{k}", "cust-a", "{A}", "120"}, {"{k}", "cust-a", "{A}", "90"});
    const QStringList purchase{"Stock_Order_ID", "Cust_ID", "User_Sale_Man_ID", "Stock_Order_Memo"};
    row("purchase order deleted", kA, "Stock_Order", purchase, {"{k}", "cust-a", "{A}", "急"},
        {"{k}", "cust-a", "{A}", "不急"}, {});
    row("memo", kA, "Plan_Calendar", {"Calendar_ID", "User_Sale_Man_ID", "Calendar_Title"},
        {"{k}", "{A}", "开会"}, {"{k}", "{A}", "改期"}, {"{k}", "{A}", "取消"});
    // The mail has no user column of its own; it hangs on mc-a, the mail account of 张三.
    row("mail", kA, "Mail_ReceiveInfo",
        {"Mail_ReceiveInfo_ID", "Mail_Config_ID", "Mail_ReceiveInfo_Subject"},
        {"{k}", "mc-a", "报价"}, {"{k}", "mc-a", "报价一"}, {"{k}", "mc-a", "报价二"});
    row("mail account", kA, "Mail_Config",
        {"Mail_Config_ID", "User_Sale_Man_ID", "Mail_Config_Name"}, {"{k}", "{A}", "私人"},
        {"{k}", "{A}", "家里"}, {"{k}", "{A}", "旧的"});
    row("address book", kA, "Comm_LinkMan",
        {"Comm_LinkMan_ID", "User_Sale_Man_ID", "Comm_LinkMan_Name"}, {"{k}", "{A}", "老王"},
        {"{k}", "{A}", "王五"}, {"{k}", "{A}", "王六"});
    row("address book group deleted", kA, "Comm_LinkMan_Genre",
        {"Comm_LinkMan_Genre_ID", "User_Sale_Man_ID", "Comm_LinkMan_Genre_Name"},
        {"{k}", "{A}", "朋友"}, {"{k}", "{A}", "老朋友"}, {});
    row("service record", kA, "Cust_Service",
        {"Cust_Service_ID", "Cust_ID", "User_Sale_Man_ID", "Cust_Service_Content"},
        {"{k}", "cust-a", "{A}", "报修"}, {"{k}", "cust-a", "{A}", "已修"},
        {"{k}", "cust-a", "{A}", "未修"});
    row("contract deleted", kA, "Cust_Contract",
        {"Cust_Contract_ID", "Cust_ID", "User_Sale_Man_ID", "Cust_Contract_Name"},
        {"{k}", "cust-a", "{A}", "年度合同"}, {"{k}", "cust-a", "{A}", "续签合同"}, {});
    row("sales opportunity", kA, "Cust_SaleWren",
        {"Cust_SaleWren_ID", "Cust_ID", "User_Sale_Man_ID", "Cust_SaleWren_Name"},
        {"{k}", "cust-a", "{A}", "新项目"}, {"{k}", "cust-a", "{A}", "二期"},
        {"{k}", "cust-a", "{A}", "三期"});
    row("expense sheet", kA, "Cust_Expenses",
        {"Cust_Expenses_ID", "User_Sale_Man_ID", "Cust_Expenses_Reason"}, {"{k}", "{A}", "出差"},
        {"{k}", "{A}", "出差长沙"}, {"{k}", "{A}", "出差北京"});
    row("channel", kA, "Channel", {"Channel_ID", "User_Sale_Man_ID", "Channel_Name"},
        {"{k}", "{A}", "代理甲"}, {"{k}", "{A}", "总代理甲"}, {"{k}", "{A}", "代理乙"});
    row("plan", kA, "Plan_WorkPlan",
        {"Plan_WorkPlan_ID", "User_Sale_Man_ID", "Plan_WorkPlan_Title"}, {"{k}", "{A}", "拜访"},
        {"{k}", "{A}", "拜访客户"}, {"{k}", "{A}", "电话回访"});
    row("work report deleted", kA, "Plan_WorkReport",
        {"Plan_WorkReport_ID", "User_Sale_Man_ID", "Plan_WorkReport_Content"},
        {"{k}", "{A}", "周报"}, {"{k}", "{A}", "第二周周报"}, {});
    row("document folder", kA, "Document_Dir",
        {"Document_Dir_ID", "Document_Dir_ParentID", "User_Sale_Man_ID", "Document_Dir_Name"},
        {"{k}", "-1", "{A}", "资料"}, {"{k}", "-1", "{A}", "客户资料"},
        {"{k}", "-1", "{A}", "旧资料"});
    // The documents lie in dir-a, the folder of 张三 from initTestCase().
    const QStringList document{"Document_ID", "Document_Dir_ID", "Document_Name"};
    row("document renamed", kA, "Document", document, {"{k}", "dir-a", "a.doc"},
        {"{k}", "dir-a", "b.doc"}, {"{k}", "dir-a", "c.doc"});
    row("document deleted", kA, "Document", document, {"{k}", "dir-a", "a.doc"},
        {"{k}", "dir-a", "b.doc"}, {});
    // The company's fax account, kept by the holder of the fax right.
    row("fax account", QStringLiteral("王五"), "Node_Users",
        {"Node_User", "Node_Type", "Node_Code"}, {"{k}", "Fax", "E1"}, {"{k}", "Fax", "E2"},
        {"{k}", "Fax", "E3"});
}

void TestReach::staleSecondSave()
{
    QFETCH(QString, who);
    QFETCH(QString, table);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QVERIFY(storeRow(table, fields, stored, key));
    const QString firstSave = change(who, table, fields, stored, first, key);
    // The first save must succeed, or the second would not be stale and its result would prove
    // nothing.
    QVERIFY2(firstSave.isEmpty(), qPrintable(firstSave));
    const QString saved = rowText(table, fieldsOf(fields).first().name, key);
    // Both saves start from the same stored texts and use the same login, so only the outdated
    // originals can give the second one away. The full message is compared, since a refusal for
    // some other reason must not pass.
    QCOMPARE(change(who, table, fields, stored, second, key),
             QStringLiteral("记录已被其他用户修改，请刷新后重试"));
    // Compared with the row after the first save and not with the starting row: the first user's
    // values have to survive.
    QCOMPARE(rowText(table, fieldsOf(fields).first().name, key), saved);
}

// An ordinary user's own new password goes through the server as the password alone: the
// hash he never reads is no original his save could match, and the rest of his account stays.
void TestReach::ownPasswordChange()
{
    const QString id = m_ids.value("{C}");
    // Taken before the change, to show later that nothing but the password moved.
    const QString account = rowText("Right_UserRight", "User_Sale_Man_ID", id);
    RightsProfile qian = rightsprofiles::otherDepartment();
    // A login of its own and not the shared one from client(), so the password change happens in a
    // session that ends with this test.
    auto own = m_site->login(qian);
    QVERIFY2(own, qPrintable(m_site->error()));
    // Has to exist before the dialog, so that messages shown while saving are collected and can
    // explain a failure below.
    DialogRecorder dialogs;
    {
        TSet_BaseData_ChangePassWordForm dialog(own.get());
        dialog.ActionCode = 0;
        dialog.UserID = id;
        // The account is loaded before the fields are filled in, as Confirm() works on the loaded
        // account.
        QVERIFY(dialog.LoadAccount());
        dialog.show();
        // The current password goes into the first field and the new one into the other two.
        dialog.Edit1->setText(qian.password);
        dialog.Edit2->setText("qq-new");
        dialog.Edit3->setText("qq-new");
        dialog.Confirm();
        QVERIFY2(dialog.Saved, qPrintable(dialogs.allTexts().join('|')));
    }
    QSqlDatabase db = m_site->db();
    QString error;
    // Checked against the database directly, apart from the login below. The casts let a failed
    // comparison print the two results as numbers.
    QCOMPARE(int(AccountPassword::check(db, id, "qq-new", &error)),
             int(AccountPassword::Check::Ok));
    const auto withoutPassword = [](const QString& row) {
        QStringList columns = row.split('|');
        // The index counts from 0, so this is the fourth column that "select *" returns. A column
        // added before it in the table means changing this number, and otherwise the comparison
        // would drop the wrong one.
        columns.removeAt(3); // the hash, in the table's column order
        return columns;
    };
    QCOMPARE(withoutPassword(rowText("Right_UserRight", "User_Sale_Man_ID", id)),
             withoutPassword(account));
    qian.password = QStringLiteral("qq-new");
    // The new password has to work for a real login as well, not just match the stored hash.
    QVERIFY2(m_site->login(qian), qPrintable(m_site->error()));
    // Puts back the password that the profile carries, so that a later login of 钱七 through
    // client() still works.
    QVERIFY(AccountPassword::set(db, id, rightsprofiles::otherDepartment().password, &error));
}

// Every named query, opened by 张三 as a window would, the user slots asking for 孙八:
// none returns a text of 孙八's own rows (his customer, memo, contact record,
// address book, mail, personal document, announcement to him alone).
void TestReach::noQueryShowsAColleaguesPrivateRows()
{
    // Every row holds a text that begins with 乙私, a mark that appears in no other test data of
    // this class. Finding it in a result therefore points to one of these rows.
    const QStringList privateRows{
        "insert into Plan_Calendar (Calendar_ID, User_Sale_Man_ID, Calendar_Title) values "
        "('cal-b', '{B}', '乙私备忘')",
        "insert into Cust_Keep (Cust_Keep_ID, Cust_ID, User_Sale_Man_ID, Cust_Keep_Content) "
        "values ('keep-b', 'cust-b', '{B}', '乙私联系')",
        "insert into Comm_LinkMan (Comm_LinkMan_ID, User_Sale_Man_ID, Comm_LinkMan_Name) values "
        "('lm-b', '{B}', '乙私通讯')",
        "insert into Mail_Config (Mail_Config_ID, User_Sale_Man_ID, Mail_Config_Name) values "
        "('mc-b', '{B}', '乙私邮箱')",
        "insert into Mail_ReceiveInfo (Mail_ReceiveInfo_ID, Mail_Config_ID, "
        "Mail_ReceiveInfo_Subject) values ('mr-b', 'mc-b', '乙私邮件')",
        "insert into Document_Dir (Document_Dir_ID, Document_Dir_ParentID, Document_Dir_Name, "
        "Document_Class, User_Sale_Man_ID) values ('dir-b', '-1', '乙私目录', 0, '{B}')",
        "insert into Document (Document_ID, Document_Dir_ID, Document_Name, User_Sale_Man_ID) "
        "values ('doc-b', 'dir-b', '乙私文档', '{B}')",
        "insert into Affiche (Affiche_ID, Affiche_Title) values ('aff-b', '乙私公告')",
        "insert into Affiche_ReaderList (Affiche_ReaderList_ID, Affiche_ID, User_Sale_Man_ID, "
        "Affiche_ReaderList_Readed) values ('ar-b', 'aff-b', '{B}', 1)",
    };
    for (const QString& row : privateRows)
        QVERIFY(exec(row));
    // (张三 is an addressee of 孙八's plan by the cases above: he sees that one.)
    const QStringList texts{"乙方精密仪器", "乙私"};
    // The list is parsed from the query definitions themselves, so a query added there is tried
    // here without a change to this test.
    QList<NamedQuery> queries;
    QString error;
    QVERIFY2(NamedQuerySource::parse(DbSources::queries(), &queries, &error), qPrintable(error));
    const QString colleague = m_ids.value("{B}");
    QStringList leaks;
    for (const NamedQuery& q : queries) {
        QStringList names;
        QVariantList values;
        for (const QString& slot : q.slotNames()) {
            // Session parameters are not passed, as the caller has no say in them; only the
            // remaining slots are filled in.
            if (q.sessionParams.contains(slot))
                continue;
            // A slot beginning with "&" is put into the SQL as raw text, so its value needs its
            // own quotes when it stands for a literal.
            const bool raw = slot.startsWith('&');
            // Judged by the slot's name alone. Such a slot gets the key of 孙八, which is the
            // request that would bring up his rows if the server trusted the parameter.
            const bool user = slot.contains("Sale_Man") || slot.contains("User");
            names.append(slot);
            // The most specific source wins: a declared sample, then a sample of the raw form,
            // then the first permitted identifier, then the colleague's key, and at last a plain
            // 1. A slot named for a user that has a declared sample is thus filled with the
            // sample.
            if (q.samples.contains(slot))
                values.append(q.samples.value(slot));
            else if (q.rawForms.contains(slot))
                values.append(kestrel::AnalyseRawForms::sample(q.rawForms.value(slot).value(0), 1));
            else if (q.rawIdentifiers.contains(slot))
                values.append(q.rawIdentifiers.value(slot).value(0));
            else if (user)
                values.append(raw ? "'" + colleague + "'" : colleague);
            else
                values.append(raw ? QStringLiteral("'1'") : QStringLiteral("1"));
        }
        kestrel::DataSet found;
        try {
            // Names and values run in parallel, one value for each name appended above. The query
            // is opened in the session of 张三, though the user slots ask for 孙八.
            client(kA).OpenNamedQueryWithParams(found, q.name, names.join(','), values);
        } catch (const ClientError&) {
            continue; // refused: nothing shown
        }
        for (int r = 0; r < found.recordCount(); ++r) {
            for (int f = 0; f < found.fields().size(); ++f) {
                const QString cell = found.textAt(r, f);
                // Looks for the text anywhere in the cell, so a name that is part of a longer or
                // combined column is found too.
                for (const QString& text : texts) {
                    if (cell.contains(text))
                        leaks.append(q.name + ": " + cell);
                }
            }
        }
    }
    // One row can turn up many times in joined results, so repeated lines are dropped. The leaks
    // are collected over all queries and reported together, each with its query's name.
    leaks.removeDuplicates();
    QVERIFY2(leaks.isEmpty(), qPrintable(leaks.join('\n')));
}

// The database refuses the row (a required column cleared); its reason reaches the user
// without the row's values, the stored and the new password among them.
void TestReach::failedSaveKeepsPasswordsOut()
{
    // LoginType is the column to be cleared: its new text is empty, which change() turns into
    // SetNull. The password changes in the same save, so both the old and the new one are in the
    // delta when the database refuses it.
    const QStringList fields{"Mail_SendConfig_ID", "Mail_Config_ID", "Mail_SendConfig_Password",
                             "#Mail_SendConfig_LoginType"};
    const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QVERIFY(storeRow("Mail_SendConfig", fields, {"{k}", "mc-a", "old-secret-1", "1"}, key));
    const QString refusal =
        change(kA, "Mail_SendConfig", fields, {"{k}", "mc-a", "old-secret-1", "1"},
               {"{k}", "mc-a", "new-secret-2", ""}, key);
    // The column's name proves that the database's reason got through. It is in lower case because
    // PostgreSQL folds unquoted names to lower case.
    QVERIFY2(refusal.contains("mail_sendconfig_logintype"), qPrintable(refusal));
    // "secret-" is part of both old-secret-1 and new-secret-2, so this one check covers the stored
    // and the new password.
    QVERIFY2(!refusal.contains("secret-"), qPrintable(refusal));
}

KESTREL_CLIENT_TEST_MAIN(TestReach)
#include "tst_ReachPg.moc"
