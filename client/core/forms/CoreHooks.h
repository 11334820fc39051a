#pragma once

#include <QString>

#include <functional>
#include <memory>

class QWidget;
class TDM_ClientForm;

// What a re-login needs of the main window while it rebuilds the data layer for the new
// user: everything that reads the old data layer stops and goes before it is freed, and
// starts again on the new one.
class ReloginHost
{
public:
    virtual ~ReloginHost() = default;
    // Minimises the application, stops the input hooks and clock timers, frees the child
    // windows.
    virtual void StopForRelogin() = 0;
    // Runs the window's start-up again on the new data layer, starts the timers, restores
    // the application.
    virtual void RestartAfterRelogin(TDM_ClientForm* client) = 0;
};

// Windows that one unit opens and another builds. The program registers them at start-up
// (RegisterCoreWindows), so that the units need not link in any particular order; a hook
// left empty means the window is not part of this build.
struct CoreHooks
{
    // The login window, at start-up (host null) or as a re-login from the main window. On a
    // re-login client is replaced by a new data layer. True when a user logged in.
    static inline std::function<bool(std::unique_ptr<TDM_ClientForm>& client, ReloginHost* host,
                                     QWidget* parent)>
        login;
    // The password dialog for an account, modal; action 0 asks for the old password first.
    static inline std::function<void(TDM_ClientForm& client, const QString& userId, int action,
                                     QWidget* parent)>
        changePassword;
};
