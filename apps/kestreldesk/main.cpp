// KestrelDesk: the desktop client. Start-up picks the run mode by the files in the program's
// folder (or the folder given with --dir), a user logs in, and the main window runs until
// it is closed.
#include "DeskStartup.h"

#include <CommWindows.h>
#include <CoreWindows.h>
#include <CustomersWindows.h>
#include <DM_Server.h>
#include <KestrelApplication.h>
#include <OfficeWindows.h>
#include <ProgramEnvironment.h>
#include <SalesWindows.h>

#include <cstdio>

int main(int argc, char** argv)
{
    // The arguments first: help and mistakes need no display.
    QStringList list;
    for (int i = 0; i < argc; ++i) {
        list << QString::fromLocal8Bit(argv[i]);
    }
    DeskArguments arguments = DeskArguments::parse(list, QString());
    if (arguments.help) {
        std::fputs(DeskArguments::usage().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (!arguments.ok) {
        std::fprintf(stderr, "KestrelDesk: %s\n%s", arguments.error.toLocal8Bit().constData(),
                     DeskArguments::usage().toLocal8Bit().constData());
        return 2;
    }
    // The mail views are web views, which share the application's GL contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    ProgramEnvironment::prepareWebEngine();
    KestrelApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("KestrelDesk"));
    ProgramEnvironment::installQtTranslations(app);
    if (arguments.programDir.isEmpty()) {
        arguments.programDir = QCoreApplication::applicationDirPath();
    }
    TDM_ServerForm::install();
    RegisterCoreWindows();
    RegisterCustomersWindows();
    RegisterSalesWindows();
    RegisterCommWindows();
    RegisterOfficeWindows();
    return runDesk(arguments.programDir);
}
