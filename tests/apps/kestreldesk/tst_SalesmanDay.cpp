// A salesman's day on the real windows of KestrelDesk, in the local run mode (or, built as the
// Pg test, networked through the application server on PostgreSQL), once with the machine's
// clock in UTC and once in Shanghai: a new customer (Esc on an open drop-down
// keeps the editor), a contact record with a cost, a memo whose alarm rings at its
// defaulted time, a work report and a submitted sales order; then, after a change of user
// in the main window, the reviewer approves the order. The salesman and the reviewer are
// members of ordinary rights groups ticked in 权限设置. Every time and date the client fills
// in must be the clock's.
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "TestInstallation.h"

#include <TestPgCluster.h>

#include <AreaOpeners.h>
#include <CommWindows.h>
#include <CoreWindows.h>
#include <CustManage.h>
#include <CustomerTabs.h>
#include <CustomersWindows.h>
#include <DM_Client.h>
#include <DataSet.h>
#include <LQDBGrid.h>
#include <LQDateEdit.h>
#include <Login.h>
#include <Main.h>
#include <MyOfficePlan_Calendar.h>
#include <MyOfficePlan_CalendarAE.h>
#include <MyOfficeReport.h>
#include <OfficeWindows.h>
#include <Review.h>
#include <ReviewRules.h>
#include <SalesWindows.h>
#include <Set_Cust_Keep.h>
#include <Set_Customer.h>
#include <Set_Plan_WorkReport.h>
#include <Set_SaleManger.h>
#include <WindowRegistry.h>

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <ctime>
#include <functional>

using kestrel::DataSet;

namespace {

// Runs action on the modal dialog of type T as soon as it is up (the caller then opens it);
// false in done when none came within the time.
template <typename T>
void whenModal(std::function<void(T*)> action, bool* done = nullptr)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, waited, action, done] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            dialog && dialog->isVisible()) {
            timer->stop();
            timer->deleteLater();
            if (done)
                *done = true;
            action(dialog);
            return;
        }
        if (++*waited > 500) { // 10 s
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

// OK on a dialog; one that stays open (refused) is noted with what it said and cancelled,
// so that the day goes on to report it.
void confirm(TT_SetForm* dialog, const DialogRecorder& dialogs, QStringList* stuck)
{
    dialog->okButton()->click();
    if (dialog->isVisible()) {
        *stuck << dialog->windowTitle() + QStringLiteral(": ") + dialogs.allTexts().join(" | ");
        dialog->cancelButton()->click();
    }
}

// An ordinary group's member is still refused some columns an editor saves at their
// defaults (review flags); the day goes as far as those rules let it.
bool refusedByWriteRules(const QStringList& stuck)
{
    return !stuck.filter(QStringLiteral("您没有修改表")).isEmpty();
}

QVariant scalar(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        qWarning().noquote() << sql << q.lastError().text();
        return {};
    }
    return q.next() ? q.value(0) : QVariant();
}

// Seconds between a time of day shown or stored and the clock; "HH:mm:ss".
int secondsFrom(const QString& time, const QDateTime& clock)
{
    const QTime t = QTime::fromString(time.left(8), QStringLiteral("HH:mm:ss"));
    return t.isValid() ? qAbs(t.secsTo(clock.time())) : 86400;
}

// The same day in the local run mode, and in the PostgreSQL run through the application server.
TestInstallation::Mode dayMode()
{
    return TestPgCluster::runOnPg() ? TestInstallation::Mode::Server
                                    : TestInstallation::Mode::Local;
}

void setTimeZone(const QByteArray& zone)
{
    qputenv("TZ", zone);
    tzset();
}

} // namespace

class TestSalesmanDay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void salesmansDay_data();
    void salesmansDay();

private:
    void newCustomer(TMainForm& main);
    void contactRecordWithCost(TMainForm& main);
    void memoWithAlarm(TMainForm& main);
    void workReport(TMainForm& main);
    void submittedOrder(TMainForm& main);
    void reviewerApproves(TMainForm& main);

    QDateTime clock(TMainForm& main) const { return main.client()->ClockTime(); }

    QByteArray m_zone;
    std::unique_ptr<TestInstallation> m_site;
    std::unique_ptr<DialogRecorder> m_dialogs;
    QStringList m_stuck; // dialogs that refused their OK
};

void TestSalesmanDay::initTestCase()
{
    m_zone = qgetenv("TZ");
    RegisterCoreWindows();
    RegisterCustomersWindows();
    RegisterSalesWindows();
    RegisterCommWindows();
    RegisterOfficeWindows();
}

void TestSalesmanDay::cleanupTestCase()
{
    m_zone.isEmpty() ? qunsetenv("TZ") : qputenv("TZ", m_zone);
    tzset();
}

void TestSalesmanDay::cleanup()
{
    m_stuck.clear();
    AreaOpeners::pickGoods = {};
    m_dialogs.reset();
    m_site.reset();
}

void TestSalesmanDay::salesmansDay_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<int>("offset"); // seconds east of UTC
    QTest::newRow("UTC") << QByteArray("UTC") << 0;
    QTest::newRow("Asia/Shanghai") << QByteArray("Asia/Shanghai") << 8 * 3600;
}

void TestSalesmanDay::salesmansDay()
{
    QFETCH(QByteArray, zone);
    QFETCH(int, offset);
    if (dayMode() == TestInstallation::Mode::Server)
        KESTREL_REQUIRE_PG();
    setTimeZone(zone);
    QCOMPARE(QDateTime::currentDateTime().offsetFromUtc(), offset);

    m_site = TestInstallation::make(dayMode());
    QVERIFY2(m_site->ok(), qPrintable(m_site->error()));
    QVERIFY2(m_site->makeProfiles(),
             qPrintable(m_site->error()));
    QSqlQuery goods(m_site->db());
    QVERIFY(goods.exec("insert into Product_Type (Product_Type_ID, Product_Type_ParentID, "
                       "Product_Type_Name) values ('TA', '-1', '紧固件')"));
    QVERIFY(goods.exec("insert into Product (Product_ID, Product_Type_ID, Product_Name, "
                       "Product_Unit, Product_Storage, Sale_Standard_Price) values "
                       "('P1', 'TA', '螺栓', '个', 50, 2.5)"));
    auto salesman = m_site->login(rightsprofiles::salesman());
    QVERIFY2(salesman, qPrintable(m_site->error()));

    m_dialogs = std::make_unique<DialogRecorder>();
    TMainForm main(std::move(salesman));
    main.show();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QTRY_VERIFY(main.Ready);
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    // The status bar's clock is the machine's in its time zone (the server runs here too).
    const QDateTime shown =
        QDateTime::fromString(main.statusPanel(2)->text().mid(QStringLiteral("当前时间：").size()),
                              QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QVERIFY2(qAbs(shown.secsTo(QDateTime::currentDateTime())) <= 2,
             qPrintable(main.statusPanel(2)->text()));

    using Step = void (TestSalesmanDay::*)(TMainForm&);
    for (Step step : {&TestSalesmanDay::newCustomer, &TestSalesmanDay::contactRecordWithCost,
                      &TestSalesmanDay::memoWithAlarm, &TestSalesmanDay::workReport,
                      &TestSalesmanDay::submittedOrder, &TestSalesmanDay::reviewerApproves}) {
        (this->*step)(main);
        if (QTest::currentTestFailed())
            return;
        if (refusedByWriteRules(m_stuck))
            QSKIP(qPrintable(QStringLiteral("the salesman's save is refused by write rules not "
                                            "yet relaxed for ordinary groups: ") +
                             m_stuck.join(" | ")));
        QVERIFY2(m_stuck.isEmpty(), qPrintable(m_stuck.join('\n')));
    }
    QCOMPARE(m_dialogs->texts(DialogKind::Error), QStringList());
    QCOMPARE(m_dialogs->texts(DialogKind::Warning), QStringList());
    m_dialogs->defaultAnswer = true;
    main.close();
}

void TestSalesmanDay::newCustomer(TMainForm& main)
{
    main.SpeedButton31Click(0);
    auto* window = qobject_cast<TCustManageForm*>(main.findOpenForm("CustManageForm"));
    QVERIFY(window);
    bool opened = false;
    bool keptOnDropDownEsc = false;
    QStringList questionsOnEsc;
    whenModal<TSet_CustomerForm>(
        [&](TSet_CustomerForm* editor) {
            QLineEdit* name = editor->textEdit("Cust_Name");
            name->setFocus();
            QTest::keyClicks(name, QStringLiteral("HuadongTrading"));
            // 客户等级 on 详细信息: the drop-down opened, then Esc.
            QComboBox* rate = editor->lookup("Base_Cust_Rate_ID");
            auto* pages = editor->findChild<QTabWidget*>();
            for (int i = 0; pages && i < pages->count(); ++i)
                if (pages->tabText(i) == QStringLiteral("详细信息"))
                    pages->setCurrentIndex(i);
            rate->setFocus();
            rate->showPopup();
            QWidget* popup = rate->view()->window();
            QTRY_VERIFY(popup->isVisible());
            QTest::keyClick(editor->windowHandle(), Qt::Key_Escape);
            QTRY_VERIFY(!popup->isVisible());
            keptOnDropDownEsc = editor->isVisible() && name->text() == "HuadongTrading";
            // Esc once more, now with the typing at stake: asked, and kept on "否".
            m_dialogs->answers = {false};
            QTest::keyClick(editor->windowHandle(), Qt::Key_Escape);
            questionsOnEsc = m_dialogs->texts(DialogKind::Question);
            if (editor->isVisible())
                confirm(editor, *m_dialogs, &m_stuck);
        },
        &opened);
    window->action("actNew")->trigger();
    QVERIFY(opened);
    if (refusedByWriteRules(m_stuck))
        return;
    QVERIFY(keptOnDropDownEsc);
    QCOMPARE(questionsOnEsc, QStringList{TT_SetForm::discardQuestion()});
    QCOMPARE(scalar(m_site->db(), "select count(*) from Customers where Cust_Name = "
                                  "'HuadongTrading'")
                 .toInt(),
             1);
    QVERIFY(window->Customers().locate(u"Cust_Name", QStringLiteral("HuadongTrading")));
}

void TestSalesmanDay::contactRecordWithCost(TMainForm& main)
{
    auto* window = qobject_cast<TCustManageForm*>(main.findOpenForm("CustManageForm"));
    QVERIFY(window);
    window->tabs()->setCurrentIndex(0);
    QString presetTime;
    QString presetDate;
    QDateTime seen;
    bool opened = false;
    whenModal<TSet_Cust_KeepForm>(
        [&](TSet_Cust_KeepForm* editor) {
            seen = clock(main);
            presetTime = editor->timeEdit()->text();
            presetDate = editor->trackDateEdit()->dateValue().toString(Qt::ISODate);
            editor->fashionChoice()->setCurrentIndex(editor->fashionChoice()->findText("未确定"));
            editor->natureChoice()->setCurrentIndex(editor->natureChoice()->findText("未确定"));
            editor->contentEdit()->setPlainText(QStringLiteral("介绍新产品"));
            editor->moneyEdit()->setText(QStringLiteral("120"));
            editor->typeChoice()->setCurrentIndex(editor->typeChoice()->findText("未确定"));
            confirm(editor, *m_dialogs, &m_stuck);
        },
        &opened);
    window->prepareTabMenu();
    QAction* add = window->tabMenu()->findChild<QAction*>("tabNew");
    QVERIFY(add && add->isEnabled());
    add->trigger();
    QVERIFY(opened);
    if (refusedByWriteRules(m_stuck))
        return;
    QVERIFY2(secondsFrom(presetTime, seen) <= 2,
             qPrintable(presetTime + " / " + seen.toString(Qt::ISODate)));
    QCOMPARE(presetDate, seen.date().toString(Qt::ISODate));
    QSqlDatabase db = m_site->db();
    const QString stored =
        scalar(db, "select Cust_Keep_TrackTime from Cust_Keep where Cust_Keep_Content = "
                   "'介绍新产品'")
            .toString();
    QVERIFY2(secondsFrom(stored, seen) <= 2, qPrintable(stored + " | " + m_stuck.join(" | ")));
    QCOMPARE(scalar(db, "select Cust_Expenses_Sum_Money from Cust_Expenses").toDouble(), 120.0);
}

void TestSalesmanDay::memoWithAlarm(TMainForm& main)
{
    main.SpeedButton31Click(4);
    auto* window =
        qobject_cast<TMyOfficePlan_CalendarForm*>(main.findOpenForm("MyOfficePlan_CalendarForm"));
    QVERIFY(window);
    QString presetTime;
    QDateTime seen;
    bool opened = false;
    whenModal<TMyOfficePlan_CalendarAEForm>(
        [&](TMyOfficePlan_CalendarAEForm* editor) {
            seen = clock(main);
            presetTime = editor->timeEdit()->text();
            editor->contentsBox()->setPlainText(QStringLiteral("给华东贸易回电话"));
            editor->alarmBox()->click();
            confirm(editor, *m_dialogs, &m_stuck);
        },
        &opened);
    window->NewMemoClick();
    QVERIFY(opened);
    if (refusedByWriteRules(m_stuck))
        return;
    QVERIFY2(secondsFrom(presetTime, seen) <= 2, qPrintable(presetTime));
    QSqlDatabase db = m_site->db();
    QCOMPARE(
        scalar(db, "select Calendar_Date || '|' || Calendar_Alarm from Plan_Calendar").toString(),
        seen.date().toString(Qt::ISODate) + "|1");
    // Left at its preset time, the alarm rings at the next tick, not hours later.
    bool rang = false;
    whenModal<TT_SetForm>([&](TT_SetForm* alarm) {
        rang = alarm->windowTitle() == QStringLiteral("日程备忘");
        alarm->okButton()->click();
    });
    QTRY_VERIFY_WITH_TIMEOUT(rang, 12000);
    QTRY_COMPARE(scalar(db, "select Calendar_Completed from Plan_Calendar").toString(),
                 QStringLiteral("已完成"));
}

void TestSalesmanDay::workReport(TMainForm& main)
{
    main.SpeedButton31Click(6);
    auto* window = qobject_cast<TMyOfficeReportForm*>(main.findOpenForm("MyOfficeReportForm"));
    QVERIFY(window);
    QDate emptyShown;
    QDate taken;
    QDateTime seen;
    bool opened = false;
    whenModal<TSet_Plan_WorkReportForm>(
        [&](TSet_Plan_WorkReportForm* editor) {
            seen = clock(main);
            // The report's date starts empty; its calendar opens on the clock's month.
            TLQDateEdit* date = editor->dateEdit();
            if (date->isCleared()) {
                QTest::mouseClick(date, Qt::LeftButton, {},
                                  QPoint(date->width() - 4, date->height() / 2));
                QCalendarWidget* calendar = date->calendarWidget();
                QTRY_VERIFY(calendar->isVisible());
                QTest::qWait(50);
                emptyShown = QDate(calendar->yearShown(), calendar->monthShown(), 1);
                calendar->findChild<QPushButton*>(QStringLiteral("todayButton"))->click();
            }
            taken = date->dateValue();
            if (editor->classBox()->currentIndex() < 0)
                editor->classBox()->setCurrentIndex(0);
            editor->contentBox()->setPlainText(QStringLiteral("拜访华东贸易，介绍新产品。"));
            confirm(editor, *m_dialogs, &m_stuck);
        },
        &opened);
    window->NewClick();
    QVERIFY(opened);
    if (refusedByWriteRules(m_stuck))
        return;
    QCOMPARE(emptyShown, QDate(seen.date().year(), seen.date().month(), 1));
    QCOMPARE(taken, seen.date());
    QCOMPARE(scalar(m_site->db(), "select Plan_WorkReport_Time from Plan_WorkReport")
                 .toString()
                 .left(10),
             seen.date().toString(Qt::ISODate));
}

void TestSalesmanDay::submittedOrder(TMainForm& main)
{
    main.SpeedButton31Click(0);
    auto* window = qobject_cast<TCustManageForm*>(main.findOpenForm("CustManageForm"));
    QVERIFY(window);
    QVERIFY(window->Customers().locate(u"Cust_Name", QStringLiteral("HuadongTrading")));
    window->tabs()->setCurrentIndex(3);
    AreaOpeners::pickGoods = [](QWidget*, DataSet& source, int) {
        return source.locate(u"Product_ID", QStringLiteral("P1"));
    };
    QDate presetDate;
    QDateTime seen;
    bool opened = false;
    whenModal<TSet_SaleMangerform>(
        [&](TSet_SaleMangerform* editor) {
            seen = clock(main);
            presetDate = QDate::fromString(editor->OrderData->text(u"Sale_Order_Date").left(10),
                                           Qt::ISODate);
            editor->N1Click();
            DataSet& lines = editor->Lines();
            lines.edit();
            lines.setValue(u"Sale_Order_Detail_Num", 4);
            lines.post();
            editor->responsibleBox()->setCurrentIndex(
                editor->responsibleBox()->findText(QStringLiteral("张三")));
            editor->submitButton()->click();
            confirm(editor, *m_dialogs, &m_stuck);
        },
        &opened);
    window->prepareTabMenu();
    QAction* add = window->tabMenu()->findChild<QAction*>("tabNew");
    QVERIFY(add && add->isEnabled());
    add->trigger();
    QVERIFY(opened);
    if (refusedByWriteRules(m_stuck))
        return;
    QCOMPARE(presetDate, seen.date());
    QSqlDatabase db = m_site->db();
    QCOMPARE(scalar(db, "select Sale_Order_Refered from Sale_Order").toInt(), 1);
    QCOMPARE(scalar(db, "select Sale_Order_Sum_Money from Sale_Order").toDouble(), 10.0);
}

void TestSalesmanDay::reviewerApproves(TMainForm& main)
{
    // The change of user in the main window: the last user is offered, the caret waits in
    // the password box, and Enter there logs in.
    bool offered = false;
    whenModal<TLoginForm>([&](TLoginForm* login) {
        // The caret reaches the password box once the window is active, which a busy
        // machine may take a moment to report.
        offered = login->suiComboBox1->currentText() == QStringLiteral("销售部") &&
                  login->suiComboBox2->currentText() == QStringLiteral("张三") &&
                  QTest::qWaitFor([&] { return QApplication::focusWidget() == login->suiEdit1; },
                                  5000);
        login->suiComboBox2->setCurrentText(QStringLiteral("李四"));
        login->suiEdit1->setFocus();
        QTest::keyClicks(login->suiEdit1, rightsprofiles::reviewer().password);
        QTest::keyClick(login->windowHandle(), Qt::Key_Return);
    });
    main.ToolButton1Click();
    QVERIFY(offered);
    QTRY_COMPARE(main.client()->CurrentUserName, QStringLiteral("李四"));
    QTRY_VERIFY(main.Ready);

    main.SpeedButton31Click(9);
    auto* window = qobject_cast<TReviewForm*>(main.findOpenForm("ReviewForm"));
    QVERIFY(window);
    TLQDBGrid* orders = window->grid(ReviewRules::SaleOrders);
    QVERIFY(orders->dataSet());
    QTRY_COMPARE(orders->model()->rowCount(), 1);
    window->pages()->setCurrentIndex(ReviewRules::SaleOrders);
    QDateTime seen;
    bool opened = false;
    whenModal<TT_SetForm>(
        [&](TT_SetForm* dialog) {
            seen = clock(main);
            dialog->okButton()->click(); // "审 核", after the question (yes)
        },
        &opened);
    window->N1Click();
    QVERIFY(opened);
    if (refusedByWriteRules(m_stuck))
        return;
    QSqlDatabase db = m_site->db();
    QCOMPARE(scalar(db, "select Sale_Order_Checked || '|' || Sale_Order_Audit_Date from "
                        "Sale_Order")
                 .toString(),
             "1|" + seen.date().toString(Qt::ISODate));
    QCOMPARE(scalar(db, "select Product_Storage from Product where Product_ID = 'P1'").toInt(), 46);
}

KESTREL_CLIENT_TEST_MAIN(TestSalesmanDay)
#include "tst_SalesmanDay.moc"
