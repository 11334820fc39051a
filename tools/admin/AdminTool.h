#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

class QCommandLineParser;
class QSqlDatabase;

// The commands of kestrel-admin. Exit codes: 0 done, 1 the operation failed
// (nothing was changed), 2 the command line was wrong.
class AdminTool
{
public:
    enum ExitCode
    {
        Done = 0,
        Failed = 1,
        Usage = 2
    };

    AdminTool();
    int run(const QStringList& arguments);

private:
    int createSqlite(const QStringList& arguments);
    int setupPg(const QStringList& arguments);
    int setPassword(const QStringList& arguments);
    int buildCatalogue(const QStringList& arguments);
    int scramble(const QStringList& arguments);
    int upgrade(const QStringList& arguments);
    int mailKey(const QStringList& arguments);

    // Parses a command's arguments; false (message written) on an error or
    // when help was asked for (exitCode says which).
    bool parse(QCommandLineParser& parser, const QStringList& arguments, int* exitCode);
    // The one secret chosen by the stdin / env / value options given.
    bool secretFrom(const QCommandLineParser& parser, const QString& stdinOption,
                    const QString& envOption, const QString& valueOption, const QString& defaultEnv,
                    const QString& what, QString* secret, int* exitCode);
    // Sets the search path of db to the application schema (--schema, or the one schema
    // holding the tables) and gives its owner; Done or the exit code of the failure.
    int chooseSchema(const QCommandLineParser& parser, QSqlDatabase& db, QString* owner);
    int usage(const QString& message);
    int failure(const QString& message);
    void printCommands();

    QString m_command;
    QTextStream m_out;
    QTextStream m_err;
};
