#pragma once

#include <QList>
#include <QString>

#include <functional>

class QWidget;
class TDM_ClientForm;

// Which navigation tags have a window in this build. A unit that builds a window registers
// an opener for its tag at start-up (RegisterCoreWindows and its like); the main window
// enables only the entries that have one, so an entry never opens a placeholder.
class WindowRegistry
{
public:
    // Creates the window (not shown) for the data layer, with the given parent.
    using Opener = std::function<QWidget*(TDM_ClientForm* client, QWidget* parent)>;

    static void registerWindow(int tag, Opener opener);
    // The usual case: a window class with the constructor (TDM_ClientForm*, QWidget*).
    template <typename Window>
    static void registerWindow(int tag)
    {
        registerWindow(tag, [](TDM_ClientForm* client, QWidget* parent) -> QWidget* {
            return new Window(client, parent);
        });
    }
    static void unregisterWindow(int tag);
    static bool hasWindow(int tag);
    static Opener opener(int tag);
    // Work the main window does while it starts for a user, after the splash shows
    // "正在载入...". The stage fixes the order whatever order the areas register in: the
    // office module's start-up notices come before the tools module's data; steps of one
    // stage run in the order registered. An error reaches the user after the window is
    // ready.
    enum class StartupStage
    {
        OfficeNotices,
        ToolsData,
    };
    using StartupStep = std::function<void(TDM_ClientForm& client)>;
    static void registerStartupStep(StartupStage stage, StartupStep step);
    // Every step, in the order they run.
    static QList<StartupStep> startupSteps();

    // Forgets every opener and step (tests).
    static void clear();
};
