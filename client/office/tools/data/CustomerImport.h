#pragma once

#include "LoadDataRules.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class ImportSource;
class TDM_ClientForm;

namespace kestrel {
class DataSet;
}

// The import run: each source row becomes a customer (unless the duplicate check finds it)
// with its main contact; what fails is listed, not shown. Rows go in chunks: one duplicate
// query and one update call per chunk; a refused chunk is redone row by row, each customer
// and contact in its own update call, so that only the refused rows are lost and listed.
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
        // Rows not imported for what they hold (no name, a value the column cannot take).
        QList<LoadDataRules::Refusal> refused;
        int read = 0;
        int imported = 0;
        LoadDataRules::Counts counts() const;
    };
    using Progress = std::function<void(int total, int current)>;
    // Reads every row of table and imports it for the owner named ownerName. Raises
    // ClientError "请选择所属人员！" for an unknown owner before anything is read.
    Result RunImport(ImportSource& source, const QString& table, const QString& ownerName,
                     const Progress& progress = {});

    // The customer of one source row: its new key, or empty when the row was skipped or
    // failed (then listed in result). The row as prepareRow left it.
    QString ImportCustomerRow(const QStringList& row, Result& result);
    // The row with its mapped values as their columns store them, or the reason it is
    // refused (a blank name, a value a column cannot take).
    QStringList prepareRow(const QStringList& row, QString* problem) const;
    // The row's contact as main contact of the customer; a refusal drops it silently.
    void ImportContactRow(const QStringList& row, const QString& custId);

    // Source rows per duplicate query and update call.
    static constexpr int kChunkRows = 250;

    kestrel::DataSet* customerRows() const; // pmx_LoadDataComtomers
    kestrel::DataSet* contactRows() const;  // pmx_LoadDataCust_Bond_Man
    // The lookup target's key for a source value.
    QString lookupKey(const LoadDataRules::Target& target, const QString& value, bool known);

private:
    struct DuplicateCheck
    {
        QString field; // empty: the row is not checked
        QString value;
    };
    DuplicateCheck duplicateCheck(const QStringList& row) const;
    // Appends and posts the row's customer: its new key, or empty when it has no name.
    QString appendCustomer(const QStringList& row);
    // Appends and posts the row's contact; false when it has none.
    bool appendContact(const QStringList& row, const QString& custId);
    // Of the values, those the check field of customers already holds (one query).
    QSet<QString> existingValues(const QString& field, const QStringList& values);
    // The chunk in one update call: false (and nothing stored, nothing in result) when
    // refused.
    bool importChunk(const QList<QStringList>& rows, Result& result);
    void importRowByRow(const QList<QStringList>& rows, Result& result);
    // The chunk's rows that may be imported; the others go to result as refused. first
    // is the number of the chunk's first row.
    QList<QStringList> acceptedRows(const QList<QStringList>& rows, int first,
                                    Result& result) const;

    QString sourceValue(const QStringList& row, const QString& column) const;
    bool hasColumn(const QString& column) const { return sourceColumns.contains(column); }
    kestrel::DataSet* baseList(const QString& name) const;
    QString ownerId(const QString& ownerName) const;

    TDM_ClientForm& m_client;
    QString m_ownerId;
};
