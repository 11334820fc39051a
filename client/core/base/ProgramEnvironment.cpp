/*
 * Switches off the web engine's sandbox for root through an environment variable, and loads Qt's
 * Chinese texts into the application. The variable has to be set before the engine starts, the
 * translator needs the existing application as its parent.
 */
#include "ProgramEnvironment.h"

#include "ClientCoreLog.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <unistd.h>

namespace {
constexpr char kSandboxSwitch[] = "QTWEBENGINE_DISABLE_SANDBOX";
}

bool ProgramEnvironment::sandboxNeedsSwitchingOff(bool runningAsRoot, bool alreadyOff)
{
    return runningAsRoot && !alreadyOff;
}

bool ProgramEnvironment::prepareWebEngine()
{
    // An unset or non-numeric variable reads as 0 and so counts as not switched off.
    const bool alreadyOff = qEnvironmentVariableIntValue(kSandboxSwitch) != 0;
    // The effective user id decides, so a program started with setuid root counts as root too.
    if (!sandboxNeedsSwitchingOff(::geteuid() == 0, alreadyOff)) {
        return false;
    }
    qputenv(kSandboxSwitch, "1");
    qCWarning(lcClientCore) << "running as root: the web views' sandbox is switched off";
    return true;
}

bool ProgramEnvironment::installQtTranslations(QCoreApplication& app)
{
    // qt_zh_CN gathers the catalogues of every Qt module installed beside it.
    auto* translator = new QTranslator(&app);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qt"),
                          QStringLiteral("_"), folder)) {
        qCWarning(lcClientCore).noquote() << "Qt's Chinese translations not found in" << folder;
        // Deleted here because the application would otherwise keep the unused translator until
        // exit.
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
