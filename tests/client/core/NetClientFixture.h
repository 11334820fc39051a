#pragma once

// Networked client forms against an application server listening on 127.0.0.1.

#include <ClientConfig.h>
#include <DM_Client.h>
#include <DM_Server.h>

#include <QDebug>

#include <memory>

namespace netclient {

// Connects form to the server on 127.0.0.1:port and makes it the form's data service;
// false with the reason in error when no connection came up within five seconds.
inline bool connectTo(TDM_ClientForm& form, int port, QString* error)
{
    ClientConnectionSettings settings;
    settings.server = QStringLiteral("127.0.0.1");
    settings.port = port;
    std::unique_ptr<TDM_ServerForm> service =
        TDM_ServerForm::connectToServer(form, settings, error, 5000);
    if (!service)
        return false;
    form.useDataService(std::move(service));
    return true;
}

// A client form connected to the server on 127.0.0.1:port, not logged in; null (with a
// warning saying why) when it cannot connect.
inline std::unique_ptr<TDM_ClientForm> connectedClient(int port)
{
    auto form = std::make_unique<TDM_ClientForm>();
    QString error;
    if (!connectTo(*form, port, &error)) {
        qWarning() << "no connection:" << error;
        return nullptr;
    }
    return form;
}

} // namespace netclient
