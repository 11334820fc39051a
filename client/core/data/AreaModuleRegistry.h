#pragma once

#include <QString>

#include <functional>

class QObject;
class TDM_ClientForm;
class TDM_UserForm;

// The area data modules' classes, by component name. Each area registers its module class
// at start-up, before the central data module is created; TDM_ClientForm then creates the
// registered class for that name, in its usual order, and a plain TDM_UserForm for a name
// no area claims, so a build without an area still runs. The communication desk's module
// ("DM_ToolsForm") must derive from TDM_ToolsForm, which the core itself uses. A module
// class carries Q_OBJECT, so that TDM_ClientForm::findAreaModule can tell it apart.
class AreaModuleRegistry
{
public:
    // Creates the module for client with the given parent (client itself). The registry
    // names it.
    using Factory = std::function<TDM_UserForm*(TDM_ClientForm& client, QObject* parent)>;

    static void registerModule(const QString& name, Factory factory);
    // The usual case: a module class with the constructor (TDM_ClientForm&, QObject* parent).
    template <typename Module>
    static void registerModule(const QString& name)
    {
        registerModule(name, [](TDM_ClientForm& client, QObject* parent) -> TDM_UserForm* {
            return new Module(client, parent);
        });
    }
    static void unregisterModule(const QString& name);
    static bool hasModule(const QString& name);
    // The module for name, created under client: the registered class, else null.
    static TDM_UserForm* create(const QString& name, TDM_ClientForm& client);

    // Forgets every registration (tests).
    static void clear();
};
