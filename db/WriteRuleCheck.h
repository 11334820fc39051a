#pragma once

#include <WriteRules.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The check over the write rules of the schema sources that the catalogue build and the
// tests run: each named check reports its faults as lines naming the rule's file and line.
// A new check is one more entry of checks().
class WriteRuleCheck
{
public:
    using Rules = QList<kestrel::WriteRule>;
    struct Check
    {
        QString name;
        std::function<QStringList(const Rules&)> faults;
    };

    // The checks in force.
    static QList<Check> checks();
    // The faults of every check, each line starting with the check's name.
    static QStringList faults(const Rules& rules);

    // Every right=, guard= and withdraw= names a right class and bit that a box of the
    // rights window grants (kestrel::RightsOffer).
    static QStringList rightsOffered(const Rules& rules);
    // Every table that is not read-only is in the table rights (kestrel::TableRights), and
    // its rule gives exactly the operations and rights that enable them there, and lets an
    // owner do exactly what the table rights let him (so a rule that is not "iud" for owners
    // says so with owner-may=).
    static QStringList windowRights(const Rules& rules);
    // Every table whose stored rows anyone but the administrator may update or delete
    // matches original values (match=* or match=<columns>); a rule that lets its writers
    // only insert (a log) needs none.
    static QStringList conditionalWrites(const Rules& rules);
};
