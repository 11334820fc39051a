#pragma once

class QCoreApplication;

// What the program arranges around Qt itself: the web views' sandbox and Qt's own texts.
class ProgramEnvironment
{
public:
    // Before the application object exists. The web engine's sandbox refuses to start for
    // root and takes the whole program down with it, so for root alone it is switched off
    // (and logged); every other user keeps it. True when it was switched off.
    static bool prepareWebEngine();
    static bool sandboxNeedsSwitchingOff(bool runningAsRoot, bool alreadyOff);

    // After the application object exists: Qt's own dialogs and buttons (file and print
    // dialogs, standard buttons) speak Chinese. False when Qt's translations are missing.
    static bool installQtTranslations(QCoreApplication& app);
};
