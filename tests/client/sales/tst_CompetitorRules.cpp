// The competitor windows' checks, menus and home-page address as plain functions.
#include <CompetitorRules.h>

#include <QSet>
#include <QTest>

namespace {

// Puts the asked field name in angle brackets, so an expected message such as "<Competitor_Level>
// 不能为空！请检查。" shows which caption a check looked up, with no captions loaded.
QString caption(const QString& name)
{
    return QStringLiteral("<") + name + QStringLiteral(">");
}

// Rights given as "class/kind/action" texts.
CompetitorRules::HasRight rights(const QStringList& held)
{
    // The set is captured by value, so the returned function stays valid after this one has
    // returned. A question for rotCompetitor, kind 0, action 1 looks up "rotCompetitor/0/1".
    const QSet<QString> set(held.begin(), held.end());
    return [set](const QString& cls, int kind, int action) {
        return set.contains(QStringLiteral("%1/%2/%3").arg(cls).arg(kind).arg(action));
    };
}

} // namespace

// Each test feeds plain values and small functions to CompetitorRules, so no client or database is
// involved.
class TestCompetitorRules : public QObject
{
    Q_OBJECT
private slots:
    void competitorMenu_data();
    void competitorMenu();
    void tabMenu_data();
    void tabMenu();
    void competitorCheck_data();
    void competitorCheck();
    void detailChecks_data();
    void detailChecks();
};

void TestCompetitorRules::competitorMenu_data()
{
    QTest::addColumn<QStringList>("held");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QString>("menu"); // add edit remove share as 0/1
    QTest::newRow("no rights") << QStringList{} << false << "0000";
    // Sharing hangs on a class of its own, rotShareCompetitor with kind 2, while the other three
    // entries use rotCompetitor with kind 0.
    QTest::newRow("all rights") << QStringList{"rotCompetitor/0/0", "rotCompetitor/0/1",
                                               "rotCompetitor/0/2", "rotShareCompetitor/2/0"}
                                << false << "1111";
    // The same rights on an empty list leave just the add entry, since there is no record to edit,
    // remove or share.
    QTest::newRow("all rights, empty list")
        << QStringList{"rotCompetitor/0/0", "rotCompetitor/0/1", "rotCompetitor/0/2",
                       "rotShareCompetitor/2/0"}
        << true << "1000";
    QTest::newRow("edit only") << QStringList{"rotCompetitor/0/1"} << false << "0100";
}

void TestCompetitorRules::competitorMenu()
{
    QFETCH(QStringList, held);
    QFETCH(bool, empty);
    QFETCH(QString, menu);
    const CompetitorRules::Menu m = CompetitorRules::competitorMenu(rights(held), empty);
    // The flags print as 1 or 0 in the order add, edit, remove, share, so a menu offering just
    // edit reads 0100.
    QCOMPARE(QStringLiteral("%1%2%3%4").arg(m.add).arg(m.edit).arg(m.remove).arg(m.share), menu);
}

void TestCompetitorRules::tabMenu_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("held");
    QTest::addColumn<bool>("competitorsEmpty");
    QTest::addColumn<bool>("tabEmpty");
    QTest::addColumn<bool>("documentsReady");
    QTest::addColumn<QString>("menu"); // add edit remove open
    const QStringList products{"rotCompetitor_Product/0/0", "rotCompetitor_Product/0/1",
                               "rotCompetitor_Product/0/2"};
    const QStringList documents{"rotCompetitor_Document/0/0", "rotCompetitor_Document/0/1",
                                "rotCompetitor_Document/0/2"};
    // The last digit stays 0 although all three rights are held: the product tab has nothing to
    // open.
    QTest::newRow("products") << 0 << products << false << false << false << "1110";
    QTest::newRow("empty tab") << 0 << products << false << true << false << "1000";
    // Without a competitor even adding is off, unlike the empty tab above, because a new row needs
    // a competitor to belong to.
    QTest::newRow("no competitor") << 0 << products << true << true << false << "0000";
    // The rights are looked up under the tab's own class, so product rights give nothing on tab 1.
    QTest::newRow("another tab's rights") << 1 << products << false << false << false << "0000";
    QTest::newRow("documents without picker")
        << 4 << documents << false << false << false << "0000";
    // No further right is held than in the row above. The picker alone turns on all four entries,
    // opening included.
    QTest::newRow("documents with picker") << 4 << documents << false << false << true << "1111";
}

void TestCompetitorRules::tabMenu()
{
    QFETCH(int, tab);
    QFETCH(QStringList, held);
    QFETCH(bool, competitorsEmpty);
    QFETCH(bool, tabEmpty);
    QFETCH(bool, documentsReady);
    QFETCH(QString, menu);
    const CompetitorRules::Menu m =
        CompetitorRules::tabMenu(tab, rights(held), competitorsEmpty, tabEmpty, documentsReady);
    QCOMPARE(QStringLiteral("%1%2%3%4").arg(m.add).arg(m.edit).arg(m.remove).arg(m.open), menu);
}

void TestCompetitorRules::competitorCheck_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("missing"); // 0 none, 1 level, 2 kind, 3 renown
    QTest::addColumn<QString>("email");
    QTest::addColumn<int>("duplicates");
    QTest::addColumn<QString>("message");
    QTest::newRow("valid") << "甲" << 0 << "" << 0 << "";
    // A single space counts as an empty name.
    QTest::newRow("blank name") << " " << 0 << "" << 0 << "<Competitor_Name> 不能为空！请检查。";
    QTest::newRow("no level") << "甲" << 1 << "" << 0 << "<Competitor_Level> 不能为空！请检查。";
    QTest::newRow("no renown") << "甲" << 3 << "" << 0
                               << "<Competitor_Celebrity> 不能为空！请检查。";
    QTest::newRow("bad e-mail") << "甲" << 0 << "a@b" << 0 << "电子邮件格式不正确！请检查！";
    QTest::newRow("good e-mail") << "甲" << 0 << "sales@example.com" << 0 << "";
    QTest::newRow("duplicate") << "甲" << 0 << "" << 1
                               << "<Competitor_Name>\n'甲'\n已经存在！请检查。";
}

void TestCompetitorRules::competitorCheck()
{
    QFETCH(QString, name);
    QFETCH(int, missing);
    QFETCH(QString, email);
    QFETCH(int, duplicates);
    QFETCH(QString, message);
    CompetitorRules::CompetitorInput in;
    in.name = name;
    // The number names the one choice left out: 1 makes levelChosen false and leaves the other two
    // true.
    in.levelChosen = missing != 1;
    in.kindChosen = missing != 2;
    in.celebrityChosen = missing != 3;
    in.email = email;
    // The counting function returns the row's number whatever it is asked. A 1 therefore plays an
    // existing competitor of the same name. An empty message means the input is accepted.
    QCOMPARE(CompetitorRules::checkCompetitor(in, caption, caption,
                                              [&](const QString&) { return duplicates; }),
             message);
}

// The checks already run while the rows are built, and detailChecks just compares the two texts. A
// breakpoint for a failing row therefore belongs here.
void TestCompetitorRules::detailChecks_data()
{
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("message");
    // The two functions stand for a name not yet used and a name found once.
    const auto none = [](const QString&) { return 0; };
    const auto one = [](const QString&) { return 1; };
    QTest::newRow("product without type")
        << CompetitorRules::checkProduct("p", false, caption, caption, none)
        << "请选择 <Product_Type> ！";
    // The type is given as chosen, so the check gets past it and reaches the duplicate name.
    QTest::newRow("product of the same competitor")
        << CompetitorRules::checkProduct("p", true, caption, caption, one)
        << "'p'已经存在！请检查。";
    QTest::newRow("branch without sphere")
        << CompetitorRules::checkOrgan("o", true, false, "", caption, caption, none)
        << "请选择 <Competitor_Force> ！";
    QTest::newRow("branch empty e-mail")
        << CompetitorRules::checkOrgan("o", true, true, "", caption, caption, none) << "";
    CompetitorRules::AgentInput agent{"a", true, true, true, true, false, ""};
    QTest::newRow("agent without city")
        << CompetitorRules::checkAgent(agent, caption, caption, none)
        << "请选择 <Base_Cust_Area_City> ！";
    // The row above already holds its message as a string, so changing the struct now affects just
    // the rows that follow.
    agent.cityChosen = true;
    QTest::newRow("agent complete")
        << CompetitorRules::checkAgent(agent, caption, caption, none) << "";
    QTest::newRow("activity without content")
        << CompetitorRules::checkActivity("t", true, "", caption, caption)
        << "<Competitor_Activity_Content> 不能为空！";
    QTest::newRow("development without date")
        << CompetitorRules::checkDevelop("张三", "", "s", caption)
        << "请选择 <Competitor_Develop_Date> ！";
    QTest::newRow("development without summary")
        << CompetitorRules::checkDevelop("张三", "2006-05-01", "", caption)
        << "<Competitor_Develop_Summarize> 不能为空！请输入。";
}

void TestCompetitorRules::detailChecks()
{
    QFETCH(QString, result);
    QFETCH(QString, message);
    QCOMPARE(result, message);
}

// Runs without an application object, which is enough because the tested functions need no event
// loop or widgets.
QTEST_APPLESS_MAIN(TestCompetitorRules)
#include "tst_CompetitorRules.moc"
