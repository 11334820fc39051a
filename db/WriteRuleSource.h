#pragma once

#include "DbSources.h"

#include <WriteRules.h>

#include <QList>
#include <QString>

// Reader of the write rules in the schema sources: one line per table,
//   -- write: <Table> <clause> <clause> ...
// anywhere in the file that creates the table (by custom right before its CREATE TABLE).
// Clauses (format and meaning in db/README.md):
//   owner=<Column> | owner=<Column>><Table>.<UserColumn>   whose the row is
//   shared=<Column>><Table>.<UserColumn>                  users it is shared with
//   owner-may=<i|u|d...>                                  what owners may do (default iud)
//   shared-may=<i|u|d...>                                 what shares may do of that
//   owner-columns=<Col>,<Col>                              all an owner's or share's update
//                                                          may change
//   right=<rotClass>[/<kind>][:<i|u|d...>][@<scope>&...]    holders write the rows of the
//                                                          scope (<path>=<value>, or
//                                                          <path>~<Table>: a row of that
//                                                          table inserted or deleted by the
//                                                          same call), with those operations
//   right-may=<i|u|d...>                                   what a right without its own
//                                                          letters lets holders do (iud)
//   guard=<rotClass>[/<kind>]:<Col>,<Col>                  only holders change these
//   withdraw=<rotClass>[/<kind>]:<Flag>,<Approved>          holders clear the submission
//                                                          of any user's unapproved row
//   note=<Col>,<Col>                                       a reviewer's remark, changed
//                                                          only with cancelling his guard=
//   adminrow=<Column>                                      the administrator's rows
//   approved=<Flag>                                        an approved row is changed only
//                                                          by its approval or cancellation
//   frozen-with=<Column>><Table>.<Flag>                    frozen while that row is approved
//   takeover=<OwnerColumn>[@<scope>&...]                   a share sets the owner to himself
//   handover=<Table>/<Name>                                the seed user an owner may hand
//                                                          his own row to
//   match=*|<Col>,<Col>                                    conditional writes
//   company                                                rows belong to the company
//   readonly                                               no client writes
// Beside it, at most one line of the lookups (IsExist, GetLikeName) the windows make on the
// table, in the same file:
//   -- lookup: <Table> exist=<Col>,.. unique=<Col>,.. refs=<Col>><Table>,.. similar=<Col>,..
class WriteRuleSource
{
public:
    // Parses every "-- write:" line. Fails (false, error with file and line) on an unknown
    // clause or right kind, a rule for a table the sources do not create or not created in
    // that file, a second rule for a table, a column the table lacks, a rule that names
    // neither owner=, company nor readonly, a follows= whose flag no guard= of its
    // table names, a withdraw= whose approval flag no guard= of its right names (or whose
    // submission flag is guarded), a note= on a guarded column or without a guard=, an
    // approved= flag under no guard=, or a takeover= that is no direct owner column of a
    // rule with shares; a lookup line for a table without a rule in that file, a second one,
    // or one naming a column or table the sources lack.
    static bool parse(const QList<SqlSourceFile>& schema, QList<kestrel::WriteRule>* rules,
                      QString* error);

    // The tables of the sources that have no rule.
    static QStringList tablesWithoutRule(const QList<SqlSourceFile>& schema,
                                         const QList<kestrel::WriteRule>& rules);

    // The key of the built-in administrator account (the same in every installation).
    static QString administratorId();

    // The rules of the built-in schema with the administrator's key; the programs
    // install them into their data operations. Empty rules (and a logged warning) when
    // the built-in sources do not parse, which the tests rule out.
    static kestrel::WriteRules builtIn();
};
