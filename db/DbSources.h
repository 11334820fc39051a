#pragma once

#include <QList>
#include <QString>

// One SQL source file: its name (for messages and ordering) and its text.
struct SqlSourceFile
{
    QString name;
    QString text;
};

// The SQL sources built into kestrel_db: the schema, the seed rows and the
// named queries, one file per area, each list in file-name order.
class DbSources
{
public:
    static QList<SqlSourceFile> schema();
    static QList<SqlSourceFile> seed();
    static QList<SqlSourceFile> queries();

    // The .sql files of a folder, in file-name order (for tools and tests
    // that work on sources outside the library).
    static QList<SqlSourceFile> fromDirectory(const QString& path);

private:
    static QList<SqlSourceFile> fromResource(const QString& folder);
};
