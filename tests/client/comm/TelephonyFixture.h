#pragma once

// A client in the local run mode on a new SQLite database, logged in as the administrator,
// with the registries emptied: what the telephony dialogs' tests start from.
#include "UsersFixture.h"

#include <AreaModuleRegistry.h>
#include <AreaOpeners.h>
#include <SqliteDatabaseCreator.h>
#include <WindowRegistry.h>

#include <functional>
#include <memory>

class TelephonyFixture
{
public:
    // registerModules runs once the registries are empty, before the client is made.
    bool start(const std::function<void()>& registerModules = {})
    {
        WindowRegistry::clear();
        AreaModuleRegistry::clear();
        AreaOpeners::clear();
        if (registerModules)
            registerModules();
        dir = std::make_unique<QTemporaryDir>();
        QString error;
        if (!SqliteDatabaseCreator().create(dir->filePath("UserData.dll"), &error)) {
            qWarning() << error;
            return false;
        }
        client = usersfixture::localClient(*dir, QStringLiteral("系统管理员"), &connection);
        return client != nullptr;
    }

    void stop()
    {
        client.reset();
        QSqlDatabase::database(connection, false).close();
        QSqlDatabase::removeDatabase(connection);
        dir.reset();
        WindowRegistry::clear();
        AreaOpeners::clear();
    }

    QSqlDatabase db() const { return QSqlDatabase::database(connection, false); }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TDM_ClientForm> client;
    QString connection;
};
