/*
 * Checks TLQDateEdit bound to a VariantRecord: which stored values it shows, what it writes back,
 * and how it takes typing, deleting and its calendar. A test binds the edit to a field, acts on
 * the edit and then looks at both the edit and the record. Tests that send keys or open the
 * calendar first show the window and wait for the focus. The source of today's date is static and
 * so shared by all the edits; a test that replaces it hands back an empty one afterwards.
 */
#include "ClientError.h"
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "LQDateEdit.h"
#include "VariantRecord.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Types text as a keyboard or an input method gives it, Chinese characters included.
void typeText(QWidget* widget, const QString& text)
{
    // Characters below 128 go as plain key clicks. The others have no key code here, so they
    // travel as the text of a key event with Key_unknown, the way an input method's result would
    // arrive. In "年1月5日" the two digits take the first path and 年, 月 and 日 the second.
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(widget, c.toLatin1());
        } else {
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

} // namespace

class TestLQDateEdit : public QObject
{
    Q_OBJECT

private slots:
    void showsTheFieldsDate_data();
    void showsTheFieldsDate();
    void storedTextShownAndGivenBack_data();
    void storedTextShownAndGivenBack();
    void clearingWritesNullOrEmpty_data();
    void clearingWritesNullOrEmpty();
    void changedDateIsWrittenAsText();
    void dateFieldReceivesDates();
    void missingFieldIsRefused();
    void damagedTextIsReported();
    void displayAndEditFormats();
    void calendarButtons();
    void deletingTheWholeDateClearsIt();
    void typedDatesTakenOrRefused_data();
    void typedDatesTakenOrRefused();
    void emptyEditsCalendarOpensOnToday();
};

// An invalid QDate in the second column stands for a cleared edit. The text with a time must show
// its date part alone.
void TestLQDateEdit::showsTheFieldsDate_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QDate>("shown");
    QTest::newRow("text") << QVariant(QStringLiteral("2024-02-29")) << QDate(2024, 2, 29);
    QTest::newRow("text with time")
        << QVariant(QStringLiteral("2023-11-05 08:30:00")) << QDate(2023, 11, 5);
    QTest::newRow("date value") << QVariant(QDate(2021, 7, 1)) << QDate(2021, 7, 1);
    QTest::newRow("null") << QVariant() << QDate();
    // Unlike the row above, this variant has a type, QString, and only its text is empty. Both
    // must leave the edit cleared.
    QTest::newRow("empty text") << QVariant(QString()) << QDate();
}

void TestLQDateEdit::showsTheFieldsDate()
{
    QFETCH(QVariant, value);
    QFETCH(QDate, shown);
    VariantRecord record;
    record.addField(QStringLiteral("Cust_Birthday"), value);
    TLQDateEdit edit;
    // The edit starts with a date of its own, so the null and empty rows prove that binding
    // removes an old date and does not merely leave an empty edit empty.
    edit.setDateValue(QDate(2000, 1, 1));
    edit.BindField(&record, QStringLiteral("CUST_BIRTHDAY"), true); // any letter case
    QCOMPARE(edit.dateValue(), shown);
    QCOMPARE(edit.isCleared(), !shown.isValid());
    QCOMPARE(record.writeCount(), 0); // showing is no edit
}

// The editors that map a text field themselves: what a stored text shows, and the text the
// edit gives back. A text that holds no date empties the edit instead of failing the load.
void TestLQDateEdit::storedTextShownAndGivenBack_data()
{
    // An empty second column does double duty: it is the text expected back and the sign that the
    // edit must be cleared.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("given");
    QTest::newRow("date") << "2024-02-29"
                          << "2024-02-29";
    QTest::newRow("date and time") << "2023-11-05 08:30:00"
                                   << "2023-11-05";
    QTest::newRow("empty") << QString() << QString();
    // This has the right form but names a day that does not exist, so it is treated like text in a
    // foreign format.
    QTest::newRow("no such day") << "2023-02-30" << QString();
    QTest::newRow("another order") << "05.11.2023" << QString();
    // Stored text needs its leading zeros, while typing is more lenient: "2027-1-5" is taken from
    // the keyboard in typedDatesTakenOrRefused.
    QTest::newRow("too short") << "2023-1-5" << QString();
}

void TestLQDateEdit::storedTextShownAndGivenBack()
{
    QFETCH(QString, stored);
    QFETCH(QString, given);
    TLQDateEdit edit;
    edit.setDateValue(QDate(2000, 1, 1));
    edit.setDateText(stored);
    QCOMPARE(edit.isCleared(), given.isEmpty());
    QCOMPARE(edit.dateText(), given);
}

void TestLQDateEdit::clearingWritesNullOrEmpty_data()
{
    // The two flags are independent, giving four rows: what a cleared edit writes (null or empty
    // text) and how it gets cleared (by clearDate or by setting 1899-12-30, which counts as no
    // date).
    QTest::addColumn<bool>("clearToNull");
    QTest::addColumn<bool>("clearWith1899");
    QTest::newRow("null, clear") << true << false;
    QTest::newRow("empty, clear") << false << false;
    QTest::newRow("null, 1899-12-30") << true << true;
    QTest::newRow("empty, 1899-12-30") << false << true;
}

void TestLQDateEdit::clearingWritesNullOrEmpty()
{
    QFETCH(bool, clearToNull);
    QFETCH(bool, clearWith1899);
    VariantRecord record;
    // The field starts with a real date, so an edit that wrote nothing on clearing would be
    // caught.
    record.addField(QStringLiteral("Plan_Date"), QStringLiteral("2024-05-15"));
    TLQDateEdit edit;
    edit.BindField(&record, QStringLiteral("Plan_Date"), clearToNull);
    if (clearWith1899) {
        edit.setDate(QDate(1899, 12, 30));
    } else {
        edit.clearDate();
    }
    const QVariant written = record.fieldValue(QStringLiteral("Plan_Date"));
    QCOMPARE(written.isNull(), clearToNull);
    // A null variant also turns into an empty string, so the type is checked too: the field must
    // hold a QString, not just something that reads as empty.
    if (!clearToNull) {
        QCOMPARE(written.typeId(), int(QMetaType::QString));
        QCOMPARE(written.toString(), QString());
    }
    QVERIFY(edit.isCleared());
    // The box may hold blanks in place of the date, so the text is trimmed before the check.
    QVERIFY(edit.text().trimmed().isEmpty());
}

void TestLQDateEdit::changedDateIsWrittenAsText()
{
    VariantRecord record;
    record.addField(QStringLiteral("Plan_Date"));
    TLQDateEdit edit;
    edit.BindField(&record, QStringLiteral("plan_date"), false);
    QVERIFY(edit.isCleared());
    edit.setDate(QDate(2025, 3, 9));
    // Comparing whole variants checks the type along with the value: this field gets text, with
    // month and day padded to two digits, and not a QDate.
    QCOMPARE(record.fieldValue(QStringLiteral("Plan_Date")),
             QVariant(QStringLiteral("2025-03-09")));
}

void TestLQDateEdit::dateFieldReceivesDates()
{
    VariantRecord record;
    record.addField(QStringLiteral("Order_Date"), QDate(2024, 1, 2), true);
    TLQDateEdit edit;
    // The last argument is false, which makes a text field receive empty text on clearing. The
    // check at the end shows that a date field gets null all the same.
    edit.BindField(&record, QStringLiteral("Order_Date"), false);
    edit.setDate(QDate(2024, 1, 3));
    QCOMPARE(record.fieldValue(QStringLiteral("Order_Date")), QVariant(QDate(2024, 1, 3)));
    edit.clearDate(); // a date field has no empty text: null
    QVERIFY(record.fieldValue(QStringLiteral("Order_Date")).isNull());
}

void TestLQDateEdit::missingFieldIsRefused()
{
    VariantRecord record;
    record.addField(QStringLiteral("Plan_Date"));
    TLQDateEdit edit;
    try {
        // The record has Plan_Date but no Plan_Day. QFAIL is reached only if BindField returns
        // normally; the expected way out is the exception.
        edit.BindField(&record, QStringLiteral("Plan_Day"), true);
        QFAIL("bound to a missing field");
    } catch (const ClientError& e) {
        QCOMPARE(e.message(), QStringLiteral("指定的字段无效！"));
    }
    // A refused binding must leave no trace, or a later change of date would be written to a field
    // that is not there.
    QVERIFY(edit.dataSet() == nullptr);
}

// Binding is stricter than setDateText: text in the right form with an impossible month and day
// throws here, whereas setDateText just empties the edit.
void TestLQDateEdit::damagedTextIsReported()
{
    VariantRecord record;
    record.addField(QStringLiteral("Plan_Date"), QStringLiteral("2024-13-40"));
    TLQDateEdit edit;
    QVERIFY_THROWS_EXCEPTION(ClientError,
                             edit.BindField(&record, QStringLiteral("Plan_Date"), true));
}

void TestLQDateEdit::displayAndEditFormats()
{
    // The edit has two formats: without the focus it shows the Chinese form with no leading zeros,
    // and with the focus the padded form with dashes.
    TLQDateEdit edit;
    edit.setDateValue(QDate(2024, 5, 7));
    QCOMPARE(edit.text(), QStringLiteral("2024年5月7日"));
    edit.show();
    edit.setFocus();
    QApplication::setActiveWindow(&edit);
    // Focus comes through the event loop, so the test waits for it; comparing at once could still
    // find the display format.
    QTRY_VERIFY(edit.hasFocus());
    QCOMPARE(edit.text(), QStringLiteral("2024-05-07"));
    edit.clearFocus();
    QCOMPARE(edit.text(), QStringLiteral("2024年5月7日"));
}

void TestLQDateEdit::calendarButtons()
{
    VariantRecord record;
    record.addField(QStringLiteral("Plan_Date"), QStringLiteral("2024-05-15"));
    TLQDateEdit edit;
    edit.BindField(&record, QStringLiteral("Plan_Date"), true);
    QCalendarWidget* calendar = edit.calendarWidget();
    QVERIFY(calendar->minimumWidth() >= 280);
    auto* clear = calendar->findChild<QPushButton*>(QStringLiteral("clearButton"));
    auto* today = calendar->findChild<QPushButton*>(QStringLiteral("todayButton"));
    QVERIFY(clear && today);
    QCOMPARE(clear->text(), QStringLiteral("清除"));
    QCOMPARE(today->text(), QStringLiteral("今天"));
    // The buttons are clicked directly, without opening the calendar. The field was bound with
    // clearToNull set to true, so clearing writes null.
    clear->click();
    QVERIFY(edit.isCleared());
    QVERIFY(record.fieldValue(QStringLiteral("Plan_Date")).isNull());
    today->click();
    QCOMPARE(edit.dateValue(), QDate::currentDate());
    // Today is the client's clock once the main window gives it.
    TLQDateEdit::setTodaySource([] { return QDate(2031, 1, 2); });
    today->click();
    // The source is put back before the comparison because a failing QCOMPARE leaves the function
    // at once, and later tests would then see 2031 as today.
    TLQDateEdit::setTodaySource({});
    QCOMPARE(edit.dateValue(), QDate(2031, 1, 2));
}

void TestLQDateEdit::deletingTheWholeDateClearsIt()
{
    VariantRecord record;
    record.addField(QStringLiteral("Plan_Date"), QStringLiteral("2024-05-15"));
    TLQDateEdit edit;
    edit.BindField(&record, QStringLiteral("Plan_Date"), false);
    edit.show();
    QApplication::setActiveWindow(&edit);
    edit.setFocus();
    QTRY_VERIFY(edit.hasFocus());
    edit.setSelectedSection(QDateTimeEdit::DaySection); // part of the date: a section edit
    QTest::keyClick(&edit, Qt::Key_Delete);
    // Delete on the selected day section alone must not empty the edit; only Delete over the whole
    // text does.
    QVERIFY(!edit.isCleared());
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_Delete);
    QVERIFY(edit.isCleared());
    // Bound with clearToNull set to false, so deleting writes empty text just as clearDate does.
    QCOMPARE(record.fieldValue(QStringLiteral("Plan_Date")), QVariant(QString()));
}

void TestLQDateEdit::typedDatesTakenOrRefused_data()
{
    QTest::addColumn<QString>("stored"); // the field before
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written"); // the field after; the same as stored when refused
    QTest::addColumn<bool>("refused");

    QTest::newRow("digits into an empty box") << ""
                                              << "20271231"
                                              << "2027-12-31" << false;
    QTest::newRow("digits over a date") << "2024-05-15"
                                        << "20271231"
                                        << "2027-12-31" << false;
    QTest::newRow("with dashes, short parts") << ""
                                              << "2027-1-5"
                                              << "2027-01-05" << false;
    QTest::newRow("with slashes") << "2024-05-15"
                                  << "2027/12/31"
                                  << "2027-12-31" << false;
    QTest::newRow("in Chinese") << ""
                                << "2027年1月5日"
                                << "2027-01-05" << false;
    // Eight digits are read as year, month and day, here 2027, 13 and 31, and month 13 is refused.
    QTest::newRow("no such month") << "2024-05-15"
                                   << "20271331"
                                   << "2024-05-15" << true;
    QTest::newRow("no 30 February") << ""
                                    << "2027-02-30"
                                    << "" << true;
    QTest::newRow("too short") << "2024-05-15"
                               << "202712"
                               << "2024-05-15" << true;
}

void TestLQDateEdit::typedDatesTakenOrRefused()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(bool, refused);
    DialogRecorder dialogs;
    VariantRecord record;
    record.addField(QStringLiteral("Cust_Contract_MatureDate"), stored);
    QWidget window;
    auto* edit = new TLQDateEdit(&window);
    auto* next = new QLineEdit(&window);
    next->move(0, 40);
    edit->BindField(&record, QStringLiteral("Cust_Contract_MatureDate"), false);
    window.show();
    QApplication::setActiveWindow(&window);
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    // The first character goes to the edit itself, which opens the typing box; the rest goes to
    // that box. For "20271231" the edit gets "2" and the box "0271231", and the box must then hold
    // the whole text.
    QTest::keyClicks(edit, typed.left(1));
    QLineEdit* box = edit->typingBox();
    QVERIFY(box);
    typeText(box, typed.mid(1));
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(record.fieldValue(QStringLiteral("Cust_Contract_MatureDate")).toString(), written);
    // The whole list is compared, so a refusal must give exactly one message and an accepted date
    // none.
    QCOMPARE(dialogs.texts(DialogKind::Information),
             refused ? QStringList{TLQDateEdit::refusalText(typed)} : QStringList());
    // A refused text stays to be put right; Esc gives it up and leaves the date as it was.
    QCOMPARE(edit->typingBox() != nullptr, refused);
    // The box pointer is used again only here: once a date is accepted, typingBox gives null and
    // the old pointer must be left alone.
    if (refused) {
        QCOMPARE(box->text(), typed);
        QTest::keyClick(box, Qt::Key_Escape);
        QVERIFY(!edit->typingBox());
        QCOMPARE(record.fieldValue(QStringLiteral("Cust_Contract_MatureDate")).toString(), stored);
    } else {
        QCOMPARE(edit->dateValue().toString(Qt::ISODate), written);
    }
}

void TestLQDateEdit::emptyEditsCalendarOpensOnToday()
{
    // A fixed today makes the expected calendar page independent of the day the test runs.
    TLQDateEdit::setTodaySource([] { return QDate(2026, 12, 17); });
    TLQDateEdit edit;
    edit.show();
    QApplication::setActiveWindow(&edit);
    edit.setFocus();
    QTRY_VERIFY(edit.hasFocus());
    const auto dropDown = [&] {
        // a click on the drop-down arrow at the right end
        QTest::mouseClick(&edit, Qt::LeftButton, {}, QPoint(edit.width() - 4, edit.height() / 2));
        QTRY_VERIFY(edit.calendarWidget()->isVisible());
    };
    dropDown();
    // The page may turn a moment after the calendar becomes visible, so the year is waited for;
    // month and day are then compared directly.
    QTRY_COMPARE(edit.calendarWidget()->yearShown(), 2026);
    QCOMPARE(edit.calendarWidget()->monthShown(), 12);
    QCOMPARE(edit.calendarWidget()->selectedDate(), QDate(2026, 12, 17));
    QVERIFY(edit.isCleared()); // opening chose nothing
    edit.calendarWidget()->window()->hide();
    QVERIFY(edit.isCleared()); // nor did closing
    edit.setDateValue(QDate(2024, 5, 7));
    dropDown();
    // This lets pending events run first. A delayed turn to today's page would show up here as
    // December 2026 instead of the edit's own May 2024.
    QTest::qWait(20);
    QCOMPARE(edit.calendarWidget()->yearShown(), 2024);
    QCOMPARE(edit.calendarWidget()->monthShown(), 5);
    edit.calendarWidget()->window()->hide();
    TLQDateEdit::setTodaySource({});
}

KESTREL_CLIENT_TEST_MAIN(TestLQDateEdit)
#include "tst_LQDateEdit.moc"
