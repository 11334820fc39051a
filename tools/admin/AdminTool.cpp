/*
 * Carries out the commands of kestrel-admin. run() picks a command by name, and the command's
 * method describes its options in a parser of its own, lets parse() deal with errors and --help,
 * checks the values and leaves the work to the library classes. Results go to m_out, while usage()
 * and failure() write to m_err and return the exit code, so a method can end with a single return.
 * Helpers that take an exitCode pointer return false when the command must stop with that code.
 * The commands that open a database themselves share ToolConnection, pgPort() and chooseSchema().
 */
#include "AdminTool.h"

#include "SecretReader.h"

#include <AccountPassword.h>
#include <DbSources.h>
#include <KeyRingFile.h>
#include <LookupCallCheck.h>
#include <NamedQuerySource.h>
#include <PgDatabaseSetup.h>
#include <QueryCatalogueFile.h>
#include <SchemaInstaller.h>
#include <SchemaUpgrader.h>
#include <SqliteDatabaseCreator.h>
#include <TextScrambler.h>
#include <WriteRuleCheck.h>
#include <WriteRuleSource.h>

#include <QCommandLineParser>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <cstdio>
#include <unistd.h>

namespace {
// Used by secretFrom() when no option names a source. The help texts of setup-pg and set-password
// spell the names out too, so a rename has to be made there as well.
const QString kRolePasswordEnv = QStringLiteral("KESTREL_ROLE_PASSWORD");
const QString kUserPasswordEnv = QStringLiteral("KESTREL_USER_PASSWORD");

// A variable that is set but empty counts as unset: with PGUSER empty, setup-pg goes on to the
// value of USER.
QString envOr(const char* name, const QString& fallback)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

// A database connection of the tool, removed when it goes out of scope.
class ToolConnection
{
public:
    // Qt keeps connections in a global table by name, and addDatabase replaces an entry of the
    // same name. The random part keeps two objects of this class from sharing an entry.
    explicit ToolConnection(const QString& driver)
        : m_name(QStringLiteral("kestrel-admin-") + QUuid::createUuid().toString(QUuid::Id128))
    {
        QSqlDatabase::addDatabase(driver, m_name);
    }
    // The inner braces destroy the local handle before removeDatabase, which warns about a
    // connection still in use otherwise. The same holds for handles taken through db(): they must
    // be gone before this object is.
    ~ToolConnection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    // Two copies would hold the same name, and the first one destroyed would close and remove the
    // connection under the other.
    ToolConnection(const ToolConnection&) = delete;
    ToolConnection& operator=(const ToolConnection&) = delete;

    // The false argument returns the connection without opening it, so the caller can first set
    // the database name, host and user and then handle a failed open() itself.
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};

void addPgConnectionOptions(QCommandLineParser& parser)
{
    parser.addOption({{QStringLiteral("host")},
                      QStringLiteral("PostgreSQL host or socket folder (default: PGHOST)."),
                      QStringLiteral("host")});
    parser.addOption({{QStringLiteral("port")},
                      QStringLiteral("PostgreSQL port (default: PGPORT or 5432)."),
                      QStringLiteral("port")});
}

// Takes --port before PGPORT and applies the same check to both, so a bad PGPORT is an argument
// error too. On false only the error text is meaningful to the caller.
bool pgPort(const QCommandLineParser& parser, int* port, QString* error)
{
    const QString text = parser.isSet(QStringLiteral("port")) ? parser.value(QStringLiteral("port"))
                                                              : qEnvironmentVariable("PGPORT");
    // With neither given, -1 is Qt's value for an unset port, and the choice is left to the
    // PostgreSQL client library.
    if (text.isEmpty()) {
        *port = -1;
        return true;
    }
    bool ok = false;
    *port = text.toInt(&ok);
    // "80a" fails the conversion and clears ok; "70000" converts but is above 65535; "0" converts
    // but is below 1. Each of them is quoted back in the message.
    if (!ok || *port < 1 || *port > 65535) {
        *error = QStringLiteral("the port \"%1\" is not a number from 1 to 65535").arg(text);
        return false;
    }
    return true;
}
} // namespace

AdminTool::AdminTool() : m_out(stdout), m_err(stderr) {}

int AdminTool::run(const QStringList& arguments)
{
    // value() gives an empty string when the index is out of range, so a call without arguments
    // reaches the "no command given" branch and does not fail on the list access.
    const QString command = arguments.value(1);
    // Stored before the dispatch because parse() puts it into the usage line of the command's
    // help.
    m_command = command;
    // QCommandLineParser takes the first entry as the program's name and skips it. So
    // {kestrel-admin, set-password, --user, a} becomes {kestrel-admin, --user, a}; with the
    // command left in, it would count as a positional argument and be refused by set-password.
    const QStringList rest = QStringList{arguments.value(0)} + arguments.mid(2);
    if (command == QLatin1String("create-sqlite"))
        return createSqlite(rest);
    if (command == QLatin1String("setup-pg"))
        return setupPg(rest);
    if (command == QLatin1String("set-password"))
        return setPassword(rest);
    if (command == QLatin1String("build-catalogue"))
        return buildCatalogue(rest);
    if (command == QLatin1String("scramble"))
        return scramble(rest);
    if (command == QLatin1String("upgrade"))
        return upgrade(rest);
    if (command == QLatin1String("mail-key"))
        return mailKey(rest);
    if (command == QLatin1String("-h") || command == QLatin1String("--help") ||
        command == QLatin1String("help")) {
        printCommands();
        return Done;
    }
    if (command.isEmpty())
        return usage(QStringLiteral("no command given"));
    // A new command needs a branch above and a line in printCommands(), as the two lists are kept
    // by hand.
    return usage(QStringLiteral("unknown command \"%1\"").arg(command));
}

void AdminTool::printCommands()
{
    m_out << "Usage: kestrel-admin <command> [options]\n\n"
             "Commands:\n"
             "  create-sqlite <path>   make a fresh SQLite database (UserData.dll)\n"
             "  setup-pg               make a PostgreSQL database with its own login role\n"
             "  set-password           set the password of a user's operator account\n"
             "  build-catalogue        write the query catalogue (ClientCtrl.dll)\n"
             "  scramble               print a password as the settings files keep it\n"
             "  upgrade                bring a database made by an earlier build up to date\n"
             "  mail-key <path>        make or rotate the key file of the mail passwords\n\n"
             "kestrel-admin <command> --help describes a command.\n";
    m_out.flush();
}

// For mistakes in the arguments, with a pointer to the help. The program's name at the start of
// the message is checked by the tests.
int AdminTool::usage(const QString& message)
{
    m_err << "kestrel-admin: " << message << "\n"
          << "Try \"kestrel-admin --help\".\n";
    m_err.flush();
    return Usage;
}

// For commands that were called correctly but could not do their work. Callers and scripts can
// tell the two apart by the exit code, 1 here against 2 from usage().
int AdminTool::failure(const QString& message)
{
    m_err << "kestrel-admin: " << message << "\n";
    m_err.flush();
    return Failed;
}

// Returns true only when the command should go on. Otherwise the exit code is set: Usage after a
// parse error, Done after --help. A caller returns that code and prints nothing more.
bool AdminTool::parse(QCommandLineParser& parser, const QStringList& arguments, int* exitCode)
{
    const QCommandLineOption help = parser.addHelpOption();
    // parse() reports an error back, while QCommandLineParser::process() would print it and end
    // the program itself, with its own wording and exit code.
    if (!parser.parse(arguments)) {
        *exitCode = usage(parser.errorText());
        return false;
    }
    if (parser.isSet(help)) {
        // The first line names the program as it was started; name the command too.
        QString text = parser.helpText();
        // Qt's first help line reads like "Usage: ./kestrel-admin [options] path". The part before
        // " [options]" is replaced, which gives "Usage: kestrel-admin create-sqlite [options]
        // path". The comparison with lineEnd limits this to the first line; without a match there
        // the text is printed as Qt made it.
        const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
        const qsizetype options = text.indexOf(QLatin1String(" [options]"));
        if (options >= 0 && options < lineEnd)
            text.replace(0, options, QStringLiteral("Usage: kestrel-admin ") + m_command);
        m_out << text;
        m_out.flush();
        *exitCode = Done;
        return false;
    }
    return true;
}

// Gets a password from one source, tried in this order: the value option, the named variable, the
// default variable, then standard input. False means that the message is printed and exitCode is
// set. An empty password can come back with true, so whether it is acceptable is for the caller to
// decide.
bool AdminTool::secretFrom(const QCommandLineParser& parser, const QString& stdinOption,
                           const QString& envOption, const QString& valueOption,
                           const QString& defaultEnv, const QString& what, QString* secret,
                           int* exitCode)
{
    const bool fromStdin = parser.isSet(stdinOption);
    const bool fromEnv = parser.isSet(envOption);
    // set-password passes an empty valueOption, so it has no way to take a password as an
    // argument. The test for it also avoids asking the parser about an option that was never
    // declared, which Qt warns about.
    const bool fromValue = !valueOption.isEmpty() && parser.isSet(valueOption);
    // Only options given on this command line are counted. A default variable that happens to be
    // set does not clash with --role-password-stdin; standard input then wins, since the variable
    // is looked at only when fromStdin is false.
    if (int(fromStdin) + int(fromEnv) + int(fromValue) > 1) {
        *exitCode = usage(QStringLiteral("give the %1 one way only").arg(what));
        return false;
    }
    if (fromValue) {
        *secret = parser.value(valueOption);
        return true;
    }
    const QString variable = fromEnv ? parser.value(envOption) : defaultEnv;
    // Two cases lead in here. A variable named by option is binding, so if it is not set the
    // command stops and does not look elsewhere. The default variable is merely tried, and if it
    // is not set control moves on to standard input.
    if (fromEnv || (!fromStdin && SecretReader::fromEnvironment(variable, secret))) {
        if (!SecretReader::fromEnvironment(variable, secret)) {
            *exitCode =
                usage(QStringLiteral("the environment variable %1 is not set").arg(variable));
            return false;
        }
        return true;
    }
    // Without any named source, a pipe or file on standard input is not taken for the password. A
    // script that forgot the option gets an error at once; only a person at a terminal is asked.
    if (!fromStdin && !SecretReader::stdinIsTerminal()) {
        *exitCode = usage(QStringLiteral("no %1 given (use --%2, --%3 or %4)")
                              .arg(what, stdinOption, envOption, defaultEnv));
        return false;
    }
    // The way of passing the password was valid here, so a line that cannot be read is a failed
    // operation with code 1 and not a usage error.
    if (!SecretReader::readLine(QStringLiteral("%1: ").arg(what), secret)) {
        *exitCode = failure(QStringLiteral("no %1 on standard input").arg(what));
        return false;
    }
    // A typed password is asked for twice, because a slip would otherwise be stored unnoticed. A
    // piped line is taken as it is.
    if (SecretReader::stdinIsTerminal()) {
        QString again;
        SecretReader::readLine(QStringLiteral("%1 again: ").arg(what), &again);
        if (again != *secret) {
            *exitCode = failure(QStringLiteral("the two entries differ"));
            return false;
        }
    }
    return true;
}

int AdminTool::createSqlite(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Makes a fresh SQLite application database with its tables and seed rows.\n"
                       "An existing file is never overwritten."));
    parser.addPositionalArgument(QStringLiteral("path"),
                                 QStringLiteral("The database file to make (UserData.dll)."));
    int exitCode = Done;
    if (!parse(parser, arguments, &exitCode))
        return exitCode;
    const QStringList paths = parser.positionalArguments();
    if (paths.size() != 1)
        return usage(QStringLiteral("create-sqlite takes exactly one path"));
    QString error;
    // The creator does its own checks of the path: an existing file or a missing folder comes back
    // as an error text and ends with exit code 1.
    if (!SqliteDatabaseCreator().create(paths.first(), &error))
        return failure(error);
    // Printed as an absolute path so that a relative argument shows where the file really went.
    m_out << "Created " << QFileInfo(paths.first()).absoluteFilePath() << "\n";
    m_out.flush();
    return Done;
}

// The names, the port and the password are all settled before PgDatabaseSetup is run, so an
// argument error is reported even when no server can be reached. The tests for bad arguments
// depend on that order.
int AdminTool::setupPg(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Makes a PostgreSQL database and a login role that owns only the database's\n"
        "application schema; the server logs in as that role. Connects as a superuser\n"
        "given by the PG* environment (PGHOST, PGPORT, PGUSER, PGPASSWORD) or the\n"
        "options. On failure nothing made by this run is left behind."));
    addPgConnectionOptions(parser);
    parser.addOptions({
        {{QStringLiteral("admin-user")},
         QStringLiteral("Superuser to connect as (default: PGUSER)."),
         QStringLiteral("user")},
        {{QStringLiteral("admin-database")},
         QStringLiteral("Database to connect to first (default: postgres)."),
         QStringLiteral("name")},
        {{QStringLiteral("database")},
         QStringLiteral("Name of the new database."),
         QStringLiteral("name")},
        {{QStringLiteral("role")},
         QStringLiteral("Name of the new login role."),
         QStringLiteral("name")},
        {{QStringLiteral("role-password-stdin")},
         QStringLiteral("Read the role's password from standard input.")},
        {{QStringLiteral("role-password-env")},
         QStringLiteral("Take the role's password from this environment variable "
                        "(default variable: KESTREL_ROLE_PASSWORD)."),
         QStringLiteral("variable")},
        {{QStringLiteral("role-password")},
         QStringLiteral("The role's password itself (visible to other local users while "
                        "the tool runs; prefer the other two ways)."),
         QStringLiteral("password")},
    });
    int exitCode = Done;
    if (!parse(parser, arguments, &exitCode))
        return exitCode;
    if (!parser.positionalArguments().isEmpty())
        return usage(QStringLiteral("setup-pg takes no positional arguments"));
    PgDatabaseSetup::Options o;
    o.database = parser.value(QStringLiteral("database"));
    o.role = parser.value(QStringLiteral("role"));
    if (o.database.isEmpty() || o.role.isEmpty())
        return usage(QStringLiteral("setup-pg needs --database and --role"));
    // Both names must pass: "kestrel_app" does, "1role" fails on its first character and "Kestrel;
    // drop" on the capital letter, the semicolon and the space.
    for (const QString& name : {o.database, o.role})
        if (!PgDatabaseSetup::isValidName(name))
            return usage(QStringLiteral("\"%1\" is not a valid name: use lower-case letters, "
                                        "digits and underscores, starting with a letter")
                             .arg(name));
    QString error;
    if (!pgPort(parser, &o.port, &error))
        return usage(error);
    o.host = parser.value(QStringLiteral("host"));
    // The option comes first, then PGUSER, then the login name in USER, which is also the usual
    // name of a local superuser's role.
    o.adminUser = parser.isSet(QStringLiteral("admin-user"))
                      ? parser.value(QStringLiteral("admin-user"))
                      : envOr("PGUSER", qEnvironmentVariable("USER"));
    o.maintenanceDatabase = parser.isSet(QStringLiteral("admin-database"))
                                ? parser.value(QStringLiteral("admin-database"))
                                : QStringLiteral("postgres");
    // The superuser's password is never an argument: libpq takes PGPASSWORD
    // or the password file itself.
    if (!secretFrom(parser, QStringLiteral("role-password-stdin"),
                    QStringLiteral("role-password-env"), QStringLiteral("role-password"),
                    kRolePasswordEnv, QStringLiteral("role password"), &o.rolePassword, &exitCode))
        return exitCode;
    // secretFrom() lets an empty line through, so the check has to be made here. This command has
    // no counterpart to the --allow-empty of set-password.
    if (o.rolePassword.isEmpty())
        return usage(QStringLiteral("the role password must not be empty"));
    if (!PgDatabaseSetup().run(o, &error))
        return failure(error);
    // The schema is printed under the role's name because the two are the same; it is also the
    // name to give as --schema later.
    m_out << "Created database " << o.database << " with login role " << o.role << " owning schema "
          << o.role << "\n";
    m_out.flush();
    return Done;
}

int AdminTool::setPassword(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Sets the password of a user's operator account (stored as a salted hash).\n"
                       "The database is a SQLite file (--sqlite) or a PostgreSQL database\n"
                       "(--pg-database, connection from the options and the PG* environment)."));
    addPgConnectionOptions(parser);
    parser.addOptions({
        {{QStringLiteral("sqlite")},
         QStringLiteral("The SQLite database file."),
         QStringLiteral("path")},
        {{QStringLiteral("pg-database")},
         QStringLiteral("The PostgreSQL database."),
         QStringLiteral("name")},
        {{QStringLiteral("pg-user")},
         QStringLiteral("PostgreSQL user to connect as (default: PGUSER)."),
         QStringLiteral("user")},
        {{QStringLiteral("schema")},
         QStringLiteral("Schema of the application tables (default: the one schema that "
                        "holds them)."),
         QStringLiteral("name")},
        {{QStringLiteral("user")},
         QStringLiteral("The user's name (User_Sale_Man_Name)."),
         QStringLiteral("name")},
        {{QStringLiteral("user-id")},
         QStringLiteral("The user's key (User_Sale_Man_ID)."),
         QStringLiteral("id")},
        {{QStringLiteral("password-stdin")},
         QStringLiteral("Read the password from standard input.")},
        {{QStringLiteral("password-env")},
         QStringLiteral("Take the password from this environment variable "
                        "(default variable: KESTREL_USER_PASSWORD)."),
         QStringLiteral("variable")},
        {{QStringLiteral("allow-empty")},
         QStringLiteral("Accept an empty password (the account then opens without one).")},
    });
    int exitCode = Done;
    if (!parse(parser, arguments, &exitCode))
        return exitCode;
    if (!parser.positionalArguments().isEmpty())
        return usage(QStringLiteral("set-password takes no positional arguments"));
    const bool sqlite = parser.isSet(QStringLiteral("sqlite"));
    const bool pg = parser.isSet(QStringLiteral("pg-database"));
    // The two flags are equal both when neither is given and when both are, so one comparison
    // refuses the two wrong cases. The user options below are checked in the same way.
    if (sqlite == pg)
        return usage(QStringLiteral("give exactly one of --sqlite and --pg-database"));
    const bool byName = parser.isSet(QStringLiteral("user"));
    const bool byId = parser.isSet(QStringLiteral("user-id"));
    if (byName == byId)
        return usage(QStringLiteral("give exactly one of --user and --user-id"));
    QString error;
    int port = -1;
    // Skipped for SQLite, so an unusable PGPORT in the environment does not stop work on a file.
    if (pg && !pgPort(parser, &port, &error))
        return usage(error);
    // Comes before the password is read, so nobody types one for a file that is not there. It also
    // matters for open(), since SQLite by default makes a new empty database for a path that does
    // not exist.
    if (sqlite && !QFileInfo(parser.value(QStringLiteral("sqlite"))).isFile())
        return failure(QStringLiteral("there is no database file %1")
                           .arg(parser.value(QStringLiteral("sqlite"))));
    QString password;
    if (!secretFrom(parser, QStringLiteral("password-stdin"), QStringLiteral("password-env"),
                    QString(), kUserPasswordEnv, QStringLiteral("password"), &password, &exitCode))
        return exitCode;
    if (password.isEmpty() && !parser.isSet(QStringLiteral("allow-empty")))
        return usage(QStringLiteral("the password is empty (use --allow-empty to set it so)"));

    // Declared before db, and so destroyed after it: the handle is gone by the time the destructor
    // removes the connection. This holds for the early returns below as well.
    const ToolConnection connection(sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"));
    QSqlDatabase db = connection.db();
    if (sqlite) {
        db.setDatabaseName(parser.value(QStringLiteral("sqlite")));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READWRITE"));
    } else {
        db.setDatabaseName(parser.value(QStringLiteral("pg-database")));
        // A missing --host or --pg-user gives an empty string here, which Qt's PostgreSQL driver
        // leaves out of the connection string. The client library then uses PGHOST and PGUSER, and
        // it finds the password in PGPASSWORD or its password file.
        db.setHostName(parser.value(QStringLiteral("host")));
        db.setPort(port);
        db.setUserName(parser.value(QStringLiteral("pg-user")));
    }
    if (!db.open())
        return failure(QStringLiteral("cannot open the database: %1").arg(db.lastError().text()));
    if (pg) {
        // Must come before the account is looked up, because the application's tables are named
        // without a schema and are found through the search path. No owner is asked for, as no
        // table is created here.
        const int chosen = chooseSchema(parser, db, nullptr);
        if (chosen != Done)
            return chosen;
    }
    // Holds the key from --user-id as given. With --user it starts out empty and is filled from
    // the name lookup, whose failure, for example for an unknown name, ends the command.
    QString userId = parser.value(QStringLiteral("user-id"));
    if (byName &&
        !AccountPassword::userIdByName(db, parser.value(QStringLiteral("user")), &userId, &error))
        return failure(error);
    if (!AccountPassword::set(db, userId, password, &error))
        return failure(error);
    m_out << "Password set.\n";
    m_out.flush();
    return Done;
}

// Points this connection's search path at the schema that holds the application's tables and, if
// owner is not null, returns the role that owns it. Uses --schema when given and looks for the
// schema otherwise. Anything but Done is an exit code whose message is already printed.
int AdminTool::chooseSchema(const QCommandLineParser& parser, QSqlDatabase& db, QString* owner)
{
    QString schema = parser.value(QStringLiteral("schema"));
    QSqlQuery query(db);
    if (schema.isEmpty()) {
        // The name is in lower case because PostgreSQL folds unquoted names, so a table made as
        // Right_UserRight is listed as right_userright.
        query.exec(QStringLiteral("select table_schema from information_schema.tables "
                                  "where table_name = 'right_userright'"));
        QStringList schemas;
        while (query.next())
            schemas.append(query.value(0).toString());
        // Only a single match is used. With two installations in one database a guess could change
        // the wrong one, so the user has to name the schema.
        if (schemas.size() != 1)
            return failure(schemas.isEmpty()
                               ? QStringLiteral("the database holds no application tables")
                               : QStringLiteral("several schemas hold application tables; "
                                                "choose one with --schema"));
        schema = schemas.first();
    }
    // The name goes into the next statement as text, because SET takes no bound parameters. The
    // check limits it to lower-case letters, digits and underscores, so it needs no quoting. A
    // schema found by the query above is held to the same rule.
    if (!PgDatabaseSetup::isValidName(schema))
        return usage(QStringLiteral("\"%1\" is not a valid schema name").arg(schema));
    if (!query.exec(QStringLiteral("SET search_path = %1").arg(schema)))
        return failure(query.lastError().text());
    // PostgreSQL accepts a search path that names a schema which does not exist, so the statement
    // above proves nothing about it. For a caller that wants the owner, an empty result here is
    // where a mistyped --schema is noticed.
    if (owner) {
        query.prepare(QStringLiteral("select pg_get_userbyid(nspowner) from pg_namespace where "
                                     "nspname = ?"));
        query.addBindValue(schema);
        if (!query.exec() || !query.next())
            return failure(QStringLiteral("there is no schema %1").arg(schema));
        *owner = query.value(0).toString();
    }
    return Done;
}

int AdminTool::upgrade(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Brings an application database made by an earlier build up to this build's schema:\n"
        "adds the missing tables, columns, indexes, captions and seed rows in one\n"
        "transaction, and never changes or removes a row that is there. A database that is\n"
        "current is left alone. The database is a SQLite file (the positional path) or a\n"
        "PostgreSQL database (--pg-database, connection from the options and the PG*\n"
        "environment); the tables are changed as the role that owns their schema (a\n"
        "superuser connection switches to it)."));
    addPgConnectionOptions(parser);
    parser.addPositionalArgument(QStringLiteral("path"),
                                 QStringLiteral("The SQLite database file (UserData.dll)."));
    parser.addOptions({
        {{QStringLiteral("pg-database")},
         QStringLiteral("The PostgreSQL database."),
         QStringLiteral("name")},
        {{QStringLiteral("pg-user")},
         QStringLiteral("PostgreSQL user to connect as (default: PGUSER)."),
         QStringLiteral("user")},
        {{QStringLiteral("schema")},
         QStringLiteral("Schema of the application tables (default: the one schema that "
                        "holds them)."),
         QStringLiteral("name")},
    });
    int exitCode = Done;
    if (!parse(parser, arguments, &exitCode))
        return exitCode;
    const QStringList paths = parser.positionalArguments();
    const bool pg = parser.isSet(QStringLiteral("pg-database"));
    // Of the four simple cases, a path with --pg-database and neither of them make both sides
    // equal and are refused; one alone passes. Two paths with --pg-database would pass the first
    // test, as true differs from false, so the second test is needed.
    if (pg == (paths.size() == 1) || paths.size() > 1)
        return usage(QStringLiteral("give either one database file or --pg-database"));
    QString error;
    int port = -1;
    if (pg && !pgPort(parser, &port, &error))
        return usage(error);
    // first() is valid here: without --pg-database the check above has let through exactly one
    // path.
    if (!pg && !QFileInfo(paths.first()).isFile())
        return failure(QStringLiteral("there is no database file %1").arg(paths.first()));
    const ToolConnection connection(pg ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"));
    QSqlDatabase db = connection.db();
    if (pg) {
        db.setDatabaseName(parser.value(QStringLiteral("pg-database")));
        db.setHostName(parser.value(QStringLiteral("host")));
        db.setPort(port);
        db.setUserName(parser.value(QStringLiteral("pg-user")));
    } else {
        db.setDatabaseName(paths.first());
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READWRITE"));
    }
    if (!db.open())
        return failure(QStringLiteral("cannot open the database: %1").arg(db.lastError().text()));
    if (pg) {
        QString owner;
        const int chosen = chooseSchema(parser, db, &owner);
        if (chosen != Done)
            return chosen;
        // New tables must belong to the schema's owner like the old ones.
        QSqlQuery role(db);
        // PostgreSQL allows the switch for a superuser or a member of the owning role. For others
        // the command ends here, before a table has been touched. The search path set by
        // chooseSchema() stays in force, since it belongs to the session.
        if (!role.exec(QStringLiteral("SET ROLE \"%1\"").arg(owner)))
            return failure(QStringLiteral("cannot act as the schema's owner %1: %2")
                               .arg(owner, role.lastError().text()));
    }
    // Runs before the upgrader, which would otherwise add its tables to a database of some other
    // program. A file that merely has a table named User_Sale_Man is refused too, as the tests
    // show.
    if (!SchemaUpgrader::isApplicationDatabase(db))
        return failure(QStringLiteral("the database was not made by kestrel-admin (it has no "
                                      "built-in administrator account)"));
    SchemaUpgrader::Report report;
    if (!SchemaUpgrader().upgrade(db, &report, &error))
        return failure(QStringLiteral("the upgrade failed and changed nothing: %1").arg(error));
    // Both outcomes end with Done, so the command can be repeated or run from a script without a
    // check beforehand. After a repair the summary names what was added, for example "indexes
    // added: DB_Info_Table".
    m_out << (report.current ? QStringLiteral("The database is up to date.")
                             : QStringLiteral("Upgraded: %1.").arg(report.summary()))
          << "\n";
    m_out.flush();
    return Done;
}

int AdminTool::scramble(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Prints a password scrambled as ConfigServer.ini, ConfigClient.ini and Configserver.ini\n"
        "keep it (key 密码 and the like). The password is read from standard input, never\n"
        "taken as an argument."));
    int exitCode = Done;
    if (!parse(parser, arguments, &exitCode))
        return exitCode;
    if (!parser.positionalArguments().isEmpty())
        return usage(QStringLiteral("scramble reads the password from standard input and takes "
                                    "no arguments"));
    QString password;
    // An empty line is not refused here; only a failed read ends the command.
    if (!SecretReader::readLine(QStringLiteral("password: "), &password))
        return failure(QStringLiteral("no password on standard input"));
    // kestrel::UnscrambleSettingText turns this text back into the password, which a program that
    // has to log in with it needs; the salted hash stored by set-password serves for comparison
    // only.
    m_out << kestrel::ScrambleSettingText(password) << "\n";
    m_out.flush();
    return Done;
}

// Everything is read and checked before the output is written, so a fault in the queries, the
// write rules or the lookups ends the command while a catalogue already at that path is still
// untouched.
int AdminTool::buildCatalogue(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes the query catalogue (ClientCtrl.dll) from the named-query sources:\n"
                       "the ones built into the program, or the .sql files of a folder."));
    parser.addOptions({
        {{QStringLiteral("output")},
         QStringLiteral("The catalogue file to write."),
         QStringLiteral("path")},
        {{QStringLiteral("sources")},
         QStringLiteral("A folder of named-query sources (*.sql) to use instead of the "
                        "built-in ones."),
         QStringLiteral("folder")},
        {{QStringLiteral("client-sources")},
         QStringLiteral("The client's source folder: every lookup a window makes must name "
                        "pairs the schema declares."),
         QStringLiteral("folder")},
    });
    int exitCode = Done;
    if (!parse(parser, arguments, &exitCode))
        return exitCode;
    if (!parser.positionalArguments().isEmpty())
        return usage(QStringLiteral("build-catalogue takes no positional arguments"));
    const QString output = parser.value(QStringLiteral("output"));
    if (output.isEmpty())
        return usage(QStringLiteral("build-catalogue needs --output"));
    // The built-in sources are the default, and --sources replaces the whole list. The two are
    // never merged, so a folder has to hold all the queries the catalogue should contain.
    QList<SqlSourceFile> sources = DbSources::queries();
    if (parser.isSet(QStringLiteral("sources"))) {
        const QString folder = parser.value(QStringLiteral("sources"));
        if (!QFileInfo(folder).isDir())
            return failure(QStringLiteral("there is no folder %1").arg(folder));
        sources = DbSources::fromDirectory(folder);
        // An empty list would otherwise pass as a catalogue without queries; a wrong folder is the
        // likelier cause, so it is an error.
        if (sources.isEmpty())
            return failure(QStringLiteral("the folder %1 holds no .sql file").arg(folder));
    }
    QList<NamedQuery> queries;
    QString error;
    // The error names file and line, as in "10_area.sql:3: query pmx_A is defined twice".
    if (!NamedQuerySource::parse(sources, &queries, &error))
        return failure(error);
    // The write rules go to the programs with the catalogue: a rule the check refuses
    // (a right no box of the rights window grants, a rule that differs from what the
    // windows offer) stops the build here.
    QList<kestrel::WriteRule> rules;
    // The rules are read from the built-in schema even when --sources is given, so that option
    // changes the queries but not the rules they are shipped with.
    if (!WriteRuleSource::parse(DbSources::schema(), &rules, &error))
        return failure(error);
    // All faults are listed at once, one to a line, so that a schema with several of them can be
    // corrected in one go.
    if (const QStringList faults = WriteRuleCheck::faults(rules); !faults.isEmpty())
        return failure(QStringLiteral("the write rules of the schema fail their check:\n  ") +
                       faults.join(QStringLiteral("\n  ")));
    // This check needs the client's source tree and so runs only on request. It reuses the rules
    // parsed above, which have passed their own check by now.
    if (parser.isSet(QStringLiteral("client-sources"))) {
        const QString folder = parser.value(QStringLiteral("client-sources"));
        if (!QFileInfo(folder).isDir())
            return failure(QStringLiteral("there is no folder %1").arg(folder));
        if (const QStringList faults = LookupCallCheck::faults(rules, folder); !faults.isEmpty())
            return failure(QStringLiteral("the windows' lookups fail their check:\n  ") +
                           faults.join(QStringLiteral("\n  ")));
    }
    if (!QueryCatalogueFile::write(queries, output, &error))
        return failure(error);
    m_out << "Wrote " << queries.size() << " named queries to " << output << "\n";
    m_out.flush();
    return Done;
}

int AdminTool::mailKey(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Makes the key file of the mail passwords that the mail client stores: MailKey.key\n"
        "beside KestrelServer, which hands the keys to logged-in clients, or a local run's\n"
        "own file. Run it as the user the server (or the local client) runs as: only that\n"
        "user may read the file. With --rotate a new key is put in use and the older ones\n"
        "are kept, so the passwords stored under them still open. The keys are never printed."));
    parser.addPositionalArgument(QStringLiteral("path"), QStringLiteral("The key file."));
    parser.addOption(
        {{QStringLiteral("rotate")}, QStringLiteral("Put a new key in use in the existing file.")});
    int exitCode = Done;
    if (!parse(parser, arguments, &exitCode))
        return exitCode;
    const QStringList paths = parser.positionalArguments();
    if (paths.size() != 1)
        return usage(QStringLiteral("mail-key takes exactly one path"));
    const QString path = paths.first();
    QString error;
    // The two ways exclude each other by the state of the file: --rotate needs a key file that is
    // there, and a plain call needs a path that is free.
    if (parser.isSet(QStringLiteral("rotate"))) {
        // The new key is put first in the file and the earlier ones stay behind it. If the file is
        // missing this fails with code 1 and does not start a new key ring.
        if (!kestrel::KeyRingFile::rotate(path, kestrel::KeyRingFile::newKey(), &error))
            return failure(error);
        m_out << "Rotated the key of " << QFileInfo(path).absoluteFilePath() << "\n";
    } else {
        // Stops before create() is called. Replacing the file would lose the key under which mail
        // passwords are already stored, and they could no longer be opened.
        if (QFileInfo::exists(path))
            return failure(
                QStringLiteral("%1 exists already (use --rotate for a new key)").arg(path));
        if (!kestrel::KeyRingFile::create(path, kestrel::KeyRingFile::newKey(), &error))
            return failure(error);
        // Only the path is printed, in both branches; a key shown here could end up in a
        // terminal's history or a log.
        m_out << "Created " << QFileInfo(path).absoluteFilePath() << "\n";
    }
    m_out.flush();
    return Done;
}
