/*
 * Runs the client's main window: it builds the frame, opens the work windows, shows the server's
 * clock and filters the application's keys and wheel. The constructor builds the controls and
 * calls FormCreate; the first showEvent then runs FormShow, which ends the loading and sets Ready.
 * Side bars and menus lead to SpeedButton31Click, which checks the right before a window is opened
 * or raised. Windows and grids depend on the data layer in m_client, so closing and a change of
 * user both stop timers and input and delete the child windows before that layer goes.
 */
#include "Main.h"

#include "About.h"
#include "AreaOpeners.h"
#include "BackupData.h"
#include "ClientDialogs.h"
#include "ClientShellLog.h"
#include "CustomCaptions.h"
#include "DM_Client.h"
#include "Filter.h"
#include "KestrelApplication.h"
#include "LQDBGrid.h"
#include "LQDateEdit.h"
#include "MainTelephony.h"
#include "NavigationTable.h"
#include "PopupEscape.h"
#include "SideBar.h"
#include "T_MDI.h"
#include "T_Set.h"
#include "UiStyle.h"
#include "WindowRegistry.h"

#include <DataSet.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>
#include <QWheelEvent>

// The pictures of the frame live in a static library: register them before the first use.
static void initMainResources()
{
    // The macro declares a function at global scope, so it cannot be used inside a namespace; this
    // is why the wrapper stands outside the unnamed namespace below.
    Q_INIT_RESOURCE(MainResources);
}

namespace {

// Pixel widths of the status panels in order: child window status, user, clock, telephony.
// buildStatusBar reads one width per panel, so its loop count and this array must change together.
constexpr int kPanelWidths[] = {350, 250, 250, 50};
const QColor kHintColour(0x87, 0xce, 0xeb); // sky blue

QString settingsSection()
{
    return QStringLiteral("MainForm");
}

} // namespace

TMainForm::TMainForm(std::unique_ptr<TDM_ClientForm> client, QWidget* parent)
    : QMainWindow(parent), m_client(std::move(client))
{
    initMainResources();
    setObjectName(QStringLiteral("MainForm"));
    // Closing hides the window and does not delete it, so its owner decides when it is destroyed.
    setAttribute(Qt::WA_DeleteOnClose, false);
    buildCentre();
    buildMenus();
    m_telephony = new TMainTelephony(this);
    buildToolBar();
    buildStatusBar();
    // The sink may be called after the label is gone, so it holds a QPointer, which turns null
    // together with the label. The panels must be built before this line: value(3) would otherwise
    // give null and the text would be dropped silently.
    QPointer<QLabel> panel3 = m_panels.value(3);
    m_telephony->setStatusSink([panel3](const QString& text) {
        if (panel3)
            panel3->setText(text);
    });

    // m_timer1 asks the server for its time; m_timer2 moves the shown clock on in between.
    m_timer1.setInterval(MainRules::kServerClockMs);
    m_timer2.setInterval(MainRules::kTickMs);
    connect(&m_timer1, &QTimer::timeout, this, &TMainForm::Timer1Timer);
    connect(&m_timer2, &QTimer::timeout, this, &TMainForm::Timer2Timer);

    QPointer<QLabel> panel0 = m_panels.value(0);
    // This sink and the rights hook below are static members of TT_MDIForm, so child windows reach
    // the frame without a pointer to it. The hook captures this, which is why the destructor
    // clears both.
    TT_MDIForm::setStatusSink([panel0](const QString& text) {
        if (panel0) {
            panel0->setText(text);
        }
    });
    TT_MDIForm::setMenuRightsHook([this](TT_MDIForm* window) {
        window->ApplyMenuRights([this](const QString& rightClass, int action) {
            return m_client &&
                   m_client->UserHasRight(m_client->CurrentUserID, rightClass, 0, action);
        });
    });

    // FormCreate uses the panels, bars and actions built above. The timers start after it, so
    // their first tick finds a clock that has been set.
    FormCreate();
    m_timer1.start();
    m_timer2.start();
    startHooks();
}

TMainForm::~TMainForm()
{
    TT_MDIForm::setStatusSink({});
    TT_MDIForm::setMenuRightsHook({});
    // A window destroyed without a confirmed close still holds its data layer and is shut down
    // here; after a close m_client is already null.
    if (m_client) {
        shutDown();
    }
    stopHooks();
}

// --- building ----------------------------------------------------------------------------

void TMainForm::buildCentre()
{
    auto* centre = new QWidget(this);
    auto* row = new QHBoxLayout(centre);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Both bars are built once. FormCreate then shows the one that suits the screen width, so a
    // change of user has to switch visibility only.
    m_fullBar = new TSideBar(false, centre);
    m_compactBar = new TSideBar(true, centre);
    m_mdi = new QMdiArea(centre);
    m_mdi->setObjectName(QStringLiteral("ClientArea"));
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    row->addWidget(m_fullBar);
    row->addWidget(m_compactBar);
    row->addWidget(m_mdi, 1);
    setCentralWidget(centre);
    // The first status panel tells about the child window in front.
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        // sub is null when no child window is active, and then the panel is cleared. A child that
        // is not a TT_MDIForm leaves the panel's text as it was.
        auto* list = sub ? qobject_cast<TT_MDIForm*>(sub->widget()) : nullptr;
        if (list) {
            KestrelApplication::guard([list] { list->ShowStatus(); });
        } else if (!sub) {
            m_panels.value(0)->clear();
        }
    });
    for (TSideBar* bar : {m_fullBar, m_compactBar}) {
        connect(bar, &TSideBar::navigate, this,
                [this](int tag) { KestrelApplication::guard([&] { SpeedButton31Click(tag); }); });
    }
}

void TMainForm::buildMenus()
{
    // The returned lambda lives as long as its connection, long after buildMenus has ended, so it
    // copies the member pointer. The capture by reference is confined to the call made inside
    // guard.
    auto guarded = [this](void (TMainForm::*handler)()) {
        return [this, handler] { KestrelApplication::guard([&] { (this->*handler)(); }); };
    };
    auto navAction = [this](QMenu* menu, int tag) {
        // The tag must have an entry with at least one caption in NavigationTable, so a tag added
        // to a menu group needs its entry there first.
        const NavEntry* entry = NavigationTable::find(tag);
        QAction* action = menu->addAction(entry->captions.first());
        action->setData(tag);
        connect(action, &QAction::triggered, this,
                [this, tag] { KestrelApplication::guard([&] { SpeedButton31Click(tag); }); });
        // A tag may stand in more than one menu, so a list is kept per tag and updateNavigation
        // changes all its actions together.
        m_navActions[tag].append(action);
        return action;
    };

    QMenu* file = menuBar()->addMenu(QStringLiteral("文件(&F)"));
    navAction(file, 31);
    QAction* relogin = file->addAction(QStringLiteral("重新登陆"));
    // updateNavigation finds this entry and N4 by their object names, so a rename has to be made
    // in both places.
    relogin->setObjectName(QStringLiteral("N2"));
    connect(relogin, &QAction::triggered, this, guarded(&TMainForm::ToolButton1Click));
    QAction* password = file->addAction(QStringLiteral("修改密码"));
    password->setObjectName(QStringLiteral("N4"));
    connect(password, &QAction::triggered, this, guarded(&TMainForm::N4Click));
    m_backupSeparator = file->addSeparator();
    m_backupAction = file->addAction(QStringLiteral("数据备份与恢复"));
    m_backupAction->setObjectName(QStringLiteral("N45"));
    connect(m_backupAction, &QAction::triggered, this, guarded(&TMainForm::N45Click));
    file->addSeparator();
    QAction* quit = file->addAction(QStringLiteral("退出"));
    quit->setObjectName(QStringLiteral("N5"));
    connect(quit, &QAction::triggered, this, &TMainForm::ToolButton2Click);

    // The editing commands act on the focused edit control, which also knows their keys
    // itself: the menu only shows the shortcuts, so they never steal keys from a grid.
    QMenu* edit = menuBar()->addMenu(QStringLiteral("编辑(&E)"));
    const struct
    {
        const char* caption;
        QKeySequence::StandardKey key;
        // The name of the slot that runEditAction invokes on the focused control. It is resolved
        // at run time, so the compiler does not notice a misspelling. "del" is treated apart
        // there, because QTextEdit and QPlainTextEdit have no such slot.
        const char* slot;
    } editCommands[] = {
        {"撤消(&U)", QKeySequence::Undo, "undo"},
        {"剪切(&T)", QKeySequence::Cut, "cut"},
        {"复制(&C)", QKeySequence::Copy, "copy"},
        {"粘贴(&P)", QKeySequence::Paste, "paste"},
        {"删除(&D)", QKeySequence::Delete, "del"},
        {"全选(&A)", QKeySequence::SelectAll, "selectAll"},
    };
    for (const auto& command : editCommands) {
        QAction* action = edit->addAction(QString::fromUtf8(command.caption));
        action->setShortcut(command.key);
        action->setShortcutContext(Qt::WidgetShortcut);
        // The pointer leads to a string literal, so the copy in the lambda stays valid after the
        // local table is gone.
        const char* slot = command.slot;
        connect(action, &QAction::triggered, this, [this, slot] { runEditAction(slot); });
    }
    edit->addSeparator();
    m_findAction = edit->addAction(QStringLiteral("查找(&F)"));
    m_findAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    m_findAction->setShortcutContext(Qt::WidgetShortcut);
    connect(m_findAction, &QAction::triggered, this, guarded(&TMainForm::ToolButton4Click));

    for (const MenuGroup& group : NavigationTable::menuGroups()) {
        QMenu* menu = menuBar()->addMenu(group.caption);
        for (int tag : group.tags) {
            navAction(menu, tag);
        }
    }

    QMenu* window = menuBar()->addMenu(QStringLiteral("窗口(&W)"));
    connect(window->addAction(QStringLiteral("关闭(&C)")), &QAction::triggered, m_mdi,
            &QMdiArea::closeActiveSubWindow);
    connect(window->addAction(QStringLiteral("层叠(&S)")), &QAction::triggered, m_mdi,
            &QMdiArea::cascadeSubWindows);
    connect(window->addAction(QStringLiteral("水平平铺(&H)")), &QAction::triggered, this,
            &TMainForm::tileHorizontally);
    connect(window->addAction(QStringLiteral("垂直平铺(&V)")), &QAction::triggered, this,
            &TMainForm::tileVertically);
    connect(window->addAction(QStringLiteral("全部最小化(&M)")), &QAction::triggered, this,
            &TMainForm::minimizeAll);

    QMenu* help = menuBar()->addMenu(QStringLiteral("帮助(&H)"));
    connect(help->addAction(QStringLiteral("访问网站")), &QAction::triggered, this,
            guarded(&TMainForm::N50Click));
    m_readmeAction = help->addAction(QStringLiteral("版本说明"));
    m_readmeAction->setVisible(false);
    connect(m_readmeAction, &QAction::triggered, this, guarded(&TMainForm::N41Click));
    m_helpAction = help->addAction(QStringLiteral("帮助"));
    m_helpAction->setVisible(false);
    connect(m_helpAction, &QAction::triggered, this, guarded(&TMainForm::N51Click));
    help->addSeparator();
    connect(help->addAction(QStringLiteral("关于...")), &QAction::triggered, this,
            guarded(&TMainForm::N52Click));
}

void TMainForm::buildToolBar()
{
    QToolBar* bar = addToolBar(QStringLiteral("工具栏"));
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setIconSize(QSize(24, 24));
    auto add = [this, bar](const QString& hint, QStyle::StandardPixmap icon,
                           void (TMainForm::*handler)()) {
        QAction* action = bar->addAction(style()->standardIcon(icon), hint);
        action->setToolTip(hint);
        connect(action, &QAction::triggered, this,
                [this, handler] { KestrelApplication::guard([&] { (this->*handler)(); }); });
        // The tool bar creates the button for the action. It is kept in m_toolButtons for lookup
        // by hint and named by its place in that list, which need not agree with the handler's
        // name: the find button is the third, so it becomes ToolButton3 while it calls
        // ToolButton4Click.
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
        if (button) {
            button->setToolTipDuration(UiStyleManager::HintMs);
            button->setObjectName(QStringLiteral("ToolButton%1").arg(m_toolButtons.size() + 1));
            m_toolButtons.append(button);
        }
    };
    add(QStringLiteral("重新登陆"), QStyle::SP_BrowserReload, &TMainForm::ToolButton1Click);
    add(QStringLiteral("退出"), QStyle::SP_DialogCloseButton, &TMainForm::ToolButton2Click);
    bar->addSeparator();
    add(QStringLiteral("查找"), QStyle::SP_FileDialogContentsView, &TMainForm::ToolButton4Click);
    add(QStringLiteral("刷新"), QStyle::SP_BrowserReload, &TMainForm::ToolButton6Click);
    add(QStringLiteral("导航窗口"), QStyle::SP_FileDialogListView, &TMainForm::ToolButton7Click);
    bar->addSeparator();
    add(QStringLiteral("帮助"), QStyle::SP_DialogHelpButton, &TMainForm::N51Click);
    // Telephony: shown while telephony is on (ApplyFeatureSwitches).
    m_telephonyActions << bar->addSeparator();
    add(QStringLiteral("数字键盘拔号"), QStyle::SP_DialogYesButton, &TMainForm::ToolButton10Click);
    // add does not return its action, so the dial pad's action is taken from the end of the bar.
    // Nothing may be added to the bar between these two lines.
    m_telephonyActions << bar->actions().last();
    // Differs from add in that the handlers belong to m_telephony and the action is recorded for
    // ApplyFeatureSwitches.
    auto addTelephony = [this, bar](const QString& hint, QStyle::StandardPixmap icon,
                                    void (TMainTelephony::*handler)()) {
        QAction* action = bar->addAction(style()->standardIcon(icon), hint);
        action->setToolTip(hint);
        connect(action, &QAction::triggered, this,
                [this, handler] { KestrelApplication::guard([&] { (m_telephony->*handler)(); }); });
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action))) {
            button->setToolTipDuration(UiStyleManager::HintMs);
            button->setObjectName(QStringLiteral("ToolButton%1").arg(m_toolButtons.size() + 1));
            m_toolButtons.append(button);
        }
        m_telephonyActions << action;
    };
    addTelephony(QStringLiteral("免打扰开"), QStyle::SP_MediaVolumeMuted,
                 &TMainTelephony::ToolButton12Click);
    addTelephony(QStringLiteral("免打扰关"), QStyle::SP_MediaVolume,
                 &TMainTelephony::ToolButton11Click);
    // The visibility is set on the actions because QToolBar shows and hides a button by its
    // action. They stay hidden until FormShow calls ApplyFeatureSwitches.
    for (QAction* action : std::as_const(m_telephonyActions))
        action->setVisible(false);
}

void TMainForm::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setSizeGripEnabled(true);
    for (int i = 0; i < 4; ++i) {
        auto* panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setFixedWidth(kPanelWidths[i]);
        // Light sunken panels, readable on the status bar of every style.
        panel->setStyleSheet(QStringLiteral(
            "QLabel { background-color: #f4f7fb; color: #1b2b44; border: 1px solid #7f93b3;"
            " padding: 0 4px; }"));
        bar->addWidget(panel);
        m_panels.append(panel);
    }
}

QToolButton* TMainForm::toolButton(const QString& hint) const
{
    // The hint text is the key: it must match the text given in buildToolBar exactly, so a changed
    // hint has to be changed at the callers too.
    for (QToolButton* b : m_toolButtons) {
        if (b->toolTip() == hint) {
            return b;
        }
    }
    return nullptr;
}

TSideBar* TMainForm::visibleSideBar() const
{
    if (!m_client) {
        return nullptr;
    }
    // The choice depends on the screen width held by the data layer, hence the null result above
    // when there is none.
    return NavigationTable::useFullSideBar(m_client->ScreenWidth) ? m_fullBar : m_compactBar;
}

void TMainForm::applyBackground()
{
    const int width = m_client ? m_client->ScreenWidth : 0;
    m_backgroundPicture = MainRules::backgroundPicture(width);
    // A picture brush repeats the picture over the whole area; the transform shifts where its rows
    // begin by the offset for this width.
    QBrush brush{QPixmap(m_backgroundPicture)};
    brush.setTransform(QTransform::fromTranslate(0, MainRules::backgroundRowOffset(width)));
    m_mdi->setBackground(brush);
}

// --- start-up ----------------------------------------------------------------------------

void TMainForm::FormCreate()
{
    // FormCreate runs from the constructor and again after a change of user, so each step must
    // bear repeating. It needs m_client to be set. The splash text has no effect while no splash
    // is visible.
    ShowSplashText(QStringLiteral("正在载入基础数据..."));
    KestrelApplication::guard([this] { m_client->OpenLookupDataSets(); });

    QPalette hints = QToolTip::palette();
    hints.setColor(QPalette::ToolTipBase, kHintColour);
    QToolTip::setPalette(hints);
    setWindowTitle(m_client->SystemTitle);
    m_fullBar->LayoutSidePanels();
    m_compactBar->LayoutSidePanels();
    connectGrids();

    // The clock first takes this machine's time, so it has a value even when the server cannot be
    // asked; a successful answer then replaces it at once.
    m_client->clock().setServerTime(QDateTime::currentDateTime());
    KestrelApplication::guard(
        [this] { m_client->clock().setServerTime(m_client->GetServerTime()); });
    m_panels[2]->setText(MainRules::clockText(ServerTime()));
    m_panels[1]->setText(MainRules::userText(m_client->CurrentUserName));

    const bool local = m_client->RunMode == RunModeLocal;
    m_backupSeparator->setVisible(local);
    m_backupAction->setVisible(local);
    // Starts as false, so only a finished check that grants the right enables the entry. In the
    // networked mode nothing is asked, as the entry is hidden.
    bool backupRight = false;
    if (local) {
        KestrelApplication::guard([&] {
            backupRight = m_client->UserHasRight(m_client->CurrentUserID,
                                                 QStringLiteral("rotBackupAndRestore"), 2, 0);
        });
    }
    m_backupAction->setEnabled(backupRight);
    updateNavigation();

    // Stays false until FormShow has done its loading, so eventFilter does not act on keys or the
    // wheel in a half-prepared window.
    Ready = false;
    const bool full = NavigationTable::useFullSideBar(m_client->ScreenWidth);
    // At most one bar is visible. m_sideBarHidden is not reset here, so a user who hid the bar
    // finds it hidden after a re-login too.
    m_fullBar->setVisible(full && !m_sideBarHidden);
    m_compactBar->setVisible(!full && !m_sideBarHidden);
    applyBackground();
    if (m_splash) {
        m_splash->close();
    }
}

void TMainForm::FormShow()
{
    if (!m_client) {
        return;
    }
    m_splash = TAboutForm::showSplash(m_client->SystemTitle, m_client->RunMode, m_client->DbKind);
    ShowSplashText(QStringLiteral("正在载入..."));
    // A failing step ends the loop, but its exception is only kept for now. The window is still
    // maximised, the switches are applied and Ready is set before the message appears, so the user
    // gets a working frame behind it.
    std::exception_ptr failure;
    try {
        for (const WindowRegistry::StartupStep& step : WindowRegistry::startupSteps()) {
            step(*m_client);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    setWindowState(windowState() | Qt::WindowMaximized);
    m_panels[1]->setText(MainRules::userText(m_client->CurrentUserName));
    QString customers = QStringLiteral("客户资料");
    const kestrel::DataSet& captions = m_client->CustomTableName();
    // The default caption stands when the caption data is closed, lacks the field or has it empty.
    if (captions.isActive() && captions.hasField(u"Customers") &&
        !captions.text(u"Customers").isEmpty()) {
        customers = captions.text(u"Customers");
    }
    ShowSplashText(QStringLiteral("正在载入") + customers + QStringLiteral("..."));
    if (m_splash) {
        m_splash->close();
    }
    ApplyFeatureSwitches();
    Ready = true;
    if (failure) {
        KestrelApplication::showException(failure);
    }
    // The start window is optional. Opening it through SpeedButton31Click keeps the same rights
    // check as a click on its button.
    if (WindowRegistry::hasWindow(0)) {
        KestrelApplication::guard([this] { SpeedButton31Click(0); });
    }
}

void TMainForm::ShowSplashText(const QString& text)
{
    if (!m_splash || !m_splash->isVisible()) {
        return;
    }
    // Progress text is no reason to stop the start-up: if the splash throws, it is forgotten and
    // later calls return at the test above.
    try {
        m_splash->showSplashText(text);
        // Draws at once. The loading does not return to the event loop between steps, so a merely
        // scheduled update would come too late.
        m_splash->repaint();
    } catch (...) {
        m_splash = nullptr;
    }
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Qt sends a show event on later showings as well, and the loading must not be repeated by
    // them. RestartAfterRelogin calls FormShow directly when it is wanted again.
    if (!m_shownOnce) {
        m_shownOnce = true;
        FormShow();
    }
}

// --- navigation --------------------------------------------------------------------------

void TMainForm::SpeedButton31Click(int tag)
{
    // The gate for side bars, menus and the start window. An unknown tag, a missing data layer or
    // an unregistered window ends here without a message. The right is tested after that, so a
    // refusal is shown only for something that could be opened.
    const NavEntry* entry = NavigationTable::find(tag);
    if (!entry || !m_client || !WindowRegistry::hasWindow(entry->windowTag())) {
        return;
    }
    // An entry with an empty right class is open to all users.
    if (!entry->rightClass.isEmpty() && !CheckRightOrWarn(entry->rightClass)) {
        return;
    }
    if (entry->kind == NavKind::Modal) {
        openModal(*entry);
    } else {
        ShowOrCreateForm(*entry);
    }
}

bool TMainForm::CheckRightOrWarn(const QString& rightClass)
{
    // Only a check that runs to its end can set this to true; one that throws counts as a refusal.
    bool granted = false;
    KestrelApplication::guard([&] {
        granted = m_client && m_client->UserHasRight(m_client->CurrentUserID, rightClass, 2, 0);
    });
    if (!granted) {
        ClientDialogs::MessageDialog(NavigationTable::refusalText());
    }
    return granted;
}

QWidget* TMainForm::findOpenForm(const QString& instanceName) const
{
    for (QMdiSubWindow* sub : m_mdi->subWindowList()) {
        QWidget* w = sub->widget();
        // ShowOrCreateForm gives each window its instance name, which is compared here. Hidden
        // frames are skipped because a closed one may linger until its deferred deletion, and
        // raising it would bring back a window about to vanish.
        if (w && w->objectName() == instanceName && !sub->isHidden()) {
            return w;
        }
    }
    // Tool windows are not in the MDI area but direct children of this window. isWindow leaves out
    // ordinary embedded widgets of the same name.
    for (QWidget* w : findChildren<QWidget*>(instanceName, Qt::FindDirectChildrenOnly)) {
        if (w->isWindow()) {
            return w;
        }
    }
    return nullptr;
}

QWidget* TMainForm::ShowOrCreateForm(const NavEntry& entry)
{
    if (QWidget* open = findOpenForm(entry.instanceName())) {
        // The parent tells the two kinds apart: a child window sits in a QMdiSubWindow frame, a
        // tool window directly under the main window.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(open->parentWidget())) {
            if (sub->isMinimized()) {
                sub->showNormal();
            }
            m_mdi->setActiveSubWindow(sub);
            sub->raise();
        } else {
            open->show();
            open->raise();
            open->activateWindow();
        }
        return open;
    }
    const WindowRegistry::Opener opener = WindowRegistry::opener(entry.windowTag());
    if (!opener) {
        return nullptr;
    }
    if (entry.kind == NavKind::Tool) {
        QWidget* window = opener(m_client.get(), this);
        window->setObjectName(entry.instanceName());
        window->setWindowIcon(entryIcon(entry));
        // The flags are passed again because setParent with a parent alone resets them and would
        // embed the tool in the frame. As a direct child it can be found by findOpenForm and
        // deleted by freeChildWindows. Reparenting hides a widget, so show has to follow.
        window->setParent(this, window->windowFlags() | Qt::Window);
        window->show();
        window->raise();
        window->activateWindow();
        return window;
    }
    // Created without a parent, since addSubWindow puts the window into its new frame.
    QWidget* window = opener(m_client.get(), nullptr);
    window->setObjectName(entry.instanceName());
    QMdiSubWindow* sub = m_mdi->addSubWindow(window);
    // Closing the frame deletes it together with the window inside, so the next click on the entry
    // builds a new one.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(entryIcon(entry));
    // A list window that closes itself takes its frame with it.
    connect(window, &QObject::destroyed, sub, [sub] { sub->deleteLater(); });
    window->show();
    sub->show();
    m_mdi->setActiveSubWindow(sub);
    return window;
}

QIcon TMainForm::entryIcon(const NavEntry& entry)
{
    // The picture of the entry's side-bar button, in the colour of its group.
    const QList<SideGroup>& groups = NavigationTable::sideGroups();
    for (int g = 0; g < groups.size(); ++g) {
        for (const SideButton& button : groups[g].buttons) {
            if (button.tag == entry.tag) {
                return TSideBar::buttonIcon(entry.captions.first(), g, 16);
            }
        }
    }
    // An entry without a side-bar button takes the colour of group index 4.
    return TSideBar::buttonIcon(entry.captions.first(), 4, 16);
}

void TMainForm::openModal(const NavEntry& entry)
{
    // Relies on the hasWindow test in SpeedButton31Click. The opener may still return null, which
    // ends the call quietly.
    const WindowRegistry::Opener opener = WindowRegistry::opener(entry.windowTag());
    QPointer<QWidget> window = opener(m_client.get(), this);
    if (!window) {
        return;
    }
    window->setObjectName(entry.instanceName());
    if (auto* dialog = qobject_cast<QDialog*>(window.data())) {
        // exec runs its own event loop, and the dialog must outlive it to be deleted once, below.
        // Should it be destroyed during exec all the same, the QPointer is null and the delete
        // does nothing.
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        dialog->exec();
        delete window.data();
        return;
    }
    // A window that is no dialog has no exec: this call returns at once while the window stays
    // open, blocks the others through its modality and deletes itself when closed.
    window->setParent(this, window->windowFlags() | Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
}

void TMainForm::updateNavigation()
{
    const bool telephony = m_client && m_client->TelephonyOn;
    const bool local = m_client && m_client->RunMode == RunModeLocal;
    auto available = [](int tag) {
        const NavEntry* entry = NavigationTable::find(tag);
        return entry && WindowRegistry::hasWindow(entry->windowTag());
    };
    m_fullBar->updateEnabled(available);
    m_compactBar->updateEnabled(available);
    for (auto it = m_navActions.cbegin(); it != m_navActions.cend(); ++it) {
        // The keys come from navAction, which needed the same entry, so the lookup finds it again.
        const NavEntry* entry = NavigationTable::find(it.key());
        for (QAction* action : it.value()) {
            // Two separate decisions: telephony and the run mode decide whether the entry is
            // shown, while a window that is not registered only greys it out.
            action->setVisible(MainRules::menuEntryVisible(*entry, telephony, local));
            action->setEnabled(available(it.key()));
        }
    }
    // A command whose hook is not set stays visible but disabled. ToolButton1Click and N4Click
    // test the same hooks again before calling them.
    for (QAction* action : menuBar()->actions()) {
        if (QMenu* menu = action->menu()) {
            for (QAction* item : menu->actions()) {
                if (item->objectName() == u"N2") {
                    item->setEnabled(bool(CoreHooks::login));
                } else if (item->objectName() == u"N4") {
                    item->setEnabled(bool(CoreHooks::changePassword));
                }
            }
        }
    }
    if (QToolButton* relogin = toolButton(QStringLiteral("重新登陆"))) {
        relogin->setEnabled(bool(CoreHooks::login));
    }
}

// --- toolbar and menu --------------------------------------------------------------------

void TMainForm::ToolButton1Click()
{
    if (!CoreHooks::login || !m_client) {
        return;
    }
    // The login receives the owning pointer itself because it may put a new data layer into it. A
    // raw pointer taken from m_client before this call may be dangling afterwards.
    CoreHooks::login(m_client, this, this);
    // A re-login that stopped the window but did not bring it back (cancelled, failed)
    // leaves it running on whatever data layer it holds now.
    if (m_client && !Ready && !m_closing) {
        RestartAfterRelogin(m_client.get());
    }
}

void TMainForm::ToolButton2Click()
{
    close();
}

TT_MDIForm* TMainForm::activeListWindow() const
{
    QMdiSubWindow* sub = m_mdi->activeSubWindow();
    return sub ? qobject_cast<TT_MDIForm*>(sub->widget()) : nullptr;
}

void TMainForm::ToolButton4Click()
{
    TT_MDIForm* child = activeListWindow();
    // A search needs a field to look in, so the command does nothing in a list without a find
    // dialog or with an empty field name.
    if (child && child->FindDialog && !child->FindDialog->FieldName.isEmpty()) {
        child->Find();
    }
}

void TMainForm::ToolButton6Click()
{
    if (TT_MDIForm* child = activeListWindow()) {
        child->RefreshData();
    }
}

void TMainForm::ToolButton7Click()
{
    // The flag is kept even when no bar can be chosen, and FormCreate reads it again later.
    m_sideBarHidden = !m_sideBarHidden;
    if (TSideBar* bar = visibleSideBar()) {
        bar->setVisible(!m_sideBarHidden);
    }
}

void TMainForm::N4Click()
{
    if (CoreHooks::changePassword && m_client) {
        CoreHooks::changePassword(*m_client, m_client->CurrentUserID, 0, this);
    }
}

void TMainForm::N45Click()
{
    // The right is asked for again at the click, since the answer FormCreate used for the menu may
    // be out of date. A refusal brings a message here.
    if (!m_client || m_client->RunMode != RunModeLocal ||
        !CheckRightOrWarn(QStringLiteral("rotBackupAndRestore"))) {
        return;
    }
    TBackupDataForm form(m_client.get(), this);
    form.exec();
}

void TMainForm::N52Click()
{
    TAboutForm about(m_client ? m_client->SystemTitle : QStringLiteral("KestrelDesk"),
                     m_client ? m_client->RunMode : 0, m_client ? m_client->DbKind : 0, this);
    about.exec();
}

QString TMainForm::defaultWebAddress()
{
    return QString::fromLatin1(TAboutForm::WebAddress);
}

QString TMainForm::webAddress() const
{
    if (!m_client) {
        return defaultWebAddress();
    }
    const QString value =
        m_client->UserSettings.value(settingsSection(), QStringLiteral("网站")).trimmed();
    // A setting that is missing or holds only blanks falls back to the default address.
    return value.isEmpty() ? defaultWebAddress() : value;
}

void TMainForm::N50Click()
{
    // fromUserInput adds a scheme to a bare host name, so such a setting works too. Schemes other
    // than http and https are refused, because openUrl would otherwise start whatever program is
    // registered for them.
    const QUrl url = QUrl::fromUserInput(webAddress());
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https")) {
        ClientDialogs::MessageDialog(QStringLiteral("网站地址“%1”无效。").arg(webAddress()));
        return;
    }
    if (!QDesktopServices::openUrl(url)) {
        ClientDialogs::MessageDialog(
            QStringLiteral("无法打开网站 %1：没有可用的浏览器。").arg(url.toString()));
    }
}

void TMainForm::openProgramFile(const QStringList& names, const QString& what)
{
    const QDir dir(m_client ? m_client->ProgramDir : QCoreApplication::applicationDirPath());
    // The order of the names is the order of preference, and the first file present ends the
    // search even if it cannot be opened. With Help.chm in the folder, Help.html is not tried.
    // When none exists, the message names the first.
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        if (QFileInfo(path).isFile()) {
            if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
                ClientDialogs::MessageDialog(
                    QStringLiteral("无法打开%1“%2”：没有能打开它的程序。").arg(what, path));
            }
            return;
        }
    }
    ClientDialogs::MessageDialog(
        QStringLiteral("找不到%1“%2”。").arg(what, dir.filePath(names.first())));
}

void TMainForm::N51Click()
{
    openProgramFile({QStringLiteral("Help.chm"), QStringLiteral("Help.html")},
                    QStringLiteral("帮助文件"));
}

void TMainForm::N41Click()
{
    openProgramFile({QStringLiteral("readme.htm"), QStringLiteral("readme.html")},
                    QStringLiteral("版本说明"));
}

void TMainForm::runEditAction(const char* slot)
{
    QWidget* focus = QApplication::focusWidget();
    // With a spin box the editing slots belong to the line edit inside it, so the command is
    // passed on to that.
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(focus)) {
        focus = spin->findChild<QLineEdit*>();
    }
    if (!focus) {
        return;
    }
    // In a line edit del removes the selection or, without one, the character after the cursor.
    // The two text edits remove a selection only.
    if (qstrcmp(slot, "del") == 0) {
        if (auto* line = qobject_cast<QLineEdit*>(focus)) {
            line->del();
        } else if (auto* text = qobject_cast<QTextEdit*>(focus)) {
            text->textCursor().removeSelectedText();
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) {
            plain->textCursor().removeSelectedText();
        }
        return;
    }
    // These three classes have all the remaining slots of the menu (undo, cut, copy, paste,
    // selectAll), so the call by name finds its target.
    if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) ||
        qobject_cast<QPlainTextEdit*>(focus)) {
        QMetaObject::invokeMethod(focus, slot);
    }
}

void TMainForm::CloseAll()
{
    const QList<QMdiSubWindow*> windows = m_mdi->subWindowList(QMdiArea::CreationOrder);
    // Goes from the newest window to the oldest over a copy of the list, so frames that leave the
    // area meanwhile do not disturb the loop.
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        (*it)->close();
    }
}

void TMainForm::tileHorizontally()
{
    // The orientation names the axis that is divided, not the look of the tiles: horizontal tiling
    // stacks wide windows, so the height is shared out.
    tile(Qt::Vertical);
}

void TMainForm::tileVertically()
{
    tile(Qt::Horizontal);
}

// The shown child windows side by side along the given direction, sharing the area evenly.
void TMainForm::tile(Qt::Orientation along)
{
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* sub : m_mdi->subWindowList()) {
        if (!sub->isMinimized() && !sub->isHidden()) {
            windows.append(sub);
        }
    }
    if (windows.isEmpty()) {
        return;
    }
    const QRect area = m_mdi->viewport()->rect();
    const int count = int(windows.size());
    for (int i = 0; i < count; ++i) {
        // A maximised window has to be restored first, so that the geometry set below describes
        // its normal state.
        windows[i]->showNormal();
        if (along == Qt::Vertical) {
            // Integer division drops the remainder: 3 windows in a height of 1000 get 333 each, at
            // 0, 333 and 666, and one pixel row stays free at the bottom.
            const int height = area.height() / count;
            windows[i]->setGeometry(0, i * height, area.width(), height);
        } else {
            const int width = area.width() / count;
            windows[i]->setGeometry(i * width, 0, width, area.height());
        }
    }
}

void TMainForm::minimizeAll()
{
    for (QMdiSubWindow* sub : m_mdi->subWindowList()) {
        sub->showMinimized();
    }
}

// --- clock -------------------------------------------------------------------------------

QDateTime TMainForm::ServerTime() const
{
    return m_client ? m_client->ClockTime() : QDateTime();
}

void TMainForm::Timer1Timer()
{
    // The timer rests while the server is asked, so requests cannot pile up, and it restarts only
    // after a valid answer. The other exits leave it stopped until RestartAfterRelogin starts it
    // again.
    m_timer1.stop();
    if (!m_client) {
        return;
    }
    QDateTime server;
    try {
        server = m_client->GetServerTime();
    } catch (...) {
        // The shown clock keeps running on its own, uncorrected from now on.
        qCInfo(lcClientShell) << "server clock not read; the clock is no longer corrected";
        return;
    }
    if (!server.isValid()) {
        return;
    }
    m_client->clock().setServerTime(server);
    m_panels[2]->setText(MainRules::clockText(ServerTime()));
    m_timer1.start();
}

void TMainForm::Timer2Timer()
{
    if (!m_client) {
        return;
    }
    // Moves the clock without asking the server, so the display goes on even after Timer1Timer has
    // given up.
    m_client->clock().advance();
    m_panels[2]->setText(MainRules::clockText(ServerTime()));
}

// --- input hooks -------------------------------------------------------------------------

void TMainForm::startHooks()
{
    // The filter sits on the application object and so sees the events of all windows, dialogs
    // included. The flag keeps it installed once and makes a second stopHooks harmless, as when
    // the destructor runs after shutDown.
    if (!m_hooked) {
        qApp->installEventFilter(this);
        m_hooked = true;
    }
}

void TMainForm::stopHooks()
{
    if (m_hooked) {
        qApp->removeEventFilter(this);
        m_hooked = false;
    }
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ToolTip && watched->isWidgetType()) {
        // every control's hint stays up as long, unless the control chose its own time
        auto* widget = static_cast<QWidget*>(watched);
        // A negative duration means the widget has not set its own. The event goes on afterwards,
        // so the hint about to appear already uses the new time. This works before Ready as well.
        if (widget->toolTipDuration() < 0) {
            widget->setToolTipDuration(UiStyleManager::HintMs);
        }
    }
    // Qt passes a key to the native window object before the widget, and the filter sees both; the
    // widget test keeps one key press from being handled on the first of these deliveries too.
    if (Ready && watched->isWidgetType()) {
        if (event->type() == QEvent::KeyPress && !PopupEscape::closedPopUp(event)) {
            bool handled = false;
            KestrelApplication::guard([&] { handled = handleKey(static_cast<QKeyEvent*>(event)); });
            // Returning true ends the delivery, so the focused control does not act on a key the
            // frame has used.
            if (handled) {
                return true;
            }
        } else if (event->type() == QEvent::Wheel) {
            bool handled = false;
            KestrelApplication::guard(
                [&] { handled = handleWheel(static_cast<QWheelEvent*>(event)); });
            if (handled) {
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

MainRules::Focus TMainForm::focusKind(const QWidget* widget)
{
    if (!widget) {
        return MainRules::Focus::None;
    }
    // The order of the tests decides. This property comes first, so even a table can claim Enter
    // and Esc for itself, and wantsReturn is tested before the button class for the same reason.
    if (widget->property("ownsEnterAndEsc").toBool()) {
        return MainRules::Focus::Editing;
    }
    if (qobject_cast<const QTableView*>(widget)) {
        return MainRules::Focus::Grid;
    }
    // A control that asks for Enter (the customer editor's telephone list adds a number
    // with it) keeps it, as a memo does.
    if (qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
        widget->property("wantsReturn").toBool()) {
        return MainRules::Focus::Memo;
    }
    if (qobject_cast<const QAbstractButton*>(widget)) {
        return MainRules::Focus::Button;
    }
    if (TT_RootForm::isPasswordBox(widget)) {
        return MainRules::Focus::Password;
    }
    return MainRules::Focus::Other;
}

QWidget* TMainForm::inputTarget() const
{
    // With the main window in front the input belongs to its active child, otherwise to the
    // separate window itself. The result is null when no child is active or the application is not
    // in front.
    QWidget* active = QApplication::activeWindow();
    if (active == this) {
        QMdiSubWindow* sub = m_mdi->activeSubWindow();
        return sub ? sub->widget() : nullptr;
    }
    return active;
}

bool TMainForm::handleKey(QKeyEvent* event)
{
    // An open menu or drop-down list handles its own keys.
    if (QApplication::activePopupWidget()) {
        return false;
    }
    QWidget* active = QApplication::activeWindow();
    // Null unless the active window is a TT_SetForm. keyAction receives it as a yes or no, and the
    // confirm and cancel cases below use the pointer, so keyAction may return those two only for a
    // yes.
    auto* editDialog = qobject_cast<TT_SetForm*>(active);
    QWidget* focus = QApplication::focusWidget();
    const MainRules::Action action =
        MainRules::keyAction(event->key(), event->modifiers(), editDialog, focusKind(focus));
    switch (action) {
    case MainRules::Action::None:
        return false;
    case MainRules::Action::Refresh:
    case MainRules::Action::Find:
        // The list windows' commands, not while a dialog waits for an answer.
        if (QApplication::activeModalWidget()) {
            return false;
        }
        action == MainRules::Action::Refresh ? ToolButton6Click() : ToolButton4Click();
        return true;
    case MainRules::Action::ConfirmDialog:
        editDialog->confirmByKey();
        return true;
    case MainRules::Action::CancelDialog:
        editDialog->cancelByKey();
        return true;
    case MainRules::Action::NextControl:
    case MainRules::Action::NextGridColumn: {
        // Only the client's own windows walk their controls on Enter; system dialogs
        // (file choosers and the like) keep their own meaning of the key.
        QWidget* target = inputTarget();
        if (!target || !(qobject_cast<TT_RootForm*>(target)) || !focus ||
            !(target == focus || target->isAncestorOf(focus))) {
            return false;
        }
        if (action == MainRules::Action::NextControl) {
            focusNextControl(target);
            QWidget* now = QApplication::focusWidget();
            // When Enter lands on a grid, its current cell is moved too, by the same rule as for
            // Enter inside the grid.
            if (focusKind(now) == MainRules::Focus::Grid) {
                moveGridColumn(now);
            }
        } else {
            moveGridColumn(focus);
        }
        // The key counts as used even when no control could take the focus, so Enter does not
        // trigger anything else.
        return true;
    }
    }
    return false;
}

bool TMainForm::focusNextControl(QWidget* target)
{
    QWidget* start = QApplication::focusWidget();
    if (!start || !target) {
        return false;
    }
    // The focus chain is a ring through the whole top-level window. The walk therefore ends when
    // it is back at the start, and has to skip controls outside target, such as those of another
    // child window.
    for (QWidget* w = start->nextInFocusChain(); w && w != start; w = w->nextInFocusChain()) {
        if (!target->isAncestorOf(w) || !w->isEnabled() || !w->isVisible() || w->focusProxy() ||
            !(w->focusPolicy() & Qt::TabFocus)) {
            continue;
        }
        w->setFocus(Qt::TabFocusReason);
        return true;
    }
    return false;
}

bool TMainForm::moveGridColumn(QWidget* grid)
{
    auto* view = qobject_cast<QTableView*>(grid);
    if (!view || !view->model()) {
        return false;
    }
    QHeaderView* header = view->horizontalHeader();
    QList<int> columns; // visible logical columns in the order they are shown
    // The user may have moved columns, so the walk follows the visual order. With logical columns
    // shown as 2, 0, 1 and column 0 hidden, the list is {2, 1}, and the step from column 2 leads
    // to column 1.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical)) {
            columns.append(logical);
        }
    }
    if (columns.isEmpty() || view->model()->rowCount() == 0) {
        return false;
    }
    const QModelIndex current = view->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    // The position is -1 without a current cell, and also when the current column is hidden, since
    // indexOf does not find it. nextGridColumn has to accept that and return an index within the
    // list.
    const int position = current.isValid() ? int(columns.indexOf(current.column())) : -1;
    const int next = MainRules::nextGridColumn(position, int(columns.size()));
    // The row stays the same: Enter moves through the columns of one record.
    view->setCurrentIndex(view->model()->index(row, columns[next]));
    return true;
}

bool TMainForm::handleWheel(QWheelEvent* event)
{
    if (QApplication::activePopupWidget()) {
        return false;
    }
    QWidget* target = inputTarget();
    // The focus decides which grid the wheel moves, not the place of the pointer, so turning it
    // over another control still scrolls the focused grid's records.
    auto* grid = qobject_cast<TLQDBGrid*>(QApplication::focusWidget());
    if (!target || !grid || !target->isAncestorOf(grid)) {
        return false;
    }
    kestrel::DataSet* data = grid->dataSet();
    const int delta = event->angleDelta().y();
    // Sideways scrolling has no vertical delta and is left to the control.
    if (!data || !data->isActive() || delta == 0) {
        return false;
    }
    // A negative target means no move. Otherwise the loops step record by record towards it and
    // end early when next or prior refuses, so they cannot run on at either end. The event counts
    // as used in any case.
    const int to = MainRules::wheelRecord(data->recNo(), data->recordCount(), delta);
    while (to >= 0 && data->recNo() < to && data->next()) {
    }
    while (to >= 0 && data->recNo() > to && data->prior()) {
    }
    grid->viewport()->update();
    return true;
}

// --- closing and re-login ----------------------------------------------------------------

void TMainForm::freeChildWindows()
{
    // Every child window goes now, also the ones closed a moment ago whose deletion is
    // still pending: their grids write their layouts into the data layer's settings when
    // they go, so none may outlive it.
    const QList<QMdiSubWindow*> listed = m_mdi->subWindowList(QMdiArea::CreationOrder);
    // A frame can enter this list twice, from subWindowList and from findChildren. The first
    // delete turns the other QPointer null, so the second does nothing.
    QList<QPointer<QWidget>> windows;
    for (auto it = listed.crbegin(); it != listed.crend(); ++it) {
        windows.append(*it);
    }
    for (QMdiSubWindow* sub : m_mdi->findChildren<QMdiSubWindow*>()) {
        windows.append(sub);
    }
    // Tool windows hang directly under the main window and are not reached through the MDI area,
    // so they are gathered by the instance names of their entries.
    for (const NavEntry& entry : NavigationTable::entries()) {
        if (entry.kind == NavKind::Tool) {
            for (QWidget* w :
                 findChildren<QWidget*>(entry.instanceName(), Qt::FindDirectChildrenOnly)) {
                windows.append(w);
            }
        }
    }
    for (const QPointer<QWidget>& w : windows) {
        // Deleted, not closed: a close can be refused by the window and would leave the deletion
        // to the event loop.
        delete w.data();
    }
}

void TMainForm::connectGrids()
{
    // The grids of every window keep their layouts in this machine's UserCtrl.dll and title
    // their columns with the custom captions of the logged-in data layer.
    TLQDBGrid::setUserSettings(&m_client->UserSettings);
    // The lambdas below are stored outside this window. Through the QPointer they answer with no
    // caption or an invalid date once the data layer is gone, instead of reading freed memory.
    const QPointer<TDM_ClientForm> client = m_client.get();
    TLQDBGrid::setCaptionResolver([client](const QString& fieldName,
                                           int gridTag) -> std::optional<QString> {
        if (!client) {
            return std::nullopt;
        }
        auto lookupIn = [](const kestrel::DataSet& captions) {
            // The inner lambda refers to the data set without owning it, so it may be used only
            // during the customCaption call.
            return
                [&captions](const QString& name) { return CustomCaptions::find(captions, name); };
        };
        return TLQDBGrid::customCaption(fieldName, gridTag, lookupIn(client->CustomFieldName()),
                                        lookupIn(client->CustomTableName()));
    });
    // The date boxes' today is the server's, as the status bar shows it.
    TLQDateEdit::setTodaySource(
        [client]() { return client ? client->ClockTime().date() : QDate(); });
}

void TMainForm::disconnectGrids()
{
    // Must come after the child windows are deleted, because their grids still write to these
    // settings as they go. The pointer set by connectGrids leads into the data layer, so it must
    // be dropped before that layer is destroyed.
    TLQDBGrid::setUserSettings(nullptr);
    TLQDBGrid::setCaptionResolver({});
    TLQDateEdit::setTodaySource({});
}

void TMainForm::shutDown()
{
    // The order matters: first whatever could start new work is stopped (input, timers), then the
    // windows go, then the grid links and telephony, and the data layer they all use comes last.
    Ready = false;
    m_timer1.stop();
    m_timer2.stop();
    stopHooks();
    if (m_client) {
        // The data layer's own timers are stopped as well, so they do not fire into windows that
        // are being deleted.
        m_client->deferredTimer().stop();
        m_client->queueTimer().stop();
    }
    freeChildWindows();
    disconnectGrids();
    m_telephony->Stop();
    if (m_client) {
        m_client->DataModuleDestroy();
        // The null pointer is the sign that the shutdown is done; closeEvent, the destructor and
        // both timer handlers test it.
        m_client.reset();
    }
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // A close already under way, or one without a data layer, goes through without asking the user
    // again.
    if (m_closing || !m_client) {
        event->accept();
        return;
    }
    if (!ClientDialogs::QuestionDialog(MainRules::closeQuestion())) {
        event->ignore();
        return;
    }
    // Set before shutDown, so a further close request during it does not bring the question up
    // again. ToolButton1Click reads it too and then does not restart the window.
    m_closing = true;
    shutDown();
    event->accept();
}

void TMainForm::StopForRelogin()
{
    // Takes the same steps as shutDown for the frame but leaves the data layer alone, since the
    // login replaces it through the owning pointer. RestartAfterRelogin has to undo whatever is
    // stopped here.
    Ready = false;
    m_timer1.stop();
    m_timer2.stop();
    stopHooks();
    freeChildWindows();
    disconnectGrids();
    m_telephony->Stop();
    m_panels[0]->clear();
    showMinimized();
}

void TMainForm::RestartAfterRelogin(TDM_ClientForm* client)
{
    if (client != m_client.get()) {
        // The login hands the new data layer over through the owner it was given.
        qCWarning(lcClientShell) << "re-login returned a data layer the main window does not own";
        return;
    }
    if (!m_client) {
        return;
    }
    // Repeats the start-up order. FormShow is called directly because m_shownOnce keeps showEvent
    // from doing it, and showNormal ends the minimised state before FormShow maximises the window.
    // Timers and the input filter come back last, once the data is loaded.
    FormCreate();
    showNormal();
    FormShow();
    m_timer1.start();
    m_timer2.start();
    startHooks();
}

// --- telephony -----------------------------------------------------------------------------

void TMainForm::ApplyFeatureSwitches()
{
    // Read afresh on each call, so a change of user can show or hide the telephony buttons.
    // Without a data layer they are hidden.
    const bool telephony = m_client && m_client->TelephonyOn;
    for (QAction* action : std::as_const(m_telephonyActions))
        action->setVisible(telephony);
    // The dial pad comes with the communication desk; without it the button stays disabled.
    if (QToolButton* dialPad = toolButton(QStringLiteral("数字键盘拔号")))
        dialPad->setEnabled(bool(AreaOpeners::dialPad));
    // The pointer is handed over each time, because after a re-login it may be a different object.
    m_telephony->ApplyFeatureSwitches(m_client.get());
}

void TMainForm::ToolButton10Click()
{
    // The opener may be unset, and then a click does nothing.
    if (AreaOpeners::dialPad)
        AreaOpeners::dialPad(this);
}
