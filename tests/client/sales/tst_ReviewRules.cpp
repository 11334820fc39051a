// The order approval's check and the stock it moves; the queue's filters and captions.
#include <ReviewRules.h>

#include <QTest>

using namespace ReviewRules;

using Storage = QHash<QString, double>;

// QTest keeps column values in QVariant, so Line is made a meta-type for the QList<Line> column of
// refusals_data().
Q_DECLARE_METATYPE(ReviewRules::Line)

namespace {

// Quantities 3 of A and 2 of B.
QList<Line> twoLines()
{
    // The fields are product id, name, quantity and unit price: refusals quote the name, while the
    // stock map is keyed by the id. B's price of 0 is accepted; a negative one is refused.
    return {{QStringLiteral("A"), QStringLiteral("甲"), 3, 10},
            {QStringLiteral("B"), QStringLiteral("乙"), 2, 0}};
}

} // namespace

class TestReviewRules : public QObject
{
    Q_OBJECT
private slots:
    // Approving a sale takes stock out and approving a purchase puts it in; cancelling does the
    // reverse. Kind and action travel as int and are cast back in stockMoves().
    void stockMoves_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("action");
        QTest::addColumn<Storage>("before");
        QTest::addColumn<Storage>("after");
        QTest::addColumn<bool>("writeStock");
        const Storage both{{"A", 10}, {"B", 1}};
        const int sale = int(OrderKind::Sale), purchase = int(OrderKind::Purchase);
        // 10 - 3 = 7 and 1 - 2 = -1: stock that falls short does not stop the approval.
        QTest::newRow("sale approved: may go negative")
            << sale << int(Approve) << both << Storage{{"A", 7}, {"B", -1}} << true;
        QTest::newRow("sale cancelled: restored")
            << sale << int(CancelApproval) << Storage{{"A", 7}, {"B", -1}} << both << true;
        // B is absent from the stock map, which stands for a deleted product. A goes 7 + 3 = 10,
        // and B must not turn up in the result as a new key.
        QTest::newRow("sale cancelled, B deleted: A still restored")
            << sale << int(CancelApproval) << Storage{{"A", 7}} << Storage{{"A", 10}} << true;
        // With no product left to move, the cancellation still succeeds without an error, and
        // writeStock tells the caller that there is nothing to save.
        QTest::newRow("sale cancelled, all deleted: no stock written")
            << sale << int(CancelApproval) << Storage{} << Storage{} << false;
        QTest::newRow("purchase approved: put in")
            << purchase << int(Approve) << both << Storage{{"A", 13}, {"B", 3}} << true;
        QTest::newRow("purchase cancelled: taken out")
            << purchase << int(CancelApproval) << both << Storage{{"A", 7}, {"B", -1}} << true;
    }
    void stockMoves()
    {
        QFETCH(int, kind);
        QFETCH(int, action);
        QFETCH(Storage, before);
        const Approval result = checkApproval(OrderKind(kind), action, twoLines(), before);
        QCOMPARE(result.error, QString());
        QTEST(result.storage, "after");
        QTEST(result.writeStock, "writeStock");
    }

    // Both lines draw on the same running figure: 10 - 3 - 4 = 3. Reckoning each line from the
    // initial 10 would leave 7 or 6.
    void twoLinesOfOneProductAddUp()
    {
        const QList<Line> lines{{"A", "甲", 3, 1}, {"A", "甲", 4, 1}};
        const Approval result = checkApproval(OrderKind::Sale, Approve, lines, {{"A", 10}});
        QCOMPARE(result.storage, (Storage{{"A", 3}}));
    }

    void refusals_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("action");
        QTest::addColumn<QList<Line>>("lines");
        QTest::addColumn<Storage>("storage");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("revert");
        const Storage both{{"A", 10}, {"B", 1}};
        const int sale = int(OrderKind::Sale), purchase = int(OrderKind::Purchase);
        QTest::newRow("no lines") << sale << int(Approve) << QList<Line>{} << both
                                  << QStringLiteral("产品列表不能为空！") << false;
        QTest::newRow("quantity 0")
            << sale << int(Approve) << QList<Line>{{"A", "甲", 3, 1}, {"B", "乙", 0, 1}} << both
            << QStringLiteral("'乙'的数量不能为零或负数！") << false;
        // Lines are checked one after another and the first fault wins: A's price is reported
        // although B's quantity is negative.
        QTest::newRow("negative price before a later quantity fault")
            << purchase << int(Approve) << QList<Line>{{"A", "甲", 1, -0.5}, {"B", "乙", -1, 1}}
            << both << QStringLiteral("'甲'的单价不能为负数！") << false;
        // Among these rows only a missing product asks for revertLines; an empty list or a bad
        // quantity or price leaves it false.
        QTest::newRow("sale approved, product deleted")
            << sale << int(Approve) << twoLines() << Storage{{"A", 10}}
            << QStringLiteral("'乙'在系统中没有被发现！") << true;
        QTest::newRow("purchase approved, product deleted")
            << purchase << int(Approve) << twoLines() << Storage{{"B", 1}}
            << QStringLiteral("'甲'在系统中没有被发现！") << true;
        // Cancelling a purchase needs the product to exist, whereas cancelling a sale skips a
        // deleted one, as stockMoves_data() shows.
        QTest::newRow("purchase cancelled, product deleted")
            << purchase << int(CancelApproval) << twoLines() << Storage{{"A", 10}}
            << QStringLiteral("'乙'在系统中没有被发现！") << true;
    }
    void refusals()
    {
        QFETCH(int, kind);
        QFETCH(int, action);
        QFETCH(QList<Line>, lines);
        QFETCH(Storage, storage);
        const Approval result = checkApproval(OrderKind(kind), action, lines, storage);
        QTEST(result.error, "error");
        QTEST(result.revertLines, "revert");
        // Where only B is missing, A could already have been reckoned; a refusal must not hand
        // back such partly moved stock.
        QVERIFY(result.storage.isEmpty());
    }

    void dialogTexts()
    {
        QCOMPARE(question(OrderKind::Sale, Approve), QStringLiteral("确实要审核该销售单吗？"));
        QCOMPARE(question(OrderKind::Purchase, CancelApproval),
                 QStringLiteral("确实要取消审核该采购单吗？"));
        // The caption follows the action: an order opened to cancel its approval is titled as
        // viewed (查看), one still to approve as reviewed (审核).
        QCOMPARE(caption(OrderKind::Sale, CancelApproval), QStringLiteral("查看销售单"));
        QCOMPARE(caption(OrderKind::Purchase, Approve), QStringLiteral("审核采购单"));
    }

    void pages_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("open");
        QTest::newRow("sales pending") << 0 << true << "not Sale_Order_Checked"
                                       << "审核销售单";
        QTest::newRow("payments approved") << 3 << false << "Stock_Gathering_Checked"
                                           << "查看付款单";
        QTest::newRow("expenses pending")
            << 4 << true << "Cust_Expenses_IsSubmit and (not Cust_Expenses_IsReView)"
            << "审核费用单";
    }
    void pages()
    {
        QFETCH(int, page);
        QFETCH(bool, pending);
        QTEST(pageFilter(page, pending), "filter");
        QTEST(openCaption(page, pending), "open");
    }

    void views_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("approved");
        QTest::addColumn<bool>("submitted");
        QTest::addColumn<bool>("inPending");
        QTest::addColumn<bool>("inApproved");
        QTest::newRow("order waiting") << 0 << false << false << true << false;
        QTest::newRow("payment approved") << 3 << true << false << false << true;
        QTest::newRow("sheet submitted") << 4 << false << true << true << false;
        QTest::newRow("sheet reviewed") << 4 << true << true << false << true;
        // The submitted flag counts only for page 4: the order on page 0 waits without it, while
        // an unsubmitted sheet belongs to neither view.
        QTest::newRow("sheet not submitted") << 4 << false << false << false << false;
    }
    void views()
    {
        QFETCH(int, page);
        QFETCH(bool, approved);
        QFETCH(bool, submitted);
        QTEST(inView(page, true, approved, submitted), "inPending");
        QTEST(inView(page, false, approved, submitted), "inApproved");
    }
};

QTEST_GUILESS_MAIN(TestReviewRules)
#include "tst_ReviewRules.moc"
