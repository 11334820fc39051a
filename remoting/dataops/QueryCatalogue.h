#pragma once

#include <QHash>
#include <QMap>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>

namespace kestrel {

class DataSet;

// What the server puts into a parameter slot of a named query from the caller's
// session, whatever the client sent for it.
enum class SessionField
{
    UserId,       // User_Sale_Man_ID of the logged-in user
    UserName,     // User_Sale_Man_Name
    RightGroupId, // Right_Module_ID of the user's account
    DepartmentId  // User_Department_ID
};

// One named query as the catalogue holds it.
struct NamedQueryEntry
{
    QString name;
    QString text;                              // the template this catalogue serves
    bool beforeLogin = false;                  // may run on a connection not yet logged in
    bool ownSecrets = false;                   // may return secret columns of the caller's rows
    QMap<QString, SessionField> sessionParams; // "@Name"/"&Name" -> session value
    QMap<QString, QStringList> rawIdentifiers; // "&Name" -> identifiers the value may be
    QMap<QString, QStringList> rawForms;       // "&Name" -> AnalyseRawForms forms it may be
};

// The query catalogue ClientCtrl.dll: a saved data set with the fields functionname,
// query (the server's database) and memo (the text for a local SQLite database, blank
// when query serves both), and optionally the marks beforelogin (boolean),
// sessionparams ("@Name=user_id;..."), rawidents ("&Name=Ident1,Table.Ident2;..."),
// ownsecrets (boolean) and rawforms ("&Name=followUpRange,notContacted;..."). A file made
// before a mark's column was added lacks that column; its queries then have no such mark.
//
// Copies are cheap and independent (implicitly shared, read-only once loaded), so each
// connection holds its own copy and no two connections share a cursor or a lookup.
class QueryCatalogue
{
public:
    enum class TextChoice
    {
        Query,       // always the query field: the application server
        MemoOrQuery, // memo when it is not blank, else query: a local SQLite database
    };

    explicit QueryCatalogue(TextChoice choice = TextChoice::Query);

    TextChoice textChoice() const { return m_choice; }

    // Replaces the entries with the file's. False with a message when the file is missing,
    // is not a data packet, lacks one of the three text fields or has a mark that does not
    // parse; the catalogue is then empty.
    bool load(const QString& path, QString* error = nullptr);
    bool loadFromDataSet(const DataSet& dataSet, QString* error = nullptr);

    // The entry whose name equals name exactly (letter case included), or nullptr.
    const NamedQueryEntry* find(const QString& name) const;
    int size() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    QStringList names() const { return m_entries.keys(); }

    static bool parseSessionParams(const QString& text, QMap<QString, SessionField>* params);
    static bool parseRawIdentifiers(const QString& text, QMap<QString, QStringList>* idents);
    // False when a name is not one of AnalyseRawForms::formNames().
    static bool parseRawForms(const QString& text, QMap<QString, QStringList>* forms);
    static bool sessionFieldFromName(const QString& name, SessionField* field);

private:
    TextChoice m_choice;
    QHash<QString, NamedQueryEntry> m_entries;
};

} // namespace kestrel
