#pragma once

#include "DbSources.h"

#include <QHash>
#include <QList>
#include <QString>

// What the schema sources say about each table beyond its DDL: the default
// captions of the table and of its own fields, written as trailing "--"
// comments on the CREATE TABLE line and on each column line. A column
// without a caption belongs to another table (a reference such as
// User_Sale_Man_ID in User_Action) and takes its caption from there.
struct SchemaColumn
{
    QString name;
    QString caption;
    // The caption ends in "[secret]": the column holds a password or key that stays on
    // the server (see SecretColumns).
    bool secret = false;
};

struct SchemaTable
{
    QString name;
    QString caption;
    QString sourceName;
    QList<SchemaColumn> columns;
    // Captions of names that have no column of their own in the table (a name a query of
    // the table's windows computes or joins), from lines "-- caption: Table.Name = 标题".
    QList<SchemaColumn> extraCaptions;
};

class SchemaModel
{
public:
    // Reads every CREATE TABLE of the sources. Fails (false, error set) on a
    // table defined twice, a table without caption, or a field captioned in
    // two places.
    static bool parse(const QList<SqlSourceFile>& sources, QList<SchemaTable>* tables,
                      QString* error);

    // Field names (case ignored) that no table captions.
    // (Caption entries count: a column may take its caption from one.)
    static QStringList uncaptionedColumns(const QList<SchemaTable>& tables);

private:
    static bool parseCaptionEntries(const QList<SqlSourceFile>& sources, QList<SchemaTable>* tables,
                                    QHash<QString, QString>* captionedAt, QString* error);
};
