#pragma once

#include <QString>

// Access to the throw-away PostgreSQL cluster that test.sh runs the tests in.
// The cluster is described by the libpq environment (PGHOST, PGPORT, PGUSER,
// PGPASSWORD, PGDATABASE); without it, PostgreSQL tests skip.
class TestPgCluster
{
public:
    static bool available();
    // True in the PostgreSQL run of a test that runs the same cases on SQLite and in the
    // cluster: one executable, two CTest tests (kestrel_add_test's PG_RUN).
    static bool runOnPg();
    static QString host();
    static int port();
    static QString user();
    static QString password();
    static QString maintenanceDatabase();

    // Creates an empty database with a unique name starting with prefix and
    // returns the name; an empty string when that failed (the reason is logged).
    static QString createScratchDatabase(const QString& prefix);
    static bool dropDatabase(const QString& name);

    // Adds a QPSQL connection to database under connectionName, not yet opened.
    static void addConnection(const QString& connectionName, const QString& database);
};

// Skips the calling test function when no cluster is there.
#define KESTREL_REQUIRE_PG()                                                                       \
    do {                                                                                           \
        if (!TestPgCluster::available())                                                           \
            QSKIP("no PostgreSQL cluster in the environment (run through ./test.sh)");            \
    } while (false)
