// The contact-person manager on a fresh SQLite database: it opens on every visible contact
// person, the default rows send nothing, a name row and the birthday period narrow the list,
// and the panels follow the screen width.

#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "RightsFixture.h"

#include <ConditionRows.h>
#include <CustBandMan.h>
#include <CustomersWindows.h>
#include <DataSet.h>

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QtTest>

using rightsfixture::LocalClient;

namespace {

// Logs the statement and the driver's error before returning false, since the caller's QVERIFY
// can't show why the SQL failed.
bool exec(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        qWarning() << sql << q.lastError().text();
        return false;
    }
    return true;
}

// Sorting makes the result independent of the query's row order. QString compares by code unit, so
// 李 comes before 王 and expected lists must be written that way. Duplicates are kept and would fail
// a comparison.
QStringList names(const kestrel::DataSet& list)
{
    QStringList found;
    for (int row = 0; row < list.recordCount(); ++row)
        found << list.textAt(row, list.indexOf(u"Cust_Bond_Man_Name"));
    found.sort();
    return found;
}

} // namespace

// Both test functions work on the one database that initTestCase fills, so neither may change rows
// the other relies on.
class TestCustBandManWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void findsByRowsAndBirthday();
    void panelsFollowScreenWidth();

private:
    std::unique_ptr<LocalClient> m_local;
    std::unique_ptr<DialogRecorder> m_dialogs;
    QString m_status;
};

void TestCustBandManWindow::initTestCase()
{
    RegisterCustomersWindows();
    // The sink writes into a member through the captured this, so the test object has to outlive
    // every window that reports a status.
    TT_MDIForm::setStatusSink([this](const QString& text) { m_status = text; });
    m_dialogs = std::make_unique<DialogRecorder>();
    m_local = std::make_unique<LocalClient>();
    QVERIFY(m_local->ok());
    QSqlDatabase db = m_local->db();
    // The value already carries its SQL quotes, which is why the %1 marks below stand bare while
    // the dates are quoted in the text.
    const QString me = rightsfixture::quoted(m_local->form->CurrentUserID);
    QVERIFY(exec(db, "insert into Base_Cust_Rate (Base_Cust_Rate_ID, Base_Cust_Rate_Name) "
                     "values ('R-A', 'A级')"));
    QVERIFY(exec(db, "insert into Base_Cust_Type (Base_Cust_Type_ID, Base_Cust_Type_Name) "
                     "values ('T-A', '代理')"));
    QVERIFY(exec(db, QStringLiteral("insert into Customers (Cust_ID, Cust_Name, User_Sale_Man_ID) "
                                    "values ('C1', '华方科技', %1), ('C2', '东升电器', %1)")
                         .arg(me)));
    // Birthdays are built from the client's own clock, with only the year replaced. For 2026-12-15
    // they are 1980-12-15 and, 40 days on, 1980-01-24. Since 1980 is a leap year, 29 February
    // stays a valid date.
    const QDate today = m_local->form->ClockTime().date();
    QVERIFY(exec(
        db, QStringLiteral("insert into Cust_Bond_Man (Cust_Bond_Man_ID, Cust_ID, "
                           "User_Sale_Man_ID, Cust_Bond_Man_Name, Cust_Bond_Man_Birthday) "
                           "values ('B1', 'C1', %1, '王一', '%2'), "
                           "('B2', 'C2', %1, '李三', '%3')")
                .arg(me, today.toString("1980-MM-dd"), today.addDays(40).toString("1980-MM-dd"))));
    // The lookups are opened only after the rate and type rows are in, because the value box is
    // later expected to offer A级.
    m_local->form->OpenLookupDataSets();
    m_local->form->LoadTableCaptions();
    m_local->form->LoadFieldCaptions();
}

void TestCustBandManWindow::findsByRowsAndBirthday()
{
    TCustBandManForm window(m_local->form.get());
    window.show();
    QCOMPARE(names(window.Contacts()), (QStringList{"李三", "王一"}));
    TConditionRows* rows = window.conditionRows();
    QCOMPARE(rows->operatorChoice(0)->currentText(), QString("包含"));
    QCOMPARE(rows->operatorChoice(1)->currentText(), QString("大于等于"));
    QVERIFY(rows->valueBox(3)->findText("A级") >= 0);
    // A date row shows its date editor in place of the text box. isVisibleTo asks about the
    // widget's state relative to the window, not whether it is on screen.
    QVERIFY(rows->dateEdit(1)->isVisibleTo(&window));
    QVERIFY(!rows->valueBox(1)->isVisibleTo(&window));

    // The date row still reads 大于等于 with a date in its editor, yet both persons must remain:
    // untouched rows add no condition.
    window.QueryClick();
    QCOMPARE(names(window.Contacts()), (QStringList{"李三", "王一"}));
    QCOMPARE(m_status, QString("共计2条记录"));

    // The text is matched against the customer's name, not the person's. 东升 is C2, whose only
    // contact person is 李三.
    rows->valueBox(0)->setEditText("东升");
    window.QueryClick();
    QCOMPARE(names(window.Contacts()), QStringList{"李三"});

    rows->valueBox(0)->setEditText(QString());
    // The name is cleared first so that the birthday works alone. 王一 was born in 1980 and still
    // matches today, as only month and day count; 李三 is 40 days off.
    window.periodChoice()->setCurrentText("今天");
    QCOMPARE(window.fromEdit()->displayFormat(), QString("MM-dd"));
    window.QueryClick();
    QCOMPARE(names(window.Contacts()), QStringList{"王一"});
    QVERIFY(m_dialogs->texts(DialogKind::Error).isEmpty());
    QVERIFY(window.queryButton()->isEnabledTo(window.secondPanel()));
}

void TestCustBandManWindow::panelsFollowScreenWidth()
{
    for (const int width : {1000, 1280}) {
        // The width is set before the window is built, and each width gets a window of its own.
        // 1000 is the boundary and still belongs to the narrow layout, so exactly one of the two
        // panels shows in either case.
        m_local->form->ScreenWidth = width;
        TCustBandManForm window(m_local->form.get());
        QCOMPARE(window.thirdPanel()->isVisibleTo(&window), width <= 1000);
        QCOMPARE(window.secondPanel()->isVisibleTo(&window), width > 1000);
    }
}

KESTREL_CLIENT_TEST_MAIN(TestCustBandManWindow)
#include "tst_CustBandManWindow.moc"
