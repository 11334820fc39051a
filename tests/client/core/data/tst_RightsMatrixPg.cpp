// Who may write what, as a rights group made in 权限设置 holds it: for the tables the
// windows write, each operation a window offers, tried by the owner of the row without any
// box, by a user holding exactly the box that enables it, by one holding a neighbouring
// box, by another user and by the administrator, through the application server on
// PostgreSQL and in the local run mode on SQLite. A refused change leaves the row as it
// was.
#include "ClientTestMain.h"
#include "TestInstallation.h"

#include <ClientError.h>
#include <DM_Client.h>
#include <DataDelta.h>
#include <DataService.h>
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
using Mode = TestInstallation::Mode;

// Lets a mode travel in a QVariant, which the "mode" column and its QFETCH need. The macro has to
// stand outside any namespace and before the first such use.
Q_DECLARE_METATYPE(TestInstallation::Mode)

namespace {

// Users of the matrix beside the fixture's profiles: 孙八 owns the rows and holds no box,
// 周九 holds none either, 吴十's group 探针 holds the boxes of the case at hand.
const QString kNoRights = QStringLiteral("无权限");
const QString kProbe = QStringLiteral("探针");

} // namespace

// The installations and logins are costly state made once in initTestCase and shared by all data
// rows. A row brings its own boxes and, in general, its own record key, so rows stay apart
// although they write to the same database.
class TestRightsMatrix : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void changeByActor_data();
    void changeByActor();

private:
    // One run mode with everything its rows need. Members are destroyed in reverse order, so the
    // clients go before the installation they are logged in to; keep installation declared first.
    struct Site
    {
        std::unique_ptr<TestInstallation> installation;
        // The keys are "owner", "other", "probe" and "admin", the words used in the actor column.
        // A std::map can hold the move-only pointers, which Qt's copying containers cannot.
        std::map<QString, std::unique_ptr<TDM_ClientForm>> clients; // by actor
        // The keys include their braces, as in "{owner}". "{k}" is not among them because it
        // changes with every row.
        QHash<QString, QString> names;                              // placeholder -> value
    };
    bool prepare(Site& site);
    QString fill(const Site& site, QString text, const QString& key) const;
    QString rowText(QSqlDatabase db, const QString& table, const QString& keyField,
                    const QString& key);

    // Holds an entry for a mode only once initTestCase has set it up; without PostgreSQL there is
    // none for Mode::Server.
    std::map<Mode, Site> m_sites;
};

// Works in the order of dependence: groups before the users put into them, users before their
// logins and ids, and the ids before the records that carry them. The first step that fails ends
// it with false.
bool TestRightsMatrix::prepare(Site& site)
{
    TestInstallation& s = *site.installation;
    if (!s.ok() || !s.makeProfiles())
        return false;
    RightsGroupMaker* maker = s.maker();
    // The maker's calls report failure by an empty result. Both groups start without a box; only
    // the probe's group is ticked later, row by row.
    if (maker->group(kNoRights, {}).isEmpty() || maker->group(kProbe, {}).isEmpty() ||
        maker->user(QStringLiteral("孙八"), QStringLiteral("销售部"), kNoRights, "sb-pw")
            .isEmpty() ||
        maker->user(QStringLiteral("周九"), QStringLiteral("销售部"), kNoRights, "zj-pw")
            .isEmpty() ||
        maker->user(QStringLiteral("吴十"), QStringLiteral("销售部"), kProbe, "ws-pw").isEmpty())
        return false;
    // Each user logs in once, while the probe's group is still empty. No row logs in again, so
    // boxes ticked later have to count for a session that is already open.
    site.clients["owner"] = s.login(QStringLiteral("孙八"), "sb-pw");
    site.clients["other"] = s.login(QStringLiteral("周九"), "zj-pw");
    site.clients["probe"] = s.login(QStringLiteral("吴十"), "ws-pw");
    site.clients["admin"] = s.administrator();
    for (const auto& [actor, client] : site.clients) {
        if (!client)
            return false;
    }
    // The case table is written once for both modes, but user and group ids belong to one
    // installation. The cases therefore name placeholders, and fill() puts in the ids of the site
    // being tested.
    site.names.insert("{owner}", s.userId(QStringLiteral("孙八")));
    site.names.insert("{probe}", s.userId(QStringLiteral("吴十")));
    site.names.insert("{other}", s.userId(QStringLiteral("周九")));
    site.names.insert("{managers}", maker->groupId(QStringLiteral("总经理")));
    site.names.insert("{sales}", maker->groupId(QStringLiteral("销售员")));
    // A shared and a personal folder of 孙八, the two service accounts, a competitor and
    // two plans.
    QSqlQuery q(s.db());
    const QString owner = site.names.value("{owner}");
    // These records go straight into the database, past the rights checks under test. Their fixed
    // keys are what the cases refer to: cmp-x is the parent of the products, dir-shared (class 1)
    // and dir-own (class 0) receive the uploads. The null code of fax-acc matches the empty cell
    // in its case. Both plans list the probe as addressee, so it is the review value, 0 or 1, that
    // decides between taking over and refusal.
    return q.exec(
               QStringLiteral("insert into Document_Dir (Document_Dir_ID, Document_Dir_ParentID, "
                              "Document_Dir_Name, Document_Class, User_Sale_Man_ID) values "
                              "('dir-shared', '-1', '公共', 1, '%1'), "
                              "('dir-own', '-1', '我的', 0, '%1')")
                   .arg(owner)) &&
           q.exec(QStringLiteral("insert into Node_Users (Node_User, Node_Code, Node_Type) values "
                                 "('sms-acc', 'E1', 'Node'), ('fax-acc', null, 'Fax')")) &&
           q.exec(QStringLiteral("insert into Competitor (Competitor_ID, Competitor_Name) values "
                                 "('cmp-x', '南方五金')")) &&
           // Two plans of 孙八 submitted to 吴十, one of them approved meanwhile.
           q.exec(QStringLiteral("insert into Plan_WorkPlan (Plan_WorkPlan_ID, User_Sale_Man_ID, "
                                 "Plan_WorkPlan_Title, Plan_WorkPlan_Type, Plan_WorkPlan_ReView) "
                                 "values ('plan-open', '%1', '周报', 1, 0), "
                                 "('plan-approved', '%1', '月报', 1, 1)")
                      .arg(owner)) &&
           q.exec(QStringLiteral("insert into Plan_WorkPlan_UserList (Plan_WorkPlan_UserList_ID, "
                                 "Plan_WorkPlan_ID, User_Sale_Man_ID) values ('pl-1', 'plan-open', "
                                 "'%1'), ('pl-2', 'plan-approved', '%1')")
                      .arg(site.names.value("{probe}")));
}

void TestRightsMatrix::initTestCase()
{
    for (Mode mode : {Mode::Local, Mode::Server}) {
        // The local mode is tested in any case; without a PostgreSQL server only the server mode
        // is left out here.
        if (mode == Mode::Server && !TestPgCluster::available())
            continue;
        // The reference points into the map itself, so what prepare() fills in stays there for the
        // rows. The installation has to be set first, since prepare() dereferences it at once.
        Site& site = m_sites[mode];
        site.installation = TestInstallation::make(mode);
        // A failure here ends initTestCase, and Qt Test then runs none of the data rows, so they
        // need not cope with a half-prepared site.
        QVERIFY2(prepare(site), qPrintable(site.installation->error()));
    }
}

void TestRightsMatrix::cleanupTestCase()
{
    m_sites.clear();
}

// Works on its own copy of the text, so the case table keeps its placeholders for the next mode. A
// cell without any comes back unchanged. The hash has no fixed order, which does no harm as long
// as no inserted value contains another placeholder.
QString TestRightsMatrix::fill(const Site& site, QString text, const QString& key) const
{
    text.replace(QLatin1String("{k}"), key);
    for (auto it = site.names.cbegin(); it != site.names.cend(); ++it)
        text.replace(it.key(), it.value());
    return text;
}

// Puts a whole record into one comparable string. It selects every column, not just those of the
// case, so an unwanted side change in another column shows too. Null and empty text look the same
// in it.
QString TestRightsMatrix::rowText(QSqlDatabase db, const QString& table, const QString& keyField,
                                  const QString& key)
{
    QSqlQuery q(db);
    // Only values can be bound, so the table and key column are written into the statement. They
    // come from the case table alone.
    q.prepare(QStringLiteral("select * from %1 where %2 = ?").arg(table, keyField));
    q.addBindValue(key);
    if (!q.exec())
        return q.lastError().text();
    // A missing record gets a text of its own, so inserting and deleting show up as a difference
    // like any edit: "(none)" before an insert, "(none)" after a delete.
    if (!q.next())
        return QStringLiteral("(none)");
    QStringList values;
    for (int i = 0; i < q.record().count(); ++i)
        values.append(q.value(i).toString());
    return values.join(QLatin1Char('|'));
}

void TestRightsMatrix::changeByActor_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("fields"); // "#": a whole-number field; the first is the key
    QTest::addColumn<QStringList>("stored"); // the row before the change; empty: none
    QTest::addColumn<QStringList>("values"); // the row after it; empty: deleted
    QTest::addColumn<QString>("actor");
    QTest::addColumn<QStringList>("boxes"); // the probe's
    QTest::addColumn<bool>("allowed");

    // Mirrors the data columns after the mode, in the same order. The cases below are initialised
    // by position, so a new member needs its place in every case, in the columns above and in the
    // row output at the end.
    struct Case
    {
        const char* name;
        QString table;
        QStringList fields;
        QStringList stored;
        QStringList values;
        QString actor;
        QStringList boxes;
        bool allowed;
    };
    // These lists fix the cell positions for stored and values: cell i of a row belongs to field
    // i. Changing the order of a list means changing every case that uses it.
    const QStringList competitor{"Competitor_ID", "Competitor_Name"};
    const QStringList product{"Competitor_Product_ID", "Competitor_ID", "Competitor_Product_Name"};
    const QStringList folder{"Document_Dir_ID", "Document_Dir_ParentID", "Document_Dir_Name",
                             "#Document_Class", "User_Sale_Man_ID"};
    const QStringList document{"Document_ID", "Document_Dir_ID", "Document_Name",
                               "User_Sale_Man_ID"};
    const QStringList call{"Cust_Tel_Record_ID", "User_Sale_Man_ID", "#Cust_Tel_Record_Readed",
                           "Cust_Tel_Record_Memo"};
    const QStringList account{"Node_User", "Node_Code", "Node_Type"};
    const QStringList log{"Node_ID", "User_Sale_Man_ID", "Node_Content"};
    const QStringList memo{"Calendar_ID", "User_Sale_Man_ID", "Calendar_Contents"};
    const QStringList address{"Comm_LinkMan_ID", "User_Sale_Man_ID", "Comm_LinkMan_Name"};
    const QStringList sight{"Right_QueryRight_ID", "Right_Module_ID", "User_Sale_Man_ID"};
    // The two insert cases for orders both send 1 in the third field and differ only in the
    // fourth, 0 or 1. Sale_Order_Checked is thus the approval flag that the insert box alone may
    // not set.
    const QStringList order{"Sale_Order_ID", "User_Sale_Man_ID", "#Sale_Order_Refered",
                            "#Sale_Order_Checked"};
    // The third field is the approval: 1 in every stored sheet, and the review box's case turns it
    // to 0 while the other cells stay.
    const QStringList sheet{"Cust_Expenses_ID", "User_Sale_Man_ID", "#Cust_Expenses_IsReView",
                            "Cust_Expenses_Memo"};
    const QStringList plan{"Plan_WorkPlan_ID", "User_Sale_Man_ID", "Plan_WorkPlan_Title"};
    // Serves as the new record in the insert cases and as the stored one in the edit and delete
    // cases, so both speak of the same competitor.
    const QStringList c1{"{k}", "东方机械"};
    const QStringList p1{"{k}", "cmp-x", "螺栓"};
    // Shared and personal folders have the same owner and parent. The class, 1 or 0, is what moves
    // a folder from the reach of the shared page's boxes to that of its owner.
    const QStringList shared{"{k}", "-1", "公共资料", "1", "{owner}"};
    const QStringList personal{"{k}", "-1", "私人资料", "0", "{owner}"};
    // An unread call of the owner. The empty last cell stands for a null memo, not for an empty
    // text.
    const QStringList calls{"{k}", "{owner}", "0", ""};
    // Cases with a fixed key, such as sms-acc or plan-open, work on one record that outlives the
    // row, so their order matters. The refused change from E1 to E2 must come before the accepted
    // one from E1 to E3, and the plan must be refused to the third user before its addressee takes
    // it over, or the stored cells no longer match the database.
    const QList<Case> cases{
        // Competitors: each menu command's box does its own operation and no other.
        {"competitor added by its insert box",
         "Competitor",
         competitor,
         {},
         c1,
         "probe",
         {"rotCompetitor__Insert"},
         true},
        {"competitor added by the edit box",
         "Competitor",
         competitor,
         {},
         c1,
         "probe",
         {"rotCompetitor__Edit"},
         false},
        {"competitor edited by its edit box",
         "Competitor",
         competitor,
         c1,
         {"{k}", "东方重工"},
         "probe",
         {"rotCompetitor__Edit"},
         true},
        {"competitor edited by the delete box",
         "Competitor",
         competitor,
         c1,
         {"{k}", "东方重工"},
         "probe",
         {"rotCompetitor__Delete"},
         false},
        {"competitor deleted by its delete box",
         "Competitor",
         competitor,
         c1,
         {},
         "probe",
         {"rotCompetitor__Delete"},
         true},
        {"competitor deleted by the insert box",
         "Competitor",
         competitor,
         c1,
         {},
         "probe",
         {"rotCompetitor__Insert"},
         false},
        {"competitor edited by a user without boxes",
         "Competitor",
         competitor,
         c1,
         {"{k}", "东方重工"},
         "other",
         {},
         false},
        {"competitor deleted by the administrator",
         "Competitor",
         competitor,
         c1,
         {},
         "admin",
         {},
         true},
        {"product added by its tab's box",
         "Competitor_Product",
         product,
         {},
         p1,
         "probe",
         {"rotCompetitor_Product__Insert"},
         true},
        {"product added by the competitor's delete box",
         "Competitor_Product",
         product,
         {},
         p1,
         "probe",
         {"rotCompetitor__Delete"},
         false},
        {"product deleted with the competitor's delete box",
         "Competitor_Product",
         product,
         p1,
         {},
         "probe",
         {"rotCompetitor__Delete"},
         true},
        {"product edited by the branch tab's box",
         "Competitor_Product",
         product,
         p1,
         {"{k}", "cmp-x", "螺母"},
         "probe",
         {"rotCompetitor_Organ__Edit"},
         false},
        // Shared folders belong to the shared page's boxes, personal ones to their owner.
        {"colleague's shared folder renamed by the shared edit box",
         "Document_Dir",
         folder,
         shared,
         {"{k}", "-1", "公共资料二", "1", "{owner}"},
         "probe",
         {"rotShareDoc__Edit"},
         true},
        {"colleague's shared folder renamed by the personal edit box",
         "Document_Dir",
         folder,
         shared,
         {"{k}", "-1", "公共资料二", "1", "{owner}"},
         "probe",
         {"rotMyDoc__Edit"},
         false},
        {"colleague's personal folder renamed by the shared edit box",
         "Document_Dir",
         folder,
         personal,
         {"{k}", "-1", "私人资料二", "0", "{owner}"},
         "probe",
         {"rotShareDoc__Edit"},
         false},
        {"colleague's shared folder deleted by the shared delete box",
         "Document_Dir",
         folder,
         shared,
         {},
         "probe",
         {"rotShareDoc__Delete"},
         true},
        {"own personal folder renamed without a box",
         "Document_Dir",
         folder,
         personal,
         {"{k}", "-1", "私人资料二", "0", "{owner}"},
         "owner",
         {},
         true},
        {"upload into a colleague's shared folder by the shared insert box",
         "Document",
         document,
         {},
         {"{k}", "dir-shared", "a.txt", "{probe}"},
         "probe",
         {"rotShareDoc__Insert"},
         true},
        {"upload into a colleague's shared folder by the shared edit box",
         "Document",
         document,
         {},
         {"{k}", "dir-shared", "a.txt", "{probe}"},
         "probe",
         {"rotShareDoc__Edit"},
         false},
        {"upload into a colleague's personal folder by the shared insert box",
         "Document",
         document,
         {},
         {"{k}", "dir-own", "a.txt", "{probe}"},
         "probe",
         {"rotShareDoc__Insert"},
         false},
        // Call records: the edit box writes the memo, the delete box deletes, the window's
        // box marks read; their user annotates them but deletes none.
        {"call memo by the call edit box",
         "Cust_Tel_Record",
         call,
         calls,
         {"{k}", "{owner}", "0", "回电"},
         "probe",
         {"rotCTIRecord__Edit"},
         true},
        {"call deleted by the call edit box",
         "Cust_Tel_Record",
         call,
         calls,
         {},
         "probe",
         {"rotCTIRecord__Edit"},
         false},
        {"call deleted by the call delete box",
         "Cust_Tel_Record",
         call,
         calls,
         {},
         "probe",
         {"rotCTIRecord__Delete"},
         true},
        {"another user's call marked read by the window's box",
         "Cust_Tel_Record",
         call,
         calls,
         {"{k}", "{owner}", "1", ""},
         "probe",
         {"rotCTIRecord__System"},
         true},
        {"own call deleted without a box", "Cust_Tel_Record", call, calls, {}, "owner", {}, false},
        {"own call memo without a box",
         "Cust_Tel_Record",
         call,
         calls,
         {"{k}", "{owner}", "0", "回电"},
         "owner",
         {},
         true},
        // Service accounts: each right keeps its own account only.
        {"SMS account rewritten by the fax box",
         "Node_Users",
         account,
         {"sms-acc", "E1", "Node"},
         {"sms-acc", "E2", "Node"},
         "probe",
         {"rotFax__System"},
         false},
        {"fax account rewritten by the fax box",
         "Node_Users",
         account,
         {"fax-acc", "", "Fax"},
         {"fax-acc", "F9", "Fax"},
         "probe",
         {"rotFax__System"},
         true},
        {"SMS account rewritten by the SMS box",
         "Node_Users",
         account,
         {"sms-acc", "E1", "Node"},
         {"sms-acc", "E3", "Node"},
         "probe",
         {"rotNode__System"},
         true},
        {"own send log rewritten",
         "Node_Info",
         log,
         {"{k}", "{owner}", "你好"},
         {"{k}", "{owner}", "再见"},
         "owner",
         {},
         false},
        {"send log deleted by the SMS box",
         "Node_Info",
         log,
         {"{k}", "{owner}", "你好"},
         {},
         "probe",
         {"rotNode__System"},
         false},
        // The user register's box reaches other users' things only with the user's delete.
        {"another user's memo by the user register's box",
         "Plan_Calendar",
         memo,
         {"{k}", "{owner}", "开会"},
         {"{k}", "{owner}", "不开会"},
         "probe",
         {"rotUser__System"},
         false},
        {"another user's memo deleted by the user register's box alone",
         "Plan_Calendar",
         memo,
         {"{k}", "{owner}", "开会"},
         {},
         "probe",
         {"rotUser__System"},
         false},
        {"another user's address book entry by the user register's box",
         "Comm_LinkMan",
         address,
         {"{k}", "{owner}", "老王"},
         {"{k}", "{owner}", "小王"},
         "probe",
         {"rotUser__System"},
         false},
        {"query right given by the user register's box",
         "Right_QueryRight",
         sight,
         {},
         {"{k}", "{sales}", "{owner}"},
         "probe",
         {"rotUser__System"},
         false},
        {"query right given by the rights window's box",
         "Right_QueryRight",
         sight,
         {},
         {"{k}", "{sales}", "{owner}"},
         "probe",
         {"rotRightSet__System"},
         true},
        // The addressee of a submitted plan takes it over when he edits it, and nothing more.
        {"submitted plan handed to a third user by its addressee",
         "Plan_WorkPlan",
         plan,
         {"plan-open", "{owner}", "周报"},
         {"plan-open", "{other}", "周报"},
         "probe",
         {},
         false},
        {"submitted plan taken over by its addressee",
         "Plan_WorkPlan",
         plan,
         {"plan-open", "{owner}", "周报"},
         {"plan-open", "{probe}", "周报改"},
         "probe",
         {},
         true},
        {"approved plan taken over by its addressee",
         "Plan_WorkPlan",
         plan,
         {"plan-approved", "{owner}", "月报"},
         {"plan-approved", "{probe}", "月报改"},
         "probe",
         {},
         false},
        // An order saved with its approval flag clear is no change of the flag.
        {"own order with the approval flag clear, no review box",
         "Sale_Order",
         order,
         {},
         {"{k}", "{probe}", "1", "0"},
         "probe",
         {"rotSale_Order__Insert"},
         true},
        {"own order inserted approved, no review box",
         "Sale_Order",
         order,
         {},
         {"{k}", "{probe}", "1", "1"},
         "probe",
         {"rotSale_Order__Insert"},
         false},
        // An approved expense sheet stays as approved but for the reviewer's cancellation.
        {"own approved expense sheet deleted",
         "Cust_Expenses",
         sheet,
         {"{k}", "{owner}", "1", ""},
         {},
         "owner",
         {},
         false},
        {"own approved expense sheet edited",
         "Cust_Expenses",
         sheet,
         {"{k}", "{owner}", "1", ""},
         {"{k}", "{owner}", "1", "改"},
         "owner",
         {},
         false},
        {"approval cancelled by the review box",
         "Cust_Expenses",
         sheet,
         {"{k}", "{owner}", "1", ""},
         {"{k}", "{owner}", "0", ""},
         "probe",
         {"rotReViewCust_Expenses__Review"},
         true},
    };
    // Every case is listed for both modes, whether or not a PostgreSQL server is there; the test
    // itself deals with that. The mode in front of the name keeps the row names apart.
    for (Mode mode : {Mode::Local, Mode::Server}) {
        for (const Case& c : cases)
            QTest::addRow("%s: %s", qPrintable(TestInstallation::modeName(mode)), c.name)
                << mode << c.table << c.fields << c.stored << c.values << c.actor << c.boxes
                << c.allowed;
    }
}

// Runs one case: tick the probe's boxes, put the stored record into the database, read it, send
// the change through the actor's client, read it again and compare. Preparation and both readings
// use the installation's own connection, so only the change itself passes the rights check.
void TestRightsMatrix::changeByActor()
{
    QFETCH(Mode, mode);
    QFETCH(QString, table);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, values);
    QFETCH(QString, actor);
    QFETCH(QStringList, boxes);
    QFETCH(bool, allowed);
    // Stands before the lookup below, because operator[] would add an empty site for a mode that
    // was never set up.
    if (mode == Mode::Server)
        KESTREL_REQUIRE_PG();
    Site& site = m_sites[mode];
    QVERIFY(site.installation && site.installation->ok());
    QSqlDatabase db = site.installation->db();
    // The probe's group outlives the row, so it is set in every row, also with an empty list and
    // also when another actor makes the change.
    QVERIFY2(site.installation->maker()->tick(kProbe, boxes),
             qPrintable(site.installation->maker()->error()));

    // A key of its own per case; the fixed rows (accounts) keep theirs.
    const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QList<DataField> dataFields;
    QStringList columns;
    // The mark is cut off before the name is used: "#Document_Class" becomes the column
    // Document_Class with an integer field, "Document_Name" stays as it is and becomes a text
    // field.
    for (const QString& f : fields) {
        const bool number = f.startsWith('#');
        columns.append(number ? f.mid(1) : f);
        dataFields.append(
            DataField(columns.last(), number ? FieldKind::Integer : FieldKind::Text, 100));
    }
    // Turns the cells of a case into typed values, by position in dataFields. For the stored call
    // this gives the new key, the owner's id, the number 0 and null. Emptiness is tested before
    // the conversion, since toInt() would make 0 of an empty cell.
    const auto row = [&](const QStringList& texts) {
        QVariantList out;
        for (int i = 0; i < texts.size(); ++i) {
            const QString t = fill(site, texts[i], key);
            if (t.isEmpty())
                out.append(QVariant());
            else
                out.append(dataFields[i].kind == FieldKind::Integer ? QVariant(t.toInt())
                                                                    : QVariant(t));
        }
        return out;
    };
    // Only records with a key of their own are inserted. Those with a fixed key were placed by
    // prepare(), and a second insert would give them twice.
    if (!stored.isEmpty() && stored.first() == "{k}") {
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("insert into %1 (%2) values (%3)")
                           .arg(table, columns.join(','),
                                QStringList(columns.size(), QStringLiteral("?")).join(',')));
        for (const QVariant& v : row(stored))
            insert.addBindValue(v);
        QVERIFY2(insert.exec(), qPrintable(insert.lastQuery() + " " + insert.lastError().text()));
    }
    // An insert has no stored cells and a delete no new ones, so the key comes from whichever list
    // is filled. In an edit both begin with the same key.
    const QString rowKey = fill(site, (values.isEmpty() ? stored : values).first(), key);
    // Has to follow the insert above, or an edit would be compared with "(none)" and a refused one
    // would look like a change.
    const QString before = rowText(db, table, columns.first(), rowKey);

    DataDelta delta(dataFields);
    // The empty list decides the operation: no stored cells make an insert, no new cells a delete,
    // and two filled lists an edit.
    if (stored.isEmpty()) {
        delta.addInserted(row(values));
    } else if (values.isEmpty()) {
        delta.addDeleted(row(stored));
    } else {
        // Marks each field by comparing the cells as written, placeholders included. Equality is
        // tested first, so a cell that is empty on both sides is unchanged rather than set to
        // null. Cancelling an approval gives unchanged, unchanged, a new value (1 to 0) and
        // unchanged, so the server sees a change of the flag alone.
        QList<FieldChange> changes;
        for (int i = 0; i < values.size(); ++i)
            changes.append(values[i] == stored[i] ? FieldChange::Unchanged
                           : values[i].isEmpty()  ? FieldChange::SetNull
                                                  : FieldChange::SetValue);
        delta.addModified(row(stored), changes, row(values));
    }
    // at() throws on an actor name that has no login, where operator[] would add a null client and
    // the dereference would fail.
    TDM_ClientForm& client = *site.clients.at(actor);
    QString refusal;
    // A refusal arrives as an exception. It is caught and kept as text because the record still
    // has to be read afterwards; an empty text means that the change was accepted.
    try {
        client.dataService()->applyDeltas(table, columns.first(), {delta});
    } catch (const std::exception& e) {
        refusal = QString::fromUtf8(e.what());
    }
    const QString after = rowText(db, table, columns.first(), rowKey);
    // Neither sign is enough alone: an accepted change must also have reached the record, and a
    // refused one must have left every column as it was. An allowed case therefore needs new cells
    // that differ from the stored ones.
    if (allowed) {
        QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
        QVERIFY(after != before);
    } else {
        QVERIFY2(!refusal.isEmpty(), "the change went through");
        QCOMPARE(after, before);
    }
}

KESTREL_CLIENT_TEST_MAIN(TestRightsMatrix)
#include "tst_RightsMatrixPg.moc"
