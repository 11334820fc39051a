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
        SqlServer, // a Microsoft SQL Server, through ODBC and FreeTDS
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
    // SQL Server through the FreeTDS ODBC driver, with the login typed on the page;
    // server is "host", "host:port" or "host,port".
    static QString sqlServerConnection(const QString& driver, const QString& server,
                                       const QString& database, const QString& user,
                                       const QString& password);
    // Shown on the SQL Server page: the system login of Windows has no counterpart here.
    static QString windowsLoginNote();
    // The ODBC choices with the Unicode PostgreSQL driver before the ANSI one.
    static QStringList preferUnicodeDrivers(QStringList choices);
    // The note for a connection string that names the ANSI PostgreSQL driver (its column
    // names lose their Chinese characters); empty otherwise.
    static QString ansiDriverNote(const QString& connection);
    // The .mdb file through the mdbtools driver.
    static QString accessConnection(const QString& driver, const QString& file,
                                    const QString& password);

    // --- targets -----------------------------------------------------------------------
    struct Target
    {
        QString caption;    // the custom caption shown in the grid
        QString column;     // the column written
        QString lookupSet;  // a lookup target: the base data set of keys
        QString lookupName; // ... its name field
        QString lookupKey;  // ... its key field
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

    // --- values ------------------------------------------------------------------------
    // Whether a name is empty or blanks only (full-width blanks too).
    static bool isBlankName(const QString& name);
    // The longest text a column of Customers or Cust_Bond_Man stores; 0 for no limit.
    static int columnLength(const QString& column);
    // The date of a text the date columns store ("yyyy-MM-dd"), from the ways a date is
    // commonly written ("2026/3/5", "2026.3.5", "20260305", with or without a time after
    // it); empty when the text is no real date.
    static QString normalDate(const QString& text);
    // The value column stores for a source text: converted where the column allows it,
    // or empty with the reason in problem when the column cannot take it. caption names
    // the column in the reason.
    static QString columnValue(const QString& column, const QString& caption, const QString& text,
                               QString* problem);

    struct Refusal
    {
        int row = 0; // the source row's number, the first row after the titles being 1
        QString name;
        QString reason;
        bool operator==(const Refusal&) const = default;
    };
    struct Counts
    {
        int read = 0;
        int imported = 0;
        int refused = 0;
        int duplicates = 0;
    };

    static QString progressText(int total, int current);
    static QString refusalLine(const Refusal& refusal);
    // The result page's text.
    static QString resultText(const QStringList& duplicates, const QStringList& failed,
                              const QList<Refusal>& refused, const Counts& counts);
};
