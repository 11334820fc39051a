/*
 * Keeps the print template's path in a settings file picked by the run mode, so that reading and
 * writing meet at the same entry, and creates the folder the designer saves into when it is asked
 * for.
 */
#include "OrderPrintSetup.h"

#include "DM_Client.h"

#include <QDir>

namespace {

IniFile& settingsOf(TDM_ClientForm& client)
{
    return client.RunMode == RunModeLocal ? client.UserSettings : client.ClientSettings;
}

} // namespace

QString OrderPrintSetup::templatePath(TDM_ClientForm& client)
{
    return settingsOf(client).value(section(), key());
}

bool OrderPrintSetup::setTemplatePath(TDM_ClientForm& client, const QString& path, QString* error)
{
    IniFile& ini = settingsOf(client);
    ini.setValue(section(), key(), path);
    // With no file path the value stays in memory and counts as set.
    return ini.path().isEmpty() || ini.save(error);
}

QString OrderPrintSetup::saveFolder(TDM_ClientForm& client)
{
    const QString base = client.ProgramDir.isEmpty() ? QDir::currentPath() : client.ProgramDir;
    QDir dir(base);
    dir.mkpath(QStringLiteral("tmp"));
    return dir.filePath(QStringLiteral("tmp"));
}
