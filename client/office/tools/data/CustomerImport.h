#pragma once

#include "LoadDataRules.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class ImportSource;
class TDM_ClientForm;

namespace kestrel {
class DataSet;
}

// The import run: each source row becomes a customer (unless the duplicate check finds it)
// with its main contact, each in its own update call; what fails is listed, not shown.
class CustomerImport
{
public:
    explicit CustomerImport(TDM_ClientForm& client);

    // The mapping as the two grids hold it, and the source's column names.
    QList<LoadDataRules::Target> customerTargets;
    QList<LoadDataRules::Target> contactTargets;
    QList<LoadDataRules::MappingRow> customerMapping;
    QList<LoadDataRules::MappingRow> contactMapping;
    QStringList sourceColumns;

    // Fills the targets from the current captions.
    void FillTargetCaptions();
    // The mapping a newly chosen source table starts with.
    void mapColumns(const QStringList& columns);

    struct Result
    {
        QStringList duplicates;
        QStringList failed;
        int imported = 0;
    };
    using Progress = std::function<void(int total, int current)>;
    // Reads every row of table and imports it for the owner named ownerName. Raises
    // ClientError "请选择所属人员！" for an unknown owner before anything is read.
    Result RunImport(ImportSource& source, const QString& table, const QString& ownerName,
                     const Progress& progress = {});

    // The customer of one source row: its new key, or empty when the row was skipped or
    // failed (then listed in result).
    QString ImportCustomerRow(const QStringList& row, Result& result);
    // The row's contact as main contact of the customer; a refusal drops it silently.
    void ImportContactRow(const QStringList& row, const QString& custId);

    kestrel::DataSet* customerRows() const; // pmx_LoadDataComtomers
    kestrel::DataSet* contactRows() const;  // pmx_LoadDataCust_Bond_Man
    // The lookup target's key for a source value.
    QString lookupKey(const LoadDataRules::Target& target, const QString& value, bool known);

private:
    QString sourceValue(const QStringList& row, const QString& column) const;
    bool hasColumn(const QString& column) const { return sourceColumns.contains(column); }
    kestrel::DataSet* baseList(const QString& name) const;
    QString ownerId(const QString& ownerName) const;

    TDM_ClientForm& m_client;
    QString m_ownerId;
};
