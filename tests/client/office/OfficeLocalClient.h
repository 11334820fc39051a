#pragma once

// A local client on a fresh SQLite database with the office area registered, logged in as
// the administrator, with the sample users of UsersFixture.h; for the office tests.

#include "UsersFixture.h"

#include <AreaModuleRegistry.h>
#include <AreaOpeners.h>
#include <DM_Client.h>
#include <OfficeWindows.h>
#include <SqliteDatabaseCreator.h>
#include <WindowRegistry.h>

#include <QTemporaryDir>

#include <memory>

namespace officefixture {

inline void clearRegistries()
{
    WindowRegistry::clear();
    AreaModuleRegistry::clear();
    AreaOpeners::clear();
}

class LocalOffice
{
public:
    LocalOffice()
    {
        clearRegistries();
        RegisterOfficeWindows();
        QString error;
        if (!SqliteDatabaseCreator().create(dir.filePath(QStringLiteral("UserData.dll")), &error)) {
            qWarning() << error;
            return;
        }
        client = usersfixture::localClient(dir, QStringLiteral("系统管理员"), &m_connection);
        m_ok = client && usersfixture::addRows(db(), rows);
    }
    ~LocalOffice()
    {
        client.reset();
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
        clearRegistries();
    }
    LocalOffice(const LocalOffice&) = delete;
    LocalOffice& operator=(const LocalOffice&) = delete;

    bool ok() const { return m_ok; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_connection, false); }

    QTemporaryDir dir;
    std::unique_ptr<TDM_ClientForm> client;
    usersfixture::Rows rows;

private:
    QString m_connection;
    bool m_ok = false;
};

} // namespace officefixture
