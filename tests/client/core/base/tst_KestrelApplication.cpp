/*
 * Checks that an exception thrown inside a slot ends as a recorded error dialog while the event
 * loop goes on, and that each dialog kind is built with its caption, icon and buttons. Three tests
 * throw from a button's click or from timers, then read the texts that a DialogRecorder, created
 * before the throw, has collected. The last test needs no event loop: it builds the boxes through
 * ClientDialogs and compares their properties.
 */
#include "ClientError.h"
#include "ClientTestMain.h"
#include "DialogRecorder.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

class TestKestrelApplication : public QObject
{
    Q_OBJECT

private slots:
    void exceptionInAClickedSlotIsShown();
    void exceptionInATimerSlotIsShown();
    void foreignExceptionsAreShownToo();
    void dialogsHaveTheirCaptionsAndButtons();
};

void TestKestrelApplication::exceptionInAClickedSlotIsShown()
{
    DialogRecorder dialogs;
    QPushButton button(QStringLiteral("保存"));
    int clicks = 0;
    // The count goes up before the throw, so it proves that the slot was entered even though it
    // never returns normally.
    connect(&button, &QPushButton::clicked, this, [&] {
        ++clicks;
        throw ClientError(QStringLiteral("数据库连接已断开"));
    });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(&button, Qt::LeftButton); // the program and the button live on
    QCOMPARE(clicks, 2);
    // Two equal texts are wanted, one dialog for each click; a handler that merged or dropped
    // repeats would fail here.
    QCOMPARE(dialogs.texts(DialogKind::Error), QStringList(2, QStringLiteral("数据库连接已断开")));
}

void TestKestrelApplication::exceptionInATimerSlotIsShown()
{
    DialogRecorder dialogs;
    bool after = false;
    QTimer::singleShot(0, this, [] { throw ClientError(QStringLiteral("定时任务失败")); });
    // This timer is due after the throwing one, so when it fires the loop has outlived the
    // exception and the error is already recorded.
    QTimer::singleShot(5, this, [&] { after = true; });
    QTRY_VERIFY(after);
    QCOMPARE(dialogs.texts(DialogKind::Error), QStringList{QStringLiteral("定时任务失败")});
}

void TestKestrelApplication::foreignExceptionsAreShownToo()
{
    DialogRecorder dialogs;
    bool after = false;
    QTimer::singleShot(0, this, [] { throw std::runtime_error("out of range"); });
    // An int has no what() text to show, unlike the runtime_error above, so the fixed text 未知错误 is
    // expected for it.
    QTimer::singleShot(0, this, [] { throw 42; });
    QTimer::singleShot(5, this, [&] { after = true; });
    QTRY_VERIFY(after);
    QCOMPARE(dialogs.texts(DialogKind::Error),
             (QStringList{QStringLiteral("out of range"), QStringLiteral("未知错误")}));
}

void TestKestrelApplication::dialogsHaveTheirCaptionsAndButtons()
{
    struct Expected
    {
        DialogKind kind;
        QString caption;
        QMessageBox::Icon icon;
        QStringList buttons;
    };
    const QList<Expected> expected{
        {DialogKind::Warning, "警告", QMessageBox::Warning, {"确 定"}},
        {DialogKind::Information, "提示", QMessageBox::Information, {"确 定"}},
        {DialogKind::Error, "错误", QMessageBox::Critical, {"确 定"}},
        {DialogKind::Question, "询问", QMessageBox::NoIcon, {"是", "否"}},
    };
    for (const Expected& e : expected) {
        auto box = ClientDialogs::build(e.kind, QStringLiteral("内容"));
        QCOMPARE(box->windowTitle(), e.caption);
        QCOMPARE(box->icon(), e.icon);
        QStringList buttons;
        for (QAbstractButton* button : box->buttons()) {
            buttons << button->text();
        }
        // Both lists are sorted so that the comparison does not depend on the order in which the
        // box hands out its buttons.
        buttons.sort();
        QStringList wanted = e.buttons;
        wanted.sort();
        QCOMPARE(buttons, wanted);
    }
    // A question is accepted by "是" only.
    auto question = ClientDialogs::build(DialogKind::Question, QStringLiteral("继续吗？"));
    // The escape button is the one taken on the Escape key, so leaving a question that way has to
    // count as "否".
    QCOMPARE(question->buttonRole(question->escapeButton()), QMessageBox::RejectRole);
    QCOMPARE(question->escapeButton()->text(), QStringLiteral("否"));
}

KESTREL_CLIENT_TEST_MAIN(TestKestrelApplication)
#include "tst_KestrelApplication.moc"
