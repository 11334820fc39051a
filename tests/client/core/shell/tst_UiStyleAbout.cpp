/*
 * Exercises the application's look, the dialog that chooses it, the about window in its second
 * role as splash screen, and the width of combo drop-downs. A style number passes through
 * UiStyleManager, which sets the application's style sheet and, when asked, writes the number to
 * an ini file. The tests read both ends: the style sheet on qApp and the stored key. Since that
 * style sheet is shared by the whole process, it is reset after each test.
 */
#include "About.h"
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "IniFile.h"
#include "Set_UserUI.h"
#include "UiStyle.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>

// Lets UiStyle be the type of a test table column, which addColumn and QFETCH need.
Q_DECLARE_METATYPE(UiStyle)

class TestUiStyleAbout : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void styleForType_data();
    void styleForType();
    void applyStoresOnlyTheUsersChoice();
    void themeFileStyle();
    void styleDialogAppliesAndRemembers();
    void versionLine_data();
    void versionLine();
    void aboutWindowClosesOnAClick();
    void splashGivesWayToAnyPopUp();
    void comboDropDownWidth();
};

void TestUiStyleAbout::cleanup()
{
    // The style sheet belongs to the application and outlives the manager that set it, so it would
    // otherwise carry over into the next test.
    qApp->setStyleSheet(QString());
}

void TestUiStyleAbout::styleForType_data()
{
    QTest::addColumn<int>("uiType");
    QTest::addColumn<UiStyle>("style");
    QTest::newRow("0") << 0 << UiStyle::BlueGlass;
    QTest::newRow("1") << 1 << UiStyle::DeepBlue;
    QTest::newRow("2") << 2 << UiStyle::MacOS;
    QTest::newRow("3") << 3 << UiStyle::Protein;
    QTest::newRow("4") << 4 << UiStyle::WinXP;
    QTest::newRow("5") << 5 << UiStyle::ThemeFile;
    // Numbers outside 0 to 5, above or below, fall back to DeepBlue.
    QTest::newRow("7") << 7 << UiStyle::DeepBlue;
    QTest::newRow("-1") << -1 << UiStyle::DeepBlue;
}

void TestUiStyleAbout::styleForType()
{
    QFETCH(int, uiType);
    QFETCH(UiStyle, style);
    QCOMPARE(UiStyleManager::styleForType(uiType), style);
}

void TestUiStyleAbout::applyStoresOnlyTheUsersChoice()
{
    // The settings live in a temporary folder that goes with the test. It is declared before the
    // ini file and the manager, so it is destroyed after them.
    QTemporaryDir dir;
    IniFile settings(dir.filePath(QStringLiteral("UserCtrl.dll")));
    UiStyleManager styles(&settings);
    QSignalSpy changed(&styles, &UiStyleManager::styleChanged);

    styles.ApplyUIStyle(2); // start-up: applied, not stored
    QCOMPARE(*styles.current(), UiStyle::MacOS);
    QCOMPARE(qApp->styleSheet(), UiStyleManager::builtInStyleSheet(UiStyle::MacOS));
    // Asks for the key itself, since a stored value of any kind would already be wrong here.
    QVERIFY(!settings.hasKey(QStringLiteral("LoginForm"), QStringLiteral("UIType")));

    styles.ApplyUIStyle(0, true);
    // The style number is stored as text, not the name of the style.
    QCOMPARE(settings.readString(QStringLiteral("LoginForm"), QStringLiteral("UIType")),
             QStringLiteral("0"));
    QCOMPARE(qApp->styleSheet(), UiStyleManager::builtInStyleSheet(UiStyle::BlueGlass));
    styles.ApplyUIStyle(0, true); // unchanged: nothing happens
    // Three calls but two signals: the change to 2 and the change to 0. The repeated 0 adds none.
    QCOMPARE(changed.count(), 2);

    // The five built-in looks are all different.
    QSet<QString> sheets;
    // A set drops duplicates, so two equal sheets would leave fewer than 5.
    for (UiStyle s : {UiStyle::BlueGlass, UiStyle::DeepBlue, UiStyle::MacOS, UiStyle::Protein,
                      UiStyle::WinXP}) {
        sheets.insert(UiStyleManager::builtInStyleSheet(s));
    }
    QCOMPARE(sheets.size(), 5);
}

void TestUiStyleAbout::themeFileStyle()
{
    QTemporaryDir dir;
    const QString themePath = dir.filePath(QStringLiteral("own.qss"));
    QFile theme(themePath);
    QVERIFY(theme.open(QIODevice::WriteOnly));
    theme.write("QPushButton { color: red; }");
    // Closing flushes the text to disk; until then the manager could read an empty file.
    theme.close();
    UiStyleManager styles;
    styles.setThemeFile(themePath);
    styles.ApplyUIStyle(5);
    QCOMPARE(qApp->styleSheet(), QStringLiteral("QPushButton { color: red; }"));
    // With an unreadable theme file the ThemeFile style yields the DeepBlue sheet. The sheet is
    // asked for directly, without applying the style again.
    styles.setThemeFile(dir.filePath(QStringLiteral("missing.qss")));
    QCOMPARE(styles.styleSheet(UiStyle::ThemeFile),
             UiStyleManager::builtInStyleSheet(UiStyle::DeepBlue));
}

void TestUiStyleAbout::styleDialogAppliesAndRemembers()
{
    QTemporaryDir dir;
    IniFile settings(dir.filePath(QStringLiteral("UserCtrl.dll")));
    UiStyleManager styles(&settings);
    // Gives the dialog a known style to open with; without the second argument nothing is stored
    // yet.
    styles.ApplyUIStyle(1);
    DialogRecorder dialogs;
    {
        TSet_UserUIForm form(&styles);
        QCOMPARE(form.windowTitle(), QStringLiteral("界面风格设置"));
        form.show();
        QVERIFY(form.styleButton(1)->isChecked()); // DeepBlue
        QCOMPARE(form.ActionCode, 0);
        form.styleButton(4)->setChecked(true); // WinXP
        QTest::mouseClick(form.applyButton(), Qt::LeftButton);
        QVERIFY(form.isVisible()); // "应 用" keeps the dialog open
        QCOMPARE(qApp->styleSheet(), UiStyleManager::builtInStyleSheet(UiStyle::WinXP));
        QCOMPARE(settings.readString(QStringLiteral("LoginForm"), QStringLiteral("UIType")),
                 QStringLiteral("4"));
        // Picks a style different from the one just applied, so that the check below can only pass
        // if OK applies it as well.
        form.styleButton(3)->setChecked(true); // Protein, by OK
        QTest::mouseClick(form.okButton(), Qt::LeftButton);
        QVERIFY(!form.isVisible());
        QCOMPARE(*styles.current(), UiStyle::Protein);
    }
    // A new dialog on the same manager has to open with the last choice, 3, and not with the 1
    // from the start.
    TSet_UserUIForm again(&styles);
    again.show();
    QVERIFY(again.styleButton(3)->isChecked());
    QVERIFY(dialogs.shown.isEmpty());
}

void TestUiStyleAbout::versionLine_data()
{
    QTest::addColumn<int>("runMode");
    QTest::addColumn<int>("dbKind");
    QTest::addColumn<QString>("line");
    // A database kind of 1 reads as PostgreSQL and 0 as SQLite. Run mode 0 joins the database name
    // straight into the text, while modes 1 and 2 put it in full-width brackets.
    QTest::newRow("local PostgreSQL") << 0 << 1 << "版本  KestrelDesk 单机PostgreSQL版 V5.4";
    QTest::newRow("local SQLite file") << 0 << 0 << "版本  KestrelDesk 单机SQLite版 V5.4";
    QTest::newRow("LAN") << 1 << 1 << "版本  KestrelDesk 局域网络版（PostgreSQL） V5.4";
    QTest::newRow("remote on a file") << 2 << 0 << "版本  KestrelDesk 远程网络版（SQLite） V5.4";
}

void TestUiStyleAbout::versionLine()
{
    QFETCH(int, runMode);
    QFETCH(int, dbKind);
    QFETCH(QString, line);
    TAboutForm about(QStringLiteral("KestrelDesk"), runMode, dbKind);
    QCOMPARE(about.versionLabel()->text(), line);
}

void TestUiStyleAbout::aboutWindowClosesOnAClick()
{
    TAboutForm about(QStringLiteral("KestrelDesk"), 1, 1);
    QCOMPARE(about.windowTitle(), QStringLiteral("关于KestrelDesk"));
    QVERIFY(about.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(about.size(), QSize(400, 246));
    about.show();
    about.showSplashText(QStringLiteral("正在初始化系统..."));
    QCOMPARE(about.statusLabel()->text(), QStringLiteral("正在初始化系统..."));
    // The click goes to the picture label, not to the form, so the form must also react to clicks
    // on its child.
    QTest::mouseClick(about.pictureLabel(), Qt::LeftButton);
    QVERIFY(!about.isVisible());
}

void TestUiStyleAbout::splashGivesWayToAnyPopUp()
{
    // Records whether the splash still stood when the pop-up was about to show.
    class PopUp : public QDialog
    {
    public:
        // Turns null by itself when the splash is deleted, so the test below is valid whether the
        // splash was hidden or already destroyed.
        QPointer<QWidget> splash;
        // Starts as true so that the test fails if showEvent never runs.
        bool splashShownBelow = true;

    protected:
        void showEvent(QShowEvent* event) override
        {
            splashShownBelow = splash && splash->isVisible();
            QDialog::showEvent(event);
        }
    };
    QComboBox combo; // a drop-down is no reason to go
    combo.addItems({QStringLiteral("销售部"), QStringLiteral("系统维护部")});
    combo.show();
    QPointer<TAboutForm> splash = TAboutForm::showSplash(QStringLiteral("KestrelDesk"), 0, 0);
    QVERIFY(splash->isVisible());
    QVERIFY(splash->windowFlags() & Qt::WindowStaysOnTopHint);
    // The drop-down appears as a pop-up too, so the splash has to tell it apart from a dialog.
    combo.showPopup();
    QVERIFY(splash->isVisible());
    combo.hidePopup();
    PopUp notice;
    notice.splash = splash;
    notice.setWindowTitle(QStringLiteral("公告"));
    notice.show();
    QVERIFY(!notice.splashShownBelow);
    // Being hidden is not enough, the splash must also be deleted. QTRY_VERIFY keeps the event
    // loop running while it waits, so a deferred deletion can take place.
    QTRY_VERIFY(!splash);
}

void TestUiStyleAbout::comboDropDownWidth()
{
    QComboBox combo;
    for (int i = 0; i < 8; ++i) {
        combo.addItem(i == 3 ? QStringLiteral("最长的一个选项文字") : QStringLiteral("短"));
    }
    // Measured with the font of the list view, which draws the entries and may differ from the
    // combo's own.
    const int widest =
        QFontMetrics(combo.view()->font()).horizontalAdvance(QStringLiteral("最长的一个选项文字"));
    TT_RootForm::FitComboDropDown(&combo);
    QCOMPARE(combo.view()->minimumWidth(), widest + 10);
    combo.addItem(QStringLiteral("短"));
    TT_RootForm::FitComboDropDown(&combo);
    // The ninth entry is a short one, so the widest text is unchanged; the number of entries alone
    // raises the margin from 10 to 25.
    QCOMPARE(combo.view()->minimumWidth(), widest + 25);
}

KESTREL_CLIENT_TEST_MAIN(TestUiStyleAbout)
#include "tst_UiStyleAbout.moc"
