#pragma once

#include "DM_User.h"

#include <QString>
#include <QStringList>
#include <functional>

class QTreeWidgetItem;
class TDM_ClientForm;

// The tools area module: the data sets of the communication and office tools, the mail
// accounts of the logged-in user and the list of users online. It runs two loads: the
// user's mail accounts at login (OpenMailConfig) and the announcements when the main
// window starts (LoadStartupData).
class TDM_ToolsForm : public TDM_UserForm
{
    Q_OBJECT

public:
    explicit TDM_ToolsForm(TDM_ClientForm& client, QObject* parent = nullptr);

    // Every data set the module holds, by name (each one is opened with the named query of
    // its own name, the SMS and fax sets excepted).
    static QStringList dataSetNames();
    static QStringList mailConfigDataSetNames();

    // Shows one announcement modally; true when the user confirmed it with OK (which marks
    // its reader row read). The office tools register it; while it is empty, unread
    // announcements wait for a later start.
    using AfficheDialog = std::function<bool(TDM_ClientForm& client, const QString& afficheId)>;
    static inline AfficheDialog ShowAffiche;

    // The pop-up notice "消息提示" (fades in over 400 ms, stays 3.5 s): callers set the
    // text, then show it. The communication desk installs the window; while none is
    // installed nothing shows.
    using NoticePresenter = std::function<void(const QString& text)>;
    static inline NoticePresenter NoticeWindow;
    QString NoticeText;
    void ShowNotice();

    // The keys of the users online, as the last online-user message listed them.
    QStringList OnlineUsers;

    // Opens the four mail-account sets of userId, each only when it is not open yet.
    void OpenMailConfig(const QString& userId);
    // At the main window's start: the country and company sets, the announcements of the
    // current user, and every unread announcement shown until it is confirmed.
    void LoadStartupData();

    // The account (Mail_Config_ID) of a node of the mail tree: an account node is named
    // like its account, a folder node sits below its account node. Empty for no node or
    // no account of that name.
    QString GetMailConfigId(const QTreeWidgetItem* node) const;
    QString GetMailConfigIdByName(const QString& accountName) const;
    // The first unread reader row of userId in readerList: its Affiche_ID, or empty.
    static QString firstUnreadAffiche(const kestrel::DataSet& readerList, const QString& userId);

signals:
    void onlineUsersChanged(const QStringList& users);

private:
    void setOnlineUsers(const QStringList& users);
    void showUnreadAffiches();

    TDM_ClientForm& m_client;
};
