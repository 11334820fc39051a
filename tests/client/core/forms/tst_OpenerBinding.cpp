// Openers between areas: a control whose opener no area registered is disabled and inert;
// once an area registers it, the control opens that area's dialog with the caller's
// values, and a failure in it reaches the error dialog instead of Qt.
#include "AreaOpeners.h"
#include "ClientError.h"
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "OpenerBinding.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// The fake SMS area: its send dialog shows the numbers it was given, modally.
struct FakeSmsArea
{
    QStringList numbersSeen;
    bool dialogShown = false;

    void registerOpeners()
    {
        AreaOpeners::sendSms = [this](const QString& numbers) {
            QDialog dialog;
            dialog.setObjectName(QStringLiteral("SendNodeForm"));
            auto* memo = new QLineEdit(numbers, &dialog);
            QTimer::singleShot(0, &dialog, [&] {
                dialogShown = dialog.isVisible();
                numbersSeen << memo->text();
                dialog.accept();
            });
            dialog.exec();
        };
    }
};

// Triggers the control as a user would.
void activate(QObject* control)
{
    if (auto* button = qobject_cast<QPushButton*>(control)) {
        button->click();
    } else if (auto* action = qobject_cast<QAction*>(control)) {
        action->trigger();
    }
}

bool bindSms(QObject* control, const QString& numbers)
{
    auto open = [numbers] { AreaOpeners::sendSms(numbers); };
    if (auto* button = qobject_cast<QPushButton*>(control)) {
        return OpenerBinding::bind(button, AreaOpeners::sendSms, open);
    }
    return OpenerBinding::bind(qobject_cast<QAction*>(control), AreaOpeners::sendSms, open);
}

} // namespace

class TestOpenerBinding : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QObject> makeControl(const QString& kind)
    {
        if (kind == QLatin1String("button")) {
            return std::make_unique<QPushButton>(QStringLiteral("发送短信"));
        }
        return std::make_unique<QAction>(QStringLiteral("发送短信"));
    }

    static bool enabled(QObject* control)
    {
        if (auto* button = qobject_cast<QPushButton*>(control)) {
            return button->isEnabled();
        }
        return qobject_cast<QAction*>(control)->isEnabled();
    }

private slots:
    void cleanup() { AreaOpeners::clear(); }

    void control_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("button") << QStringLiteral("button");
        QTest::newRow("menu entry") << QStringLiteral("action");
    }

    void missingOpenerDisablesTheControl_data() { control_data(); }
    void missingOpenerDisablesTheControl()
    {
        QFETCH(QString, kind);
        const auto control = makeControl(kind);
        QVERIFY(!bindSms(control.get(), QStringLiteral("13800000000")));
        QVERIFY(!enabled(control.get()));
        // An area registering later does not bring a disabled control to life by a click.
        FakeSmsArea area;
        area.registerOpeners();
        activate(control.get());
        QVERIFY(area.numbersSeen.isEmpty());
    }

    void registeredOpenerOpensTheAreasDialog_data() { control_data(); }
    void registeredOpenerOpensTheAreasDialog()
    {
        QFETCH(QString, kind);
        FakeSmsArea area;
        area.registerOpeners();
        const auto control = makeControl(kind);
        QVERIFY(bindSms(control.get(), QStringLiteral("13800000000\n13900000000")));
        QVERIFY(enabled(control.get()));

        activate(control.get());
        QVERIFY(area.dialogShown);
        QCOMPARE(area.numbersSeen, QStringList{QStringLiteral("13800000000\n13900000000")});
    }

    void failureInTheDialogIsShownNotThrown()
    {
        DialogRecorder dialogs;
        AreaOpeners::dialNumber = [](QWidget*, const QString&) {
            throw ClientError(QStringLiteral("分机未登录"));
        };
        QPushButton button;
        QVERIFY(OpenerBinding::bind(&button, AreaOpeners::dialNumber,
                                    [&] { AreaOpeners::dialNumber(&button, "101"); }));
        button.click();
        QCOMPARE(dialogs.texts(DialogKind::Error), QStringList{QStringLiteral("分机未登录")});
    }
};

KESTREL_CLIENT_TEST_MAIN(TestOpenerBinding)
#include "tst_OpenerBinding.moc"
