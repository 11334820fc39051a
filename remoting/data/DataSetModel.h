#pragma once

#include "DataField.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <functional>

namespace kestrel {

class DataSet;

// A table model over a data set for views: one column per field, one row per view row
// of the data set. Editing writes through the data set (edit, set value, post);
// sorting sorts the data set; the model follows the data set's signals.
class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Role
    {
        FieldNameRole = Qt::UserRole + 1, // header: the field's name
        RowStatusRole,                    // data: the row's RowStatus as int
        IsNullRole,                       // data: whether the value is NULL
    };

    using DisplayFormatter = std::function<QString(const DataField& field, const QVariant& value)>;

    explicit DataSetModel(DataSet* dataSet = nullptr, QObject* parent = nullptr);

    void setDataSet(DataSet* dataSet);
    DataSet* dataSet() const { return m_dataSet; }

    // Display text of a value; the default shows booleans as "是"/"否" and the rest as
    // the data set's text. A flag field (DataSet::setFlagField) reaches the formatter as a
    // Boolean field with a bool value.
    void setDisplayFormatter(DisplayFormatter formatter);
    static QString defaultDisplayText(const DataField& field, const QVariant& value);

    QString lastError() const { return m_lastError; } // of the last refused setData

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    void onRowChanged(int row);

    QPointer<DataSet> m_dataSet;
    DisplayFormatter m_formatter;
    QString m_lastError;
    bool m_rowsShifted = false; // rows came, went or were reset since last asked
};

} // namespace kestrel
