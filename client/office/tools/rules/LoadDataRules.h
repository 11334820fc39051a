#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The import wizard's rules, apart from its window: the source pages' checks, the
// connection strings, the targets of the mapping grids and how a source value becomes a
// column's value.
class LoadDataRules
{
public:
    // The source kinds in the order page 0 lists them.
    enum SourceKind
    {
        SqlServer, // a PostgreSQL server
        Access,    // a file database: SQLite, or .mdb through ODBC
        Oracle,    // ODBC, the driver named in a setting
        Excel,     // an .xls workbook
        Other,     // a typed ODBC connection string
        KindCount
    };
    static QStringList kindNames();

    struct SourceInput
    {
        SourceKind kind = SqlServer;
        QString server;
        QString database;
        bool systemLogin = false;
        QString user;
        QString password;
        QString owner;
        QString service;
        QString file;
        QString connection;
    };
    // The information text of a source page whose input is incomplete; empty when the
    // page may go on. fileExists tells whether a file of that name exists.
    static QString checkSourcePage(const SourceInput& input,
                                   const std::function<bool(const QString&)>& fileExists);

    // A value for an ODBC connection string: in braces, "}" doubled, when it holds
    // anything that would end or start an attribute; else as it is.
    static QString odbcValue(const QString& value);
    // "DRIVER={driver};UID=..;PWD=..;SERVER=..;" with each value escaped.
    static QString oracleConnection(const QString& driver, const QString& user,
                                    const QString& password, const QString& service);
    // The .mdb file through the mdbtools driver.
    static QString accessConnection(const QString& driver, const QString& file,
                                    const QString& password);

    // --- targets -----------------------------------------------------------------------
    struct Target
    {
        QString caption;      // the custom caption shown in the grid
        QString column;       // the column written
        QString lookupSet;    // a lookup target: the base data set of keys
        QString lookupName;   // ... its name field
        QString lookupKey;    // ... its key field
        bool isLookup() const { return !lookupSet.isEmpty(); }
    };
    using Caption = std::function<QString(const QString& name)>;
    // The nineteen customer targets in grid order; fieldCaption and tableCaption give the
    // current custom captions.
    static QList<Target> customerTargets(const Caption& fieldCaption, const Caption& tableCaption);
    static QList<Target> contactTargets(const Caption& fieldCaption);
    // The column of a caption as the customer grid shows it: the first target, in the
    // order name, phone, fax, mail, post code, address, home page, registration time, the
    // seven lookups, back, back open, tax number, memo, whose caption equals it.
    static QString customerColumnOf(const QString& caption, const QList<Target>& targets);

    struct MappingRow
    {
        QString target; // TargetField
        QString source; // SourceField
    };
    // One row per target: the source column of exactly the caption's name, else empty.
    static QList<MappingRow> initialMapping(const QList<Target>& targets,
                                            const QStringList& sourceColumns);

    // The key for a lookup target: of the row named value, else of the row named "未确定",
    // else "-1". locate gives a row's key by its name, empty when none.
    static QString lookupValue(const QString& value, bool sourceKnown,
                               const std::function<QString(const QString& name)>& locate);

    // The check of "开始导入": the name's source column, the owner, in that order; empty
    // when the run may start.
    static QString checkStart(const QString& nameSource, const QString& nameCaption,
                              const QStringList& sourceColumns, const QString& owner);
    static QString noContactQuestion();

    static QString progressText(int total, int current);
    // The result page's text.
    static QString resultText(const QStringList& duplicates, const QStringList& failed);
};
