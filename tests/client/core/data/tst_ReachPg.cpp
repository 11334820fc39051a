// What an ordinary user reaches of other users' rows through the application server on
// PostgreSQL: the existence count and the similar-name report answer only for the pairs the
// windows declare and only over the rows the caller sees, the import's duplicate query
// only for the import right, and the reader and addressee lists of plans, work reports and
// announcements are kept by their owners, a reader changing his own read mark alone.
// 张三 and 孙八 work in 销售部 in one group, 钱七 in 市场部 in the same group; 赵六 keeps
// the user register.
#include "ClientTestMain.h"
#include "TestInstallation.h"

#include <ClientError.h>
#include <DM_Client.h>
#include <DataDelta.h>
#include <DataService.h>
#include <DataSet.h>
#include <TestPgCluster.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QtTest>

using kestrel::DataDelta;
using kestrel::DataField;
using kestrel::FieldChange;
using kestrel::FieldKind;

namespace {

const QString kA = QStringLiteral("张三");
const QString kB = QStringLiteral("孙八");
const QString kC = QStringLiteral("钱七");
const QString kUserAdmin = QStringLiteral("赵六");
const QString kAdmin = QStringLiteral("admin");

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
    for (auto it = ids.cbegin(); it != ids.cend(); ++it)
        text.replace(it.key(), it.value());
    return text;
}

} // namespace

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

private:
    TDM_ClientForm& client(const QString& who);
    bool exec(const QString& sql);
    QString rowText(const QString& table, const QString& key, const QString& value);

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
    profiles.append(colleague());
    QVERIFY2(m_site->makeProfiles(profiles), qPrintable(m_site->error()));
    m_ids = {{"{A}", m_site->userId(kA)}, {"{B}", m_site->userId(kB)}, {"{C}", m_site->userId(kC)}};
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
    };
    for (const QString& row : rows)
        QVERIFY(exec(row));
}

void TestReach::cleanupTestCase()
{
    m_clients.clear();
    m_site.reset();
}

TDM_ClientForm& TestReach::client(const QString& who)
{
    auto& slot = m_clients[who];
    if (!slot) {
        if (who == kAdmin) {
            slot = m_site->administrator();
        } else {
            QList<RightsProfile> profiles = rightsprofiles::all();
            profiles.append(colleague());
            for (const RightsProfile& p : profiles) {
                if (p.user == who)
                    slot = m_site->login(p);
            }
        }
    }
    if (!slot)
        qFatal("no login as %s: %s", qPrintable(who), qPrintable(m_site->error()));
    return *slot;
}

bool TestReach::exec(const QString& sql)
{
    QSqlQuery query(m_site->db());
    if (query.exec(withUsers(sql, m_ids)))
        return true;
    qWarning() << sql << query.lastError().text();
    return false;
}

QString TestReach::rowText(const QString& table, const QString& key, const QString& value)
{
    QSqlQuery query(m_site->db());
    query.prepare(QStringLiteral("select * from %1 where %2 = ?").arg(table, key));
    query.addBindValue(value);
    if (!query.exec() || !query.next())
        return QStringLiteral("(none)");
    QStringList values;
    for (int i = 0; i < query.record().count(); ++i)
        values.append(query.value(i).toString());
    return values.join('|');
}

void TestReach::existenceCount_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<int>("count"); // -1: refused
    const QString customers = "Customers";
    QTest::newRow("a colleague's customer by name")
        << kA << customers << "Cust_ID"
        << "Cust_Name" << QStringList{"乙方精密仪器"} << 0;
    QTest::newRow("a colleague's customer by telephone")
        << kA << customers << "Cust_ID"
        << "Cust_Phone" << QStringList{"0731-2222"} << 0;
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
    QTest::newRow("the company's competitor") << kA << "Competitor"
                                              << "Competitor_ID"
                                              << "Competitor_Name" << QStringList{"对手一号"} << 1;
    QTest::newRow("a colleague's customers by their owner")
        << kA << customers << "User_Sale_Man_ID"
        << "User_Sale_Man_ID" << QStringList{"{B}"} << 0;
    // Deleting a user is refused while customers name him.
    QTest::newRow("the user register counts a user's customers")
        << kUserAdmin << customers << "User_Sale_Man_ID"
        << "User_Sale_Man_ID" << QStringList{"{B}"} << 1;
    QTest::newRow("mail subjects") << kA << "Mail_ReceiveInfo"
                                   << "Mail_ReceiveInfo_ID"
                                   << "Mail_ReceiveInfo_Subject" << QStringList{"工资"} << -1;
    QTest::newRow("a customer's memo") << kA << customers << "Cust_ID"
                                       << "Cust_Memo" << QStringList{"x"} << -1;
    QTest::newRow("plan titles") << kA << "Plan_WorkPlan"
                                 << "Plan_WorkPlan_ID"
                                 << "Plan_WorkPlan_Title" << QStringList{"乙的计划"} << -1;
    QTest::newRow("an undeclared key column") << kA << customers << "Cust_Memo"
                                              << "Cust_Name" << QStringList{"甲方贸易"} << -1;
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
    for (const QString& v : values)
        sent.append(withUsers(v, m_ids));
    int found = -1;
    QString refusal;
    try {
        found = client(who).dataService()->isExist(key, QString(), table, fields, sent);
    } catch (const ClientError& e) {
        refusal = QString::fromUtf8(e.what());
    }
    if (count < 0) {
        QVERIFY2(refusal.contains("不能在表"), qPrintable(refusal));
        return;
    }
    QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
    QCOMPARE(found, count);
}

void TestReach::similarNames_data()
{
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
        report = client(who).dataService()->getLikeName("乙方精密", table, field);
    } catch (const ClientError& e) {
        refusal = QString::fromUtf8(e.what());
    }
    QCOMPARE(!refusal.isEmpty(), refused);
    QCOMPARE(report.contains("乙方精密仪器"), listed);
}

// The import asks which of its names and telephones customers carry already: a salesman
// without the import right learns nothing of a colleague's customers by it.
void TestReach::importDuplicatesOnlyForTheImportRight()
{
    for (const auto& [who, rows] : {std::pair{kA, 0}, std::pair{kAdmin, 1}}) {
        kestrel::DataSet found;
        client(who).OpenNamedQuery(found, "pmx_LoadDataExisting", "Cust_Phonein",
                                   {QStringLiteral("'0731-2222'")});
        QVERIFY2(found.isActive(), qPrintable(who));
        QCOMPARE(found.recordCount(), rows);
    }
}

void TestReach::readerLists_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("fields"); // the key first; "#" before an integer field
    QTest::addColumn<QStringList>("stored"); // empty: an insert
    QTest::addColumn<QStringList>("values"); // empty: a delete
    QTest::addColumn<bool>("allowed");
    const QString plans = "Plan_WorkPlan_UserList";
    const QStringList planFields{"Plan_WorkPlan_UserList_ID", "Plan_WorkPlan_ID",
                                 "User_Sale_Man_ID", "#Plan_WorkPlan_UserList_Readed"};
    QTest::newRow("addressee of a colleague's plan by his own hand")
        << kA << plans << planFields << QStringList{} << QStringList{"{k}", "plan-b", "{A}", "0"}
        << false;
    QTest::newRow("addressee confirms his notice")
        << kA << plans << planFields << QStringList{"{k}", "plan-b", "{A}", "0"}
        << QStringList{"{k}", "plan-b", "{A}", "1"} << true;
    QTest::newRow("addressee moves his row to another plan")
        << kA << plans << planFields << QStringList{"{k}", "plan-b", "{A}", "0"}
        << QStringList{"{k}", "plan-b2", "{A}", "0"} << false;
    QTest::newRow("addressee drops himself")
        << kA << plans << planFields << QStringList{"{k}", "plan-b", "{A}", "0"} << QStringList{}
        << false;
    QTest::newRow("another user marks an addressee's row read")
        << kC << plans << planFields << QStringList{"{k}", "plan-b", "{A}", "0"}
        << QStringList{"{k}", "plan-b", "{A}", "1"} << false;
    QTest::newRow("the plan's owner chooses an addressee")
        << kB << plans << planFields << QStringList{} << QStringList{"{k}", "plan-b", "{C}", "0"}
        << true;
    const QString reports = "Plan_WorkReport_UserList";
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

void TestReach::readerLists()
{
    QFETCH(QString, who);
    QFETCH(QString, table);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, values);
    QFETCH(bool, allowed);
    const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QList<DataField> dataFields;
    QStringList columns;
    for (const QString& f : fields) {
        const bool number = f.startsWith('#');
        columns.append(number ? f.mid(1) : f);
        dataFields.append(
            DataField(columns.last(), number ? FieldKind::Integer : FieldKind::Text, 100));
    }
    const auto row = [&](const QStringList& texts) {
        QVariantList out;
        for (int i = 0; i < texts.size(); ++i) {
            const QString t = withUsers(QString(texts[i]).replace("{k}", key), m_ids);
            out.append(dataFields[i].kind == FieldKind::Integer ? QVariant(t.toInt())
                                                                : QVariant(t));
        }
        return out;
    };
    if (!stored.isEmpty()) {
        QSqlQuery insert(m_site->db());
        insert.prepare(QStringLiteral("insert into %1 (%2) values (?, ?, ?, ?)")
                           .arg(table, columns.join(',')));
        for (const QVariant& v : row(stored))
            insert.addBindValue(v);
        QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
    }
    const QString before = rowText(table, columns.first(), key);
    DataDelta delta(dataFields);
    if (stored.isEmpty()) {
        delta.addInserted(row(values));
    } else if (values.isEmpty()) {
        delta.addDeleted(row(stored));
    } else {
        QList<FieldChange> changes;
        for (int i = 0; i < values.size(); ++i)
            changes.append(values[i] == stored[i] ? FieldChange::Unchanged : FieldChange::SetValue);
        delta.addModified(row(stored), changes, row(values));
    }
    QString refusal;
    try {
        client(who).dataService()->applyDeltas(table, columns.first(), {delta});
    } catch (const ClientError& e) {
        refusal = QString::fromUtf8(e.what());
    }
    const QString after = rowText(table, columns.first(), key);
    if (allowed) {
        QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
        QVERIFY(after != before);
    } else {
        QVERIFY2(!refusal.isEmpty(), "the change went through");
        QCOMPARE(after, before);
    }
}

KESTREL_CLIENT_TEST_MAIN(TestReach)
#include "tst_ReachPg.moc"
