#pragma once

#include "CoreHooks.h"
#include "MainRules.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <memory>

class QAction;
class QIcon;
class QLabel;
class QMdiArea;
class QMenu;
class QToolButton;
class TAboutForm;
class TDM_ClientForm;
class TMainTelephony;
class TSideBar;
class TT_MDIForm;
struct NavEntry;

// The client's frame window: the list windows of every area are its child windows. It
// carries the navigation bars, menus and toolbar from which one handler opens every window
// after a rights check, the status bar with the window status, the user and the server
// clock, and the application-wide keyboard and mouse rules. It owns the data layer of the
// logged-in user; a re-login replaces that and rebuilds the window's contents.
class TMainForm : public QMainWindow, public ReloginHost
{
    Q_OBJECT

public:
    explicit TMainForm(std::unique_ptr<TDM_ClientForm> client, QWidget* parent = nullptr);
    ~TMainForm() override;

    TDM_ClientForm* client() const { return m_client.get(); }

    // --- start-up ----------------------------------------------------------------------
    // Loads the lookup data, lays out the bars and menus for the run mode and the user,
    // reads the server clock.
    void FormCreate();
    // After the first show: the start-up notices, the user in the status bar, Ready, and
    // the customer window.
    void FormShow();
    void ShowSplashText(const QString& text);

    bool Ready = false;
    // The time shown in the status bar: the client's ServerClock, which this window drives.
    QDateTime ServerTime() const;

    // --- navigation ----------------------------------------------------------------------
    // The one handler of every navigation button and window menu item.
    void SpeedButton31Click(int tag);
    // The open instance of the entry's window brought to the top, or a new one shown.
    QWidget* ShowOrCreateForm(const NavEntry& entry);
    QWidget* findOpenForm(const QString& instanceName) const;
    static QIcon entryIcon(const NavEntry& entry);
    // The current user's system right of the class; a refusal is told to the user.
    bool CheckRightOrWarn(const QString& rightClass);
    // Enabled state of every navigation entry: an entry is usable when its window is part
    // of this build.
    void updateNavigation();

    // --- toolbar and menu ----------------------------------------------------------------
    void ToolButton1Click(); // "重新登陆"
    void ToolButton2Click(); // "退出"
    void ToolButton4Click(); // "查找"
    void ToolButton6Click(); // "刷新"
    void ToolButton7Click(); // "导航窗口"
    void N4Click();          // "修改密码"
    void N45Click();         // "数据备份与恢复"
    void N52Click();         // "关于..."
    void N50Click();         // "访问网站"
    void N51Click();         // "帮助"
    void N41Click();         // "版本说明"
    void ToolButton10Click(); // "数字键盘拔号"
    // The telephony entries and the call listener follow TelephonyOn; the recording client
    // logs in when the settings ask for it. Called by FormShow.
    void ApplyFeatureSwitches();
    TMainTelephony* telephony() const { return m_telephony; }
    // Closes every child window, the last one first.
    void CloseAll();
    void tileHorizontally();
    void tileVertically();
    void tile(Qt::Orientation along);
    void minimizeAll();

    // The web address of "访问网站": key "网站" of section "MainForm" in UserCtrl.dll.
    QString webAddress() const;
    static QString defaultWebAddress();

    // --- clock ---------------------------------------------------------------------------
    void Timer1Timer();
    void Timer2Timer();
    QTimer& timer1() { return m_timer1; }
    QTimer& timer2() { return m_timer2; }

    // --- the input rules, applied to an event as the application-wide hook does ------------
    bool handleKey(QKeyEvent* event);
    bool handleWheel(QWheelEvent* event);
    static MainRules::Focus focusKind(const QWidget* widget);
    // The window whose controls Enter walks: the active window, or the active child window
    // when the frame itself is active.
    QWidget* inputTarget() const;
    bool focusNextControl(QWidget* target);
    static bool moveGridColumn(QWidget* grid);

    // --- parts, for the program and tests --------------------------------------------------
    QMdiArea* mdiArea() const { return m_mdi; }
    QLabel* statusPanel(int index) const { return m_panels.value(index); }
    TSideBar* fullSideBar() const { return m_fullBar; }
    TSideBar* compactSideBar() const { return m_compactBar; }
    TSideBar* visibleSideBar() const;
    QList<QAction*> navigationActions(int tag) const { return m_navActions.value(tag); }
    QAction* backupAction() const { return m_backupAction; }
    QAction* findAction() const { return m_findAction; }
    QToolButton* toolButton(const QString& hint) const;
    QString backgroundPicture() const { return m_backgroundPicture; }

    // --- ReloginHost ---------------------------------------------------------------------
    void StopForRelogin() override;
    void RestartAfterRelogin(TDM_ClientForm* client) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void buildToolBar();
    void buildStatusBar();
    void buildCentre();
    void applyBackground();
    void openModal(const NavEntry& entry);
    void startHooks();
    void stopHooks();
    void freeChildWindows();
    void connectGrids();
    void disconnectGrids();
    TT_MDIForm* activeListWindow() const;
    void runEditAction(const char* slot);
    void openProgramFile(const QStringList& names, const QString& what);
    void shutDown();

    std::unique_ptr<TDM_ClientForm> m_client;
    QMdiArea* m_mdi = nullptr;
    TSideBar* m_fullBar = nullptr;
    TSideBar* m_compactBar = nullptr;
    QList<QLabel*> m_panels;
    QHash<int, QList<QAction*>> m_navActions;
    QList<QToolButton*> m_toolButtons;
    QAction* m_backupAction = nullptr;
    QAction* m_backupSeparator = nullptr;
    QAction* m_findAction = nullptr;
    QAction* m_readmeAction = nullptr;
    QAction* m_helpAction = nullptr;
    QTimer m_timer1;
    QTimer m_timer2;
    QPointer<TAboutForm> m_splash;
    TMainTelephony* m_telephony = nullptr;
    QList<QAction*> m_telephonyActions;
    QString m_backgroundPicture;
    bool m_shownOnce = false;
    bool m_hooked = false;
    bool m_closing = false;
    bool m_sideBarHidden = false;
};
