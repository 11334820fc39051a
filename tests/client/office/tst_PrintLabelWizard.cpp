// The envelope-label wizard on a local client: the customers it finds (those the user may
// see, each once, with the main contact), the area lists, the layout of its captions and
// what it hands the preview.
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "OfficeLocalClient.h"

#include <AreaModuleRegistry.h>
#include <AreaOpeners.h>
#include <ClientError.h>
#include <DataSet.h>
#include <LQDBGrid.h>
#include <LQDateEdit.h>
#include <OfficeWindows.h>
#include <ToolsPrintLabel.h>
#include <WindowRegistry.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

using Rules = PrintLabelRules;
using usersfixture::exec;
using usersfixture::scalar;

// Every test gets a fresh office with its own data from init, so a test may change rows or choices
// without regard to the others.
class TestPrintLabelWizard : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void findsVisibleCustomersOnce_data();
    void findsVisibleCustomersOnce();
    void anotherUsersKeyWidensNothing();
    void countryListsProvincesAndCities();
    void captionsLineUp();
    void previewGetsLabelsAndTexts();

private:
    QSqlDatabase db() const { return m_office->db(); }
    static QStringList foundNames(TToolsPrintLabelForm& wizard);

    std::unique_ptr<officefixture::LocalOffice> m_office;
    // Borrowed from m_office, which owns the client; valid between init and cleanup.
    TDM_ClientForm* m_client = nullptr;
};

void TestPrintLabelWizard::init()
{
    m_office = std::make_unique<officefixture::LocalOffice>();
    QVERIFY(m_office->ok());
    m_client = m_office->client.get();
    // 张三's group may query nobody else's customers: he sees his own and the shared ones.
    const QString group = scalar(db(), "select Right_Module_ID from Right_Module where "
                                       "Right_Module_Name = '总经理'");
    // First the rights to all other users' customers go; the insert after it adds the right to his
    // own unless it is there already. Together they leave the group with 张三 alone, whatever the
    // fixture had set up.
    QVERIFY(exec(db(), "delete from Right_QueryRight where Right_Module_ID = ? and "
                       "User_Sale_Man_ID <> ?",
                 {group, m_office->rows.zhang}));
    QVERIFY(exec(db(), "insert into Right_QueryRight (Right_QueryRight_ID, Right_Module_ID, "
                       "User_Sale_Man_ID) select 'QZ', ?, ? where not exists (select 1 from "
                       "Right_QueryRight where Right_Module_ID = ? and User_Sale_Man_ID = ?)",
                 {group, m_office->rows.zhang, group, m_office->rows.zhang}));
    QVERIFY(exec(db(), "insert into Base_Cust_Area (Base_Cust_Area_ID, Base_Cust_Area_Country, "
                       "Base_Cust_Area_Province, Base_Cust_Area_City) values "
                       "('SZ', '中国', '广东', '深圳'), ('GZ', '中国', '广东', '广州'), "
                       "('HZ', '中国', '浙江', '杭州')"));
    // C1 belongs to 张三, C2 and C3 to 李四. The next insert shares C3 with 张三, so he should see C1
    // and C3 but not C2.
    QVERIFY(exec(db(), "insert into Customers (Cust_ID, Cust_Name, Cust_Address, Cust_PostCode, "
                       "User_Sale_Man_ID, Base_Cust_Area_ID) values "
                       "('C1', '甲公司', '深南大道1号', '518000', ?, 'SZ'), "
                       "('C2', '乙公司', '天河路2号', '510000', ?, 'GZ'), "
                       "('C3', '丙公司', '西湖路3号', '310000', ?, 'HZ')",
                 {m_office->rows.zhang, m_office->rows.li, m_office->rows.li}));
    QVERIFY(exec(db(), "insert into Cust_Sale_Man_List values ('S3', 'C3', ?)", {m_office->rows.zhang}));
    // C1 has a main contact and another one, which must not give it a second line. C3 has a
    // contact but no main one, so its contact column is expected to be empty.
    QVERIFY(exec(db(), "insert into Cust_Bond_Man (Cust_Bond_Man_ID, Cust_ID, "
                       "Cust_Bond_Man_Name, Cust_Bond_Man_IfMain) values "
                       "('B1', 'C1', '王五', 1), ('B2', 'C1', '赵六', 0), ('B3', 'C3', '钱七', 0)"));
    // Two records for C1 in March would list it twice if they were simply joined. The one for C3
    // lies in June, outside the range searched below.
    QVERIFY(exec(db(), "insert into Cust_Keep (Cust_Keep_ID, Cust_ID, Cust_Keep_TrackDate) "
                       "values ('K1', 'C1', '2026-03-01'), ('K2', 'C1', '2026-03-05'), "
                       "('K3', 'C3', '2026-06-01')"));
    m_client->SetLoginState(m_office->rows.zhang, QStringLiteral("张三"), QStringLiteral("男"),
                            m_office->rows.department, group);
}

void TestPrintLabelWizard::cleanup()
{
    // The borrowed pointer is cleared before the office that owns the client is destroyed.
    m_client = nullptr;
    m_office.reset();
}

// Gives each result row as customer/contact, for example "甲公司/王五", or "丙公司/" without a main
// contact. The order of the grid is kept, so the tests check the sorting too.
QStringList TestPrintLabelWizard::foundNames(TToolsPrintLabelForm& wizard)
{
    QStringList names;
    const kestrel::DataSet* list = wizard.resultGrid()->dataSet();
    for (int row = 0; row < list->recordCount(); ++row)
        names << list->textAt(row, list->indexOf(u"Cust_Name")) + QLatin1Char('/') +
                     list->textAt(row, list->indexOf(u"Cust_Bond_Man_Name"));
    return names;
}

void TestPrintLabelWizard::findsVisibleCustomersOnce_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("province");
    QTest::addColumn<bool>("allDates");
    QTest::addColumn<QStringList>("found");
    // 乙公司 is 李四's and not shared; 甲公司 has two contact records and two contacts.
    QTest::newRow("no conditions") << "" << "" << "" << true
                                   << QStringList{"丙公司/", "甲公司/王五"};
    // A part of the name is enough to find the customer: "甲" finds 甲公司.
    QTest::newRow("name part") << "甲" << "" << "" << true << QStringList{"甲公司/王五"};
    QTest::newRow("hidden customer by name") << "乙" << "" << "" << true << QStringList{};
    QTest::newRow("province") << "" << "中国" << "浙江" << true << QStringList{"丙公司/"};
    QTest::newRow("contact dates in March") << "" << "" << "" << false
                                            << QStringList{"甲公司/王五"};
}

void TestPrintLabelWizard::findsVisibleCustomersOnce()
{
    QFETCH(QString, name);
    QFETCH(QString, country);
    QFETCH(QString, province);
    QFETCH(bool, allDates);
    QFETCH(QStringList, found);
    TToolsPrintLabelForm wizard(m_client);
    wizard.show();
    wizard.showPage(TToolsPrintLabelForm::ConditionPage);
    wizard.textBox(Rules::CustName)->setText(name);
    // The country comes first because choosing it fills the province list. Set earlier, the
    // province would find no matching entry.
    if (!country.isEmpty()) {
        wizard.countryBox()->setCurrentText(country);
        wizard.provinceBox()->setCurrentText(province);
    }
    // The dates limit only while "查询全部" is off.
    wizard.fromDate(Rules::KeepTrackDate)->setDate(QDate(2026, 3, 1));
    wizard.toDate(Rules::KeepTrackDate)->setDate(QDate(2026, 3, 31));
    wizard.allDates(Rules::KeepTrackDate)->setChecked(allDates);
    // Set up right before the search, so it records what the search itself reports; a successful
    // search must show no message.
    DialogRecorder dialogs;
    wizard.QueryCustomers();
    QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.allTexts().join('\n')));
    QCOMPARE(wizard.currentPage(), int(TToolsPrintLabelForm::ResultPage));
    // 丙公司 is expected before 甲公司 although its ID C3 comes after C1, so the rows may not simply
    // follow the customer IDs.
    QCOMPARE(foundNames(wizard), found);
}

void TestPrintLabelWizard::anotherUsersKeyWidensNothing()
{
    // The raw values a client sends only narrow: the login decides whose customers count.
    kestrel::DataSet list;
    const QString params = QStringLiteral("&User_Sale_Man_ID,&Right_Module_ID");
    // The values name 李四 and a group that is not 张三's, while the client is logged in as 张三.
    m_client->OpenNamedQueryEx(list, QStringLiteral("pmx_PrintCustomer"), QString(), {}, params,
                               {"'" + m_office->rows.li + "'", QStringLiteral("'other'")});
    // Checked apart from isEmpty, since a list that never opened would have no rows either.
    QVERIFY(list.isActive());
    QVERIFY(list.isEmpty());
    // Anything but a quoted literal is refused before it reaches the text.
    list.close();
    // The second value begins as a quoted literal but goes on after the closing quote, so the
    // start alone must not be enough to let it through.
    QVERIFY_THROWS_EXCEPTION(ClientError, m_client->OpenNamedQueryEx(
                                              list, QStringLiteral("pmx_PrintCustomer"),
                                              QString(), {}, params,
                                              {"'" + m_office->rows.li + "'", "'x' or 1=1"}));
}

void TestPrintLabelWizard::countryListsProvincesAndCities()
{
    TToolsPrintLabelForm wizard(m_client);
    wizard.show();
    QComboBox* country = wizard.countryBox();
    QVERIFY(country->findText("中国") >= 0);
    QVERIFY(country->findText("") >= 0); // the way back to no choice
    QCOMPARE(wizard.provinceBox()->count(), 0);
    // Choosing the country sets off the whole chain: its provinces are listed, the first one is
    // selected, and that selection in turn lists the cities.
    country->setCurrentIndex(country->findText("中国"));
    // The first province is chosen at once, its cities listed with none chosen.
    QCOMPARE(wizard.provinceBox()->currentText(), QStringLiteral("广东"));
    QCOMPARE(wizard.cityBox()->count(), 2);
    // No city is chosen, so the user can search by province without having to clear a city first.
    QCOMPARE(wizard.cityBox()->currentIndex(), -1);
    // Another province replaces the city list: 杭州 must be at the top, with nothing of 广东 before
    // it.
    wizard.provinceBox()->setCurrentText("浙江");
    QCOMPARE(wizard.cityBox()->itemText(0), QStringLiteral("杭州"));
    // The empty entry takes the choice back, and neither list may keep entries of the former
    // country.
    country->setCurrentIndex(country->findText(""));
    QCOMPARE(wizard.provinceBox()->count(), 0);
    QCOMPARE(wizard.cityBox()->count(), 0);
}

void TestPrintLabelWizard::captionsLineUp()
{
    TToolsPrintLabelForm wizard(m_client);
    wizard.show();
    wizard.showPage(TToolsPrintLabelForm::ConditionPage);
    // Each editor LabelGap right of its caption; the captions of one column share a right
    // edge across the groups.
    const QList<QWidget*> firstColumn{wizard.textBox(Rules::CustName),
                                      wizard.textBox(Rules::CustMail),
                                      wizard.lookupBox(Rules::Rate), wizard.countryBox()};
    // The first editor sets the left edge that all editors of the column must share.
    const int editorLeft = firstColumn.first()->x();
    for (QWidget* editor : firstColumn) {
        QLabel* caption = wizard.captionOf(editor);
        QVERIFY(caption);
        // QRect::right() is the last column inside the rectangle, hence the + 1: a caption at x 10
        // with width 50 has right() 59, and its editor starts at 60 plus LabelGap.
        QCOMPARE(editor->x(), caption->geometry().right() + 1 + wizard.LabelGap);
        QCOMPARE(editor->x(), editorLeft);
    }
    QLabel* phone = wizard.captionOf(wizard.textBox(Rules::CustPhone));
    // In the second column too, captions of different lengths must end at the same place, here
    // those of a text box and a lookup box.
    QCOMPARE(phone->geometry().right(),
             wizard.captionOf(wizard.lookupBox(Rules::Habit))->geometry().right());
    // The second column may start no closer than GroupGap to the editors of the first.
    QVERIFY(phone->x() >= wizard.textBox(Rules::CustName)->geometry().right() + wizard.GroupGap);
}

void TestPrintLabelWizard::previewGetsLabelsAndTexts()
{
    TToolsPrintLabelForm wizard(m_client);
    wizard.show();
    // The labels come from the result of this search, so it has to run before the preview.
    wizard.QueryCustomers();
    wizard.showPage(TToolsPrintLabelForm::EnvelopePage);
    // The two trailing blanks belong to the text and turn up again in the recipient line below.
    QCOMPARE(wizard.fallbackBox()->text(), QStringLiteral("负责人  "));
    wizard.senderBox()->setCurrentText("李四");
    wizard.companyBoxes().at(0)->setText("本公司");
    QList<LabelRow> rows;
    TLabelReport::Texts texts;
    int runs = 0;
    // Takes the place of the real preview. The report is lent for the call, so its rows and texts
    // are copied out for the checks that follow.
    wizard.setPreviewRunner([&](const TLabelReport& report) {
        ++runs;
        rows = report.rows;
        texts = report.texts;
    });
    wizard.showPreview();
    QCOMPARE(runs, 1);
    QCOMPARE(rows.size(), 2);
    // The preview keeps the order of the search result: 丙公司 is row 0 and 甲公司 is row 1.
    QCOMPARE(rows.at(1).name, QStringLiteral("甲公司"));
    QCOMPARE(rows.at(1).postCode, QStringLiteral("518000"));
    // With a contact the line is the name, two blanks and "收". Row 0 has no main contact, so the
    // fallback text stands there alone, without "收".
    QCOMPARE(TLabelReport::RecipientLine(rows.at(1).contact, texts), QStringLiteral("王五  收"));
    QCOMPARE(TLabelReport::RecipientLine(rows.at(0).contact, texts), QStringLiteral("负责人  "));
    QCOMPARE(texts.sender, QStringLiteral("李四"));
    QCOMPARE(texts.companyName, QStringLiteral("本公司"));
    // No override cursor may be left set once showPreview has returned.
    QVERIFY(QApplication::overrideCursor() == nullptr);

    // While a preview is open, the button does nothing.
    QDialog open;
    // Nothing but this object name marks the plain dialog as an open preview, so the wizard's
    // check depends on the name.
    open.setObjectName(QStringLiteral("PrintPreview"));
    open.show();
    wizard.showPreview();
    QCOMPARE(runs, 1);
}

KESTREL_CLIENT_TEST_MAIN(TestPrintLabelWizard)
#include "tst_PrintLabelWizard.moc"
