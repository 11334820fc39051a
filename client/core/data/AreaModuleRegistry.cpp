/*
 * Maps component names to factories in one process-wide table, which registration fills and
 * create() consults to build a module for a client.
 */
#include "AreaModuleRegistry.h"

#include "ClientDataLog.h"
#include "DM_Client.h"
#include "DM_User.h"

#include <QHash>

namespace {

QHash<QString, AreaModuleRegistry::Factory>& factories()
{
    // Built on first use, so a registration made during static initialisation still finds a ready
    // table.
    static QHash<QString, AreaModuleRegistry::Factory> registered;
    return registered;
}

} // namespace

void AreaModuleRegistry::registerModule(const QString& name, Factory factory)
{
    // Registering a name again replaces its factory, and an empty factory removes the entry, so
    // create() then returns null for it.
    if (factory) {
        factories().insert(name, std::move(factory));
    } else {
        factories().remove(name);
    }
}

void AreaModuleRegistry::unregisterModule(const QString& name)
{
    factories().remove(name);
}

bool AreaModuleRegistry::hasModule(const QString& name)
{
    return factories().contains(name);
}

TDM_UserForm* AreaModuleRegistry::create(const QString& name, TDM_ClientForm& client)
{
    const Factory factory = factories().value(name);
    // An unclaimed name is an ordinary case and returns null without a warning, unlike a factory
    // that makes nothing.
    if (!factory) {
        return nullptr;
    }
    TDM_UserForm* module = factory(client, &client);
    if (!module) {
        qCWarning(lcClientData) << "the registered class for" << name << "made no module";
        return nullptr;
    }
    // Windows find the module by this name, whatever the class chose.
    module->setObjectName(name);
    return module;
}

void AreaModuleRegistry::clear()
{
    factories().clear();
}
