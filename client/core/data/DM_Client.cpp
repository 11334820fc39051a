/*
 * Holds the client's session and stands between the windows and the data service, local or
 * networked. DataModuleCreate runs the start-up in a fixed order: settings, run mode, data service
 * and area modules, captions, server parameters, rights. Queries and saves go through service(),
 * which throws while no data service is set. Refresh messages from other clients wait in
 * RefreshQueue, and Timer2Timer reloads the data sets they name. Data sets with unsaved edits move
 * to DeferredDataSets, which Timer1Timer retries; RefreshScope keeps one refresh from starting
 * inside another.
 */
#include "DM_Client.h"

#include "ActiveRecordClient.h"
#include "AreaModuleRegistry.h"
#include "ClientConfig.h"
#include "ClientDataLog.h"
#include "ClientDialogs.h"
#include "ClientError.h"
#include "ClientTempDir.h"
#include "CustomCaptions.h"
#include "DM_Analyse.h"
#include "DM_Tools.h"
#include "DM_User.h"
#include "DocumentNumber.h"
#include "KestrelApplication.h"
#include "SmsService.h"
#include "TreeFill.h"
#include "UiStyle.h"
#include <TCommBlock.h>

#ifdef KESTREL_HAVE_LOCAL_DATA
#include "LocalDataService.h"
#endif

#include <DataSet.h>
#include <QueryValue.h>

#include <QDir>
#include <QGuiApplication>
#include <QHostInfo>
#include <QLockFile>
#include <QScreen>
#include <QUdpSocket>
#include <QUuid>

using kestrel::DataDelta;
using kestrel::DataSet;
using kestrel::NamedQueryRequest;

namespace {

TDM_ClientForm::NetworkServiceFactory& networkFactory()
{
    // A function-local static is built on first use, so a factory can be registered even from
    // another static initialiser. One factory serves all client forms and stays empty until
    // setNetworkServiceFactory is called.
    static TDM_ClientForm::NetworkServiceFactory factory;
    return factory;
}

// Resets the refresh state however a refresh ends, also when a reload throws.
class RefreshScope
{
public:
    RefreshScope(TDM_ClientForm& form, bool restartTimer) : m_form(form), m_restart(restartTimer)
    {
        // These two steps close both ways into a refresh: the deferred timer cannot tick, and
        // Timer2Timer does nothing while RefreshIdle is false. That matters when a reload lets
        // events run.
        m_form.deferredTimer().stop();
        m_form.RefreshIdle = false;
    }
    ~RefreshScope()
    {
        m_form.RefreshIdle = true;
        // The timer was stopped in either case but starts again only if asked, so a message
        // handled before start-up is done does not set it going early.
        if (m_restart) {
            m_form.deferredTimer().start();
        }
    }
    // A copy would run the destructor twice and report idle while the refresh is still running.
    RefreshScope(const RefreshScope&) = delete;
    RefreshScope& operator=(const RefreshScope&) = delete;

private:
    TDM_ClientForm& m_form;
    bool m_restart;
};

} // namespace

TDM_ClientForm::TDM_ClientForm(QObject* parent)
    : QObject(parent), m_customFieldName(new DataSet(this)), m_customTableName(new DataSet(this)),
      m_clientDataSet1(new DataSet(this)), m_clientDataSet2(new DataSet(this))
{
    setObjectName(QStringLiteral("DM_ClientForm"));
    m_customFieldName->setObjectName(QStringLiteral("CustomFieldName"));
    m_customTableName->setObjectName(QStringLiteral("CustomTableName"));
    m_clientDataSet1->setObjectName(QStringLiteral("ClientDataSet1"));
    m_clientDataSet2->setObjectName(QStringLiteral("ClientDataSet2"));
    CurrentUserName = placeholderUserName();

    m_timer1.setInterval(kDeferredRetryMs);
    m_timer2.setInterval(kRefreshQueueMs);
    // An exception must not escape from a slot into Qt's event loop, so each tick runs inside
    // guard.
    connect(&m_timer1, &QTimer::timeout, this,
            [this] { KestrelApplication::guard([this] { Timer1Timer(); }); });
    connect(&m_timer2, &QTimer::timeout, this,
            [this] { KestrelApplication::guard([this] { Timer2Timer(); }); });
    // The queue timer runs from construction on and finds nothing to do while the queue is empty;
    // the deferred timer waits for the end of DataModuleCreate.
    m_timer2.start();
}

TDM_ClientForm::~TDM_ClientForm()
{
    DataModuleDestroy();
}

void TDM_ClientForm::setNetworkServiceFactory(NetworkServiceFactory factory)
{
    // Counts for data services created later; one already in use stays.
    networkFactory() = std::move(factory);
}

// --- start-up ---------------------------------------------------------------------------

bool TDM_ClientForm::DataModuleCreate(const QString& programDir)
{
    // Without a run mode, a data service or server parameters the start-up ends with Tag 2 and
    // false. Errors in captions, rights or the temporary folder are shown, and it goes on.
    ProgramDir = programDir;
    const QDir dir(programDir);
    UserSettings.setPath(dir.filePath(UserInterfaceSettings::fileName()));
    QString error;
    // An unreadable file is only logged, since the interface settings have defaults to fall back
    // on.
    if (!UserSettings.load(&error)) {
        qCWarning(lcClientData).noquote() << error;
    }
    const UserInterfaceSettings ui = UserInterfaceSettings::read(UserSettings);
    // Set before ApplyUIStyle, which hands this path to the style manager.
    ThemeFileName = dir.filePath(ui.themeFile);
    ApplyUIStyle(ui.uiType);

    // Reset here because LoadServerParams fills these in only when the parameters parse.
    TelephonyOn = false;
    FinanceLinkKind = 0;
    SystemTitle = QStringLiteral("KestrelDesk");

    // Fixes RunMode and DbKind, by which CreateDataModules chooses the service.
    if (!DetermineRunMode(programDir)) {
        Tag = 2;
        return false;
    }
    RefreshQueue.clear();
    DeferredDataSets.clear();
    RefreshIdle = true;
    emit startupStatus(QStringLiteral("正在初始化系统..."));

    if (!CreateDataModules()) {
        Tag = 2;
        // Set only when the data modules fail, which tells this case from the other failures that
        // share Tag 2.
        StartupFailed = true;
        return false;
    }
    // Captions can be done without: fieldCaption falls back to the field name, so an error does
    // not stop the start-up.
    try {
        LoadFieldCaptions();
        LoadTableCaptions();
    } catch (...) {
        KestrelApplication::showException(std::current_exception());
    }
    // Needs the data service, and has to come before the telephony lock because it decides
    // TelephonyOn.
    if (!LoadServerParams()) {
        Tag = 2;
        return false;
    }
    if (TelephonyOn) {
        // Telephony runs in one client per machine: the second one goes without it. The
        // lock sits in a subfolder, which emptying the temporary folder leaves alone.
        try {
            const QDir locks(ClientTempDir().GetTempDir());
            locks.mkpath(QStringLiteral("locks"));
            m_telephonyLock =
                std::make_unique<QLockFile>(locks.filePath(QStringLiteral("locks/telephony.lock")));
            // Zero turns off QLockFile's age test, which by default treats a lock older than 30
            // seconds as left behind even if its client still runs.
            m_telephonyLock->setStaleLockTime(0);
            // With no waiting time a second client gives up at once instead of delaying its
            // start-up. The lock object is a member because destroying it releases the lock.
            if (!m_telephonyLock->tryLock(0)) {
                TelephonyOn = false;
                m_telephonyLock.reset();
            }
        } catch (...) {
            KestrelApplication::showException(std::current_exception());
        }
    }
    emit startupStatus(QStringLiteral("正在初始化用户权限数据..."));
    try {
        OpenRightDataSets();
    } catch (...) {
        KestrelApplication::showException(std::current_exception());
    }

    // These values stand only until SetLoginState replaces them.
    CurrentUserID = QStringLiteral("1");
    CurrentUserName = placeholderUserName();
    CurrentUserSex = QStringLiteral("男");
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (QScreen* screen = app->primaryScreen()) {
            ScreenWidth = screen->geometry().width();
        }
    }
    try {
        TempDir = ClientTempDir().GetTempDir();
        // TempDir is set before the folder is emptied, so if emptying fails here,
        // DataModuleDestroy still knows the folder and tries again.
        ClientTempDir::ClearTempDir(TempDir);
    } catch (...) {
        KestrelApplication::showException(std::current_exception());
    }
    // Set last: from here on RefreshDataSetsOfMessage lets the deferred timer start again after a
    // refresh.
    m_startupDone = true;
    m_timer1.start();
    return true;
}

bool TDM_ClientForm::DetermineRunMode(const QString& programDir)
{
    const QDir dir(programDir);
    const FilesBesideProgram files = FilesBesideProgram::scan(programDir);
    QString connectionKind;
    // With files.clientCtrl set the connection settings are not read, and the decision below gets
    // an empty connectionKind.
    if (!files.clientCtrl && files.configClient) {
        ClientSettings.setPath(dir.filePath(ClientConnectionSettings::fileName()));
        QString error;
        if (!ClientSettings.load(&error)) {
            ClientDialogs::ErrorDialog(error);
            return false;
        }
        const ClientConnectionSettings settings = ClientConnectionSettings::read(ClientSettings);
        connectionKind = settings.connectionKind;
        OwnExtension = settings.ownExtension;
    }
    const RunModeDecision decision = RunModeChoice::DetermineRunMode(files, connectionKind);
    if (!decision.ok) {
        ClientDialogs::MessageDialog(decision.failureMessage);
        return false;
    }
    RunMode = decision.runMode;
    DbKind = decision.dbKind;
    return true;
}

bool TDM_ClientForm::CreateDataModules()
{
    // A service left by TakeOverDataService wins over RunMode, and no new one is made. Moving it
    // out empties m_handedOver, so a later call creates its own.
    if (m_handedOver) {
        m_service = std::move(m_handedOver);
    } else if (RunMode == RunModeLocal) {
#ifdef KESTREL_HAVE_LOCAL_DATA
        QString error;
        m_service = LocalDataService::open(ProgramDir, DbKind, &error);
        if (!m_service) {
            ClientDialogs::ErrorDialog(error);
            return false;
        }
#else
        ClientDialogs::ErrorDialog(QStringLiteral("本程序不支持本地运行方式！"));
        return false;
#endif
    } else {
        // An unset factory and one that returns null end in the same message below.
        if (networkFactory()) {
            m_service = networkFactory()(*this);
        }
        if (!m_service) {
            ClientDialogs::ErrorDialog(QStringLiteral("连接软件应用服务器失败！"));
            return false;
        }
    }
    createAreaModules();
    return true;
}

std::unique_ptr<DataService> TDM_ClientForm::ReleaseDataService()
{
    // The caller becomes the owner, and service() throws until another service is set. The area
    // modules and their data sets stay.
    return std::move(m_service);
}

void TDM_ClientForm::TakeOverDataService(std::unique_ptr<DataService> service)
{
    // Only stored here; CreateDataModules picks it up, so this call has to come before
    // DataModuleCreate.
    m_handedOver = std::move(service);
    if (m_handedOver) {
        m_handedOver->attachClient(*this);
    }
}

void TDM_ClientForm::useDataService(std::unique_ptr<DataService> service)
{
    m_service = std::move(service);
    // The run mode follows the service here, not the files beside the program. A null service
    // counts as networked.
    RunMode = m_service && m_service->isLocal() ? RunModeLocal : RunModeNetwork;
    createAreaModules();
    updateSession();
}

QStringList TDM_ClientForm::areaModuleNames()
{
    return {QStringLiteral("DM_AnalyseForm"),    QStringLiteral("DM_BaseDataForm"),
            QStringLiteral("DM_CustManageForm"), QStringLiteral("DM_GoodsForm"),
            QStringLiteral("DM_MyOfficeForm"),   QStringLiteral("DM_ToolsForm")};
}

void TDM_ClientForm::createAreaModules()
{
    // Built once: a later useDataService keeps the existing modules and their open data sets.
    if (!m_modules.isEmpty()) {
        return;
    }
    for (const QString& name : areaModuleNames()) {
        // A class registered for the name comes first. Otherwise the tools and analysis modules
        // have their own class and the rest become a plain TDM_UserForm, so no name is left
        // without a module.
        if (TDM_UserForm* registered = AreaModuleRegistry::create(name, *this)) {
            m_modules.append(registered);
        } else if (name == QLatin1String("DM_ToolsForm")) {
            m_modules.append(new TDM_ToolsForm(*this, this));
        } else if (name == QLatin1String("DM_AnalyseForm")) {
            // The analysis windows of several areas share it.
            m_modules.append(new TDM_AnalyseForm(*this, this));
        } else {
            m_modules.append(new TDM_UserForm(name, this));
        }
    }
}

TDM_UserForm* TDM_ClientForm::module(const QString& name) const
{
    for (TDM_UserForm* m : m_modules) {
        if (m->objectName() == name) {
            return m;
        }
    }
    return nullptr;
}

bool TDM_ClientForm::LoadServerParams()
{
    QString text;
    // The members below change only after the text has been fetched and parsed, so a failure
    // leaves them as they were.
    try {
        text = service().getParam();
    } catch (...) {
        KestrelApplication::showException(std::current_exception());
        return false;
    }
    const ServerParams params = ServerParams::parse(text, RunMode, DbKind);
    if (!params.ok) {
        ClientDialogs::ErrorDialog(params.error);
        return false;
    }
    DbKind = params.dbKind;
    ClientType = params.clientType;
    FinanceLinkKind = params.financeLinkKind;
    // The one place telephony is decided: the local run mode has no application server
    // to carry calls, whatever its parameter string says.
    TelephonyOn = params.telephonyOn && RunMode != RunModeLocal;
    return true;
}

void TDM_ClientForm::ApplyUIStyle(int uiType, bool fromDialog)
{
    if (!m_uiStyle) {
        m_uiStyle = new UiStyleManager(nullptr, this);
    }
    m_uiStyle->setThemeFile(ThemeFileName);
    // Compared with the style after the call, so the choice is saved only when the dialog really
    // changed it. Applying the style at start-up writes nothing.
    const auto before = m_uiStyle->current();
    m_uiStyle->ApplyUIStyle(uiType, false);
    if (fromDialog && before != m_uiStyle->current()) {
        UserSettings.setIntValue(UserInterfaceSettings::loginSection(), QStringLiteral("UIType"),
                                 uiType);
        QString error;
        if (!UserSettings.save(&error)) {
            ClientDialogs::ErrorDialog(error);
        }
    }
}

void TDM_ClientForm::DataModuleDestroy()
{
    // The timers stop first, so no refresh starts during the clean-up.
    m_timer1.stop();
    m_timer2.stop();
    // TempDir is empty when start-up did not get that far; then there is no folder of ours to
    // clear.
    if (!TempDir.isEmpty()) {
        try {
            ClientTempDir::ClearTempDir(TempDir);
        } catch (...) {
            ClientDialogs::ErrorDialog(QStringLiteral("释放资源时出错：") +
                                       ClientError::textOf(std::current_exception()));
        }
    }
}

void TDM_ClientForm::SetLoginState(const QString& userId, const QString& userName,
                                   const QString& sex, const QString& departmentId,
                                   const QString& rightGroupId)
{
    CurrentUserID = userId;
    CurrentUserName = userName;
    CurrentUserSex = sex;
    CurrentDepartmentID = departmentId;
    CurrentRightGroupID = rightGroupId;
    // From here on OpenRightDataSets also loads the user register in the networked mode.
    Tag = 1;
    // Has to follow the assignments above, because it passes their values to the service.
    updateSession();
    // The group rows of the previous user no longer apply.
    if (TDM_UserForm* base = baseData()) {
        if (DataSet* groupEx = base->dataSet(QStringLiteral("pmx_Right_GroupEx"))) {
            groupEx->close();
        }
    }
}

void TDM_ClientForm::ServerLogin(const QString& password)
{
    // Logs in as the user set by SetLoginState, so that call comes first. In the local mode
    // nothing is checked here.
    if (RunMode != RunModeLocal) {
        service().login(CurrentUserName, OwnExtension, CurrentUserID, password);
    }
}

void TDM_ClientForm::updateSession()
{
    if (m_service) {
        m_service->setSession(
            {CurrentUserID, CurrentUserName, CurrentRightGroupID, CurrentDepartmentID});
    }
}

DataService& TDM_ClientForm::service() const
{
    if (!m_service) {
        // Thrown before a service exists and after ReleaseDataService, so callers need no null
        // test of their own.
        throw ClientError(QStringLiteral("尚未连接数据服务！"));
    }
    return *m_service;
}

// --- data operations ------------------------------------------------------------------

void TDM_ClientForm::OpenNamedQuery(DataSet& dataSet, const QString& queryName,
                                    const QString& condFields, const QVariantList& condValues)
{
    OpenNamedQueryEx(dataSet, queryName, condFields, condValues, QString(), QVariantList());
}

void TDM_ClientForm::OpenNamedQueryWithParams(DataSet& dataSet, const QString& queryName,
                                              const QString& paramNames,
                                              const QVariantList& paramValues)
{
    OpenNamedQueryEx(dataSet, queryName, QString(), QVariantList(), paramNames, paramValues);
}

void TDM_ClientForm::OpenNamedQueryEx(DataSet& dataSet, const QString& queryName,
                                      const QString& condFields, const QVariantList& condValues,
                                      const QString& paramNames, const QVariantList& paramValues)
{
    // Names come as one comma-separated text and values as a list, matched by position: two names
    // need two values.
    NamedQueryRequest request{queryName, condFields, condValues, paramNames, paramValues};
    // "No condition" is an empty list with one Null value; both spellings mean the same.
    if (request.condFields.isEmpty()) {
        request.condValues.clear();
    }
    if (request.paramNames.isEmpty()) {
        request.paramValues.clear();
    }
    service().openNamedQuery(dataSet, request);
}

void TDM_ClientForm::ReopenDataSet(DataSet& dataSet)
{
    service().reopenDataSet(dataSet);
}

void TDM_ClientForm::OpenDataSetForUser(DataSet& dataSet, bool forUser)
{
    // An open data set keeps its rows, whichever user they were loaded for; close it first to load
    // it differently.
    if (dataSet.isActive()) {
        return;
    }
    if (forUser) {
        // The object name serves as the query name, so the data set must be named after its query.
        OpenNamedQuery(dataSet, dataSet.objectName(), QStringLiteral("User_Sale_Man_ID"),
                       {CurrentUserID});
    } else {
        OpenNamedQuery(dataSet, dataSet.objectName());
    }
}

bool TDM_ClientForm::ApplyUpdates(const QString& tableNames, const QString& keyFields,
                                  const QList<DataSet*>& dataSets)
{
    // The same save in three forms: this one shows the error, ApplyUpdatesQuiet returns it and
    // SaveUpdates throws it.
    const QString error = ApplyUpdatesQuiet(tableNames, keyFields, dataSets);
    if (!error.isEmpty()) {
        ClientDialogs::ErrorDialog(error);
    }
    return error.isEmpty();
}

QString TDM_ClientForm::ApplyUpdatesQuiet(const QString& tableNames, const QString& keyFields,
                                          const QList<DataSet*>& dataSets)
{
    // Tested before anything is sent, so too long a list saves nothing at all.
    if (dataSets.size() > kMaxDataSets) {
        return QStringLiteral("一次最多只能保存%1个数据集的修改！").arg(kMaxDataSets);
    }
    QList<std::optional<DataDelta>> deltas;
    try {
        for (DataSet* dataSet : dataSets) {
            if (!dataSet || !dataSet->isActive()) {
                // A closed or missing data set still takes a place, because deltas belong to the
                // table and key names by position. If the second of three is closed, the third
                // delta must stay third.
                deltas.append(std::nullopt);
                continue;
            }
            dataSet->checkBrowseMode();
            deltas.append(dataSet->hasChanges() ? std::optional<DataDelta>(dataSet->delta())
                                                : std::nullopt);
        }
        // One call carries all the deltas. If it throws, none of the change logs is merged below.
        service().applyDeltas(tableNames, keyFields, deltas);
    } catch (...) {
        // The change logs stay as they are: the user can correct and save again.
        const QString text = ClientError::textOf(std::current_exception());
        // An empty text means success to the callers, so an error without a text needs words of
        // its own.
        return text.isEmpty() ? QStringLiteral("未知错误") : text;
    }
    // The service has accepted the changes; merging the logs keeps the next save from sending them
    // again.
    for (DataSet* dataSet : dataSets) {
        if (dataSet && dataSet->isActive()) {
            dataSet->mergeChangeLog();
        }
    }
    return {};
}

void TDM_ClientForm::SaveUpdates(const QString& tableNames, const QString& keyFields,
                                 const QList<DataSet*>& dataSets)
{
    const QString error = ApplyUpdatesQuiet(tableNames, keyFields, dataSets);
    if (!error.isEmpty()) {
        throw ClientError(error);
    }
}

bool TDM_ClientForm::ApplyDelta(const QString& tableNames, const QString& keyFields,
                                const QList<std::optional<DataDelta>>& deltas)
{
    try {
        // Works on finished deltas and touches no data set, so the caller has to reload or remove
        // the rows on display itself.
        service().applyDeltas(tableNames, keyFields, deltas);
    } catch (...) {
        ClientDialogs::ErrorDialog(ClientError::textOf(std::current_exception()));
        return false;
    }
    return true;
}

bool TDM_ClientForm::DeleteRowsByKey(const QStringList& tableGroups, const QStringList& keyFields,
                                     const QStringList& keyValues)
{
    DeleteDeltas built;
    try {
        // If this throws, nothing has been sent yet. The table names, key fields and deltas it
        // builds belong together and are passed on as they are.
        built = DeleteDeltas::BuildDeleteDeltas(tableGroups, keyFields, keyValues);
    } catch (...) {
        ClientDialogs::ErrorDialog(ClientError::textOf(std::current_exception()));
        return false;
    }
    return ApplyDelta(built.tableNames, built.keyFields, built.deltas);
}

bool TDM_ClientForm::DeleteTreeBranch(const QString& key, const QString& keyField,
                                      DataSet& itemDataSet, DataSet& treeDataSet,
                                      const QString& itemKeyField, const QString& itemTreeField,
                                      const QString& itemTable, const QString& treeTable,
                                      const QString& parentField)
{
    try {
        // Unfiltered copies: rows hidden by a window's filter go as well.
        DataSet tree;
        // Rows are deleted in the copies and copied back only after the service has accepted the
        // change, so a refusal leaves the caller's data sets as they were.
        tree.copyFrom(treeDataSet);
        DataSet items;
        items.copyFrom(itemDataSet);
        QList<TreeRow> treeRows;
        const int keyCol = tree.indexOf(keyField);
        const int parentCol = tree.indexOf(parentField);
        for (int row = 0; row < tree.recordCount(); ++row) {
            treeRows.append({tree.textAt(row, keyCol), tree.textAt(row, parentCol), QString()});
        }
        QList<TreeItemRow> itemRows;
        // With the item data set closed the columns stay -1 and the loop below does not run, so
        // the plan is made without item rows.
        const int itemKeyCol = items.isActive() ? items.indexOf(itemKeyField) : -1;
        const int itemTreeCol = items.isActive() ? items.indexOf(itemTreeField) : -1;
        for (int row = 0; items.isActive() && row < items.recordCount(); ++row) {
            itemRows.append({items.textAt(row, itemKeyCol), items.textAt(row, itemTreeCol)});
        }
        const TreeBranchDeletion plan = TreeFill::planBranchDeletion(treeRows, itemRows, key);
        for (const QString& id : plan.itemKeys) {
            // locate moves to the row and tells whether it was found; a key without a row is
            // passed over.
            if (items.locate(itemKeyField, id)) {
                items.deleteRecord();
            }
        }
        for (const QString& id : plan.treeIds) {
            if (tree.locate(keyField, id)) {
                tree.deleteRecord();
            }
        }
        if (plan.itemsChanged()) {
            // The items before their folders: whose an item is may be found through its
            // folder, which must still be there when the item's delete is checked.
            service().applyDeltas(itemTable + QLatin1Char(',') + treeTable,
                                  itemKeyField + QLatin1Char(',') + keyField,
                                  {items.delta(), tree.delta()});
        } else {
            // Without item changes the table names, key fields and deltas shrink to one entry
            // each, because they correspond by position.
            service().applyDeltas(treeTable, keyField, {tree.delta()});
        }
        // Reached only when applyDeltas did not throw. The items are copied back only if they took
        // part in the save.
        treeDataSet.copyFrom(tree, false);
        if (plan.itemsChanged()) {
            itemDataSet.copyFrom(items, false);
        }
    } catch (...) {
        ClientDialogs::ErrorDialog(ClientError::textOf(std::current_exception()));
        return false;
    }
    return true;
}

SmsService& TDM_ClientForm::smsService()
{
    if (!m_sms) {
        // Made on first use with the address the settings hold at that time; a later change of the
        // setting does not reach this object.
        m_sms = new SmsService(
            QUrl(ClientSettings.value(ClientConnectionSettings::section(), smsAddressKey())
                     .trimmed()),
            this);
        // The account's password stays with the data side, which makes the posts.
        m_sms->setRelay([this](const QString& page, const QByteArray& fields) {
            // Given before each post, so that a data service put in later has the address as well.
            service().setSmsServiceAddress(m_sms->baseAddress());
            return service().smsPost(page, fields);
        });
    }
    return *m_sms;
}

QDateTime TDM_ClientForm::GetServerTime()
{
    return service().getDateTime();
}

int TDM_ClientForm::CheckExists(const QString& mainKey, const QString& mainKeyValue,
                                const QString& tableName, const QString& fieldsName,
                                const QVariantList& values)
{
    return service().isExist(mainKey, mainKeyValue, tableName, fieldsName, values);
}

QString TDM_ClientForm::FindSimilarNames(const QString& findName, const QString& tableName,
                                         const QString& fieldName)
{
    return service().getLikeName(findName, tableName, fieldName);
}

void TDM_ClientForm::SendUserMessage(const QString& type, const QString& sender,
                                     const QString& text, const QString& recipients)
{
    // Without a server there are no other clients to tell, so this returns quietly. m_service is
    // tested directly because service() would throw.
    if (RunMode == RunModeLocal || !m_service || m_service->isLocal()) {
        return;
    }
    m_service->sendMsg(kestrel::TCommBlock{type, sender, text, recipients}.encode());
}

QString TDM_ClientForm::NewGuid()
{
    // Gives 36 characters: hex groups of 8, 4, 4, 4 and 12 joined by hyphens, in capitals and
    // without braces.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

bool TDM_ClientForm::IsRecordReviewed(const QString& tableName, const QString& condFields,
                                      const QVariantList& condValues)
{
    // The table name goes into the query text as it stands.
    if (!kestrel::QueryValue::isPlainIdentifier(tableName.trimmed())) {
        throw ClientError(QStringLiteral("无效的表名：") + tableName);
    }
    // One data set serves all these checks, so it is opened for a single question and closed again
    // before returning.
    DataSet* reviewed =
        module(QStringLiteral("DM_GoodsForm"))->addDataSet(QStringLiteral("pmx_IsReView"));
    OpenNamedQueryEx(*reviewed, QStringLiteral("pmx_IsReView"), condFields, condValues,
                     QStringLiteral("&TableName"), {tableName.trimmed()});
    bool result = false;
    if (reviewed->isActive() && !reviewed->isEmpty()) {
        reviewed->first();
        // A number above 0 means reviewed; 0, an empty value or no row at all gives false.
        result = reviewed->value(u"ReViewed").toDouble() > 0;
    }
    reviewed->close();
    return result;
}

QStringList TDM_ClientForm::lookupDataSetNames()
{
    // Each name is both the object name of a data set and the named query that fills it, so both
    // sides must keep the same spelling.
    QStringList names{"pmx_Cust_Rate",
                      "pmx_Cust_Habit",
                      "pmx_Cust_Type",
                      "pmx_Cust_Source",
                      "pmx_Cust_Trade",
                      "pmx_Cust_Region",
                      "pmx_Cust_Credit",
                      "pmx_Cust_FashNature",
                      "pmx_Cust_Fashion",
                      "pmx_Sale_Return_Goods_Reason",
                      "pmx_Cust_Service_State",
                      "pmx_Cust_Service_Class",
                      "pmx_Cust_StopReason",
                      "pmx_Competitor_Level",
                      "pmx_Competitor_Kind",
                      "pmx_Competitor_Celebrity",
                      "pmx_Competitor_Force",
                      "pmx_Competitor_Agent_Ability",
                      "pmx_Competitor_Agent_Experience"};
    for (int i = 1; i <= 6; ++i) {
        names << QStringLiteral("pmx_Base_Cust_Select%1").arg(i);
    }
    names << "pmx_Competitor_SelectCustom1"
          << "pmx_Competitor_SelectCustom2"
          << "pmx_Cust_Contract_SelectCustom1"
          << "pmx_Cust_Contract_SelectCustom2"
          << "pmx_Cust_Bond_Man_SelectCustom1"
          << "pmx_Cust_Bond_Man_SelectCustom2"
          << "pmx_Cust_ReVisit_Type";
    for (int i = 1; i <= 12; ++i) {
        names << QStringLiteral("pmx_Cust_ReVisit_Select%1").arg(i);
    }
    names << "pmx_User_Func"
          << "pmx_Cust_Keep_Select1"
          << "pmx_Cust_Keep_Select2"
          << "pmx_Cust_SaleWren_Select"
          << "pmx_Cust_Service_Select1"
          << "pmx_Cust_Service_Select2"
          << "pmx_Cust_SaleWren_Rate"
          << "pmx_Cust_SaleWren_State"
          << "pmx_Base_OrderPrefix"
          << "pmx_Plan_WorkPlan_Class"
          << "pmx_Plan_WorkReport_Class"
          << "pmx_Cust_Service_Source"
          << "pmx_Cust_Expenses_Type"
          << "pmx_Cust_Contract_Type"
          << "pmx_Cust_Area"
          << "pmx_Cust_Area1";
    return names;
}

void TDM_ClientForm::OpenLookupDataSets()
{
    TDM_UserForm* base = baseData();
    for (const QString& name : lookupDataSetNames()) {
        DataSet* dataSet = base->addDataSet(name);
        // Open lists are skipped. If a query throws, the lists opened so far stay open and the
        // next call carries on with the closed ones.
        if (!dataSet->isActive()) {
            OpenNamedQuery(*dataSet, name);
        }
    }
}

// --- refresh and notify --------------------------------------------------------------

void TDM_ClientForm::refreshAndNotify(const QList<QPair<QString, QString>>& dataSets,
                                      const QString& formName, const QString& messageText)
{
    for (const auto& [moduleName, name] : dataSets) {
        for (TDM_UserForm* m : m_modules) {
            // An empty module name matches every module.
            if (!moduleName.isEmpty() && m->objectName() != moduleName) {
                continue;
            }
            DataSet* dataSet = m->dataSet(name);
            // Closed data sets are left alone, as they get current rows when they are opened.
            if (dataSet && dataSet->isActive()) {
                // Reopened without asking isBusy, so callers must have finished with their own
                // edits before.
                ReopenDataSet(*dataSet);
            }
        }
    }
    if (!formName.isEmpty()) {
        emit windowReloadRequested(formName);
    }
    if (RunMode != RunModeLocal) {
        // The receivers put the text of a type 77 message into their RefreshQueue, so messageText
        // has to be a comma-separated list of data set names.
        SendUserMessage(QStringLiteral("77"), CurrentUserID, messageText, OnlineUserList);
    }
}

void TDM_ClientForm::RefreshSalesOrdersAndNotify()
{
    const QString cust = QStringLiteral("DM_CustManageForm");
    const QString office = QStringLiteral("DM_MyOfficeForm");
    // The message text repeats the names of this list without their modules. A name added to one
    // must be added to the other, or this client and the others would reload different data. The
    // same holds for the functions below.
    refreshAndNotify({{cust, "pmx_Sale_Order"},
                      {cust, "pmx_Sale_Order_Detail"},
                      {cust, "pmx_Sale_Order_Files"},
                      {cust, "pmx_Sale_Gathering"},
                      {cust, "pmx_Sale_OrderQuery"},
                      {office, "pmx_review_sale"},
                      {office, "pmx_review_Sale_Gathering"}},
                     QStringLiteral("GoodsSalesMangerForm"),
                     QStringLiteral("pmx_Sale_Gathering,pmx_Sale_Order,pmx_Sale_Order_Detail,"
                                    "pmx_Sale_Order_Files,pmx_Sale_OrderQuery,pmx_review_sale,"
                                    "pmx_review_Sale_Gathering"));
}

void TDM_ClientForm::RefreshStockOrdersAndNotify()
{
    const QString cust = QStringLiteral("DM_CustManageForm");
    const QString office = QStringLiteral("DM_MyOfficeForm");
    refreshAndNotify({{cust, "pmx_Stock_Order"},
                      {cust, "pmx_Stock_Order_Detail"},
                      {cust, "pmx_Stock_Order_Files"},
                      {cust, "pmx_Stock_Gathering"},
                      {cust, "pmx_Stock_OrderQuery"},
                      {office, "pmx_review_Stock"},
                      {office, "pmx_review_Stock_Gathering"}},
                     QStringLiteral("GoodsStocksMangerForm"),
                     QStringLiteral("pmx_Stock_Order,pmx_Stock_Order_Detail,pmx_Stock_Order_Files,"
                                    "pmx_Stock_Gathering,pmx_Stock_OrderQuery,pmx_review_Stock,"
                                    "pmx_review_Stock_Gathering"));
}

void TDM_ClientForm::RefreshExpensesAndNotify()
{
    const QString cust = QStringLiteral("DM_CustManageForm");
    refreshAndNotify({{cust, "pmx_Cust_Expenses"}, {cust, "pmx_Cust_Expenses_Detail"}},
                     QStringLiteral("CustManageForm"),
                     QStringLiteral("pmx_Cust_Expenses,pmx_Cust_Expenses_Detail"));
}

void TDM_ClientForm::RefreshProductsAndNotify()
{
    const QString goods = QStringLiteral("DM_GoodsForm");
    // No window name is given, so the data sets are reloaded but windowReloadRequested is not
    // sent.
    refreshAndNotify(
        {{goods, "pmx_Product_Type"}, {goods, "pmx_Product"}, {goods, "pmx_Product_ChangeStorage"}},
        QString(), QStringLiteral("pmx_Product_Type,pmx_Product,pmx_Product_ChangeStorage"));
}

void TDM_ClientForm::RefreshSaleGatheringsAndNotify()
{
    refreshAndNotify({{QStringLiteral("DM_CustManageForm"), "pmx_Sale_Gathering"},
                      {QStringLiteral("DM_MyOfficeForm"), "pmx_review_Sale_Gathering"}},
                     QString(), QStringLiteral("pmx_Sale_Gathering,pmx_review_Sale_Gathering"));
}

void TDM_ClientForm::RefreshStockGatheringsAndNotify()
{
    // These two live wherever a module holds them.
    refreshAndNotify(
        {{QString(), "pmx_Stock_Gathering"}, {QString(), "pmx_review_Stock_Gathering"}}, QString(),
        QStringLiteral("pmx_Stock_Gathering,pmx_review_Stock_Gathering"));
}

bool TDM_ClientForm::isBusy(const DataSet& dataSet) const
{
    // Reopening would throw away a row being edited as well as changes not yet saved, so both
    // count as busy.
    return dataSet.editInProgress() || dataSet.hasChanges();
}

void TDM_ClientForm::Timer2Timer()
{
    // Handles one message per tick. A tick that arrives while a refresh is running finds
    // RefreshIdle false and does nothing.
    if (RefreshIdle && !RefreshQueue.isEmpty()) {
        RefreshDataSetsOfMessage(RefreshQueue.first());
    }
}

void TDM_ClientForm::RefreshDataSetsOfMessage(const QString& entry)
{
    RefreshScope scope(*this, m_startupDone);
    // An entry such as "pmx_Product_Type, pmx_Product" gives two names; blanks around them and
    // empty parts are ignored.
    for (const QString& name : entry.split(QLatin1Char(','))) {
        if (!name.trimmed().isEmpty()) {
            RefreshDataSetByName(name.trimmed());
        }
    }
    // Only a message whose names were all handled leaves the queue; a failed reload is
    // tried again on a later tick.
    RefreshQueue.removeOne(entry);
}

void TDM_ClientForm::RefreshDataSetByName(const QString& name)
{
    for (TDM_UserForm* m : m_modules) {
        DataSet* dataSet = m->dataSet(name);
        if (!dataSet) {
            continue;
        }
        if (!dataSet->isActive()) {
            return;
        }
        if (isBusy(*dataSet)) {
            // A busy data set waits for Timer1Timer, so the message itself can count as handled.
            // The test keeps the set from being listed twice when several messages name it.
            if (!DeferredDataSets.contains(QPointer<DataSet>(dataSet))) {
                DeferredDataSets.append(dataSet);
            }
            continue;
        }
        ReopenDataSet(*dataSet);
        // Sent after the reload, so listeners find the new rows.
        emit dataSetReloaded(name);
    }
}

void TDM_ClientForm::Timer1Timer()
{
    RefreshScope scope(*this, true);
    // The loop walks a copy because it removes entries from DeferredDataSets.
    const QList<QPointer<DataSet>> waiting = DeferredDataSets;
    // Drops entries whose data set has been destroyed, which turns a QPointer to null. The copy
    // can still hold such nulls, hence the test in the loop.
    DeferredDataSets.removeAll(QPointer<DataSet>());
    for (const QPointer<DataSet>& dataSet : waiting) {
        if (!dataSet || isBusy(*dataSet)) {
            continue;
        }
        // A data set closed in the meantime needs no reload, but it leaves the list and its
        // listeners are still told.
        if (dataSet->isActive()) {
            ReopenDataSet(*dataSet);
        }
        // Comes after the reload, so a data set whose reload throws stays listed for the next
        // tick.
        DeferredDataSets.removeAll(dataSet);
        emit dataSetReloaded(dataSet->objectName());
    }
}

void TDM_ClientForm::HandleOnlineUsersMessage(const QString& recipients)
{
    // The text is kept as it came, because refreshAndNotify sends it back as the recipients;
    // listeners get it split into a list.
    OnlineUserList = recipients;
    emit onlineUsersChanged(kestrel::TCommBlock{{}, {}, {}, recipients}.recipientList());
}

void TDM_ClientForm::HandleUserMessage(int type, const QString& sender, const QString& text,
                                       const QString& recipients)
{
    Q_UNUSED(recipients);
    if (type != 77 && type != 78 && type != 79) {
        return;
    }
    if (sender == CurrentUserID) {
        return; // our own message came back (a namesake's is not ours)
    }
    switch (type) {
    case 77:
        if (!RefreshQueue.join(QString()).contains(text)) {
            // Only queued here. The reload happens on a tick of Timer2Timer, so taking in a
            // message does not wait for it.
            RefreshQueue.append(text);
        }
        break;
    case 78:
        emit planNoticeArrived(text);
        break;
    case 79:
        // Announcements are reloaded at once instead of queued, so the rows are current when
        // announcementArrived is sent.
        if (TDM_UserForm* tools = module(QStringLiteral("DM_ToolsForm"))) {
            for (const char* name : {"pmx_Affiche", "pmx_Affiche_ReaderList"}) {
                DataSet* dataSet = tools->dataSet(QLatin1String(name));
                if (dataSet && dataSet->isActive()) {
                    ReopenDataSet(*dataSet);
                }
            }
        }
        emit announcementArrived(text);
        break;
    default:
        break;
    }
}

// --- rights ----------------------------------------------------------------------------

void TDM_ClientForm::OpenRightDataSets()
{
    TDM_UserForm* base = baseData();
    for (const char* name : {"pmx_Right_UserRight", "pmx_Right_Module", "pmx_Right_Group",
                             "pmx_Right_Class", "pmx_Right_QueryRight"}) {
        DataSet* dataSet = base->addDataSet(QLatin1String(name));
        // Opened without asking isActive, so each call loads the rights anew.
        OpenNamedQuery(*dataSet, QLatin1String(name));
    }
    // The user register holds personal data, which the server hands out only after a
    // login: in the networked mode the login opens it.
    DataSet* users = base->addDataSet(QStringLiteral("pmx_User_Sale_Man"));
    if (RunMode == RunModeLocal || Tag == 1) {
        OpenNamedQuery(*users, users->objectName());
    }
    // Created but left closed: its rows depend on the rights group, which the opener in
    // rightsModel supplies.
    base->addDataSet(QStringLiteral("pmx_Right_GroupEx"));
}

RightsModel TDM_ClientForm::rightsModel()
{
    TDM_UserForm* base = baseData();
    // Made anew for each call; the rows themselves stay in the base module's data sets.
    RightsModel model({base->addDataSet(QStringLiteral("pmx_Right_UserRight")),
                       base->addDataSet(QStringLiteral("pmx_Right_Class")),
                       base->addDataSet(QStringLiteral("pmx_Right_GroupEx")),
                       base->addDataSet(QStringLiteral("pmx_Right_QueryRight"))});
    // CurrentRightGroupID is read when the opener runs, not when it is set, so it is the group of
    // the user logged in by then.
    model.setGroupExOpener([this](DataSet& groupEx) {
        OpenNamedQuery(groupEx, QStringLiteral("pmx_Right_GroupEx"),
                       QStringLiteral("Right_Module_ID"), {CurrentRightGroupID});
    });
    model.setRightClassOpener(
        [this](DataSet& classes) { OpenNamedQuery(classes, QStringLiteral("pmx_Right_Class")); });
    return model;
}

bool TDM_ClientForm::UserHasRight(const QString& userId, const QString& rightClassName, int kind,
                                  int action)
{
    return rightsModel().UserHasRight(userId, rightClassName, kind, action);
}

bool TDM_ClientForm::GroupHasRight(const QString& groupId, const QString& rightClassName, int kind,
                                   int action, DataSet& groupRights)
{
    return rightsModel().GroupHasRight(groupId, rightClassName, kind, action, groupRights);
}

void TDM_ClientForm::FilterByRightModule(const QString& groupId, DataSet& dataSet)
{
    RightsModel::FilterByRightModule(groupId, dataSet);
}

QString TDM_ClientForm::GetQueryRightUserList(const QString& userId)
{
    return rightsModel().GetQueryRightUserList(CurrentUserID, userId);
}

// --- captions and document numbers ----------------------------------------------------

void TDM_ClientForm::loadCaptions(DataSet& raw, DataSet& captions, const QString& query,
                                  const QString& nameField, const QString& captionField)
{
    // raw keeps the rows of the query and captions gets the one-row form. If the query throws, the
    // previous captions remain.
    OpenNamedQuery(raw, query);
    CustomCaptions::Build(CustomCaptions::entriesFrom(raw, nameField, captionField), captions);
}

void TDM_ClientForm::LoadFieldCaptions()
{
    loadCaptions(*m_clientDataSet1, *m_customFieldName, QStringLiteral("CustomFieldName"),
                 QStringLiteral("DB_Info_FieldName"), QStringLiteral("DB_Info_CurrentCaption"));
}

void TDM_ClientForm::LoadTableCaptions()
{
    loadCaptions(*m_clientDataSet2, *m_customTableName, QStringLiteral("CustomTableName"),
                 QStringLiteral("DB_Info_TableName"), QStringLiteral("DB_Info_TableCurCaption"));
}

QString TDM_ClientForm::fieldCaption(const QString& fieldName) const
{
    // Field captions come first, then table captions, then the name itself. A caption found empty
    // is returned empty and does not fall through.
    if (const std::optional<QString> field = CustomCaptions::find(*m_customFieldName, fieldName)) {
        return *field;
    }
    return CustomCaptions::caption(*m_customTableName, fieldName, fieldName);
}

QString TDM_ClientForm::NewDocumentNumber(DataSet& maxDataSet, const QString& numberField,
                                          const QString& prefixName)
{
    // The number is built from the prefix row of the document kind and the last number in use.
    // maxDataSet has to be named after the query that finds that number.
    DataSet* prefixes = baseData()->addDataSet(QStringLiteral("pmx_Base_OrderPrefix"));
    if (!prefixes->isActive()) {
        OpenNamedQuery(*prefixes, QStringLiteral("pmx_Base_OrderPrefix"));
    }
    // A closed prefix list and an unknown kind both give -1 and end in the error below.
    const int row = prefixes->isActive()
                        ? prefixes->findRow({QStringLiteral("Base_OrderPrefixName")}, {prefixName})
                        : -1;
    if (row < 0) {
        throw ClientError(DocumentNumber::unknownKindText(fieldCaption(numberField)));
    }
    const QString prefix = prefixes->textAt(row, prefixes->indexOf(u"Base_OrderPrefixCurrentText"));
    const int length = prefixes->valueAt(row, prefixes->indexOf(u"Base_OrderPrefixLength")).toInt();
    OpenNamedQuery(maxDataSet, maxDataSet.objectName(), numberField + QLatin1Char('%'), {prefix});
    // Stays empty when the query finds no number for this prefix; DocumentNumber::Next then has no
    // predecessor to go by.
    QString last;
    if (maxDataSet.isActive() && !maxDataSet.isEmpty()) {
        last = maxDataSet.textAt(0, maxDataSet.indexOf(numberField));
    }
    const DocumentNumber::Result next = DocumentNumber::Next(prefix, length, last);
    if (!next.ok) {
        // Thrown and not returned, so that an error text cannot be taken for a number.
        throw ClientError(next.error);
    }
    return next.number;
}

// --- local database ---------------------------------------------------------------

bool TDM_ClientForm::BackupDatabase(const QString& fileName, QString* error)
{
    // This text stands when the service is not local or the program is built without local data;
    // the backup gets the same variable for its own reason.
    QString message = QStringLiteral("只有本地运行方式才能在客户端备份数据库！");
#ifdef KESTREL_HAVE_LOCAL_DATA
    // A null service fails the cast as well, so it needs no test of its own.
    if (auto* local = dynamic_cast<LocalDataService*>(m_service.get())) {
        if (local->backupDatabase(fileName, &message)) {
            return true;
        }
    }
#endif
    Q_UNUSED(fileName);
    // With error given, showing the text is left to the caller; otherwise a dialog shows it here.
    if (error) {
        *error = message;
    } else {
        ClientDialogs::ErrorDialog(message);
    }
    return false;
}

bool TDM_ClientForm::RestoreDatabase(const QString& fileName, QString* error)
{
    QString message = QStringLiteral("只有本地运行方式才能在客户端恢复数据库！");
#ifdef KESTREL_HAVE_LOCAL_DATA
    // As in BackupDatabase, a missing or networked service skips this block and leaves the text
    // above as the answer.
    if (auto* local = dynamic_cast<LocalDataService*>(m_service.get())) {
        if (local->restoreDatabase(fileName, &message)) {
            return true;
        }
    }
#endif
    Q_UNUSED(fileName);
    if (error) {
        *error = message;
    } else {
        ClientDialogs::ErrorDialog(message);
    }
    return false;
}

void TDM_ClientForm::CloseLocalConnection()
{
#ifdef KESTREL_HAVE_LOCAL_DATA
    // Does nothing for a networked or missing service.
    if (auto* local = dynamic_cast<LocalDataService*>(m_service.get())) {
        local->closeConnection();
    }
#endif
}

// --- telephony ----------------------------------------------------------------------------

QString TDM_ClientForm::TelephonyServer() const
{
    return ClientConnectionSettings::read(ClientSettings).server.trimmed();
}

bool TDM_ClientForm::SendTelephonyDatagram(const QByteArray& datagram)
{
    if (!m_udpClient)
        m_udpClient = new QUdpSocket(this);
    OutBuffer = datagram;
    QHostAddress to(TelephonyServer());
    // The address is null when the setting holds a host name and not a numeric address. The lookup
    // then blocks until it has an answer, and the first address found is used.
    if (to.isNull()) {
        const QHostInfo info = QHostInfo::fromName(TelephonyServer());
        if (info.addresses().isEmpty()) {
            qCWarning(lcClientData).noquote()
                << "telephony server" << TelephonyServer() << "not found";
            return false;
        }
        to = info.addresses().first();
    }
    // writeDatagram returns -1 on failure. UDP gives no receipt, so true tells only that the
    // datagram was sent, not that it arrived.
    if (m_udpClient->writeDatagram(OutBuffer, to, CommandPort) != OutBuffer.size()) {
        qCWarning(lcClientData).noquote()
            << "telephony datagram not sent:" << m_udpClient->errorString();
        return false;
    }
    return true;
}

TActiveRecordClient& TDM_ClientForm::RecordClient()
{
    // Made on first use and then kept, so all callers share one client and its state; this form is
    // its parent and deletes it.
    if (!m_recordClient)
        m_recordClient = new TActiveRecordClient(this);
    return *m_recordClient;
}
