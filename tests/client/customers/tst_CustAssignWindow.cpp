// The hand-over wizard on a fresh SQLite database: the pages refuse to go on without a
// giving user, chosen customers or a known receiving user; ">" keeps namesakes; "完成"
// writes the owners and the history and starts again with the giver's remaining customers.

#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "RightsFixture.h"

#include <CustAssign.h>
#include <CustomersWindows.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTableWidget>
#include <QtTest>

using rightsfixture::LocalClient;

namespace {

// A failing statement is printed together with the driver's error, because the QVERIFY around each
// call reports only that the result was false.
bool exec(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        qWarning() << sql << q.lastError().text();
        return false;
    }
    return true;
}

// A query that fails or gives no row returns -1, so a broken statement can't pass for the
// legitimate 0 that the refusal test expects.
int count(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}

// Replaces the old selection, then marks the rows cell by cell. Each cell must already hold an
// item, because item() gives null for an empty cell or a row out of range.
void selectRows(QTableWidget* grid, const QList<int>& rows)
{
    grid->clearSelection();
    for (int row : rows)
        for (int column = 0; column < grid->columnCount(); ++column)
            grid->item(row, column)->setSelected(true);
}

} // namespace

class TestCustAssignWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pagesRefuseToGoOnEmpty();
    void choosingAndHandingOver();

private:
    std::unique_ptr<LocalClient> m_local;
    std::unique_ptr<DialogRecorder> m_dialogs;
};

void TestCustAssignWindow::initTestCase()
{
    RegisterCustomersWindows();
}

void TestCustAssignWindow::init()
{
    // The recorder is made before the client and dropped after it in cleanup, so dialogs raised
    // while the client starts or closes still have a recorder.
    m_dialogs = std::make_unique<DialogRecorder>();
    m_local = std::make_unique<LocalClient>();
    QVERIFY(m_local->ok());
    QSqlDatabase db = m_local->db();
    const QString group = m_local->form->CurrentRightGroupID;
    QVERIFY(exec(db, "insert into User_Sale_Man (User_Sale_Man_ID, User_Sale_Man_Name) values "
                     "('UA', '张三'), ('UB', '李四')"));
    // Both rows carry the current rights group, since arg() fills each %1 with the same key. The
    // group may therefore query the customers of both UA and UB.
    QVERIFY(exec(db, QStringLiteral("insert into Right_QueryRight (Right_QueryRight_ID, "
                                    "Right_Module_ID, User_Sale_Man_ID) values "
                                    "('QA', '%1', 'UA'), ('QB', '%1', 'UB')")
                         .arg(group)));
    QVERIFY(exec(db, "insert into Base_Cust_Area (Base_Cust_Area_ID, Base_Cust_Area_Country, "
                     "Base_Cust_Area_Province, Base_Cust_Area_City) values "
                     "('AR1', '中国', '江苏', '南京'), ('AR2', '中国', '浙江', '杭州')"));
    // H1 and H2 share a name and differ only in key and area, so a wizard that told customers
    // apart by name would lose one of them. H3 has another name and is the one that stays with UA.
    QVERIFY(exec(db, "insert into Customers (Cust_ID, Cust_Name, User_Sale_Man_ID, "
                     "Base_Cust_Area_ID) values ('H1', '华方', 'UA', 'AR1'), "
                     "('H2', '华方', 'UA', 'AR2'), ('H3', '东升', 'UA', 'AR1')"));
}

void TestCustAssignWindow::cleanup()
{
    m_local.reset();
    m_dialogs.reset();
}

void TestCustAssignWindow::pagesRefuseToGoOnEmpty()
{
    TCustAssignForm wizard(m_local->form.get());
    // Nothing has been chosen yet, so the click must leave the first page showing and give exactly
    // one notice. Later checks read only the last notice because the list keeps growing.
    wizard.suiButton1Click();
    QCOMPARE(m_dialogs->texts(DialogKind::Information), QStringList{"请选择转出客户的用户！"});
    QCOMPARE(wizard.pages()->currentIndex(), 0);
    wizard.sourceUserBox()->setCurrentText("张三");
    wizard.suiButton1Click();
    QCOMPARE(wizard.pages()->currentIndex(), 1);
    // The giver's customers are only candidates at this point. Being listed doesn't count as being
    // chosen, so the second page refuses too.
    wizard.suiButton8Click();
    QCOMPARE(m_dialogs->texts(DialogKind::Information).last(), QString("请选择需要转出的客户！"));
    QCOMPARE(wizard.pages()->currentIndex(), 1);
    // No row is selected before this click, yet it fills the chosen list well enough for the next
    // page to open.
    wizard.SpeedButton2Click();
    wizard.suiButton8Click();
    QCOMPARE(wizard.pages()->currentIndex(), 2);
    wizard.targetUserBox()->setCurrentText("无此人");
    wizard.suiButton10Click();
    QCOMPARE(m_dialogs->texts(DialogKind::Information).last(), QString("请选择转入资料的用户！"));
    // The refused hand-over must leave no history row. A failed query would give -1 and not match.
    QCOMPARE(count(m_local->db(), "select count(*) from Cust_MoveCustomers"), 0);
}

void TestCustAssignWindow::choosingAndHandingOver()
{
    TCustAssignForm wizard(m_local->form.get());
    wizard.sourceUserBox()->setCurrentText("张三");
    // Setting the giver's name is enough to load the candidates; no query button has been pressed
    // yet.
    QCOMPARE(wizard.candidateGrid()->rowCount(), 3);
    // The query by a name fragment, then with the country's first province.
    wizard.textBox(0)->setText("华");
    // The fragment matches H1 and H2 but not H3, whose name is 东升.
    wizard.suiButton3Click();
    QCOMPARE(wizard.candidateGrid()->rowCount(), 2);
    QComboBox* country = wizard.countryBox();
    // Of the two namesakes only H1 lies in 江苏; H2 lies in 浙江. Clearing the country below brings H2
    // back while the name fragment still holds H3 out.
    country->setCurrentText("中国");
    wizard.suiButton3Click();
    QCOMPARE(wizard.candidateGrid()->rowCount(), 1);
    QCOMPARE(wizard.candidateGrid()->item(0, 0)->text(), QString("H1"));
    country->setCurrentText(QString());
    wizard.suiButton3Click();
    QCOMPARE(wizard.candidateGrid()->rowCount(), 2);
    // The grids name the customers; their keys stay out of sight.
    for (QTableWidget* grid : {wizard.candidateGrid(), wizard.chosenGrid()}) {
        QVERIFY(grid->isColumnHidden(0));
        QVERIFY(!grid->isColumnHidden(1));
    }
    // Both namesakes are chosen once each, however often ">" runs.
    selectRows(wizard.candidateGrid(), {0, 1});
    wizard.SpeedButton1Click();
    wizard.SpeedButton1Click();
    QCOMPARE(wizard.chosenGrid()->rowCount(), 2);
    selectRows(wizard.chosenGrid(), {0});
    wizard.SpeedButton3Click();
    QCOMPARE(wizard.chosen().size(), 1);
    // One customer is already chosen and the filtered candidates are H1 and H2. The result is 2,
    // not 3, so the one already there isn't added again.
    wizard.SpeedButton2Click();
    QCOMPARE(wizard.chosen().size(), 2);

    wizard.suiButton8Click();
    wizard.targetUserBox()->setCurrentText("李四");
    wizard.reasonMemo()->setPlainText("调岗");
    wizard.suiButton10Click();
    QSqlDatabase db = m_local->db();
    // UB owns nothing after init, so both customers counted here came through the hand-over.
    QCOMPARE(count(db, "select count(*) from Customers where User_Sale_Man_ID = 'UB'"), 2);
    QCOMPARE(count(db, "select count(*) from Cust_MoveCustomers where Old_Sale_Man_Name = '张三' "
                       "and New_Sale_Man_Name = '李四' and Cust_MoveCustomers_Reason = '调岗' "
                       "and Cust_ID in ('H1', 'H2')"),
             2);
    QCOMPARE(m_dialogs->texts(DialogKind::Information).last(),
             QString("所选客户已成功从'张三'分配到'李四',请刷新数据或重新登陆即可。"));
    QCOMPARE(wizard.pages()->currentIndex(), 0);
    QCOMPARE(wizard.candidateGrid()->rowCount(), 1);
    // H3 doesn't contain the fragment typed earlier, so its presence shows that the restarted list
    // isn't narrowed by the old name condition.
    QCOMPARE(wizard.candidateGrid()->item(0, 0)->text(), QString("H3"));
}

KESTREL_CLIENT_TEST_MAIN(TestCustAssignWindow)
#include "tst_CustAssignWindow.moc"
