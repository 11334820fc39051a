#pragma once

#include <QSqlDatabase>
#include <QStringList>

// Checks of a freshly installed application database, shared by the SQLite
// and the PostgreSQL tests. Each returns the problems found (empty: fine).
namespace SeedChecks {

// The tables of the base-data window, as the window lists them, plus the
// area table.
QStringList baseDataTables();

QStringList missingTables(QSqlDatabase& db);
QStringList seedProblems(QSqlDatabase& db);
QStringList captionProblems(QSqlDatabase& db);

// The number of rows a statement returns in its first column (-1 on error).
int scalar(QSqlDatabase& db, const QString& sql);

} // namespace SeedChecks

// Fails the calling test with every problem of the list when there is one.
#define KESTREL_EXPECT_NO_PROBLEMS(expression)                                                     \
    do {                                                                                           \
        const QStringList problems_ = (expression);                                                \
        QVERIFY2(problems_.isEmpty(), qPrintable(problems_.join(QLatin1Char('\n'))));              \
    } while (false)
