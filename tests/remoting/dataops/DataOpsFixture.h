/*
 * Builds a query catalogue on disk for the data operations tests. Each CatalogueRow becomes one
 * record of a DataSet, which is saved into the caller's temporary directory, and the returned path
 * is what a test then loads. The mark fields are written only when withMarks is set; without it
 * the file has just the three text fields. The directory object has to live as long as the path is
 * in use.
 */
#pragma once

#include <DataSet.h>
#include <QueryCatalogue.h>

#include <QTemporaryDir>

// A catalogue as the server's file holds it, written to dir and read back.
struct CatalogueRow
{
    CatalogueRow(QString n, QString q, QString m, bool before = false, QString session = {},
                 QString raw = {}, bool secrets = false)
        : name(std::move(n)), query(std::move(q)), memo(std::move(m)), beforeLogin(before),
          sessionParams(std::move(session)), rawIdents(std::move(raw)), ownSecrets(secrets)
    {
    }
    QString name;
    QString query;
    QString memo;
    bool beforeLogin = false;
    QString sessionParams;
    QString rawIdents;
    bool ownSecrets = false;
};

inline QString writeCatalogue(const QTemporaryDir& dir, const QList<CatalogueRow>& rows,
                              bool withMarks = true)
{
    using namespace kestrel;
    DataSet set;
    QList<DataField> fields{DataField(QStringLiteral("functionname"), FieldKind::Text, 100),
                            DataField(QStringLiteral("query"), FieldKind::Memo),
                            DataField(QStringLiteral("memo"), FieldKind::Memo)};
    // These four fields must stay in the order in which the loop below adds the mark values, since
    // a record is filled by position.
    if (withMarks)
        fields += {DataField(QStringLiteral("beforelogin"), FieldKind::Boolean),
                   DataField(QStringLiteral("sessionparams"), FieldKind::Memo),
                   DataField(QStringLiteral("rawidents"), FieldKind::Memo),
                   DataField(QStringLiteral("ownsecrets"), FieldKind::Boolean)};
    set.setFields(fields);
    set.open();
    for (const CatalogueRow& r : rows) {
        QVariantList values{r.name, r.query, r.memo};
        if (withMarks)
            values += {r.beforeLogin, r.sessionParams, r.rawIdents, r.ownSecrets};
        set.appendRecord(values);
    }
    const QString path = dir.filePath(QStringLiteral("ClientCtrl.dll"));
    set.saveToFile(path, false);
    return path;
}
