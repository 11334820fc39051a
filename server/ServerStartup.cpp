#include "ServerStartup.h"

#include "ServerLog.h"

#include <QDir>

namespace kestrel {

const QString ServerStartup::kMainConnection = QStringLiteral("kestrel-server-main");
const QString ServerStartup::kDatabaseFailed =
    QStringLiteral("连接数据库失败,请使用数据库配置工具重新检查！");

ServerStartup::ServerStartup(QString programFolder) : m_folder(std::move(programFolder)) {}

ServerStartup::~ServerStartup()
{
    if (QSqlDatabase::contains(kMainConnection)) {
        QSqlDatabase::database(kMainConnection, false).close();
        QSqlDatabase::removeDatabase(kMainConnection);
    }
}

QSqlDatabase ServerStartup::mainDatabase() const
{
    return QSqlDatabase::database(kMainConnection, false);
}

bool ServerStartup::run(ActivityLog& log, QString* message)
{
    QString error;
    if (!m_settings.load(m_folder, &error)) {
        *message = QStringLiteral("无法读取服务器配置文件：%1").arg(error);
        return false;
    }
    m_telephony = telephony::readTelephonySettings(m_settings.config().keyValues());
    m_context.features = FeatureValues::from(m_settings, m_telephony.enabled);
    m_context.database = m_settings.database();

    QSqlDatabase db = m_settings.database().addConnection(kMainConnection);
    if (!OpenApplicationDatabase(db, &error)) {
        qCWarning(lcServer) << "main database:" << error;
        *message = kDatabaseFailed + QLatin1Char('\n') + error;
        return false;
    }

    QueryCatalogue catalogue(QueryCatalogue::TextChoice::Query);
    if (!catalogue.load(QDir(m_folder).filePath(QStringLiteral("ClientCtrl.dll")), &error)) {
        *message = QStringLiteral("无法读取查询目录 ClientCtrl.dll：%1").arg(error);
        return false;
    }
    m_context.catalogue = catalogue;

    if (!log.open(QDir(m_folder).filePath(QStringLiteral("ActiveLog.log")), &error)) {
        *message = QStringLiteral("无法打开 ActiveLog.log：%1").arg(error);
        return false;
    }
    log.note(QStringLiteral("数据库已连接，查询目录共 %1 个查询").arg(catalogue.size()));
    return true;
}

} // namespace kestrel
