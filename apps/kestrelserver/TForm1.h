#pragma once

#include <QMainWindow>
#include <QSystemTrayIcon>

class QLabel;
class QMenu;
class QPlainTextEdit;
class QTreeWidget;

namespace kestrel {

class BackupScheduler;
class ServerCore;
class ConnectionList;
class ServerTelephonyHost;

// The server's window "应用服务器": the connection list, the telephony command log, the
// status bar, the tray icon and their menus. It lives hidden behind the tray icon;
// closing or minimising only hides it. The rules it runs are ServerCore's.
class TForm1 : public QMainWindow
{
    Q_OBJECT
public:
    explicit TForm1(ServerCore& core, QWidget* parent = nullptr);

    // "退出": asks first when users are connected.
    static bool needsExitQuestion(int connectionCount) { return connectionCount > 0; }

    void showFromTray();
    // The telephony's command log goes to the memo, its switch status to Label2.
    void attachTelephony(ServerTelephonyHost& host);
    // "数据备份" at the head of the tray menu: a backup now, unless one runs or today's
    // file exists.
    void addBackupAction(BackupScheduler* backup);
    // The relay tunnel's status line (Label2).
    void showRelayStatus(int status);

signals:
    void exitRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildList();
    void buildTray();
    void rowAdded(int index);
    void rowChanged(int index);
    void rowRemoved(int index);
    void disconnectSelected();
    void disconnectAll();
    void exitClicked();
    void trayActivated(QSystemTrayIcon::ActivationReason reason);

    ServerCore& m_core;
    ConnectionList& m_list;
    QLabel* m_label2 = nullptr;
    QTreeWidget* m_listView = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    QLabel* m_status = nullptr;
    QSystemTrayIcon* m_tray = nullptr;
    QMenu* m_trayMenu = nullptr;
};

} // namespace kestrel
