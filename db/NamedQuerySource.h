#pragma once

#include "DbSources.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// What the server fills a session parameter with, whatever the client sent.
enum class SessionValue
{
    UserId,       // User_Sale_Man_ID of the logged-in user
    UserName,     // User_Sale_Man_Name of the logged-in user
    RightGroupId, // Right_Module_ID of the logged-in user's account
    DepartmentId  // User_Department_ID of the logged-in user
};

// One named query of the catalogue with the marks the server enforces.
struct NamedQuery
{
    QString name;  // functionname
    QString query; // PostgreSQL text
    QString memo;  // SQLite text; empty when the PostgreSQL text serves both
    bool beforeLogin = false;
    // May return secret columns (SecretColumns): the query is bound to the caller's own
    // rows through a session slot of the user's key.
    bool ownSecrets = false;
    QMap<QString, SessionValue> sessionParams; // "@Name" -> value
    QMap<QString, QStringList> rawIdentifiers; // "&Name" -> identifiers it may take
    QMap<QString, QStringList> rawForms;       // "&Name" -> AnalyseRawForms forms it may take
    QMap<QString, QString> samples;            // slot -> sample value for the open check
    QString sourceName;
    int line = 0;

    // The text for a dialect: the SQLite text when there is one, else query.
    QString textFor(bool sqlite) const { return sqlite && !memo.isEmpty() ? memo : query; }

    // Every "@Name" and "&Name" slot the texts use (not "@where"), sorted.
    QStringList slotNames() const;
};

// Reader of the named-query sources (db/queries/*.sql). Each query starts with
// a line "-- name: <functionname>"; the "--" lines right below it carry its
// marks:
//   -- before-login                         callable before a login
//   -- own-secrets                          returns secret columns of the caller's own
//                                           rows (needs a session slot = user_id)
//   -- session: @Name = user_id|user_name|right_group|department_id
//                                           ("@" slots only: an "&" slot is refused)
//   -- raw: &Name = Ident1, Table.Ident2    identifiers an "&" value may be
//   -- raw-form: &Name = form1, form2       forms of AnalyseRawForms an "&" value may be
//   -- sample: @Name = value                a sample value for the open check
//                                           (what a client sends; raw text for "&")
// Then the PostgreSQL text; a line "-- sqlite:" starts the SQLite text when
// it must differ. Other "--" lines are comments and are dropped; the query ends
// at the next "-- name:" line or the end of the file.
class NamedQuerySource
{
public:
    // Parses every file; fails (false, error with file and line) on a
    // duplicate name, an unknown mark, a mark naming a slot the text lacks,
    // an empty text, or text before the first query.
    static bool parse(const QList<SqlSourceFile>& sources, QList<NamedQuery>* queries,
                      QString* error);

    // The catalogue columns that carry the marks, as text, and back.
    static QString sessionParamsText(const NamedQuery& query);
    static QString rawIdentifiersText(const NamedQuery& query);
    static QString rawFormsText(const NamedQuery& query);
    static bool parseSessionParams(const QString& text, QMap<QString, SessionValue>* params);
    static bool parseRawIdentifiers(const QString& text, QMap<QString, QStringList>* idents);
    static bool parseRawForms(const QString& text, QMap<QString, QStringList>* forms);

    static QString sessionValueName(SessionValue value);
    static bool sessionValueFromName(const QString& name, SessionValue* value);
};
