#include "ClientError.h"
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "T_Dialog.h"
#include "T_Set.h"

#include "LQDateEdit.h"

#include <QDateEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// An edit dialog that logs which of its steps ran, in order.
class ProbeForm : public TT_SetForm
{
public:
    QStringList log;
    bool checkResult = true;
    bool saveThrows = false;
    bool cancelThrows = false;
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
            throw std::runtime_error("disk full");
        }
    }
    void cancelData() override { log << QStringLiteral("cancel"); }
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
};

void TestSetForm::okProtocol_data()
{
    QTest::addColumn<int>("actionCode");
    QTest::addColumn<bool>("checkResult");
    QTest::addColumn<bool>("saveThrows");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<bool>("staysOpen");
    QTest::addColumn<QString>("error");

    QTest::newRow("saved") << 0 << true << false << QStringList{"check", "save", "cancel"} << false
                           << QString();
    QTest::newRow("check fails") << 1 << false << false << QStringList{"check"} << true
                                 << QString();
    // refused: reported, nothing cancelled, the dialog stays for a second OK
    QTest::newRow("save fails") << 1 << true << true << QStringList{"check", "save"} << true
                                << QStringLiteral("更新数据出错，错误信息如下：\r磁盘已满");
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

void TestSetForm::everyClosePathCancelsOnce_data()
{
    QTest::addColumn<int>("road");
    QTest::newRow("cancel button") << 0;
    QTest::newRow("close button") << 1;
    QTest::newRow("Esc") << 2;
    QTest::newRow("reject") << 3;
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
    form.cancelThrows = true;
    form.show();
    QTest::mouseClick(form.cancelButton(), Qt::LeftButton);
    QVERIFY(!form.isVisible());
    QCOMPARE(dialogs.texts(DialogKind::Error),
             QStringList{QStringLiteral("取消操作时出错，错误信息如下：\r'撤销失败'")});
}

void TestSetForm::modalRunEndsAfterOkAndCanBeRepeated()
{
    DialogRecorder dialogs;
    ProbeForm form;
    form.ActionCode = 0;
    QTimer::singleShot(0, form.okButton(), &QPushButton::click);
    QCOMPARE(form.exec(), int(QDialog::Accepted));
    QTimer::singleShot(0, form.cancelButton(), &QPushButton::click);
    QCOMPARE(form.exec(), int(QDialog::Rejected));
    QCOMPARE(form.log, (QStringList{"check", "save", "cancel", "cancel"}));
}

void TestSetForm::protocolWithoutWindow()
{
    ProbeSteps steps;
    steps.saveThrows = true;
    SetFormProtocol protocol(steps);
    protocol.confirm();
    QCOMPARE(steps.log,
             (QStringList{"check", "save", "error:更新数据出错，错误信息如下：\rdisk full"}));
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
    QVERIFY_THROWS_EXCEPTION(ClientError, refused.confirm());
    QCOMPARE(unset.log, (QStringList{"cancel", "closed:cancel"}));
}

void TestSetForm::captionsAndDefaults()
{
    ProbeForm form;
    QCOMPARE(form.windowTitle(), QStringLiteral("模式窗口模板"));
    QCOMPARE(form.okButton()->text(), QStringLiteral("确 定"));
    QCOMPARE(form.cancelButton()->text(), QStringLiteral("取 消"));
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
    tree->setEditTriggers(QAbstractItemView::DoubleClicked);
    auto* plain = new QDateEdit(QDate(2024, 5, 7));
    auto* own = new TLQDateEdit;
    own->setDateValue(QDate(2024, 5, 7));
    for (QWidget* w :
         {static_cast<QWidget*>(tree), static_cast<QWidget*>(plain), static_cast<QWidget*>(own)}) {
        layout->addWidget(w);
    }
    QCOMPARE(form.windowTitle(), QStringLiteral("模板窗口"));
    form.show();
    QCOMPARE(tree->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(plain->text(), QStringLiteral("2024年5月7日")); // as the own date edit shows it
    QCOMPARE(own->displayFormat(), QString::fromUtf8(TLQDateEdit::DisplayFormat));
}

KESTREL_CLIENT_TEST_MAIN(TestSetForm)
#include "tst_SetForm.moc"
