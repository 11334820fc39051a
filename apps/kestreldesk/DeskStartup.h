#pragma once

#include <QString>
#include <QStringList>

// Where KestrelDesk finds the files that choose its run mode: the folder of the program,
// or the folder given with --dir.
struct DeskArguments
{
    bool ok = true;
    bool help = false;
    QString programDir;
    QString error; // for the user when !ok

    static DeskArguments parse(const QStringList& arguments, const QString& applicationDir);
    static QString usage();
};

// The program block: start-up of the data layer with its splash, the login, and the main
// window for the user who logged in. Returns the program's exit code.
int runDesk(const QString& programDir);
