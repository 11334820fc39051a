/*
 * Presents a DataSet as a Qt table model, so that item views can show, sort and edit its rows.
 * Reads go straight to the data set by row and column, and the model keeps no copy of the values.
 * The data set's paired "about to" and "done" signals drive the matching begin and end calls,
 * while edits run through the data set's own edit, set and post sequence. The reset, insert and
 * remove handlers also set m_rowsShifted, which setData uses to notice that an index has gone
 * stale.
 */
#include "DataSetModel.h"

#include "DataError.h"
#include "DataLog.h"
#include "DataSet.h"

namespace kestrel {

DataSetModel::DataSetModel(DataSet* dataSet, QObject* parent) : QAbstractTableModel(parent)
{
    setDataSet(dataSet);
}

void DataSetModel::setDataSet(DataSet* dataSet)
{
    // Checked before the reset begins, so a refused data set leaves the model attached to its
    // previous one.
    if (dataSet && dataSet->viewsOnly())
        throw DataError(QStringLiteral("数据集“%1”由多个窗口共用，请显示它的视图")
                            .arg(dataSet->objectName()));
    beginResetModel();
    // Drops every connection from the old data set, including the destroyed handler; otherwise its
    // signals would still reset or shift rows of the new one.
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    m_dataSet = dataSet;
    if (m_dataSet) {
        connect(m_dataSet, &DataSet::aboutToReset, this, [this] {
            m_rowsShifted = true;
            beginResetModel();
        });
        connect(m_dataSet, &DataSet::resetDone, this, &DataSetModel::endResetModel);
        connect(m_dataSet, &DataSet::rowsAboutToBeInserted, this,
                [this](int first, int last) {
                    m_rowsShifted = true;
                    beginInsertRows({}, first, last);
                });
        connect(m_dataSet, &DataSet::rowsInserted, this, &DataSetModel::endInsertRows);
        connect(m_dataSet, &DataSet::rowsAboutToBeRemoved, this,
                [this](int first, int last) {
                    m_rowsShifted = true;
                    beginRemoveRows({}, first, last);
                });
        connect(m_dataSet, &DataSet::rowsRemoved, this, &DataSetModel::endRemoveRows);
        connect(m_dataSet, &DataSet::rowChanged, this, &DataSetModel::onRowChanged);
        // The pointer is cleared before endResetModel, so views that read the model again find no
        // rows and no columns.
        connect(m_dataSet, &QObject::destroyed, this, [this] {
            beginResetModel();
            m_dataSet = nullptr;
            endResetModel();
        });
    }
    endResetModel();
}

void DataSetModel::setDisplayFormatter(DisplayFormatter formatter)
{
    m_formatter = std::move(formatter);
    // With no rows or columns there is no valid corner index to report. An empty formatter brings
    // back the default text.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
}

QString DataSetModel::defaultDisplayText(const DataField& field, const QVariant& value)
{
    if (value.isNull())
        return {};
    if (field.kind == FieldKind::Boolean)
        return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    return valueText(field.kind, value);
}

int DataSetModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent means a cell, and cells of a table have no children. A closed data set counts
    // as zero rows but keeps its columns, so headers stay.
    if (parent.isValid() || !m_dataSet || !m_dataSet->isActive())
        return 0;
    return m_dataSet->recordCount();
}

int DataSetModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_dataSet)
        return 0;
    return m_dataSet->fieldCount();
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_dataSet || index.row() >= rowCount() ||
        index.column() >= columnCount())
        return {};
    const DataField& field = m_dataSet->field(index.column());
    switch (role) {
    case Qt::DisplayRole: {
        const QVariant v = m_dataSet->valueAt(index.row(), index.column());
        if (m_dataSet->isFlagField(index.column())) {
            // a flag reads like a Boolean, whatever integer stores it
            DataField shown = field;
            shown.kind = FieldKind::Boolean;
            // NULL stays NULL instead of turning into "no": a stored 2 gives true and "是", 0 gives
            // "否", and NULL gives empty text by default. EditRole still returns the stored
            // integer.
            const QVariant flag = v.isNull() ? QVariant() : QVariant(v.toLongLong() != 0);
            return m_formatter ? m_formatter(shown, flag) : defaultDisplayText(shown, flag);
        }
        return m_formatter ? m_formatter(field, v) : defaultDisplayText(field, v);
    }
    case Qt::EditRole:
        return m_dataSet->valueAt(index.row(), index.column());
    case Qt::TextAlignmentRole:
        if (isNumericKind(field.kind))
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return {};
    case RowStatusRole:
        return int(m_dataSet->rowStatusAt(index.row()));
    case IsNullRole:
        return m_dataSet->isNullAt(index.row(), index.column());
    default:
        return {};
    }
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // dataChanged is not emitted here; views learn of the new value through the data set's
    // rowChanged signal.
    if (role != Qt::EditRole || !index.isValid() || !m_dataSet || m_dataSet->isReadOnly() ||
        index.row() >= rowCount())
        return false;
    DataSet& ds = *m_dataSet;
    bool started = false;
    try {
        if (ds.recNo() != index.row()) {
            // posting the edit of another row may re-sort or re-filter the rows, and
            // then the index no longer names the row it was made for
            m_rowsShifted = false;
            // Posting now, rather than letting setRecNo do it implicitly, leaves a moment to test
            // m_rowsShifted before the cursor moves.
            ds.checkBrowseMode();
            if (m_rowsShifted) {
                m_lastError = QStringLiteral("记录的位置已经改变，请重新选择");
                return false;
            }
            if (!ds.setRecNo(index.row()))
                return false;
        }
        // Only an edit begun here is posted here. If the row is already in Edit or Insert state,
        // the value joins that pending edit, which stays open for its owner to post or cancel.
        if (ds.state() == DataSet::State::Browse) {
            ds.edit();
            started = true;
        }
        ds.setValue(index.column(), value);
        if (started)
            ds.post();
        m_lastError.clear();
        return true;
    } catch (const DataError& e) {
        // Undoes only the edit started above; a pending edit that existed before keeps its other
        // values. The state is tested because the failure may have come before editing began or
        // after it ended.
        if (started && ds.state() == DataSet::State::Edit)
            ds.cancel();
        m_lastError = e.message();
        qCWarning(lcData) << "edit refused:" << e.message();
        return false;
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and out-of-range sections take Qt's default, which numbers sections from 1.
    if (orientation != Qt::Horizontal || !m_dataSet || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_dataSet->field(section).displayLabel();
    if (role == FieldNameRole)
        return m_dataSet->field(section).name;
    return {};
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && m_dataSet && !m_dataSet->isReadOnly())
        f |= Qt::ItemIsEditable;
    return f;
}

void DataSetModel::sort(int column, Qt::SortOrder order)
{
    if (!m_dataSet)
        return;
    // Column -1 is Qt's way of asking for no sorting, and gives back data-set order.
    if (column < 0 || column >= columnCount()) {
        m_dataSet->setSort({});
        return;
    }
    m_dataSet->setSort({{m_dataSet->field(column).name, order == Qt::DescendingOrder}});
}

void DataSetModel::onRowChanged(int row)
{
    if (row < 0 || row >= rowCount() || columnCount() == 0)
        return;
    // Sent without a role list, meaning all roles, since the row status and null flag can change
    // along with the text.
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

} // namespace kestrel
