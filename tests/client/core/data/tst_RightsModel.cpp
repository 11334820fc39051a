/*
 * Checks how a user's rights are worked out from four linked data sets. A user name leads to a
 * module and a class name to a class ID; the group row that holds both carries a bit mask, from
 * which kind and action pick one bit. The tests cover that bit rule alone, the whole lookup, the
 * filling of closed data sets on first use, and the quoted user list built from the query rows.
 */
#include "ClientTestMain.h"
#include "RightsModel.h"

#include <DataSet.h>

using kestrel::DataField;
using kestrel::DataSet;
using kestrel::FieldKind;

class TestRights : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void bits_data();
    void bits();
    void userChecks_data();
    void userChecks();
    void groupExOpenedOnFirstCheck();
    void queryRightUserList_data();
    void queryRightUserList();
    void checkBoxNames();

private:
    DataSet m_userRight;
    DataSet m_class;
    DataSet m_groupEx;
    DataSet m_queryRight;
};

namespace {

// Field kinds are chosen by name: a name ending in RightType becomes an integer, since the mask is
// tested bit by bit, and the rest are text. Rows must give their values in the order of names.
void fill(DataSet& ds, const QStringList& names, const QList<QVariantList>& rows)
{
    QList<DataField> fields;
    for (const QString& n : names) {
        fields << DataField(
            n, n.endsWith(QLatin1String("RightType")) ? FieldKind::Integer : FieldKind::Text, 40);
    }
    ds.setFields(fields);
    ds.open();
    for (const QVariantList& r : rows) {
        ds.appendRecord(r);
    }
    ds.mergeChangeLog();
}

} // namespace

// Qt Test calls this before each test function and again before each data row. u1 and u2 belong to
// g1 and u3 to g2, which decides the lookups below.
void TestRights::init()
{
    fill(m_userRight, {"Right_UserRight_ID", "User_Sale_Man_ID", "Right_Module_ID"},
         {{"r1", "u1", "g1"}, {"r2", "u2", "g1"}, {"r3", "u3", "g2"}});
    // c3 gets a zero mask, c4 a negative one and c5 no group row, so three different ways of
    // holding no right are tested apart.
    fill(m_class, {"Right_Class_ID", "Right_Class_Name", "Right_Class_CurCaption"},
         {{"c1", "rotSale_Order", "销售订单"},
          {"c2", "rotCustAssign", "客户移交"},
          {"c3", "rotZero", "零"},
          {"c4", "rotNegative", "负"},
          {"c5", "rotNoRow", "无"}});
    // Only the logged-in user's group (g1) is loaded, as at run time.
    fill(m_groupEx,
         {"Right_Group_ID", "Right_Module_ID", "Right_Class_ID", "Right_Group_RightType"},
         {{"x1", "g1", "c1", 37},
          {"x2", "g1", "c2", 16 | 8},
          {"x3", "g1", "c3", 0},
          {"x4", "g1", "c4", -1}});
    fill(m_queryRight, {"Right_QueryRight_ID", "Right_Module_ID", "User_Sale_Man_ID"},
         {{"q1", "g1", "u2"}, {"q2", "g2", "u9"}, {"q3", "g1", "o'k"}});
}

// 37 is 32 + 4 + 1, which grants insert, delete and list but not edit. 24 is 16 + 8, the review
// and system bits, and 37 has neither.
void TestRights::bits_data()
{
    QTest::addColumn<int>("rightType");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("granted");
    QTest::newRow("37 insert") << 37 << 0 << 0 << true;
    QTest::newRow("37 edit") << 37 << 0 << 1 << false;
    QTest::newRow("37 delete") << 37 << 0 << 2 << true;
    QTest::newRow("37 list") << 37 << 0 << 3 << true;
    QTest::newRow("37 review") << 37 << 1 << 0 << false;
    QTest::newRow("37 system") << 37 << 2 << 3 << false;
    QTest::newRow("24 review ignores action") << 24 << 1 << 9 << true;
    QTest::newRow("24 system") << 24 << 2 << 0 << true;
    // 63 has all six low bits set, so the refusal comes from an action or kind that is out of
    // range, not from a missing bit.
    QTest::newRow("action 4") << 63 << 0 << 4 << false;
    QTest::newRow("kind 3") << 63 << 3 << 0 << false;
    QTest::newRow("zero") << 0 << 0 << 0 << false;
    // -1 has every bit set in two's complement, so a bare bit test would grant everything;
    // negative masks have to be refused as such.
    QTest::newRow("negative with bits") << -1 << 0 << 0 << false;
}

void TestRights::bits()
{
    QFETCH(int, rightType);
    QFETCH(int, kind);
    QFETCH(int, action);
    QTEST(RightsModel::HasRight(rightType, kind, action), "granted");
}

void TestRights::userChecks_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("rightClass");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("granted");
    QTest::newRow("insert") << "u1"
                            << "rotSale_Order" << 0 << 0 << true;
    QTest::newRow("edit refused") << "u1"
                                  << "rotSale_Order" << 0 << 1 << false;
    QTest::newRow("upper case class") << "u1"
                                      << "ROTSALE_ORDER" << 0 << 3 << true;
    QTest::newRow("system right") << "u2"
                                  << "rotCustAssign" << 2 << 0 << true;
    QTest::newRow("zero mask") << "u1"
                               << "rotZero" << 0 << 0 << false;
    QTest::newRow("negative mask") << "u1"
                                   << "rotNegative" << 0 << 0 << false;
    // This class is known but g1 has no row for it, while in the next case the class name itself
    // is not found. Both end in a refusal, not an error.
    QTest::newRow("class without row") << "u1"
                                       << "rotNoRow" << 0 << 0 << false;
    QTest::newRow("unknown class") << "u1"
                                   << "rotNothing" << 0 << 0 << false;
    QTest::newRow("prefix is not the class") << "u1"
                                             << "rotSale" << 0 << 0 << false;
    QTest::newRow("unknown user") << "u7"
                                  << "rotSale_Order" << 0 << 0 << false;
    QTest::newRow("user of another group") << "u3"
                                           << "rotSale_Order" << 0 << 0 << false;
}

void TestRights::userChecks()
{
    QFETCH(QString, user);
    QFETCH(QString, rightClass);
    QFETCH(int, kind);
    QFETCH(int, action);
    RightsModel model({&m_userRight, &m_class, &m_groupEx, &m_queryRight});
    QTEST(model.UserHasRight(user, rightClass, kind, action), "granted");
}

// Two data sets start out closed and are filled by their openers when the first check needs them.
// The second check finds them open, so each opener runs once. Both checks read mask 37: delete,
// then insert.
void TestRights::groupExOpenedOnFirstCheck()
{
    DataSet closed;
    DataSet closedClasses; // a reload of the classes that failed
    RightsModel model({&m_userRight, &closedClasses, &closed, &m_queryRight});
    int opened = 0;
    int classesOpened = 0;
    model.setGroupExOpener([&](DataSet& ds) {
        ++opened;
        ds.copyFrom(m_groupEx, false);
    });
    model.setRightClassOpener([&](DataSet& ds) {
        ++classesOpened;
        ds.copyFrom(m_class, false);
    });
    QVERIFY(model.UserHasRight(QStringLiteral("u1"), QStringLiteral("rotSale_Order"), 0, 2));
    QVERIFY(model.UserHasRight(QStringLiteral("u1"), QStringLiteral("rotSale_Order"), 0, 0));
    QCOMPARE(opened, 1);
    QCOMPARE(classesOpened, 1);
    // The checks find the group's row without narrowing the shared rights rows.
    QVERIFY(!closed.isFiltered());
    // recordCount leaves out rows hidden by a filter, so equal counts show that all the group rows
    // are still visible.
    QCOMPARE(closed.recordCount(), m_groupEx.recordCount());
}

// The list starts with the current user and adds the users from the query rows of the asked user's
// module. u3 leads to g2, whose one row names u9, which gives 'u1','u9'. u7 has no module, so only
// the current user is left.
void TestRights::queryRightUserList_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("list");
    QTest::newRow("two visible, quote doubled") << "u1"
                                                << "u1"
                                                << "'u1','u2','o''k'";
    QTest::newRow("asked for another user") << "u1"
                                            << "u3"
                                            << "'u1','u9'";
    QTest::newRow("no query rights") << "k1"
                                     << "u7"
                                     << "'k1'";
}

void TestRights::queryRightUserList()
{
    QFETCH(QString, current);
    QFETCH(QString, asked);
    m_queryRight.setRecordFilter([](const kestrel::RecordRef&) { return false; });
    m_queryRight.setFiltered(true); // a window's filter must not hide rows from the list
    RightsModel model({&m_userRight, &m_class, &m_groupEx, &m_queryRight});
    QTEST(model.GetQueryRightUserList(current, asked), "list");
    // Still 0 after the call: the list was built from all rows, yet the window's filter is in
    // force as before.
    QCOMPARE(m_queryRight.recordCount(), 0);
}

void TestRights::checkBoxNames()
{
    QCOMPARE(RightsModel::CheckBoxName(QStringLiteral("rotFax"), RightsModel::BitList),
             QStringLiteral("rotFax__LIST"));
    QCOMPARE(RightsModel::CheckBoxName(QStringLiteral("rotFax"), RightsModel::BitReview),
             QStringLiteral("rotFax__REVIEW"));
    // 64 matches no right bit, so the result is empty and not a class name without a suffix.
    QVERIFY(RightsModel::CheckBoxName(QStringLiteral("rotFax"), 64).isEmpty());
}

KESTREL_CLIENT_TEST_MAIN(TestRights)
#include "tst_RightsModel.moc"
