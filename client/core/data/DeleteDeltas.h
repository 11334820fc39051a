#pragma once

#include <DataDelta.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Deleting rows by key without loading them: each group of tables gets a change log that
// deletes the rows whose key field holds the group's key value.
struct DeleteDeltas
{
    static constexpr int kSlots = 36;

    QString tableNames; // every group's tables, joined with ","
    QString keyFields;  // per table its group's key field, joined with ","
    QList<std::optional<kestrel::DataDelta>> deltas; // kSlots entries, empty after the last

    // tableGroups[i]: comma-separated tables; keyFields[i], keyValues[i]: the group's key.
    // Throws ClientError when the three lists differ in length, a group names no table, or
    // there are more than 36 tables.
    static DeleteDeltas BuildDeleteDeltas(const QStringList& tableGroups,
                                          const QStringList& keyFields,
                                          const QStringList& keyValues);
};
