#include "BuiltInCatalogue.h"
#include "ClientTestMain.h"
#include "ClockService.h"
#include "CoreHooks.h"
#include "CoreWindows.h"
#include "CustomCaptions.h"
#include "DM_Client.h"
#include "DM_User.h"
#include "DataService.h"
#include "DialogRecorder.h"
#include "LQDBGrid.h"
#include "Main.h"
#include "NavigationTable.h"
#include "SideBar.h"
#include "T_MDI.h"
#include "T_Set.h"
#include "WindowRegistry.h"

#include <DataSet.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

using kestrel::DataField;
using kestrel::DataSet;
using kestrel::FieldKind;

namespace {

// A list window standing in for the windows of other areas; it counts refreshes.
class TestListWindow : public TT_MDIForm
{
public:
    // The client pointer is accepted and ignored; the parameter pair is the one the window
    // factories take. A window made this way holds nothing of the client and may outlive it.
    TestListWindow(TDM_ClientForm*, QWidget* parent = nullptr) : TT_MDIForm(parent)
    {
        auto* column = new QVBoxLayout(this);
        name = new QLineEdit(this);
        grid = new TLQDBGrid(this);
        column->addWidget(name);
        column->addWidget(grid);
        // Three columns and four records are figures the tests count on: Enter wraps after the
        // third column, the wheel stops at record 3 and the status text names 4 records.
        data.setFields({DataField("A", FieldKind::Text, 10), DataField("B", FieldKind::Text, 10),
                        DataField("C", FieldKind::Text, 10)});
        data.open();
        for (int i = 0; i < 4; ++i) {
            data.appendRecord({QString::number(i), "b", "c"});
        }
        data.mergeChangeLog();
        // The wheel test expects record 0 as its starting point.
        data.first();
        grid->setDataSet(&data);
    }
    void RefreshData() override { ++refreshes; }
    // Puts "共4条记录" into the first status panel, which is how a test sees that a window brought to
    // the front reports its own count.
    void ShowStatus() override { ShowRecordCount(data.recordCount()); }
    int refreshes = 0;
    QLineEdit* name;
    TLQDBGrid* grid;
    DataSet data;
};

// An edit dialog with three edit boxes.
class TestEditDialog : public TT_SetForm
{
public:
    // Qt's default tab order follows the order of creation, so the three edit boxes are made one
    // after the other and last. Enter can then be followed from edits[0] to edits[2] and on to a
    // button.
    TestEditDialog() : TT_SetForm(nullptr)
    {
        auto* column = new QVBoxLayout(contentPanel());
        password = new QLineEdit(contentPanel());
        password->setEchoMode(QLineEdit::Password);
        column->addWidget(password);
        choice = new QComboBox(contentPanel());
        choice->addItems({QStringLiteral("未确定"), QStringLiteral("重要客户")});
        column->addWidget(choice);
        // The loop variable is a reference to the pointer, so the new boxes land in the member
        // array and not in a copy.
        for (QLineEdit*& e : edits) {
            e = new QLineEdit(contentPanel());
            column->addWidget(e);
        }
        ActionCode = 1;
    }
    // Only notes the call, so a test can tell a confirmed dialog from a cancelled one.
    void SaveData() override { saved = true; }
    // Counts instead of setting a flag, because the key test expects exactly one call for a closed
    // dialog and would miss a second one otherwise.
    void CancelData() override { ++cancels; }
    QLineEdit* edits[3];
    QLineEdit* password;
    QComboBox* choice;
    bool saved = false;
    int cancels = 0;
};

} // namespace

class TestMainForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void navigation_data();
    void navigation();
    void secondOpenBringsToFront();
    void modalEntriesLeaveNoWindow_data();
    void modalEntriesLeaveNoWindow();
    void entriesWithoutWindowDisabled();
    void backupOnlyLocalWithRight();
    void sideBarAccordion();
    void enterMovesToNextControl();
    void enterInGridMovesColumn();
    void keysInEditDialog_data();
    void keysInEditDialog();
    void f5RefreshesActiveWindow();
    void wheelMovesGridRecord();
    void clockTicksAndReadsServer();
    void failedServerReadStopsCorrection();
    void menuRightsOfListWindows_data();
    void menuRightsOfListWindows();
    void hintsStayUpOnEveryControl();
    void emptyCustomCaptionEmptiesTheTitle();
    void closingAsks();
    void reloginRebuilds();

private:
    std::unique_ptr<TDM_ClientForm> startClient(const QString& userName);
    std::unique_ptr<TMainForm> showMain(const QString& userName, int screenWidth = 1280);
    static void registerTestWindows();

    // Holds the program folder and the temporary files of the run; QTemporaryDir deletes it all
    // when the test object goes.
    QTemporaryDir m_temp;
    // The program folder below m_temp, shared by all clients that startClient makes, so what one
    // test stores there is still present for the next.
    QString m_dir;
};

void TestMainForm::initTestCase()
{
    // Qt takes its temporary path from TMPDIR on Unix, so files the client puts there end up in
    // m_temp and vanish with it.
    qputenv("TMPDIR", m_temp.path().toLocal8Bit());
    m_dir = QDir(m_temp.path()).filePath("desk");
    QVERIFY(QDir().mkpath(m_dir));
    QString error;
    QVERIFY2(builtin::makeProgramFiles(m_dir, &error), qPrintable(error));

    // The rights fixture: a sales group with the system right of products only, the list
    // right of base data, and no row for users; one user in it.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fixture");
        db.setDatabaseName(QDir(m_dir).filePath("UserData.dll"));
        QVERIFY(db.open());
        QSqlQuery q(db);
        // The order matters: the group comes first, then its rights, then the user, and last the
        // row joining user and group. The rights are bit masks: 16 is the system right, 32 the
        // list right, and 15 = 8 + 4 + 2 + 1 sets four rights at once. An "insert ... select"
        // without a source row succeeds and inserts nothing, so the class names and the
        // administrator must already exist in the built-in data.
        const QStringList statements{
            "insert into Right_Module (Right_Module_ID, Right_Module_Name) values ('g-sales', "
            "'业务员')",
            "insert into Right_Group (Right_Group_ID, Right_Module_ID, Right_Class_ID, "
            "Right_Group_RightType) select 'rg-' || Right_Class_Name, 'g-sales', Right_Class_ID, "
            "case Right_Class_Name when 'rotProduct' then 16 when 'rotBaseData' then 32 "
            "when 'rotCompanyInfo' then 15 end from Right_Class where Right_Class_Name in "
            "('rotProduct', 'rotBaseData', 'rotCompanyInfo')",
            "insert into User_Sale_Man (User_Sale_Man_ID, User_Sale_Man_Name, "
            "User_Department_ID, User_Sale_Man_Sex) select 'u-sales', '李四', "
            "User_Department_ID, '女' from User_Sale_Man where User_Sale_Man_Name = '系统管理员'",
            "insert into Right_UserRight (Right_UserRight_ID, User_Sale_Man_ID, Right_Module_ID) "
            "values ('ur-sales', 'u-sales', 'g-sales')",
        };
        for (const QString& s : statements) {
            QVERIFY2(q.exec(s), qPrintable(s + ": " + q.lastError().text()));
        }
        db.close();
    }
    // Must stay outside the block: db and q are destroyed at its end, and Qt warns that a
    // connection is still in use if it is removed while such objects live.
    QSqlDatabase::removeDatabase("fixture");
}

void TestMainForm::registerTestWindows()
{
    WindowRegistry::clear();
    RegisterCoreWindows();
    for (int tag : {18, 20, 22, 24, 27}) {
        WindowRegistry::registerWindow<TestListWindow>(tag);
    }
    // These tags open dialogs. TestEditDialog takes no client or parent, so it needs a factory
    // function where the list window can be registered by its type.
    for (int tag : {2, 29, 31, 41}) {
        WindowRegistry::registerWindow(
            tag, [](TDM_ClientForm*, QWidget*) -> QWidget* { return new TestEditDialog; });
    }
}

// Runs before each test, because entriesWithoutWindowDisabled empties the registry and fills it
// differently.
void TestMainForm::init()
{
    registerTestWindows();
}

// Runs even when a check has ended the test early. The login hook of reloginRebuilds captures
// local variables by reference, so it must not survive that test.
void TestMainForm::cleanup()
{
    WindowRegistry::clear();
    CoreHooks::login = nullptr;
}

// Logs a user in without a login window or password: it opens the program folder, looks the
// account up by name and passes its keys to SetLoginState. Returns null if the folder does not
// open, the account list is not active or the name is not in it.
std::unique_ptr<TDM_ClientForm> TestMainForm::startClient(const QString& userName)
{
    auto client = std::make_unique<TDM_ClientForm>();
    if (!client->DataModuleCreate(m_dir)) {
        return nullptr;
    }
    DataSet* users = client->baseData()->addDataSet("pmx_Right_UserRight");
    if (!users->isActive() || !users->locate(u"User_Sale_Man_Name", userName)) {
        return nullptr;
    }
    client->SetLoginState(users->text(u"User_Sale_Man_ID"), userName, "男",
                          users->text(u"User_Department_ID"), users->text(u"Right_Module_ID"));
    // Set by hand because no login window runs here; a refused login leaves Tag at 0.
    client->Tag = 1;
    return client;
}

// Gives a visible, active main window, or null if the login or the activation fails. The window
// takes ownership of the client, so tests reach it through main->client() from then on.
std::unique_ptr<TMainForm> TestMainForm::showMain(const QString& userName, int screenWidth)
{
    auto client = startClient(userName);
    if (!client) {
        return nullptr;
    }
    // Set before the window is built, which picks its side bar and background by this width: 1280
    // gives the full bar, 800 the compact one.
    client->ScreenWidth = screenWidth;
    auto main = std::make_unique<TMainForm>(std::move(client));
    main->show();
    main->activateWindow();
    // Keyboard focus is only reliable in an active window, so the key tests must not start before
    // the platform has activated it.
    if (!QTest::qWaitForWindowActive(main.get())) {
        return nullptr;
    }
    return main;
}

void TestMainForm::navigation_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("tag");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("refused");

    QTest::newRow("manager: base data") << "系统管理员" << 24 << true << false;
    QTest::newRow("manager: users") << "系统管理员" << 27 << true << false;
    // The group's mask for base data is 32, which lacks the system right 16, so tag 24 is refused.
    // Products hold exactly 16, so tag 22 opens.
    QTest::newRow("sales: base data needs the system right, list is not enough")
        << "李四" << 24 << false << true;
    QTest::newRow("sales: products with the system right") << "李四" << 22 << true << false;
    QTest::newRow("sales: users without a rights row") << "李四" << 27 << false << true;
    QTest::newRow("sales: purchases need no right") << "李四" << 18 << true << false;
    QTest::newRow("sales: sales orders need no right") << "李四" << 20 << true << false;
    // With both flags false the click must do nothing at all, not even show a message. Tag 3 has
    // no registered window, and tag 19 has no navigation entry.
    QTest::newRow("window not in this build: nothing") << "系统管理员" << 3 << false << false;
    QTest::newRow("tag without entry: nothing") << "系统管理员" << 19 << false << false;
}

void TestMainForm::navigation()
{
    QFETCH(QString, user);
    QFETCH(int, tag);
    QFETCH(bool, opens);
    QFETCH(bool, refused);
    auto main = showMain(user);
    QVERIFY(main);
    // Created after the main window is up, so only messages raised by the click are counted.
    DialogRecorder dialogs;
    main->SpeedButton31Click(tag);
    const NavEntry* entry = NavigationTable::find(tag);
    // The table has no entry for some tags, so the lookup by name is skipped and "nothing open" is
    // the result.
    QWidget* open = entry ? main->findOpenForm(entry->instanceName()) : nullptr;
    QCOMPARE(open != nullptr, opens);
    QCOMPARE(main->mdiArea()->subWindowList().size(), opens ? 1 : 0);
    QCOMPARE(dialogs.texts(DialogKind::Information),
             refused ? QStringList{NavigationTable::refusalText()} : QStringList());
    if (opens) {
        // The object name is the class name of the table without its first letter, "BaseDataForm"
        // for tag 24. It comes from the table and not from the C++ class, since one TestListWindow
        // serves several tags.
        QCOMPARE(open->objectName(), entry->windowClass.mid(1));
        QCOMPARE(main->mdiArea()->activeSubWindow()->widget(), open);
    }
}

// Opens two windows and returns to each by a different route, navigation call and side bar button.
// The window count must stay at 2 whenever an existing window can be reused.
void TestMainForm::secondOpenBringsToFront()
{
    auto main = showMain("系统管理员");
    QVERIFY(main);
    main->SpeedButton31Click(18);
    QWidget* purchases = main->mdiArea()->activeSubWindow()->widget();
    main->SpeedButton31Click(20);
    QWidget* sales = main->mdiArea()->activeSubWindow()->widget();
    QVERIFY(purchases != sales);
    // The sales window is minimised here so that the later click on its button has to restore it,
    // not merely activate it.
    main->mdiArea()->activeSubWindow()->showMinimized();
    main->fullSideBar()->suiPanel1Click(3);
    main->SpeedButton31Click(18);
    QCOMPARE(main->mdiArea()->subWindowList().size(), 2);
    QCOMPARE(main->mdiArea()->activeSubWindow()->widget(), purchases);
    // Bringing a window to the front must also refresh the status panel from that window.
    QCOMPARE(main->statusPanel(0)->text(), QStringLiteral("共4条记录"));
    // A minimised window comes back.
    main->fullSideBar()->buttonOf(20)->click();
    QCOMPARE(main->mdiArea()->subWindowList().size(), 2);
    QCOMPARE(main->mdiArea()->activeSubWindow()->widget(), sales);
    QVERIFY(!main->mdiArea()->activeSubWindow()->isMinimized());

    // A window closed is opened anew.
    QPointer<QWidget> gone = sales;
    main->mdiArea()->activeSubWindow()->close();
    // The closed widget may be destroyed only once the event loop runs, so the check polls. From
    // here on the raw pointer sales must not be used.
    QTRY_VERIFY(!gone);
    QTRY_COMPARE(main->mdiArea()->subWindowList().size(), 1);
    main->SpeedButton31Click(20);
    QCOMPARE(main->mdiArea()->subWindowList().size(), 2);
    main->CloseAll();
    QTRY_COMPARE(main->mdiArea()->subWindowList().size(), 0);
    // With the last child window gone there is no list to count, so the panel is emptied.
    QCOMPARE(main->statusPanel(0)->text(), QString());
}

void TestMainForm::modalEntriesLeaveNoWindow_data()
{
    QTest::addColumn<int>("tag");
    QTest::newRow("customer hand-over") << 2;
    QTest::newRow("company information") << 29;
    QTest::newRow("data import") << 31;
    QTest::newRow("interface style (the real dialog)") << 32;
    QTest::newRow("call transfer") << 41;
}

void TestMainForm::modalEntriesLeaveNoWindow()
{
    QFETCH(int, tag);
    auto main = showMain("系统管理员");
    QVERIFY(main);
    const QString name = NavigationTable::find(tag)->instanceName();
    QString seen;
    // Queued before the click, because the click does not return while the modal dialog is open.
    // The timer fires inside the dialog's own event loop, notes its name and closes it; if no
    // dialog came up, seen would stay empty and the comparison would fail.
    QTimer::singleShot(0, [&seen] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            seen = modal->objectName();
            modal->close();
        }
    });
    main->SpeedButton31Click(tag);
    QCOMPARE(seen, name);
    // A leftover dialog could be a top-level window or a child of the main window, so both places
    // are searched.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        QVERIFY2(w->objectName() != name, qPrintable(name));
    }
    QVERIFY(main->findChildren<QWidget*>(name).isEmpty());
    QCOMPARE(main->mdiArea()->subWindowList().size(), 0);
}

void TestMainForm::entriesWithoutWindowDisabled()
{
    // The registry is replaced before the main window is built, so the buttons start from this
    // state.
    WindowRegistry::clear();
    WindowRegistry::registerWindow<TestListWindow>(24);
    auto main = showMain("系统管理员");
    QVERIFY(main);
    // Both bars must agree. Only tag 24 has a window; 25 has none, 19 has no entry, and 32 lost
    // its core dialog when the registry was cleared.
    for (TSideBar* bar : {main->fullSideBar(), main->compactSideBar()}) {
        QVERIFY(bar->buttonOf(24)->isEnabled());
        QVERIFY(!bar->buttonOf(25)->isEnabled());
        QVERIFY(!bar->buttonOf(19)->isEnabled());
        QVERIFY(!bar->buttonOf(32)->isEnabled());
    }
    QVERIFY(main->navigationActions(24).first()->isEnabled());
    QVERIFY(!main->navigationActions(26).first()->isEnabled());
    // For tag 13 the menu action is hidden, whereas its side bar button exists and is merely
    // disabled.
    QVERIFY(!main->navigationActions(13).first()->isVisible());
    // A window registered later is enabled by the next update.
    WindowRegistry::registerWindow<TestListWindow>(25);
    // Registering a window does not reach the buttons by itself; this call evaluates them again.
    main->updateNavigation();
    QVERIFY(main->fullSideBar()->buttonOf(25)->isEnabled());
    // A button that is always off stays off even with a window.
    WindowRegistry::registerWindow<TestListWindow>(13);
    main->updateNavigation();
    QVERIFY(!main->fullSideBar()->buttonOf(13)->isEnabled());
}

void TestMainForm::backupOnlyLocalWithRight()
{
    auto manager = showMain("系统管理员");
    QVERIFY(manager);
    QVERIFY(manager->backupAction()->isVisible());
    QVERIFY(manager->backupAction()->isEnabled());
    // The first window goes before the second is built, because a main window installs
    // process-wide settings and hooks and withdraws them when it goes.
    manager.reset();
    auto sales = showMain("李四");
    QVERIFY(sales);
    // A missing right disables the backup action but does not hide it.
    QVERIFY(sales->backupAction()->isVisible());
    QVERIFY(!sales->backupAction()->isEnabled());
}

void TestMainForm::sideBarAccordion()
{
    auto wide = showMain("系统管理员", 1280);
    QVERIFY(wide);
    QCOMPARE(wide->visibleSideBar(), wide->fullSideBar());
    QVERIFY(wide->fullSideBar()->isVisible());
    QVERIFY(!wide->compactSideBar()->isVisible());
    TSideBar* bar = wide->fullSideBar();
    QVERIFY(bar->isGroupOpen(0));
    // Opening one group closes the one open before, so group 0 must now be shut.
    bar->groupHeader(4)->click();
    QVERIFY(bar->isGroupOpen(4));
    QVERIFY(!bar->isGroupOpen(0));
    // Groups count from 0 and their panels from 1, so group 4 is suiPanel5.
    QCOMPARE(bar->findChild<QWidget*>("suiPanel5")->height(), 324);
    bar->groupHeader(4)->click(); // an open group stays open
    QVERIFY(bar->isGroupOpen(4));
    // "导航窗口" hides and shows the bar.
    wide->toolButton(QStringLiteral("导航窗口"))->click();
    QVERIFY(!bar->isVisible());
    wide->toolButton(QStringLiteral("导航窗口"))->click();
    QVERIFY(bar->isVisible());
    wide.reset();

    auto narrow = showMain("系统管理员", 800);
    QVERIFY(narrow);
    QCOMPARE(narrow->visibleSideBar(), narrow->compactSideBar());
    QVERIFY(!narrow->fullSideBar()->isVisible());
    QCOMPARE(narrow->compactSideBar()->findChild<QWidget*>("suiPanel1")->height(), 207);
    QCOMPARE(narrow->backgroundPicture(), QStringLiteral(":/kestrel/main/background800.png"));
}

void TestMainForm::enterMovesToNextControl()
{
    auto main = showMain("系统管理员");
    QVERIFY(main);
    TestEditDialog dialog;
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.edits[0]->setFocus();
    QTest::keyClick(dialog.edits[0], Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), dialog.edits[1]);
    QVERIFY(dialog.isVisible());
    // Qt reports the Enter key of the number pad as a key of its own, so both variants are
    // checked.
    QTest::keyClick(dialog.edits[1], Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(QApplication::focusWidget(), dialog.edits[2]);
    // On a button Enter presses it as usual: OK saves and closes.
    QTest::keyClick(dialog.edits[2], Qt::Key_Return);
    // Past the last edit box the focus must reach a button; the cast gives null for any other
    // widget.
    QVERIFY(qobject_cast<QAbstractButton*>(QApplication::focusWidget()));
}

void TestMainForm::enterInGridMovesColumn()
{
    auto main = showMain("系统管理员");
    QVERIFY(main);
    main->SpeedButton31Click(24);
    // The cast holds because registerTestWindows put a TestListWindow under tag 24; a window not
    // found stays null and fails the next check.
    auto* window = static_cast<TestListWindow*>(main->findOpenForm("BaseDataForm"));
    QVERIFY(window);
    window->grid->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), window->grid);
    window->grid->setCurrentIndex(window->grid->model()->index(1, 0));
    const int columns = window->grid->model()->columnCount();
    QVERIFY(columns >= 2);
    // Enter walks along the row and wraps: with three columns the presses lead from column 0 to 1,
    // 2 and back to 0, while the row stays 1.
    for (int i = 1; i <= columns; ++i) {
        QTest::keyClick(window->grid, Qt::Key_Return);
        QCOMPARE(window->grid->currentIndex().column(), i % columns);
        QCOMPARE(window->grid->currentIndex().row(), 1);
    }
    // From the edit box Enter walks on into the grid, where the column moves on as well.
    window->name->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), window->name);
    QTest::keyClick(window->name, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), window->grid);
    // The loop left the grid at column 0, so column 1 shows that this single Enter moved the focus
    // and the column together.
    QCOMPARE(window->grid->currentIndex().column(), 1);
}

void TestMainForm::keysInEditDialog_data()
{
    // "saved" and "open" are the state after the keys, and "questions" the texts asked on the way.
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QStringList>("questions");

    const QStringList none;
    const QStringList discard{TT_SetForm::discardQuestion()};
    QTest::newRow("Ctrl+Enter confirms") << "ctrl-enter" << true << false << none;
    QTest::newRow("Ctrl+Enter, OK hidden") << "ctrl-enter-hidden-ok" << false << true << none;
    QTest::newRow("Enter in the password box confirms")
        << "password-enter" << true << false << none;
    QTest::newRow("Esc cancels") << "esc" << false << false << none;
    // The recorder answers the question with no, so the typed text is kept and the dialog stays
    // open.
    QTest::newRow("Esc after typing asks") << "type-esc" << false << true << discard;
    QTest::newRow("Esc on an open drop-down") << "popup-esc" << false << true << none;
}

// Each row sends one key sequence to a fresh dialog. The focus starts in the second edit box,
// except for the password row.
void TestMainForm::keysInEditDialog()
{
    QFETCH(QString, keys);
    auto main = showMain("系统管理员");
    QVERIFY(main);
    DialogRecorder dialogs;
    dialogs.defaultAnswer = false; // keep the changes
    TestEditDialog dialog;
    dialog.okButton()->setVisible(keys != u"ctrl-enter-hidden-ok");
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QWidget* focus = keys == u"password-enter" ? dialog.password : dialog.edits[1];
    focus->setFocus();
    if (keys.startsWith(u"ctrl-enter")) {
        QTest::keyClick(focus, Qt::Key_Return, Qt::ControlModifier);
    } else if (keys == u"password-enter") {
        // The typed text is a change like any other, yet confirming must not raise the discard
        // question.
        QTest::keyClicks(focus, QStringLiteral("secret"));
        QTest::keyClick(focus, Qt::Key_Return);
    } else if (keys == u"popup-esc") {
        dialog.choice->setFocus();
        dialog.choice->showPopup();
        // The drop-down list lives in a popup window of its own, so its visibility is checked
        // there. Esc must close this popup only and leave the dialog open.
        QWidget* popup = dialog.choice->view()->window();
        QTRY_VERIFY(popup->isVisible());
        // Through the window, as a real key comes: the shortcut check closes it first.
        QTest::keyClick(dialog.windowHandle(), Qt::Key_Escape);
        QTRY_VERIFY(!popup->isVisible());
    } else {
        if (keys == u"type-esc") {
            QTest::keyClicks(focus, QStringLiteral("Beijing"));
        }
        QTest::keyClick(focus, Qt::Key_Escape);
    }
    QTEST(dialog.saved, "saved");
    QTEST(dialog.isVisible(), "open");
    // CancelData runs exactly once whenever the dialog closes, also after a confirmed save, and
    // not at all while it stays open.
    QCOMPARE(dialog.cancels, dialog.isVisible() ? 0 : 1);
    QTEST(dialogs.texts(DialogKind::Question), "questions");
}

void TestMainForm::f5RefreshesActiveWindow()
{
    auto main = showMain("系统管理员");
    QVERIFY(main);
    main->SpeedButton31Click(18);
    main->SpeedButton31Click(20);
    auto* sales = static_cast<TestListWindow*>(main->findOpenForm("GoodsSalesMangerForm"));
    auto* purchases = static_cast<TestListWindow*>(main->findOpenForm("GoodsStocksMangerForm"));
    // The sales window was opened last and is the active one, so F5 must reach it alone and leave
    // the purchases window at 0 refreshes.
    sales->name->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), sales->name);
    QTest::keyClick(sales->name, Qt::Key_F5);
    QCOMPARE(sales->refreshes, 1);
    QCOMPARE(purchases->refreshes, 0);
    // Not before the window is ready.
    main->Ready = false;
    QTest::keyClick(sales->name, Qt::Key_F5);
    QCOMPARE(sales->refreshes, 1);
}

void TestMainForm::wheelMovesGridRecord()
{
    auto main = showMain("系统管理员");
    QVERIFY(main);
    main->SpeedButton31Click(24);
    auto* window = static_cast<TestListWindow*>(main->findOpenForm("BaseDataForm"));
    window->grid->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), window->grid);
    // Sends the event straight to the grid's viewport, where a real wheel event arrives. A delta
    // of 120 is one notch in Qt, and a negative one turns towards the user, which moves to the
    // next record.
    auto wheel = [&](int delta) {
        const QPointF at(5, 5);
        QWheelEvent event(at, window->grid->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(window->grid->viewport(), &event);
    };
    QCOMPARE(window->data.recNo(), 0);
    wheel(-120);
    QCOMPARE(window->data.recNo(), 1);
    // Three more notches from record 1 give 2, 3 and 3 again, as record 3 is the last of the four.
    wheel(-120);
    wheel(-120);
    wheel(-120);
    QCOMPARE(window->data.recNo(), 3); // the last, not past it
    wheel(120);
    QCOMPARE(window->data.recNo(), 2);
    window->data.close();
    wheel(120); // a closed data set: the wheel does what it always does
    QVERIFY(!window->data.isActive());
}

void TestMainForm::clockTicksAndReadsServer()
{
    auto client = std::make_unique<TDM_ClientForm>();
    auto service = std::make_unique<ClockService>();
    // The client takes ownership of the service, so this plain pointer is kept to set the time
    // later. It is valid as long as main holds the client.
    ClockService* clock = service.get();
    client->useDataService(std::move(service));
    TMainForm main(std::move(client));
    QCOMPARE(main.ServerTime(), clock->now);
    QCOMPARE(main.statusPanel(2)->text(), QStringLiteral("当前时间：2024-05-15 09:30:00"));
    // The server is read every 150 seconds, and the display moves on every second in between. The
    // test calls the timer methods itself and so need not wait.
    QCOMPARE(main.timer1().interval(), 150000);
    QCOMPARE(main.timer2().interval(), 1000);
    QVERIFY(main.timer1().isActive());
    QVERIFY(main.timer2().isActive());
    // Three ticks add three seconds to the last server time without asking the server again.
    for (int i = 0; i < 3; ++i) {
        main.Timer2Timer();
    }
    QCOMPARE(main.statusPanel(2)->text(), QStringLiteral("当前时间：2024-05-15 09:30:03"));
    // The server's time wins at the next read.
    clock->now = QDateTime(QDate(2024, 5, 15), QTime(9, 32, 30));
    // The shown time jumps from 09:30:03 to 09:32:30: a server read replaces the counted time and
    // does not add to it.
    main.Timer1Timer();
    QCOMPARE(main.statusPanel(2)->text(), QStringLiteral("当前时间：2024-05-15 09:32:30"));
    QVERIFY(main.timer1().isActive());
    main.Timer2Timer();
    QCOMPARE(main.ServerTime(), clock->now.addSecs(1));
    // every window reads the same clock through the data layer; a test clock stands in
    QCOMPARE(main.client()->ClockTime(), clock->now.addSecs(1));
    const QDateTime fixed(QDate(2030, 1, 2), QTime(3, 4, 5));
    main.client()->clock().setTestClock([fixed] { return fixed; });
    // With a test clock set, neither a tick nor a server read may move the time.
    main.Timer2Timer();
    main.Timer1Timer();
    QCOMPARE(main.client()->ClockTime(), fixed);
    QCOMPARE(main.statusPanel(2)->text(), QStringLiteral("当前时间：2030-01-02 03:04:05"));
}

void TestMainForm::menuRightsOfListWindows_data()
{
    QTest::addColumn<QString>("rightClass");
    QTest::addColumn<bool>("rows");
    QTest::addColumn<QList<bool>>("enabled"); // new, edit, delete
    // the sales group holds insert, edit, delete and review of the company information
    QTest::newRow("all rights, rows") << "rotCompanyInfo" << true << QList<bool>{true, true, true};
    // Edit and delete need a record to work on, while new does not.
    QTest::newRow("all rights, empty list")
        << "rotCompanyInfo" << false << QList<bool>{true, false, false};
    // The mask 16 holds the system right alone, and none of the three menu actions follows from
    // it.
    QTest::newRow("only the system right")
        << "rotProduct" << true << QList<bool>{false, false, false};
    QTest::newRow("class unknown") << "rotNoSuchClass" << true << QList<bool>{false, false, false};
}

// The main window installs the rights hook: a list window that declares its menu gets it
// enabled from the logged-in user's rights.
void TestMainForm::menuRightsOfListWindows()
{
    QFETCH(QString, rightClass);
    QFETCH(bool, rows);
    QFETCH(QList<bool>, enabled);
    auto main = showMain(QStringLiteral("李四"));
    QVERIFY(main);
    TestListWindow window(main->client());
    QAction add(QStringLiteral("新增"));
    QAction edit(QStringLiteral("编辑"));
    QAction remove(QStringLiteral("删除"));
    // The last member is asked for rows when the rights are updated; it reads the local variable
    // by reference.
    window.setMenuRights({rightClass, &add, &edit, &remove, [&] { return rows; }});
    window.UpdateMenuRights();
    QCOMPARE((QList<bool>{add.isEnabled(), edit.isEnabled(), remove.isEnabled()}), enabled);
    main.reset();
    // Switched on by hand so that a hook still in place would show: for a class without rights it
    // would turn the action off again.
    add.setEnabled(true);
    window.UpdateMenuRights(); // no main window, no hook: nothing changes
    QVERIFY(add.isEnabled());
}

void TestMainForm::hintsStayUpOnEveryControl()
{
    auto main = showMain(QStringLiteral("系统管理员"));
    QVERIFY(main);
    TestListWindow window(main->client());
    window.name->setToolTip(QStringLiteral("客户名称"));
    auto* own = new QLineEdit(&window);
    own->setToolTipDuration(2000); // a control that chose its own time keeps it
    own->setToolTip(QStringLiteral("x"));
    window.show();
    for (QLineEdit* edit : {window.name, own}) {
        // The tooltip event is sent directly, which spares the test the hover delay.
        QHelpEvent hint(QEvent::ToolTip, QPoint(2, 2), edit->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(edit, &hint);
    }
    // 300000 milliseconds are five minutes. The first box never set a duration and gets this one,
    // while the second keeps its own 2000.
    QCOMPARE(window.name->toolTipDuration(), 300000);
    QCOMPARE(own->toolTipDuration(), 2000);
}

void TestMainForm::emptyCustomCaptionEmptiesTheTitle()
{
    auto main = showMain(QStringLiteral("系统管理员"));
    QVERIFY(main);
    // An empty caption and a missing one differ: A is given an empty title, B its own text, and C
    // has no entry and keeps the title from setColumns.
    CustomCaptions::Build({{QStringLiteral("A"), QString()}, {QStringLiteral("B"), "乙"}},
                          main->client()->CustomFieldName());
    TestListWindow window(main->client());
    window.grid->setColumns({{"A", "a", 40}, {"B", "b", 40}, {"C", "c", 40}});
    window.show();
    QCOMPARE(window.grid->columnTitle(0), QString());
    QCOMPARE(window.grid->columnTitle(1), QStringLiteral("乙"));
    QCOMPARE(window.grid->columnTitle(2), QStringLiteral("c")); // no caption: as designed
}

void TestMainForm::failedServerReadStopsCorrection()
{
    auto client = std::make_unique<TDM_ClientForm>();
    auto service = std::make_unique<ClockService>();
    ClockService* clock = service.get();
    client->useDataService(std::move(service));
    TMainForm main(std::move(client));
    DialogRecorder dialogs;
    // Set after the main window is built, so the first read has succeeded and the clock has
    // 09:30:00 to count on from.
    clock->fail = true;
    main.Timer1Timer();
    // A failed read must not disturb the user: no message appears, the server timer stops, and the
    // seconds go on from the last known time.
    QVERIFY(dialogs.shown.isEmpty());
    QVERIFY(!main.timer1().isActive());
    QVERIFY(main.timer2().isActive());
    main.Timer2Timer();
    QCOMPARE(main.statusPanel(2)->text(), QStringLiteral("当前时间：2024-05-15 09:30:01"));
}

void TestMainForm::closingAsks()
{
    auto main = showMain("系统管理员");
    QVERIFY(main);
    main->SpeedButton31Click(24);
    QPointer<QWidget> child = main->findOpenForm("BaseDataForm");
    QCOMPARE(TLQDBGrid::userSettings(), &main->client()->UserSettings);
    DialogRecorder dialogs;
    // Used up in order: the first attempt to close is declined, the second accepted.
    dialogs.answers = {false, true};
    QVERIFY(!main->close());
    // After a declined close everything must be as before, including the child window and the data
    // layer.
    QVERIFY(main->isVisible());
    QVERIFY(main->client());
    QVERIFY(child);
    QVERIFY(main->close());
    QCOMPARE(dialogs.texts(DialogKind::Question),
             QStringList(2, QStringLiteral("确实要退出客户关系管理系统吗？")));
    // The main window object still exists here, as the test owns it; closing has released the
    // client and the child windows.
    QVERIFY(!main->client());
    QVERIFY(!child);
    QCOMPARE(TLQDBGrid::userSettings(), nullptr); // nothing points into the freed data layer
    QVERIFY(!main->timer1().isActive());
    QVERIFY(!main->timer2().isActive());
}

void TestMainForm::reloginRebuilds()
{
    auto main = showMain("系统管理员");
    QVERIFY(main);
    main->SpeedButton31Click(24);
    QPointer<QWidget> child = main->findOpenForm("BaseDataForm");
    QPointer<TDM_ClientForm> oldClient = main->client();
    bool stoppedFirst = false;
    // Stands in for the login window and follows the order a relogin needs: stop the host, replace
    // the client, restart with the new one.
    CoreHooks::login = [&](std::unique_ptr<TDM_ClientForm>& client, ReloginHost* host,
                           QWidget* parent) {
        if (!host || parent != main.get()) {
            return false;
        }
        host->StopForRelogin();
        // Looked at between stop and replacement, because child windows must be gone before the
        // data layer they may use is freed.
        stoppedFirst = !child && !main->Ready && !main->timer1().isActive();
        // The assignment destroys the old client, which is why oldClient is null afterwards.
        client = startClient("李四");
        host->RestartAfterRelogin(client.get());
        return true;
    };
    // The hook was set after the window was built, so the navigation is updated before the relogin
    // button is expected to be enabled.
    main->updateNavigation();
    QVERIFY(main->toolButton(QStringLiteral("重新登陆"))->isEnabled());
    main->ToolButton1Click();
    QVERIFY(stoppedFirst);
    QVERIFY(!oldClient);
    QCOMPARE(main->client()->CurrentUserName, QStringLiteral("李四"));
    QCOMPARE(main->statusPanel(1)->text(), QStringLiteral("当前用户：李四"));
    QVERIFY(main->Ready);
    QVERIFY(main->timer1().isActive());
    QVERIFY(main->timer2().isActive());
    // The rights are the new user's now.
    DialogRecorder dialogs;
    // The administrator opened this same tag above; the sales user lacks the system right for it
    // and gets the refusal text.
    main->SpeedButton31Click(24);
    QCOMPARE(dialogs.texts(DialogKind::Information), QStringList{NavigationTable::refusalText()});
}

KESTREL_CLIENT_TEST_MAIN(TestMainForm)
#include "tst_MainForm.moc"
