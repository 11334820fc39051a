/*
 * Saves named queries as a data set packet on disk and reads them back. write lets fill build the
 * rows and stores the packet; read loads it and rebuilds each NamedQuery. The marks pass through
 * the text functions of NamedQuerySource in both directions, so both sides depend on the same
 * field names and formats. Sample values are not stored and come back empty.
 */
#include "QueryCatalogueFile.h"

#include <DataError.h>
#include <DataSet.h>

#include <QFile>
#include <QSaveFile>

using kestrel::DataField;
using kestrel::DataSet;
using kestrel::FieldKind;

namespace {
// These names are part of the file format, shared by fill and read. Renaming a mark's field would
// make read treat the mark as absent in existing files.
const QString kName = QStringLiteral("functionname");
const QString kQuery = QStringLiteral("query");
const QString kMemo = QStringLiteral("memo");
const QString kBeforeLogin = QStringLiteral("beforelogin");
const QString kSession = QStringLiteral("sessionparams");
const QString kRaw = QStringLiteral("rawidents");
const QString kOwnSecrets = QStringLiteral("ownsecrets");
const QString kRawForms = QStringLiteral("rawforms");
} // namespace

void QueryCatalogueFile::fill(const QList<NamedQuery>& queries, DataSet& dataSet)
{
    dataSet.close();
    dataSet.setFields(
        {DataField(kName, FieldKind::Text, 100), DataField(kQuery, FieldKind::Memo),
         DataField(kMemo, FieldKind::Memo), DataField(kBeforeLogin, FieldKind::Boolean),
         DataField(kSession, FieldKind::Memo), DataField(kRaw, FieldKind::Memo),
         DataField(kOwnSecrets, FieldKind::Boolean), DataField(kRawForms, FieldKind::Memo)});
    dataSet.open();
    dataSet.setLogChanges(false);
    // Values are matched to fields by position, so their order must follow the setFields list
    // above.
    for (const NamedQuery& q : queries)
        dataSet.appendRecord({q.name, q.query, q.memo, q.beforeLogin,
                              NamedQuerySource::sessionParamsText(q),
                              NamedQuerySource::rawIdentifiersText(q), q.ownSecrets,
                              NamedQuerySource::rawFormsText(q)});
    dataSet.setLogChanges(true);
    dataSet.first();
}

bool QueryCatalogueFile::write(const QList<NamedQuery>& queries, const QString& path,
                               QString* error)
{
    DataSet dataSet;
    fill(queries, dataSet);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    // QSaveFile remembers a failed write and then fails the commit, so the check below covers this
    // call too.
    file.write(dataSet.toPacket(false));
    if (!file.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

bool QueryCatalogueFile::read(const QString& path, QList<NamedQuery>* queries, QString* error)
{
    queries->clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    DataSet dataSet;
    try {
        dataSet.loadPacket(file.readAll());
        for (const QString& field : {kName, kQuery, kMemo})
            dataSet.indexOf(field);
    } catch (const kestrel::DataError& e) {
        *error = QStringLiteral("%1 is not a query catalogue: %2")
                     .arg(path, QString::fromUtf8(e.what()));
        return false;
    }
    // The three older mark columns count only together. If one is missing, every mark keeps its
    // default: beforeLogin and ownSecrets false, the maps empty.
    const bool marked =
        dataSet.hasField(kBeforeLogin) && dataSet.hasField(kSession) && dataSet.hasField(kRaw);
    for (int row = 0; row < dataSet.recordCount(); ++row) {
        const kestrel::RecordRef r = dataSet.record(row);
        NamedQuery q;
        q.name = r.text(kName);
        q.query = r.text(kQuery);
        q.memo = r.text(kMemo);
        q.sourceName = path;
        // Counts records from 1, so the first record gets 1; here it is a position in the
        // catalogue, not a line of text.
        q.line = row + 1;
        if (marked) {
            q.beforeLogin = r.value(kBeforeLogin).toBool();
            q.ownSecrets = dataSet.hasField(kOwnSecrets) && r.value(kOwnSecrets).toBool();
            // Files made before the raw-form mark lack its column.
            if (!NamedQuerySource::parseSessionParams(r.text(kSession), &q.sessionParams) ||
                !NamedQuerySource::parseRawIdentifiers(r.text(kRaw), &q.rawIdentifiers) ||
                (dataSet.hasField(kRawForms) &&
                 !NamedQuerySource::parseRawForms(r.text(kRawForms), &q.rawForms))) {
                *error = QStringLiteral("%1: the marks of %2 do not parse").arg(path, q.name);
                // Drops the rows already read: if the third of five fails, the first two go as
                // well, and the caller never sees part of a catalogue.
                queries->clear();
                return false;
            }
        }
        queries->append(q);
    }
    return true;
}
