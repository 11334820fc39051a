#pragma once

#include <QString>

// Which run mode the client starts in, decided by the files that lie beside the program,
// and the feature switches taken from the server's parameter string. Plain functions so
// that start-up's rules can be checked without files or a server.
enum ClientRunMode
{
    RunModeLocal = 0,
    RunModeNetwork = 1,  // "连接方式" other than "2"
    RunModeNetwork2 = 2, // "连接方式" "2": behaves as RunModeNetwork
};

// Database kinds: the SQLite file UserData.dll, or a PostgreSQL server (Configserver.ini).
enum ClientDbKind
{
    DbKindFile = 0,
    DbKindServer = 1,
};

struct FilesBesideProgram
{
    bool clientCtrl = false;   // ClientCtrl.dll: the query catalogue
    bool userData = false;     // UserData.dll: the local database file
    bool configServer = false; // Configserver.ini
    bool configClient = false; // ConfigClient.ini

    static FilesBesideProgram scan(const QString& programDir);
};

struct RunModeDecision
{
    bool ok = false;
    int runMode = RunModeNetwork;
    int dbKind = DbKindServer;
    bool readClientSettings = false; // ConfigClient.ini is to be opened
    QString failureMessage;          // for the information dialog when !ok
};

class RunModeChoice
{
public:
    // connectionKind: "连接方式" of ConfigClient.ini (read only when that file decides).
    static RunModeDecision DetermineRunMode(const FilesBesideProgram& files,
                                            const QString& connectionKind = QString());

    static QString missingLocalFilesMessage();
    static QString missingFilesMessage();
};

// The parameter string of the server (GetParam; "111111111" in the local run mode).
struct ServerParams
{
    bool ok = true;
    QString error;
    int dbKind = DbKindServer;
    bool telephonyOn = false;
    int financeLinkKind = 0;
    int clientType = 1;

    // Digits count from 1: 2 telephony, 3 accounting link, 4 database kind (networked only;
    // the local run mode keeps localDbKind), 6 client type. Shorter than 6 characters:
    // "111111". A needed position that is not a decimal digit is an error.
    static ServerParams parse(const QString& text, int runMode, int localDbKind);
    // Whether an accounting link is set: a package kind 1 to 3; 0 (none) and any other
    // digit leave it off.
    static bool financeLinkOn(int kind) { return kind >= 1 && kind <= 3; }
};
