/*
 * Checks the order in which an edit dialog checks, saves, cancels and closes, and which keys and
 * buttons may start that. ProbeForm and ProbeSteps write each step into a log, the first through a
 * real window, the second through SetFormProtocol alone, and the tests compare whole logs. OK runs
 * check, save and cancel and then closes; a failed check or save keeps the dialog open. InputProbe
 * adds input widgets for the keyboard tests and for the question asked before changes are dropped.
 */
#include "ClientError.h"
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "T_Dialog.h"
#include "T_Set.h"

#include "LQDateEdit.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// An edit dialog that logs which of its steps ran, in order.
class ProbeForm : public TT_SetForm
{
public:
    // Steps are logged before they return or throw, so a failed save or cancel still appears as
    // attempted.
    QStringList log;
    // These switches choose the outcome of the next run. With the defaults each step succeeds.
    bool checkResult = true;
    bool saveThrows = false;
    bool cancelThrows = false;
    // Counted apart from the log, so a test can tell that closing happened once even where the log
    // has no entry for it.
    int formCloses = 0;

    bool CheckData() override
    {
        log << QStringLiteral("check");
        return checkResult;
    }
    void SaveData() override
    {
        log << QStringLiteral("save");
        if (saveThrows) {
            throw ClientError(QStringLiteral("磁盘已满"));
        }
    }
    void CancelData() override
    {
        log << QStringLiteral("cancel");
        if (cancelThrows) {
            throw ClientError(QStringLiteral("撤销失败"));
        }
    }

protected:
    void FormClose() override { ++formCloses; }
};

// The protocol on its own, no window.
class ProbeSteps : public ISetFormSteps
{
public:
    // Starts with a valid action; protocolWithoutWindow() sets ActionNotSet to try the refusal.
    int action = SetFormProtocol::ActionEdit;
    bool saveThrows = false;
    QStringList log;

    int actionCode() const override { return action; }
    bool checkData() override
    {
        log << QStringLiteral("check");
        return true;
    }
    void saveData() override
    {
        log << QStringLiteral("save");
        if (saveThrows) {
            // A plain standard exception and not a ClientError, so the protocol must report
            // foreign errors as well.
            throw std::runtime_error("disk full");
        }
    }
    void cancelData() override { log << QStringLiteral("cancel"); }
    // Logs whether the close counts as accepted, which the window tests see as the result of
    // exec().
    void finishClose(bool accepted) override
    {
        log << (accepted ? QStringLiteral("closed:ok") : QStringLiteral("closed:cancel"));
    }
    void reportError(const QString& text) override { log << QStringLiteral("error:") + text; }
};

} // namespace

class TestSetForm : public QObject
{
    Q_OBJECT

private slots:
    void okProtocol_data();
    void okProtocol();
    void everyClosePathCancelsOnce_data();
    void everyClosePathCancelsOnce();
    void cancelErrorIsShownAndTheDialogCloses();
    void modalRunEndsAfterOkAndCanBeRepeated();
    void protocolWithoutWindow();
    void captionsAndDefaults();
    void rootFormPreparesItsControlsOnShow();
    void keysConfirmOnlyAnAvailableOk_data();
    void keysConfirmOnlyAnAvailableOk();
    void escAsksBeforeDiscardingChanges_data();
    void escAsksBeforeDiscardingChanges();
    void escOnAnOpenDropDownClosesOnlyTheDropDown();
};

namespace {

// A probe with a text box, a password box, a drop-down and a check box.
struct InputProbe
{
    // Must stay the first member: the widgets below are created on its content panel while the
    // members are initialised in order. As children of the panel they are deleted with the form.
    ProbeForm form;
    QLineEdit* text = new QLineEdit(form.contentPanel());
    QLineEdit* password = new QLineEdit(form.contentPanel());
    QComboBox* choice = new QComboBox(form.contentPanel());
    QCheckBox* flag = new QCheckBox(QStringLiteral("是否主联系人"), form.contentPanel());

    InputProbe()
    {
        auto* layout = new QVBoxLayout(form.contentPanel());
        password->setEchoMode(QLineEdit::Password);
        // The first entry becomes current, so one press of Down has a next entry to move to.
        choice->addItems(
            {QStringLiteral("未确定"), QStringLiteral("重要客户"), QStringLiteral("一般客户")});
        for (QWidget* w : {static_cast<QWidget*>(text), static_cast<QWidget*>(password),
                           static_cast<QWidget*>(choice), static_cast<QWidget*>(flag)}) {
            layout->addWidget(w);
        }
        // Without a code of its own the form would keep -1, and OK would be refused before
        // checking or saving.
        form.ActionCode = 1;
        form.show();
        form.activateWindow();
        // Key focus needs an active window, and QApplication::focusWidget() is null without one,
        // so the tests wait for it here.
        QVERIFY(QTest::qWaitForWindowActive(&form));
    }
};

} // namespace

// Ctrl+Enter confirms from a text box and plain Enter from a password box, but just while OK is
// both shown and enabled. Plain Enter in an ordinary text box does nothing.
void TestSetForm::keysConfirmOnlyAnAvailableOk_data()
{
    QTest::addColumn<QString>("okState"); // shown, hidden, disabled
    QTest::addColumn<QString>("where");   // text, password
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<bool>("saved");

    QTest::newRow("Ctrl+Enter, OK shown") << "shown"
                                          << "text" << true << true;
    QTest::newRow("Ctrl+Enter, OK hidden") << "hidden"
                                           << "text" << true << false;
    QTest::newRow("Ctrl+Enter, OK disabled") << "disabled"
                                             << "text" << true << false;
    QTest::newRow("Enter in a password box") << "shown"
                                             << "password" << false << true;
    QTest::newRow("Enter in a password box, OK hidden") << "hidden"
                                                        << "password" << false << false;
    QTest::newRow("Enter in a text box") << "shown"
                                         << "text" << false << false;
}

void TestSetForm::keysConfirmOnlyAnAvailableOk()
{
    QFETCH(QString, okState);
    QFETCH(QString, where);
    QFETCH(bool, ctrl);
    QFETCH(bool, saved);
    DialogRecorder dialogs;
    InputProbe probe;
    // Changed after the form is shown, so the keys must go by the button's state at the moment of
    // the key press.
    probe.form.okButton()->setVisible(okState != u"hidden");
    probe.form.okButton()->setEnabled(okState != u"disabled");
    QLineEdit* box = where == u"password" ? probe.password : probe.text;
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("abc"));
    QTest::keyClick(box, Qt::Key_Return, ctrl ? Qt::ControlModifier : Qt::NoModifier);
    QCOMPARE(probe.form.log.contains(QStringLiteral("save")), saved);
    // In these cases saving and closing go together: a key that does not save must leave the
    // dialog open, and without a message.
    QCOMPARE(probe.form.isVisible(), !saved);
    QVERIFY(dialogs.shown.isEmpty());
}

// The answer matters just in rows where the question is expected. In the others it must have no
// effect.
void TestSetForm::escAsksBeforeDiscardingChanges_data()
{
    QTest::addColumn<QString>("change"); // none, typed, reverted, ticked, chosen
    QTest::addColumn<bool>("answer");    // to the question, when asked
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");

    // The text set by the test after the form is shown counts as loaded data, so Esc closes
    // without a question.
    QTest::newRow("nothing changed") << "none" << true << false << true;
    QTest::newRow("typed, discard") << "typed" << true << true << true;
    QTest::newRow("typed, keep") << "typed" << false << true << false;
    // The answer here is "keep", so if the question were asked after all, the dialog would stay
    // open and the row would fail.
    QTest::newRow("typed and taken back") << "reverted" << false << false << true;
    QTest::newRow("ticked, keep") << "ticked" << false << true << false;
    QTest::newRow("chosen, keep") << "chosen" << false << true << false;
}

void TestSetForm::escAsksBeforeDiscardingChanges()
{
    QFETCH(QString, change);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    QFETCH(bool, closed);
    DialogRecorder dialogs;
    dialogs.defaultAnswer = answer;
    InputProbe probe;
    probe.text->setText(QStringLiteral("北京")); // what the dialog loaded
    probe.text->setFocus();
    if (change == u"typed" || change == u"reverted") {
        QTest::keyClicks(probe.text, QStringLiteral("Lu"));
    }
    if (change == u"reverted") {
        // Two Backspaces remove the "L" and the "u", and the text is 北京 again. Changes are thus
        // judged by comparing values, not by whether a key was pressed.
        QTest::keyClick(probe.text, Qt::Key_Backspace);
        QTest::keyClick(probe.text, Qt::Key_Backspace);
    }
    if (change == u"ticked") {
        QTest::mouseClick(probe.flag, Qt::LeftButton);
    }
    if (change == u"chosen") {
        probe.choice->setFocus();
        // Moves the choice from the first entry to the second, which counts as a change made by
        // the user.
        QTest::keyClick(probe.choice, Qt::Key_Down);
    }
    // Sent to whichever widget has the focus, as the cases leave it on different ones.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(dialogs.texts(DialogKind::Question),
             asked ? QStringList{TT_SetForm::discardQuestion()} : QStringList());
    QCOMPARE(!probe.form.isVisible(), closed);
    // Discarding runs the normal cancel step once. Keeping must run no step at all.
    QCOMPARE(probe.form.log, closed ? QStringList{"cancel"} : QStringList());
    if (!closed) {
        // The typed "Lu" stands behind the loaded text because setText() leaves the cursor at the
        // end.
        QCOMPARE(probe.text->text(), QStringLiteral("北京") + (change == u"typed" ? "Lu" : ""));
    }
}

void TestSetForm::escOnAnOpenDropDownClosesOnlyTheDropDown()
{
    DialogRecorder dialogs;
    InputProbe probe;
    probe.choice->setFocus();
    probe.choice->showPopup();
    // The list of an open combo box lives in a window of its own; this is that window, whose
    // visibility tells whether the drop-down is open.
    QWidget* popup = probe.choice->view()->window();
    QTRY_VERIFY(popup->isVisible());
    // Through the window, as a real key comes: the shortcut check closes the drop-down first.
    QTest::keyClick(probe.form.windowHandle(), Qt::Key_Escape);
    QTRY_VERIFY(!popup->isVisible());
    // One Esc closes one thing: the dialog stays, nothing is cancelled and no question appears.
    QVERIFY(probe.form.isVisible());
    QVERIFY(probe.form.log.isEmpty());
    QVERIFY(dialogs.shown.isEmpty());
}

void TestSetForm::okProtocol_data()
{
    QTest::addColumn<int>("actionCode");
    QTest::addColumn<bool>("checkResult");
    QTest::addColumn<bool>("saveThrows");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<bool>("staysOpen");
    QTest::addColumn<QString>("error");

    // Cancel also runs after a successful save, as part of closing, so CancelData() must not undo
    // what SaveData() has stored.
    QTest::newRow("saved") << 0 << true << false << QStringList{"check", "save", "cancel"} << false
                           << QString();
    // A failed check ends the run without an error dialog; telling the user what is wrong is up to
    // CheckData() itself.
    QTest::newRow("check fails") << 1 << false << false << QStringList{"check"} << true
                                 << QString();
    // refused: reported, nothing cancelled, the dialog stays for a second OK
    QTest::newRow("save fails") << 1 << true << true << QStringList{"check", "save"} << true
                                << QStringLiteral("更新数据出错，错误信息如下：\r磁盘已满");
    // With -1 neither check nor save runs. Unlike a failed save, this closes the dialog, and the
    // error is still shown.
    QTest::newRow("no action code")
        << -1 << true << false << QStringList{"cancel"} << false
        << QStringLiteral("更新数据出错，错误信息如下：\r请指定处理的动作！");
}

void TestSetForm::okProtocol()
{
    QFETCH(int, actionCode);
    QFETCH(bool, checkResult);
    QFETCH(bool, saveThrows);
    QFETCH(QStringList, log);
    QFETCH(bool, staysOpen);
    QFETCH(QString, error);

    DialogRecorder dialogs;
    ProbeForm form;
    form.ActionCode = actionCode;
    form.checkResult = checkResult;
    form.saveThrows = saveThrows;
    form.show();
    QTest::mouseClick(form.okButton(), Qt::LeftButton);

    QCOMPARE(form.log, log);
    QCOMPARE(form.isVisible(), staysOpen);
    QCOMPARE(dialogs.texts(DialogKind::Error),
             error.isEmpty() ? QStringList() : QStringList{error});
}

// Five ways of closing, all of which must end in the same single cancel step.
void TestSetForm::everyClosePathCancelsOnce_data()
{
    QTest::addColumn<int>("road");
    QTest::newRow("cancel button") << 0;
    QTest::newRow("close button") << 1;
    QTest::newRow("Esc") << 2;
    QTest::newRow("reject") << 3;
    // Calling accept() directly bypasses check and save: the expected log holds just "cancel".
    QTest::newRow("accept") << 4;
}

void TestSetForm::everyClosePathCancelsOnce()
{
    QFETCH(int, road);
    DialogRecorder dialogs;
    ProbeForm form;
    form.ActionCode = 1;
    form.show();
    switch (road) {
    case 0:
        QTest::mouseClick(form.cancelButton(), Qt::LeftButton);
        break;
    case 1:
        form.close();
        break;
    case 2:
        QTest::keyClick(&form, Qt::Key_Escape);
        break;
    case 3:
        form.reject();
        break;
    case 4:
        form.accept();
        break;
    }
    QVERIFY(!form.isVisible());
    QCOMPARE(form.log, QStringList{"cancel"});
    // Both the log and this counter are checked, since a second close could repeat either one
    // without the other.
    QCOMPARE(form.formCloses, 1);
    // A stray second close finds the dialog closed already.
    form.close();
    form.reject();
    QCOMPARE(form.log, QStringList{"cancel"});
    QCOMPARE(form.formCloses, 1);
    QVERIFY(dialogs.shown.isEmpty());
}

void TestSetForm::cancelErrorIsShownAndTheDialogCloses()
{
    DialogRecorder dialogs;
    ProbeForm form;
    // No action code is set here: cancelling does not need one, unlike OK.
    form.cancelThrows = true;
    form.show();
    QTest::mouseClick(form.cancelButton(), Qt::LeftButton);
    QVERIFY(!form.isVisible());
    // This text puts the reason in quotes, while the text for a failed save does not.
    QCOMPARE(dialogs.texts(DialogKind::Error),
             QStringList{QStringLiteral("取消操作时出错，错误信息如下：\r'撤销失败'")});
}

void TestSetForm::modalRunEndsAfterOkAndCanBeRepeated()
{
    DialogRecorder dialogs;
    ProbeForm form;
    form.ActionCode = 0;
    // Queued before exec(), which blocks; the click arrives once the dialog's event loop runs.
    QTimer::singleShot(0, form.okButton(), &QPushButton::click);
    QCOMPARE(form.exec(), int(QDialog::Accepted));
    QTimer::singleShot(0, form.cancelButton(), &QPushButton::click);
    QCOMPARE(form.exec(), int(QDialog::Rejected));
    // The first run adds check, save and cancel, the second just cancel. The second "cancel" shows
    // that the form is open for a new run after having been closed.
    QCOMPARE(form.log, (QStringList{"check", "save", "cancel", "cancel"}));
}

void TestSetForm::protocolWithoutWindow()
{
    // Declared before the protocol, which keeps using this object: the switch changed further down
    // affects its next confirm().
    ProbeSteps steps;
    steps.saveThrows = true;
    SetFormProtocol protocol(steps);
    protocol.confirm();
    QCOMPARE(steps.log,
             (QStringList{"check", "save", "error:更新数据出错，错误信息如下：\rdisk full"}));
    // After a failed save there is no "closed" entry either, so the same protocol object can be
    // confirmed again.
    QVERIFY(!protocol.isClosed());
    steps.saveThrows = false; // the cause is gone: the second OK saves and closes
    steps.log.clear();
    protocol.confirm();
    QCOMPARE(steps.log, (QStringList{"check", "save", "cancel", "closed:ok"}));
    protocol.confirm(); // closed: nothing runs any more
    QCOMPARE(steps.log.size(), 4);

    ProbeSteps unset;
    unset.action = SetFormProtocol::ActionNotSet;
    SetFormProtocol refused(unset);
    // With no action set, confirm() cancels and closes first and then throws. The log has no
    // "error:" entry, so reporting is left to the caller; in the window test the same refusal
    // appears as an error dialog.
    QVERIFY_THROWS_EXCEPTION(ClientError, refused.confirm());
    QCOMPARE(unset.log, (QStringList{"cancel", "closed:cancel"}));
}

void TestSetForm::captionsAndDefaults()
{
    ProbeForm form;
    QCOMPARE(form.windowTitle(), QStringLiteral("模式窗口模板"));
    QCOMPARE(form.okButton()->text(), QStringLiteral("确 定"));
    QCOMPARE(form.cancelButton()->text(), QStringLiteral("取 消"));
    // The default is the code that OK refuses, so whoever opens the dialog has to set ActionCode
    // first.
    QCOMPARE(form.ActionCode, -1);
    QCOMPARE(form.LabelGap, 10);
    QCOMPARE(form.GroupGap, 20);
    TT_DialogForm dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("消息窗口模板"));
}

void TestSetForm::rootFormPreparesItsControlsOnShow()
{
    TT_RootForm form;
    auto* layout = new QVBoxLayout(&form);
    auto* tree = new QTreeWidget;
    // Set to something other than the expected value, so the check after show() proves that the
    // form has changed it.
    tree->setEditTriggers(QAbstractItemView::DoubleClicked);
    auto* plain = new QDateEdit(QDate(2024, 5, 7));
    auto* own = new TLQDateEdit;
    own->setDateValue(QDate(2024, 5, 7));
    // The widgets were made without a parent. Adding them to the form's layout makes them its
    // children, so the form can reach them on show and deletes them at the end.
    for (QWidget* w :
         {static_cast<QWidget*>(tree), static_cast<QWidget*>(plain), static_cast<QWidget*>(own)}) {
        layout->addWidget(w);
    }
    QCOMPARE(form.windowTitle(), QStringLiteral("模板窗口"));
    form.show();
    QCOMPARE(tree->editTriggers(), QAbstractItemView::NoEditTriggers);
    // Month and day appear without leading zeros, 5月7日 and not 05月07日, though this is a plain
    // QDateEdit that was given no format.
    QCOMPARE(plain->text(), QStringLiteral("2024年5月7日")); // as the own date edit shows it
    QCOMPARE(own->displayFormat(), QString::fromUtf8(TLQDateEdit::DisplayFormat));
}

KESTREL_CLIENT_TEST_MAIN(TestSetForm)
#include "tst_SetForm.moc"
