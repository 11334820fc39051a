#pragma once

#include "DataService.h"
#include "DeleteDeltas.h"
#include "IniFile.h"
#include "RightsModel.h"
#include "RunModeChoice.h"
#include "ServerClock.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <functional>
#include <memory>

class QLockFile;
class QUdpSocket;
class TActiveRecordClient;
class SmsService;
class TDM_UserForm;
class UiStyleManager;

namespace kestrel {
class DataSet;
}

// The client's central data module: the login state every window reads, start-up with the
// choice of the run mode, and the data operations through which every window reaches data
// (named queries, saving changes, deletions by key, existence checks, similar names,
// record keys, pushed messages). It keeps other clients' windows current: after a change
// it tells the other online users which data sets to reload (message 77), and reloads the
// data sets named in their messages once they are not being edited.
//
// Failures of reads raise ClientError to the caller; failed saves are shown in the error
// dialog and keep the user's edits.
class TDM_ClientForm : public QObject
{
    Q_OBJECT

public:
    explicit TDM_ClientForm(QObject* parent = nullptr);
    ~TDM_ClientForm() override;

    // --- start-up ------------------------------------------------------------------
    // The networked data side (the server connection module) registers itself here;
    // it returns null when the connection could not be made.
    using NetworkServiceFactory = std::function<std::unique_ptr<DataService>(TDM_ClientForm&)>;
    static void setNetworkServiceFactory(NetworkServiceFactory factory);

    // The whole start-up in programDir: user-interface settings, run mode, data side, area
    // modules, captions, server parameters, rights data sets, pre-login values. False (and
    // Tag 2) when start-up ended; the message was shown.
    bool DataModuleCreate(const QString& programDir);
    bool DetermineRunMode(const QString& programDir);
    bool CreateDataModules();
    bool LoadServerParams();
    void ApplyUIStyle(int uiType, bool fromDialog = false);
    // A change of user: the data side (connection and client ID) leaves the old module and
    // is given to the new one before its DataModuleCreate, which then uses it instead of
    // connecting anew.
    std::unique_ptr<DataService> ReleaseDataService();
    void TakeOverDataService(std::unique_ptr<DataService> service);
    // Tests and tools: use this data side and create the area modules.
    void useDataService(std::unique_ptr<DataService> service);
    DataService* dataService() const { return m_service.get(); }
    // Stops the timers, empties the temporary folder.
    void DataModuleDestroy();

    // The login: fills the login state and tells the data side who is working.
    void SetLoginState(const QString& userId, const QString& userName, const QString& sex,
                       const QString& departmentId, const QString& rightGroupId);
    // Login (networked only): who sits at which extension; the server checks the password
    // and a refusal reaches the caller as an exception.
    void ServerLogin(const QString& password);

    // --- login state -----------------------------------------------------------------
    int RunMode = RunModeNetwork;
    int DbKind = DbKindServer;
    bool StartupFailed = false;
    int Tag = 0;
    qint32 ClientID = 0;
    QString CurrentUserID = QStringLiteral("1");
    QString CurrentUserName;
    QString CurrentUserSex = QStringLiteral("男");
    QString CurrentDepartmentID;
    QString CurrentRightGroupID;
    QString RecycleUserID;
    QString OwnExtension;
    // The user keys of the users online, as the server's last online-user message listed
    // them (joined with ","): pushed messages name users by key.
    QString OnlineUserList;
    bool TelephonyOn = false;
    int FinanceLinkKind = 0;
    int ClientType = 1;
    QString SystemTitle = QStringLiteral("KestrelDesk");
    int ScreenWidth = 0;
    QString TempDir;
    QString ThemeFileName;
    QString ProgramDir;
    IniFile UserSettings;
    IniFile ClientSettings;

    QString RightModuleID() const { return CurrentRightGroupID; }
    QString OnlineUserNames() const { return OnlineUserList; }
    QString ProgramTitle() const { return SystemTitle; }
    static QString placeholderUserName() { return QStringLiteral("未登录用户"); }

    // --- refresh state ------------------------------------------------------------------
    QStringList RefreshQueue;
    QList<QPointer<kestrel::DataSet>> DeferredDataSets;
    bool RefreshIdle = true;
    static constexpr int kDeferredRetryMs = 3000;
    static constexpr int kRefreshQueueMs = 1500;

    // --- area data modules -------------------------------------------------------------
    static QStringList areaModuleNames();
    QList<TDM_UserForm*> areaModules() const { return m_modules; }
    TDM_UserForm* module(const QString& name) const;
    TDM_UserForm* baseData() const { return module(QStringLiteral("DM_BaseDataForm")); }
    // The area module of that name as its area's class (AreaModuleRegistry); null when
    // there is none or the module is of another class.
    template <typename Module>
    Module* findAreaModule(const QString& name) const
    {
        return qobject_cast<Module*>(module(name));
    }

    // --- data operations ---------------------------------------------------------------
    void OpenNamedQuery(kestrel::DataSet& dataSet, const QString& queryName,
                        const QString& condFields = QString(),
                        const QVariantList& condValues = QVariantList());
    void OpenNamedQueryWithParams(kestrel::DataSet& dataSet, const QString& queryName,
                                  const QString& paramNames, const QVariantList& paramValues);
    void OpenNamedQueryEx(kestrel::DataSet& dataSet, const QString& queryName,
                          const QString& condFields, const QVariantList& condValues,
                          const QString& paramNames, const QVariantList& paramValues);
    void ReopenDataSet(kestrel::DataSet& dataSet);
    // Nothing when open; otherwise the named query of the data set's own name, limited to
    // the current user's rows when forUser.
    void OpenDataSetForUser(kestrel::DataSet& dataSet, bool forUser);

    static constexpr int kMaxDataSets = 6;
    // Posts pending edits, sends the change logs of up to six data sets (data set i to
    // table i, key field i) in one transaction, and only when that succeeded accepts the
    // change logs. On failure: the error dialog, the edits stay, false.
    bool ApplyUpdates(const QString& tableNames, const QString& keyFields,
                      const QList<kestrel::DataSet*>& dataSets);
    // The same without a dialog, for work that reports once for many saves (imports, mail
    // receiving) and for editors that show the refusal themselves: the error text, empty
    // when saved.
    QString ApplyUpdatesQuiet(const QString& tableNames, const QString& keyFields,
                              const QList<kestrel::DataSet*>& dataSets);
    // The editors' form: a refusal is raised as ClientError with the same text, so that the
    // editor protocol reports it and keeps the dialog open; the change logs stay.
    void SaveUpdates(const QString& tableNames, const QString& keyFields,
                     const QList<kestrel::DataSet*>& dataSets);
    bool ApplyDelta(const QString& tableNames, const QString& keyFields,
                    const QList<std::optional<kestrel::DataDelta>>& deltas);
    bool DeleteRowsByKey(const QStringList& tableGroups, const QStringList& keyFields,
                         const QStringList& keyValues);
    // Deletes the tree row key with every row below it (at any depth; a loop in the parent
    // keys ends the walk) and every item row hanging in them, in one update call; then the
    // two data sets show the result.
    bool DeleteTreeBranch(const QString& key, const QString& keyField,
                          kestrel::DataSet& itemDataSet, kestrel::DataSet& treeDataSet,
                          const QString& itemKeyField, const QString& itemTreeField,
                          const QString& itemTable, const QString& treeTable,
                          const QString& parentField);

    QDateTime GetServerTime();
    // The server's time as the main window's clock shows it (the main window drives it);
    // what windows take for "now".
    ServerClock& clock() { return m_clock; }
    // The outside SMS web service, made on first use. Its posts go through the data side,
    // which holds the account's password: the server with its own setting, the local run
    // mode with the setting "短信服务地址" of ConfigClient.ini, section "客户端配置".
    SmsService& smsService();
    static QString smsAddressKey() { return QStringLiteral("短信服务地址"); }
    QDateTime ClockTime() const { return m_clock.ClockTime(); }
    int CheckExists(const QString& mainKey, const QString& mainKeyValue, const QString& tableName,
                    const QString& fieldsName, const QVariantList& values);
    QString FindSimilarNames(const QString& findName, const QString& tableName,
                             const QString& fieldName);
    // sender and recipients are user keys (recipients joined by TCommBlock::joinRecipients);
    // the server puts in the session's own key as the sender whatever is passed.
    void SendUserMessage(const QString& type, const QString& sender, const QString& text,
                         const QString& recipients);
    static QString NewGuid();
    bool IsRecordReviewed(const QString& tableName, const QString& condFields,
                          const QVariantList& condValues);
    static QStringList lookupDataSetNames();
    void OpenLookupDataSets();

    // --- refresh and notify -------------------------------------------------------------
    void RefreshSalesOrdersAndNotify();
    void RefreshStockOrdersAndNotify();
    void RefreshExpensesAndNotify();
    void RefreshProductsAndNotify();
    void RefreshSaleGatheringsAndNotify();
    void RefreshStockGatheringsAndNotify();

    void Timer1Timer(); // retry of deferred reloads
    void Timer2Timer(); // one queued message
    void RefreshDataSetsOfMessage(const QString& entry);
    void RefreshDataSetByName(const QString& name);
    QTimer& deferredTimer() { return m_timer1; }
    QTimer& queueTimer() { return m_timer2; }

    // Pushed messages, as the server connection module hands them over (users named by
    // their keys; the client's own messages are told by its own key).
    void HandleOnlineUsersMessage(const QString& recipients);
    void HandleUserMessage(int type, const QString& sender, const QString& text,
                           const QString& recipients);

    // --- rights -----------------------------------------------------------------------
    void OpenRightDataSets();
    bool UserHasRight(const QString& userId, const QString& rightClassName, int kind, int action);
    bool GroupHasRight(const QString& groupId, const QString& rightClassName, int kind, int action,
                       kestrel::DataSet& groupRights);
    static void FilterByRightModule(const QString& groupId, kestrel::DataSet& dataSet);
    QString GetQueryRightUserList(const QString& userId);

    // --- captions and document numbers ------------------------------------------------
    kestrel::DataSet& CustomFieldName() { return *m_customFieldName; }
    kestrel::DataSet& CustomTableName() { return *m_customTableName; }
    kestrel::DataSet& ClientDataSet1() { return *m_clientDataSet1; }
    kestrel::DataSet& ClientDataSet2() { return *m_clientDataSet2; }
    void LoadFieldCaptions();
    void LoadTableCaptions();
    // The caption of a field; a name that captions no field but a list (a lookup such as
    // Cust_ReVisit_Type) takes the list's caption; the name itself only when neither has one.
    QString fieldCaption(const QString& fieldName) const;
    // Throws ClientError with the message for the user.
    QString NewDocumentNumber(kestrel::DataSet& maxDataSet, const QString& numberField,
                              const QString& prefixName);

    // --- telephony ----------------------------------------------------------------------
    // The datagram being handled and the one being sent (every telephony sender uses it).
    QByteArray InBuffer;
    QByteArray OutBuffer;
    // 0 nothing pending (the dial dialog sets it when it sends), 1 the server did not carry
    // the last dial or transfer out, 2 it did.
    int DialState = 0;
    // True between the recording client's connect and close; the last recording opened.
    bool RecordingConnected = false;
    QString RecordingUrl;
    // Where the main window's listener binds and where the server's command service
    // listens; tests pick free ports.
    quint16 NoticePort = 8848;
    quint16 CommandPort = 8849;
    // The recording server's port (its client logs in there).
    quint16 RecordingPort = 9001;
    // "服务器" of section "客户端配置": the application server's address.
    QString TelephonyServer() const;
    // Sends datagram (through OutBuffer) to the server's command service; false when it
    // could not be sent.
    bool SendTelephonyDatagram(const QByteArray& datagram);
    // The client of the call-recording server (the main window connects it).
    TActiveRecordClient& RecordClient();

    // --- local database -------------------------------------------------------------
    // With error given, a failure's message goes there instead of to the error dialog.
    bool BackupDatabase(const QString& fileName, QString* error = nullptr);
    bool RestoreDatabase(const QString& fileName, QString* error = nullptr);
    void CloseLocalConnection();

signals:
    void startupStatus(const QString& text); // for the splash
    void windowReloadRequested(const QString& formName);
    void dataSetReloaded(const QString& name); // after a reload caused by a message
    void onlineUsersChanged(const QStringList& users);
    void planNoticeArrived(const QString& planId);      // message 78
    void announcementArrived(const QString& afficheId); // message 79

private:
    DataService& service() const;
    void createAreaModules();
    void refreshAndNotify(const QList<QPair<QString, QString>>& dataSets, const QString& formName,
                          const QString& messageText);
    void reloadByName(const QString& name);
    bool isBusy(const kestrel::DataSet& dataSet) const;
    void loadCaptions(kestrel::DataSet& raw, kestrel::DataSet& captions, const QString& query,
                      const QString& nameField, const QString& captionField);
    RightsModel rightsModel();
    void updateSession();

    std::unique_ptr<DataService> m_service;
    std::unique_ptr<DataService> m_handedOver;
    QList<TDM_UserForm*> m_modules;
    QTimer m_timer1;
    QTimer m_timer2;
    ServerClock m_clock;
    SmsService* m_sms = nullptr;
    bool m_startupDone = false;
    kestrel::DataSet* m_customFieldName;
    kestrel::DataSet* m_customTableName;
    kestrel::DataSet* m_clientDataSet1;
    kestrel::DataSet* m_clientDataSet2;
    UiStyleManager* m_uiStyle = nullptr;
    std::unique_ptr<QLockFile> m_telephonyLock;
    QUdpSocket* m_udpClient = nullptr;
    TActiveRecordClient* m_recordClient = nullptr;
};
