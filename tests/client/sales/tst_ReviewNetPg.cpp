// The review queue through the application server on PostgreSQL: approval, its
// cancellation and the withdrawal of a submission, each leaving the pending view at once;
// two reviewers approving one order move its stock once; a reviewer who is not the orders'
// maker approves, cancels with a memo and withdraws them.
#include "BaseDataFixture.h"
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "LoopbackServer.h"
#include "NetClientFixture.h"
#include "PgAppDatabase.h"
#include "ReviewFixture.h"
#include "TestPgCluster.h"

#include <AccountPassword.h>
#include <AreaOpeners.h>
#include <DM_Client.h>
#include <DataSet.h>
#include <PgDatabaseSetup.h>
#include <ReviewQueue.h>
#include <ReviewRules.h>
#include <SeedKeys.h>
#include <Set_ReviewSale_Order.h>
#include <Set_ReviewStock_Order.h>

#include <QPlainTextEdit>
#include <QUuid>

using kestrel::DataSet;
using reviewfixture::stock;
using reviewfixture::value;

// The three tests share one database and one server, and each leaves its marks on order XS1 and on
// the stock. The first ends with the order withdrawn and the stock back at 10 and 1, the second
// with it approved and the stock at 7 and -1, so the later ones put the rows they need in place by
// SQL before logging in. Every client comes from loggedIn, and runApproval drives the sales dialog
// for approval and cancellation.
class TestReviewNet : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void approveCancelAndWithdraw();
    void twoReviewersMoveStockOnce();
    void reviewerOfOthersOrdersCancelsAndWithdraws();

private:
    // Usable only after initTestCase has registered the connection; each call hands out a handle
    // to the same one.
    QSqlDatabase db() const { return QSqlDatabase::database("review_net"); }
    std::unique_ptr<TDM_ClientForm> reviewer();
    // A user who holds the review rights of both order kinds and nothing else, and sees the
    // administrator's documents.
    std::unique_ptr<TDM_ClientForm> plainReviewer();
    std::unique_ptr<TDM_ClientForm> loggedIn(const QString& id, const QString& name,
                                             const QString& password, const QString& group);
    // The sales order dialog on the client's pending or approved list, OK answered yes.
    bool runApproval(TDM_ClientForm& client, int action);

    // Stays empty until the database exists; cleanupTestCase takes that as the sign that there is
    // nothing to drop.
    QString m_name;
    QString m_role;
    // Declared before the server that is started on its path, so it is destroyed after it.
    QTemporaryDir m_dir;
    LoopbackServer m_server;
    QString m_adminId;
    // The rights module of the administrator, read from the database and passed on at login.
    QString m_group;
};

void TestReviewNet::initTestCase()
{
    KESTREL_REQUIRE_PG();
    // Ten hex digits of a UUID keep the database and role names of separate runs apart; the Id128
    // form has no braces or dashes that would need quoting.
    const QString suffix = QUuid::createUuid().toString(QUuid::Id128).left(10);
    const PgDatabaseSetup::Options o = pgapp::setupOptions(
        QStringLiteral("kestrel_review_%1").arg(suffix),
        QStringLiteral("kestrel_review_app_%1").arg(suffix), QStringLiteral("role-pw"));
    QString error;
    QVERIFY2(PgDatabaseSetup().run(o, &error), qPrintable(error));
    // Taken over only after a successful setup, so that the cleanup drops nothing that was not
    // created.
    m_name = o.database;
    m_role = o.role;
    TestPgCluster::addConnection("review_net", m_name);
    QSqlDatabase d = db();
    // Qt uses the name and password when the connection opens, so they are set before open(). The
    // checks then run under the same role as the server.
    d.setUserName(m_role);
    d.setPassword(o.rolePassword);
    QVERIFY(d.open());
    QVERIFY(AccountPassword::userIdByName(d, QStringLiteral("系统管理员"), &m_adminId, &error));
    // Gives the administrator a known password, the one reviewer() logs in with.
    QVERIFY(AccountPassword::set(d, m_adminId, QStringLiteral("admin-pw"), &error));
    m_group = value(d, QStringLiteral("select Right_Module_ID from Right_UserRight where "
                                      "User_Sale_Man_ID = '%1'")
                           .arg(m_adminId))
                  .toString();
    // The orders are made in the administrator's name, which is what lets the last test act on
    // somebody else's documents.
    QVERIFY(reviewfixture::addOrders(d, m_group, m_adminId));
    m_server.usePostgres(TestPgCluster::host(), TestPgCluster::port(), m_name, m_role,
                         QStringLiteral("role-pw"));
    // The server's queries have to be in its context before it starts to answer clients.
    QVERIFY2(basedatafixture::catalogue(kestrel::QueryCatalogue::TextChoice::Query,
                                        &m_server.context.catalogue, &error),
             qPrintable(error));
    QVERIFY2(m_server.start(m_dir.path(), &error, 100), qPrintable(error));
}

void TestReviewNet::cleanupTestCase()
{
    AreaOpeners::clear();
    // PostgreSQL refuses to drop a database that still has connections, so the server goes first,
    // then the test's own connection, then the database and role.
    m_server.stop();
    if (m_name.isEmpty())
        return;
    QSqlDatabase::database("review_net").close();
    // Qt expects no open handle on a connection being removed; the one closed above was a
    // temporary and is already gone.
    QSqlDatabase::removeDatabase("review_net");
    pgapp::dropDatabaseAndRole(m_name, m_role);
}

std::unique_ptr<TDM_ClientForm> TestReviewNet::reviewer()
{
    return loggedIn(m_adminId, QStringLiteral("系统管理员"), QStringLiteral("admin-pw"), m_group);
}

// Performs the steps of a login without the login window: identity, password, login state, rights,
// then the lists. Returns null when no connection comes about, so callers check the pointer.
std::unique_ptr<TDM_ClientForm> TestReviewNet::loggedIn(const QString& id, const QString& name,
                                                        const QString& password,
                                                        const QString& group)
{
    auto form = netclient::connectedClient(m_server.port());
    if (!form)
        return nullptr;
    // Set before ServerLogin, which is given the password alone.
    form->CurrentUserName = name;
    form->CurrentUserID = id;
    form->ServerLogin(password);
    form->SetLoginState(id, form->CurrentUserName, QStringLiteral("男"), QString(), group);
    form->OpenRightDataSets();
    // A fixed clock keeps the audit marks independent of the day of the run.
    form->clock().setTestClock([] { return QDateTime(QDate(2026, 12, 18), QTime(10, 0)); });
    // This queue ends with the function, but the lists it opened stay with the client: the tests
    // build their own queues on it and read them without calling openLists again.
    ReviewQueue queue(*form);
    queue.openLists();
    return form;
}

std::unique_ptr<TDM_ClientForm> TestReviewNet::plainReviewer()
{
    QSqlDatabase d = db();
    // The rows are made on the first call only; a second insert of the same keys would fail, so
    // later calls go straight to the login.
    if (value(d, "select count(*) from User_Sale_Man where User_Sale_Man_ID = 'u-rev'").toInt() ==
        0) {
        QString error;
        // The first placeholder keeps the two keys apart, giving rg-rev-s and rg-rev-p; the second
        // takes the key of the right.
        const QString review = QStringLiteral("insert into Right_Group values ('rg-rev-%1', "
                                              "'g-rev', '%2', 8)");
        // The chain stops at the first failure. The order matters: the module and the user come
        // before the rows that refer to them, and the password is set last, once the user exists.
        const bool made =
            reviewfixture::exec(d, "insert into Right_Module (Right_Module_ID, "
                                   "Right_Module_Name) values ('g-rev', '审核')") &&
            reviewfixture::exec(d, "insert into User_Sale_Man (User_Sale_Man_ID, "
                                   "User_Sale_Man_Name) values ('u-rev', '李审核')") &&
            reviewfixture::exec(d, "insert into Right_UserRight (Right_UserRight_ID, "
                                   "User_Sale_Man_ID, Right_Module_ID, Right_UserRight_IsForbid) "
                                   "values ('a-rev', 'u-rev', 'g-rev', 0)") &&
            reviewfixture::exec(d,
                                "insert into Right_QueryRight (Right_QueryRight_ID, "
                                "Right_Module_ID, User_Sale_Man_ID) values ('RQ-rev', 'g-rev', '" +
                                    m_adminId + "')") &&
            reviewfixture::exec(d, review.arg("s", SeedKeys::keyFor(QStringLiteral(
                                                       "Right_Class/rotReviewSale_Order")))) &&
            reviewfixture::exec(d, review.arg("p", SeedKeys::keyFor(QStringLiteral(
                                                       "Right_Class/rotReviewStock_Order")))) &&
            AccountPassword::set(d, QStringLiteral("u-rev"), QStringLiteral("rev-pw"), &error);
        if (!made) {
            qWarning() << "no reviewer:" << error;
            return nullptr;
        }
    }
    return loggedIn(QStringLiteral("u-rev"), QStringLiteral("李审核"), QStringLiteral("rev-pw"),
                    QStringLiteral("g-rev"));
}

// Runs one action from start to finish on a queue of its own and tells whether the dialog saved.
// The recorder answers the question, and its texts are logged when nothing was saved.
bool TestReviewNet::runApproval(TDM_ClientForm& client, int action)
{
    ReviewQueue queue(client);
    // An approval needs the pending view, a cancellation the approved one: Approve gives true,
    // CancelApproval false.
    queue.setPending(ReviewRules::SaleOrders, action == ReviewRules::Approve);
    DialogRecorder dialogs;
    TSet_ReviewSale_OrderForm dialog(client);
    dialog.ActionCode = action;
    dialog.OrderData = queue.list(ReviewRules::SaleOrders);
    dialog.show();
    dialog.okClick();
    if (!dialog.Saved)
        qInfo() << dialogs.allTexts();
    return dialog.Saved;
}

void TestReviewNet::approveCancelAndWithdraw()
{
    auto client = reviewer();
    QVERIFY(client);
    ReviewQueue queue(*client);
    // A reference into the client's list, so the counts below follow what the dialogs do without
    // fetching it again.
    DataSet& orders = *queue.list(ReviewRules::SaleOrders);
    queue.setPending(ReviewRules::SaleOrders, true);
    QCOMPARE(orders.recordCount(), 1);
    QVERIFY(runApproval(*client, ReviewRules::Approve));
    QCOMPARE(orders.recordCount(), 0);
    // The order takes 3 of A and 2 of B: 10 becomes 7, and 1 becomes -1. Too little stock does not
    // stop an approval.
    QCOMPARE(stock(db(), "A"), 7.0);
    QCOMPARE(stock(db(), "B"), -1.0);
    QCOMPARE(value(db(), "select Sale_Order_Audit_Man from Sale_Order where Sale_Order_ID = 'XS1'")
                 .toString(),
             QStringLiteral("系统管理员"));

    QVERIFY(runApproval(*client, ReviewRules::CancelApproval));
    // The approval dialog worked on a queue of its own; this pending list sees the order
    // back among the submitted ones.
    QCOMPARE(orders.recordCount(), 1);
    // The cancellation gives back the same quantities: 7 + 3 and -1 + 2.
    QCOMPARE(stock(db(), "A"), 10.0);
    QCOMPARE(stock(db(), "B"), 1.0);
    QCOMPARE(value(db(), "select Sale_Order_Checked from Sale_Order where Sale_Order_ID = 'XS1'")
                 .toInt(),
             0);

    queue.setPending(ReviewRules::SaleOrders, true);
    QCOMPARE(orders.recordCount(), 1);
    DialogRecorder dialogs;
    TSet_ReviewSale_OrderForm dialog(*client);
    // The withdrawal is offered by the approval dialog, so the action is Approve although nothing
    // gets approved.
    dialog.ActionCode = ReviewRules::Approve;
    dialog.OrderData = &orders;
    dialog.show();
    dialog.withdrawClick();
    // The closed dialog is the sign of success; if it stays open, the recorded texts say why.
    QVERIFY2(!dialog.isVisible(), qPrintable(dialogs.allTexts().join('|')));
    QCOMPARE(orders.recordCount(), 0);
    QCOMPARE(value(db(), "select Sale_Order_Refered from Sale_Order where Sale_Order_ID = 'XS1'")
                 .toInt(),
             0);
}

void TestReviewNet::twoReviewersMoveStockOnce()
{
    // The previous test left the order withdrawn. It is submitted again before the logins, so that
    // both clients load it as pending.
    QVERIFY(reviewfixture::exec(db(), "update Sale_Order set Sale_Order_Refered = 1, "
                                      "Sale_Order_Checked = 0 where Sale_Order_ID = 'XS1'"));
    // Both have to be logged in before the first approval; a later login would read the order as
    // already approved.
    auto first = reviewer();
    auto second = reviewer();
    QVERIFY(first && second);
    QVERIFY(runApproval(*first, ReviewRules::Approve));
    // The second list still shows the order waiting: its approval writes nothing.
    QVERIFY(!runApproval(*second, ReviewRules::Approve));
    // Taken once: a second deduction would have left 4 and -3.
    QCOMPARE(stock(db(), "A"), 7.0);
    QCOMPARE(stock(db(), "B"), -1.0);
    ReviewQueue theirs(*second);
    QCOMPARE(theirs.list(ReviewRules::SaleOrders)->recordCount(), 1);
}

// The orders are the administrator's; the reviewer holds the review rights alone. He
// approves and cancels with a memo (the stock moving with the order), then sends the sales
// and the purchase order back to their maker.
void TestReviewNet::reviewerOfOthersOrdersCancelsAndWithdraws()
{
    // The previous test left the order approved, with its reviewer's name; all three marks go back
    // to a submitted order.
    QVERIFY(reviewfixture::exec(db(), "update Sale_Order set Sale_Order_Refered = 1, "
                                      "Sale_Order_Checked = 0, Sale_Order_Audit_Man = null "
                                      "where Sale_Order_ID = 'XS1'"));
    // Puts back the 10 and 1 that the previous approval had reduced to 7 and -1.
    QVERIFY(reviewfixture::exec(db(), "update Product set Product_Storage = 10 where Product_ID = "
                                      "'A'") &&
            reviewfixture::exec(db(), "update Product set Product_Storage = 1 where Product_ID = "
                                      "'B'"));
    auto client = plainReviewer();
    QVERIFY(client);
    QVERIFY(runApproval(*client, ReviewRules::Approve));
    QCOMPARE(stock(db(), "A"), 7.0);
    QCOMPARE(value(db(), "select Sale_Order_Audit_Man from Sale_Order where Sale_Order_ID = 'XS1'")
                 .toString(),
             QStringLiteral("李审核"));

    ReviewQueue queue(*client);
    // The approved order is only in the other view; the dialog takes its order from this list.
    queue.setPending(ReviewRules::SaleOrders, false);
    {
        DialogRecorder dialogs;
        TSet_ReviewSale_OrderForm dialog(*client);
        dialog.ActionCode = ReviewRules::CancelApproval;
        dialog.OrderData = queue.list(ReviewRules::SaleOrders);
        dialog.show();
        // The memo is the dialog's one text box, editable when cancelling.
        auto* memo = dialog.findChild<QPlainTextEdit*>();
        QVERIFY(memo && !memo->isReadOnly());
        memo->setPlainText(QStringLiteral("数量有误"));
        dialog.okClick();
        QVERIFY2(dialog.Saved, qPrintable(dialogs.allTexts().join('|')));
    }
    QCOMPARE(stock(db(), "A"), 10.0);
    // Flag and memo are joined into one string, so a single comparison shows the approval gone and
    // the memo stored.
    QCOMPARE(value(db(), "select Sale_Order_Checked || Sale_Order_Memo from Sale_Order where "
                         "Sale_Order_ID = 'XS1'")
                 .toString(),
             QStringLiteral("0数量有误"));

    // Generic in the dialog, as the sales and purchase dialogs are different types. QVERIFY2
    // returns from the lambda only, so after a failure the checks below still run.
    const auto withdraw = [&](auto& dialog, ReviewRules::Page page) {
        // The sales list was last switched to approved orders, and a withdrawal starts from a
        // pending one.
        queue.setPending(page, true);
        DialogRecorder dialogs;
        dialog.ActionCode = ReviewRules::Approve;
        dialog.OrderData = queue.list(page);
        dialog.show();
        dialog.withdrawClick();
        QVERIFY2(!dialog.isVisible(), qPrintable(dialogs.allTexts().join('|')));
    };
    TSet_ReviewSale_OrderForm sale(*client);
    withdraw(sale, ReviewRules::SaleOrders);
    TSet_ReviewStock_OrderForm purchase(*client);
    withdraw(purchase, ReviewRules::StockOrders);
    QCOMPARE(queue.list(ReviewRules::SaleOrders)->recordCount(), 0);
    QCOMPARE(value(db(), "select Sale_Order_Refered from Sale_Order where Sale_Order_ID = 'XS1'")
                 .toInt(),
             0);
    // The purchase order has gone back to its maker too, through the second right of the
    // reviewer's group.
    QCOMPARE(value(db(), "select Stock_Order_Refered from Stock_Order where Stock_Order_ID = 'CG1'")
                 .toInt(),
             0);
}

KESTREL_CLIENT_TEST_MAIN(TestReviewNet)
#include "tst_ReviewNetPg.moc"
