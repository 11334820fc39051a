#include "DataSet.h"

#include "DataError.h"
#include "DataLog.h"
#include "DataPacket.h"

#include <QCollator>
#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <algorithm>
#include <numeric>

namespace kestrel {

// --- RecordRef -------------------------------------------------------------------

QVariant RecordRef::value(int field) const
{
    return m_dataSet->m_store.value(field, m_slot);
}

QVariant RecordRef::value(QStringView name) const
{
    return value(m_dataSet->indexOf(name));
}

bool RecordRef::isNull(int field) const
{
    return m_dataSet->m_store.isNull(field, m_slot);
}

bool RecordRef::isNull(QStringView name) const
{
    return isNull(m_dataSet->indexOf(name));
}

QString RecordRef::text(int field) const
{
    const FieldKind kind = m_dataSet->m_fields[field].kind;
    if (isTextKind(kind))
        return m_dataSet->m_store.textAt(field, m_slot);
    return valueText(kind, value(field));
}

QString RecordRef::text(QStringView name) const
{
    return text(m_dataSet->indexOf(name));
}

QVariantList RecordRef::values() const
{
    QVariantList out;
    out.reserve(m_dataSet->fieldCount());
    for (int f = 0; f < m_dataSet->fieldCount(); ++f)
        out.append(value(f));
    return out;
}

// --- structure -------------------------------------------------------------------

DataSet::DataSet(QObject* parent) : QObject(parent) {}

DataSet::~DataSet() = default;

void DataSet::setFields(const QList<DataField>& fields)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (fields[i].name.trimmed().isEmpty())
            throw DataError(QStringLiteral("字段名不能为空"));
        for (qsizetype j = 0; j < i; ++j) {
            if (fields[i].name.compare(fields[j].name, Qt::CaseInsensitive) == 0)
                throw DataError(QStringLiteral("字段“%1”重复").arg(fields[i].name));
        }
    }
    notifyReset(true);
    m_fields = fields;
    m_store.reset(m_fields);
    invalidateKeyIndex();
    m_rows.clear();
    m_order.clear();
    m_view.clear();
    m_current = -1;
    m_bof = m_eof = true;
    m_editSlot = -1;
    m_insertRec = -1;
    const State old = m_state;
    m_state = State::Inactive;
    notifyReset(false);
    if (old != m_state)
        emit stateChanged(m_state);
}

void DataSet::addField(const DataField& field)
{
    if (isActive())
        throw DataError(QStringLiteral("数据集打开时不能增加字段"));
    QList<DataField> fields = m_fields;
    fields.append(field);
    setFields(fields);
}

int DataSet::fieldIndex(QStringView name) const
{
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        if (QStringView(m_fields[i].name).compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

int DataSet::indexOf(QStringView name) const
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw DataError(QStringLiteral("字段“%1”不存在").arg(name));
    return index;
}

void DataSet::setFieldCaption(QStringView name, const QString& caption)
{
    m_fields[indexOf(name)].caption = caption;
}

void DataSet::setFlagField(QStringView name, bool on)
{
    const QString key = name.toString().toLower();
    m_flagFields.removeAll(key);
    if (on)
        m_flagFields.append(key);
}

bool DataSet::isFlagField(int field) const
{
    // asked for every cell a grid paints: most data sets have no flag fields at all
    return !m_flagFields.isEmpty() && field >= 0 && field < fieldCount() &&
           m_flagFields.contains(m_fields[field].name.toLower());
}

QMetaObject::Connection DataSet::onFieldChanged(QStringView field, QObject* context,
                                                std::function<void()> handler)
{
    return connect(this, &DataSet::fieldChanged, context,
                   [this, name = field.toString(), handler = std::move(handler)](int changed) {
                       if (m_fields[changed].name.compare(name, Qt::CaseInsensitive) == 0)
                           handler();
                   });
}

// --- open / close ----------------------------------------------------------------

void DataSet::open()
{
    if (isActive())
        return;
    if (m_fields.isEmpty())
        throw DataError(QStringLiteral("数据集没有字段，无法打开"));
    notifyReset(true);
    m_state = State::Browse;
    computeView(-1);
    notifyReset(false);
    emit stateChanged(m_state);
    notifyCurrent();
}

void DataSet::close()
{
    if (!isActive())
        return;
    notifyReset(true);
    m_store.clearRows();
    m_rows.clear();
    m_order.clear();
    m_view.clear();
    m_current = -1;
    m_bof = m_eof = true;
    m_editSlot = -1;
    m_insertRec = -1;
    m_state = State::Inactive;
    invalidateKeyIndex();
    notifyReset(false);
    emit stateChanged(m_state);
}

void DataSet::clear()
{
    requireActive();
    notifyReset(true);
    m_store.clearRows();
    m_rows.clear();
    m_order.clear();
    m_view.clear();
    m_current = -1;
    m_bof = m_eof = true;
    m_editSlot = -1;
    m_insertRec = -1;
    invalidateKeyIndex();
    const bool wasEditing = m_state != State::Browse;
    m_state = State::Browse;
    notifyReset(false);
    if (wasEditing)
        emit stateChanged(m_state);
    notifyCurrent();
}

void DataSet::requireActive() const
{
    if (!isActive())
        throw DataError(QStringLiteral("数据集尚未打开！"));
}

void DataSet::requireWritable() const
{
    requireActive();
    if (m_readOnly)
        throw DataError(QStringLiteral("数据集是只读的，不能修改"));
}

void DataSet::setState(State s)
{
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged(s);
}

// --- cursor ----------------------------------------------------------------------

void DataSet::moveCursor(int row)
{
    const bool moved = row != m_current;
    m_current = row;
    if (moved)
        notifyCurrent();
}

bool DataSet::setRecNo(int row)
{
    requireActive();
    if (row < 0 || row >= recordCount())
        return false;
    checkBrowseMode();
    if (row >= recordCount())
        return false;
    m_bof = m_eof = false;
    moveCursor(row);
    return true;
}

void DataSet::first()
{
    requireActive();
    checkBrowseMode();
    m_bof = true;
    m_eof = m_view.empty();
    moveCursor(m_view.empty() ? -1 : 0);
}

void DataSet::last()
{
    requireActive();
    checkBrowseMode();
    m_eof = true;
    m_bof = m_view.empty();
    moveCursor(int(m_view.size()) - 1);
}

bool DataSet::next()
{
    requireActive();
    checkBrowseMode();
    if (m_current + 1 < recordCount()) {
        m_bof = m_eof = false;
        moveCursor(m_current + 1);
        return true;
    }
    m_eof = true;
    return false;
}

bool DataSet::prior()
{
    requireActive();
    checkBrowseMode();
    if (m_current > 0) {
        m_bof = m_eof = false;
        moveCursor(m_current - 1);
        return true;
    }
    m_bof = true;
    return false;
}

DataSet::Bookmark DataSet::bookmark() const
{
    return m_current >= 0 ? m_rows[m_view[m_current]].serial : 0;
}

bool DataSet::gotoBookmark(Bookmark bookmark)
{
    requireActive();
    if (bookmark == 0)
        return false;
    checkBrowseMode();
    for (size_t row = 0; row < m_view.size(); ++row) {
        if (m_rows[m_view[row]].serial == bookmark) {
            m_bof = m_eof = false;
            moveCursor(int(row));
            return true;
        }
    }
    return false;
}

// --- values ----------------------------------------------------------------------

int DataSet::slotOfRow(int row) const
{
    if (row < 0 || row >= recordCount())
        throw DataError(QStringLiteral("没有当前记录"));
    if (m_state == State::Edit && row == m_current)
        return m_editSlot;
    return m_rows[m_view[row]].slot;
}

// Reading a field of an empty data set gives NULL, as windows read fields of sets
// that may have no row.
QVariant DataSet::value(int field) const
{
    if (m_current < 0) {
        requireField(field);
        return {};
    }
    return valueAt(m_current, field);
}

bool DataSet::isNull(int field) const
{
    if (m_current < 0) {
        requireField(field);
        return true;
    }
    return isNullAt(m_current, field);
}

QString DataSet::text(int field) const
{
    if (m_current < 0) {
        requireField(field);
        return {};
    }
    return textAt(m_current, field);
}

QByteArrayView DataSet::bytes(int field) const
{
    requireField(field);
    if (m_fields[field].kind != FieldKind::Blob)
        throw DataError(QStringLiteral("字段“%1”不是二进制字段").arg(m_fields[field].name));
    if (m_current < 0)
        return {};
    return m_store.bytesAt(field, slotOfRow(m_current));
}

void DataSet::requireField(int field) const
{
    requireActive();
    if (field < 0 || field >= fieldCount())
        throw DataError(QStringLiteral("字段序号 %1 超出范围").arg(field));
}

QVariant DataSet::valueAt(int row, int field) const
{
    requireActive();
    if (field < 0 || field >= fieldCount())
        throw DataError(QStringLiteral("字段序号 %1 超出范围").arg(field));
    return m_store.value(field, slotOfRow(row));
}

bool DataSet::isNullAt(int row, int field) const
{
    requireActive();
    if (field < 0 || field >= fieldCount())
        throw DataError(QStringLiteral("字段序号 %1 超出范围").arg(field));
    return m_store.isNull(field, slotOfRow(row));
}

QString DataSet::textAt(int row, int field) const
{
    requireActive();
    if (field < 0 || field >= fieldCount())
        throw DataError(QStringLiteral("字段序号 %1 超出范围").arg(field));
    return RecordRef(this, slotOfRow(row)).text(field);
}

RecordRef DataSet::record(int row) const
{
    requireActive();
    return RecordRef(this, slotOfRow(row));
}

void DataSet::setValue(int field, const QVariant& v)
{
    requireWritable();
    if (field < 0 || field >= fieldCount())
        throw DataError(QStringLiteral("字段序号 %1 超出范围").arg(field));
    if (m_state != State::Edit && m_state != State::Insert)
        throw DataError(
            QStringLiteral("数据集不在编辑或插入状态，不能修改字段“%1”").arg(m_fields[field].name));
    const QVariant converted = convertForField(m_fields[field], v);
    const int slot = slotOfRow(m_current);
    const QVariant before = m_store.value(field, slot);
    m_store.setValue(field, slot, converted);
    notifyRowChanged(m_current);
    if (before.isNull() != converted.isNull() || before != converted)
        emit fieldChanged(field);
}

int DataSet::assignFieldsByName(const RecordRef& source)
{
    if (m_state != State::Edit && m_state != State::Insert)
        throw DataError(QStringLiteral("数据集不在编辑或插入状态，不能复制字段"));
    const QList<DataField>& from = source.dataSet()->fields();
    int count = 0;
    for (qsizetype i = 0; i < from.size(); ++i) {
        const int target = fieldIndex(from[i].name);
        if (target < 0)
            continue;
        setValue(target, source.value(int(i)));
        ++count;
    }
    return count;
}

QVariant DataSet::originalValue(int field) const
{
    requireActive();
    if (m_current < 0)
        throw DataError(QStringLiteral("没有当前记录"));
    const RowRec& rec = m_rows[m_view[m_current]];
    if (rec.status == RowStatus::Inserted || m_state == State::Insert)
        return {};
    if (rec.status == RowStatus::Modified)
        return m_store.value(field, rec.origSlot);
    return m_store.value(field, rec.slot);
}

// --- editing ---------------------------------------------------------------------

void DataSet::edit()
{
    requireWritable();
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    if (m_view.empty()) {
        append();
        return;
    }
    m_editSlot = m_store.duplicateSlot(m_rows[m_view[m_current]].slot);
    setState(State::Edit);
}

void DataSet::append()
{
    startInsert(true);
}

void DataSet::insert()
{
    startInsert(false);
}

void DataSet::startInsert(bool atEnd)
{
    requireWritable();
    checkBrowseMode();
    if (!m_insertAllowed)
        return;
    const int pos = atEnd || m_current < 0 ? int(m_view.size()) : m_current;
    RowRec rec;
    rec.slot = m_store.allocateSlot();
    rec.status = RowStatus::Inserted;
    rec.serial = m_nextSerial++;
    m_rows.push_back(rec);
    m_insertRec = int(m_rows.size()) - 1;
    m_insertAtEnd = atEnd;
    notifyInsert(true, pos);
    m_view.insert(m_view.begin() + pos, m_insertRec);
    notifyInsert(false, pos);
    m_bof = m_eof = false;
    m_current = pos;
    setState(State::Insert);
    notifyCurrent();
}

void DataSet::checkBrowseMode()
{
    if (m_state == State::Edit || m_state == State::Insert)
        post();
}

void DataSet::post()
{
    requireActive();
    if (m_state == State::Insert) {
        const int recId = m_insertRec;
        RowRec& rec = m_rows[recId];
        rec.status = m_logChanges ? RowStatus::Inserted : RowStatus::Unmodified;
        auto at = m_order.end();
        if (!m_insertAtEnd && m_current + 1 < recordCount())
            at = std::find(m_order.begin(), m_order.end(), m_view[m_current + 1]);
        const bool atOrderEnd = at == m_order.end();
        m_order.insert(at, recId);
        if (m_keyIndexValid && atOrderEnd)
            m_keyIndex[keyOf(m_keyIndexColumn, rec.slot)].push_back(recId);
        else
            invalidateKeyIndex(); // its place among the key's rows is unknown
        m_insertRec = -1;
        setState(State::Browse);
        if (m_filtered || !m_sort.isEmpty() || hasKeyFilter())
            rebuildView(recId);
        else
            notifyRowChanged(m_current);
        return;
    }
    if (m_state != State::Edit)
        return;
    const int recId = m_view[m_current];
    RowRec& rec = m_rows[recId];
    const int buffer = m_editSlot;
    m_editSlot = -1;
    if (m_keyIndexValid && !m_store.cellsEqual(m_keyIndexColumn, buffer, rec.slot))
        invalidateKeyIndex();
    if (m_store.slotsEqual(buffer, rec.slot)) {
        m_store.releaseSlot(buffer);
    } else if (!m_logChanges || rec.status == RowStatus::Inserted) {
        m_store.releaseSlot(rec.slot);
        rec.slot = buffer;
    } else if (rec.status == RowStatus::Unmodified) {
        rec.origSlot = rec.slot;
        rec.slot = buffer;
        rec.status = RowStatus::Modified;
    } else { // Modified
        m_store.releaseSlot(rec.slot);
        rec.slot = buffer;
        if (m_store.slotsEqual(rec.slot, rec.origSlot)) {
            // changed back to what was stored: no change left to send
            m_store.releaseSlot(rec.origSlot);
            rec.origSlot = -1;
            rec.status = RowStatus::Unmodified;
        }
    }
    setState(State::Browse);
    if (m_filtered || !m_sort.isEmpty() || hasKeyFilter())
        rebuildView(recId);
    else
        notifyRowChanged(m_current);
}

void DataSet::cancel()
{
    if (m_state == State::Edit) {
        m_store.releaseSlot(m_editSlot);
        m_editSlot = -1;
        setState(State::Browse);
        notifyRowChanged(m_current);
    } else if (m_state == State::Insert) {
        const int pos = m_current;
        const int rec = m_insertRec;
        // Views let go of the row while it is taken away and may move the cursor then; in
        // the insert state that would post the very row being dropped. Leave it first and
        // tell the world once the row is gone.
        m_insertRec = -1;
        m_state = State::Browse;
        notifyRemove(true, pos);
        m_view.erase(m_view.begin() + pos);
        m_store.releaseSlot(m_rows[rec].slot);
        m_rows[rec].slot = -1;
        notifyRemove(false, pos);
        emit stateChanged(State::Browse);
        m_current = -2;
        moveCursor(m_view.empty() ? -1 : std::min(pos, int(m_view.size()) - 1));
        m_bof = m_eof = m_view.empty();
    }
}

void DataSet::deleteRecord()
{
    requireWritable();
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_state == State::Edit)
        cancel();
    if (m_view.empty())
        throw DataError(QStringLiteral("没有可删除的记录"));
    const int pos = m_current;
    const int recId = m_view[pos];
    RowRec& rec = m_rows[recId];
    if (!m_logChanges || rec.status == RowStatus::Inserted) {
        m_store.releaseSlot(rec.slot);
        m_store.releaseSlot(rec.origSlot);
        rec.slot = rec.origSlot = -1;
        m_order.erase(std::find(m_order.begin(), m_order.end(), recId));
    } else if (rec.status == RowStatus::Modified) {
        m_store.releaseSlot(rec.slot);
        rec.slot = rec.origSlot;
        rec.origSlot = -1;
        rec.status = RowStatus::Deleted;
    } else {
        rec.status = RowStatus::Deleted;
    }
    notifyRemove(true, pos);
    m_view.erase(m_view.begin() + pos);
    notifyRemove(false, pos);
    m_current = -2;
    moveCursor(m_view.empty() ? -1 : std::min(pos, int(m_view.size()) - 1));
    m_bof = m_eof = m_view.empty();
}

void DataSet::appendRecord(const QVariantList& values)
{
    if (values.size() > fieldCount())
        throw DataError(QStringLiteral("值的个数（%1）多于字段个数（%2）")
                            .arg(values.size())
                            .arg(fieldCount()));
    append();
    if (m_state != State::Insert)
        return;
    try {
        for (qsizetype i = 0; i < values.size(); ++i)
            setValue(int(i), values[i]);
    } catch (...) {
        cancel();
        throw;
    }
    post();
}

// --- change log ------------------------------------------------------------------

int DataSet::changeCount() const
{
    int n = 0;
    for (int id : m_order)
        n += m_rows[id].status != RowStatus::Unmodified ? 1 : 0;
    return n;
}

RowStatus DataSet::rowStatus() const
{
    return rowStatusAt(m_current);
}

RowStatus DataSet::rowStatusAt(int row) const
{
    requireActive();
    if (row < 0 || row >= recordCount())
        throw DataError(QStringLiteral("没有当前记录"));
    if (m_state == State::Insert && row == m_current)
        return RowStatus::Inserted;
    return m_rows[m_view[row]].status;
}

FieldChange DataSet::fieldChange(int field) const
{
    requireActive();
    if (m_current < 0)
        throw DataError(QStringLiteral("没有当前记录"));
    const RowRec& rec = m_rows[m_view[m_current]];
    const int now = slotOfRow(m_current);
    if (rec.status == RowStatus::Inserted || m_state == State::Insert)
        return m_store.isNull(field, now) ? FieldChange::Unchanged : FieldChange::SetValue;
    int before = -1;
    if (rec.status == RowStatus::Modified)
        before = rec.origSlot;
    else if (m_state == State::Edit)
        before = rec.slot;
    if (before < 0 || m_store.cellsEqual(field, now, before))
        return FieldChange::Unchanged;
    return m_store.isNull(field, now) ? FieldChange::SetNull : FieldChange::SetValue;
}

void DataSet::compactRows()
{
    std::vector<int> remap(m_rows.size(), -1);
    std::vector<RowRec> kept;
    kept.reserve(m_rows.size());
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].slot < 0)
            continue;
        remap[i] = int(kept.size());
        kept.push_back(m_rows[i]);
    }
    for (int& id : m_order)
        id = remap[id];
    for (int& id : m_view)
        id = remap[id];
    if (m_insertRec >= 0)
        m_insertRec = remap[m_insertRec];
    if (m_keyIndexValid) {
        for (std::vector<int>& ids : m_keyIndex) {
            std::vector<int> kept;
            kept.reserve(ids.size());
            for (int id : ids) {
                if (remap[id] >= 0)
                    kept.push_back(remap[id]);
            }
            ids = std::move(kept);
        }
    }
    m_rows = std::move(kept);
}

void DataSet::mergeChangeLog()
{
    if (!isActive())
        return;
    checkBrowseMode();
    std::vector<int> order;
    order.reserve(m_order.size());
    for (int id : m_order) {
        RowRec& rec = m_rows[id];
        switch (rec.status) {
        case RowStatus::Modified:
            m_store.releaseSlot(rec.origSlot);
            rec.origSlot = -1;
            break;
        case RowStatus::Deleted:
            m_store.releaseSlot(rec.slot);
            rec.slot = -1;
            break;
        default:
            break;
        }
        if (rec.slot >= 0) {
            rec.status = RowStatus::Unmodified;
            order.push_back(id);
        }
    }
    m_order = std::move(order);
    compactRows();
}

void DataSet::cancelUpdates()
{
    if (!isActive())
        return;
    cancel();
    invalidateKeyIndex(); // reverted values may carry other keys
    const int keep = currentRec();
    std::vector<int> order;
    order.reserve(m_order.size());
    for (int id : m_order) {
        RowRec& rec = m_rows[id];
        switch (rec.status) {
        case RowStatus::Modified:
            m_store.releaseSlot(rec.slot);
            rec.slot = rec.origSlot;
            rec.origSlot = -1;
            break;
        case RowStatus::Inserted:
            m_store.releaseSlot(rec.slot);
            rec.slot = -1;
            break;
        default:
            break;
        }
        if (rec.slot >= 0) {
            rec.status = RowStatus::Unmodified;
            order.push_back(id);
        }
    }
    m_order = std::move(order);
    rebuildView(keep >= 0 && m_rows[keep].slot >= 0 ? keep : -1);
    compactRows();
}

bool DataSet::revertRecord()
{
    requireActive();
    if (m_state == State::Edit || m_state == State::Insert) {
        const bool wasInsert = m_state == State::Insert;
        cancel();
        if (wasInsert)
            return true;
    }
    if (m_current < 0)
        return false;
    const int recId = m_view[m_current];
    RowRec& rec = m_rows[recId];
    if (rec.status == RowStatus::Modified) {
        m_store.releaseSlot(rec.slot);
        rec.slot = rec.origSlot;
        rec.origSlot = -1;
        rec.status = RowStatus::Unmodified;
        invalidateKeyIndex();
        if (m_filtered || !m_sort.isEmpty() || hasKeyFilter())
            rebuildView(recId);
        else
            notifyRowChanged(m_current);
        return true;
    }
    if (rec.status == RowStatus::Inserted) {
        const bool logging = m_logChanges;
        const bool readOnly = m_readOnly;
        m_logChanges = false;
        m_readOnly = false;
        deleteRecord();
        m_logChanges = logging;
        m_readOnly = readOnly;
        return true;
    }
    return false;
}

DataDelta DataSet::delta() const
{
    DataDelta d(m_fields);
    const int n = fieldCount();
    auto valuesOf = [&](int slot) {
        QVariantList values;
        values.reserve(n);
        for (int f = 0; f < n; ++f)
            values.append(m_store.value(f, slot));
        return values;
    };
    for (int id : m_order) {
        const RowRec& rec = m_rows[id];
        switch (rec.status) {
        case RowStatus::Modified: {
            QList<FieldChange> changes;
            changes.reserve(n);
            for (int f = 0; f < n; ++f) {
                if (m_store.cellsEqual(f, rec.slot, rec.origSlot))
                    changes.append(FieldChange::Unchanged);
                else
                    changes.append(m_store.isNull(f, rec.slot) ? FieldChange::SetNull
                                                               : FieldChange::SetValue);
            }
            d.addModified(valuesOf(rec.origSlot), changes, valuesOf(rec.slot));
            break;
        }
        case RowStatus::Inserted:
            d.addInserted(valuesOf(rec.slot));
            break;
        case RowStatus::Deleted:
            d.addDeleted(valuesOf(rec.slot));
            break;
        case RowStatus::Unmodified:
            break;
        }
    }
    return d;
}

// --- filter and sort -----------------------------------------------------------------

void DataSet::setFilter(const QString& expression)
{
    FilterExpression f = FilterExpression::parse(expression);
    f.setCaseInsensitive(m_filterCaseInsensitive);
    const bool bound = !m_fields.isEmpty() || f.isEmpty();
    if (bound)
        f.bind(m_fields);
    if (isActive())
        checkBrowseMode();
    m_filter = std::move(f);
    m_filterText = expression;
    m_filterBound = bound;
    if (m_filtered && isActive())
        rebuildView(currentRec());
}

void DataSet::setFiltered(bool on)
{
    if (m_filtered == on)
        return;
    if (on && !m_filterBound && !m_fields.isEmpty()) {
        m_filter.bind(m_fields); // raises for a field the data set lacks; filtering stays off
        m_filterBound = true;
    }
    if (isActive())
        checkBrowseMode();
    m_filtered = on;
    if (isActive())
        rebuildView(currentRec());
}

void DataSet::setFilterCaseInsensitive(bool on)
{
    m_filterCaseInsensitive = on;
    m_filter.setCaseInsensitive(on);
    if (m_filtered && isActive()) {
        checkBrowseMode();
        rebuildView(currentRec());
    }
}

void DataSet::setRecordFilter(RecordFilter filter)
{
    if (isActive())
        checkBrowseMode();
    m_recordFilter = std::move(filter);
    if (m_filtered && isActive())
        rebuildView(currentRec());
}

void DataSet::refilter()
{
    if (!isActive())
        return;
    checkBrowseMode();
    rebuildView(currentRec());
}

void DataSet::setKeyFilter(QStringView field, const QVariant& value)
{
    if (!m_fields.isEmpty())
        indexOf(field); // a misspelt field is the caller's fault, not an empty view
    if (isActive())
        checkBrowseMode();
    m_keyField = field.toString();
    m_keyValue = value;
    if (isActive()) {
        m_current = -1; // the first row of the new key
        rebuildView(-1);
    }
}

void DataSet::clearKeyFilter()
{
    if (!hasKeyFilter())
        return;
    if (isActive())
        checkBrowseMode();
    m_keyField.clear();
    m_keyValue = QVariant();
    if (isActive())
        rebuildView(currentRec());
}

// NULL and text are told apart by the first character, so that a NULL key never meets an
// empty text.
QString DataSet::keyOf(int column, int slot) const
{
    if (m_store.isNull(column, slot))
        return QStringLiteral("N");
    return QLatin1Char('V') + RecordRef(this, slot).text(column);
}

QString DataSet::wantedKey(int column) const
{
    QVariant converted;
    try {
        converted = convertForField(m_fields[column], m_keyValue);
    } catch (const DataError&) {
        return QStringLiteral("X"); // a value the field cannot hold matches no row
    }
    if (converted.isNull())
        return QStringLiteral("N");
    return QLatin1Char('V') + valueText(m_fields[column].kind, converted);
}

void DataSet::ensureKeyIndex(int column)
{
    if (m_keyIndexValid && m_keyIndexColumn == column)
        return;
    m_keyIndex.clear();
    m_keyIndexColumn = column;
    for (int id : m_order) {
        const RowRec& rec = m_rows[id];
        if (rec.slot >= 0 && rec.status != RowStatus::Deleted)
            m_keyIndex[keyOf(column, rec.slot)].push_back(id);
    }
    m_keyIndexValid = true;
}

void DataSet::computeKeyView()
{
    const int column = fieldIndex(m_keyField);
    if (column < 0)
        return;
    ensureKeyIndex(column);
    const auto bucket = m_keyIndex.constFind(wantedKey(column));
    if (bucket == m_keyIndex.cend())
        return;
    m_view.reserve(bucket->size());
    for (int id : *bucket) {
        const RowRec& rec = m_rows[id];
        // rows deleted since the index was built stay in it until it is rebuilt
        if (rec.slot >= 0 && rec.status != RowStatus::Deleted && passesFilter(rec.slot))
            m_view.push_back(id);
    }
}

void DataSet::rebindFilter()
{
    m_filterBound = true;
    if (m_filterText.trimmed().isEmpty())
        return;
    try {
        m_filter.bind(m_fields);
    } catch (const DataError&) {
        // a filter that no longer fits the fields only matters while filtering is on
        m_filterBound = false;
        if (!m_filtered)
            return;
        m_filtered = false;
        throw;
    }
}

void DataSet::setSort(const QList<SortKey>& keys)
{
    for (const SortKey& k : keys) {
        if (!m_fields.isEmpty())
            indexOf(k.field);
    }
    if (isActive())
        checkBrowseMode();
    m_sort = keys;
    if (isActive())
        rebuildView(currentRec());
}

void DataSet::setSortFields(const QString& sortText)
{
    QList<SortKey> keys;
    for (const QString& part : sortText.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList words = part.simplified().split(QLatin1Char(' '));
        if (words.isEmpty() || words.first().isEmpty())
            continue;
        SortKey k{words.first(), false};
        if (words.size() == 2 && words[1].compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0)
            k.descending = true;
        else if (words.size() > 2 ||
                 (words.size() == 2 &&
                  words[1].compare(QLatin1String("asc"), Qt::CaseInsensitive) != 0))
            throw DataError(QStringLiteral("排序字段“%1”写法有误").arg(part.trimmed()));
        keys.append(k);
    }
    setSort(keys);
}

bool DataSet::passesFilter(int slot) const
{
    if (!m_filtered)
        return true;
    if (!m_filter.isEmpty() && !m_filter.matches(m_store, slot))
        return false;
    if (m_recordFilter && !m_recordFilter(RecordRef(this, slot)))
        return false;
    return true;
}

void DataSet::computeView(int keepRec)
{
    const int oldCurrent = m_current;
    m_view.clear();
    if (hasKeyFilter()) {
        computeKeyView();
    } else {
        m_view.reserve(m_order.size());
        for (int id : m_order) {
            const RowRec& rec = m_rows[id];
            if (rec.status == RowStatus::Deleted)
                continue;
            if (passesFilter(rec.slot))
                m_view.push_back(id);
        }
    }
    sortView();
    int current = -1;
    if (keepRec >= 0) {
        const auto it = std::find(m_view.begin(), m_view.end(), keepRec);
        if (it != m_view.end())
            current = int(it - m_view.begin());
    }
    if (current < 0 && !m_view.empty())
        current = std::clamp(oldCurrent, 0, int(m_view.size()) - 1);
    m_current = current;
    m_bof = m_eof = m_view.empty();
}

void DataSet::rebuildView(int keepRec)
{
    notifyReset(true);
    computeView(keepRec);
    notifyReset(false);
    notifyCurrent();
}

void DataSet::sortView()
{
    if (m_sort.isEmpty() || m_view.size() < 2)
        return;
    struct Key
    {
        int column;
        FieldKind kind;
        bool descending;
    };
    std::vector<Key> keys;
    for (const SortKey& k : m_sort) {
        const int col = fieldIndex(k.field);
        if (col >= 0)
            keys.push_back({col, m_fields[col].kind, k.descending});
    }
    if (keys.empty())
        return;
    const size_t n = m_view.size();
    // text is ordered by the Chinese collation (pinyin), with sort keys made once
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    std::vector<std::vector<QCollatorSortKey>> textKeys(keys.size());
    for (size_t k = 0; k < keys.size(); ++k) {
        if (!isTextKind(keys[k].kind))
            continue;
        textKeys[k].reserve(n);
        for (size_t i = 0; i < n; ++i)
            textKeys[k].push_back(
                collator.sortKey(m_store.textAt(keys[k].column, m_rows[m_view[i]].slot)));
    }
    std::vector<int> idx(n);
    std::iota(idx.begin(), idx.end(), 0);
    auto compare = [&](int a, int b) {
        const int slotA = m_rows[m_view[a]].slot;
        const int slotB = m_rows[m_view[b]].slot;
        for (size_t k = 0; k < keys.size(); ++k) {
            const Key& key = keys[k];
            const bool nullA = m_store.isNull(key.column, slotA);
            const bool nullB = m_store.isNull(key.column, slotB);
            int c = 0;
            if (nullA || nullB) {
                c = nullA == nullB ? 0 : (nullA ? -1 : 1);
            } else {
                switch (key.kind) {
                case FieldKind::Text:
                case FieldKind::WideText:
                case FieldKind::Memo:
                    c = textKeys[k][a].compare(textKeys[k][b]);
                    if (c == 0) {
                        const int raw = m_store.bytesAt(key.column, slotA)
                                            .compare(m_store.bytesAt(key.column, slotB));
                        c = raw;
                    }
                    break;
                case FieldKind::Blob:
                    c = m_store.bytesAt(key.column, slotA)
                            .compare(m_store.bytesAt(key.column, slotB));
                    break;
                case FieldKind::Float:
                case FieldKind::Currency: {
                    const double x = m_store.doubleAt(key.column, slotA);
                    const double y = m_store.doubleAt(key.column, slotB);
                    c = x < y ? -1 : (y < x ? 1 : 0);
                    break;
                }
                default: {
                    const qint64 x = m_store.integerAt(key.column, slotA);
                    const qint64 y = m_store.integerAt(key.column, slotB);
                    c = x < y ? -1 : (y < x ? 1 : 0);
                    break;
                }
                }
            }
            if (c != 0)
                return key.descending ? c > 0 : c < 0;
        }
        return false;
    };
    std::stable_sort(idx.begin(), idx.end(), compare);
    std::vector<int> sorted(n);
    for (size_t i = 0; i < n; ++i)
        sorted[i] = m_view[idx[i]];
    m_view = std::move(sorted);
}

// --- locate ----------------------------------------------------------------------

bool DataSet::matchRow(int slot, const QList<int>& columns, const QVariantList& values,
                       LocateOptions options) const
{
    const bool textual = options & (LocateOption::CaseInsensitive | LocateOption::PartialKey |
                                    LocateOption::Contains);
    const Qt::CaseSensitivity cs =
        options & LocateOption::CaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const int col = columns[i];
        const QVariant& wanted = values[i];
        if (wanted.isNull()) {
            if (!m_store.isNull(col, slot))
                return false;
            continue;
        }
        const int type = wanted.metaType().id();
        if (textual || type == QMetaType::QString || isTextKind(m_fields[col].kind)) {
            const QString have = RecordRef(this, slot).text(col);
            const QString want = wanted.toString();
            bool ok;
            if (options & LocateOption::Contains)
                ok = have.contains(want, cs);
            else if (options & LocateOption::PartialKey)
                ok = have.startsWith(want, cs);
            else
                ok = have.compare(want, cs) == 0;
            if (!ok)
                return false;
            continue;
        }
        if (m_store.isNull(col, slot))
            return false;
        QVariant converted;
        try {
            converted = convertForField(m_fields[col], wanted);
        } catch (const DataError&) {
            return false;
        }
        if (m_store.value(col, slot) != converted)
            return false;
    }
    return true;
}

int DataSet::findRow(const QStringList& fields, const QVariantList& values,
                     LocateOptions options) const
{
    requireActive();
    if (fields.size() != values.size())
        throw DataError(QStringLiteral("查找的字段个数与值的个数不符"));
    QList<int> columns;
    for (const QString& f : fields)
        columns.append(indexOf(f.trimmed()));
    for (int row = 0; row < recordCount(); ++row) {
        if (matchRow(slotOfRow(row), columns, values, options))
            return row;
    }
    return -1;
}

bool DataSet::locate(const QStringList& fields, const QVariantList& values, LocateOptions options)
{
    requireActive();
    checkBrowseMode();
    const int row = findRow(fields, values, options);
    if (row < 0)
        return false;
    m_bof = m_eof = false;
    moveCursor(row);
    return true;
}

bool DataSet::locate(QStringView field, const QVariant& value, LocateOptions options)
{
    return locate(QStringList{field.toString()}, QVariantList{value}, options);
}

// --- batch updates -----------------------------------------------------------------

void DataSet::disableControls()
{
    ++m_disableCount;
}

void DataSet::enableControls()
{
    if (m_disableCount == 0)
        return;
    if (--m_disableCount > 0)
        return;
    if (m_batchResetSent) {
        m_batchResetSent = false;
        emit resetDone();
    }
    if (m_currentMoved) {
        m_currentMoved = false;
        emit currentChanged(m_current);
    }
}

void DataSet::beginBatchReset()
{
    if (!m_batchResetSent) {
        m_batchResetSent = true;
        emit aboutToReset();
    }
}

void DataSet::notifyReset(bool before)
{
    if (m_disableCount > 0) {
        if (before)
            beginBatchReset();
        return;
    }
    if (before)
        emit aboutToReset();
    else
        emit resetDone();
}

void DataSet::notifyInsert(bool before, int row)
{
    if (m_disableCount > 0) {
        beginBatchReset();
        return;
    }
    if (before)
        emit rowsAboutToBeInserted(row, row);
    else
        emit rowsInserted(row, row);
}

void DataSet::notifyRemove(bool before, int row)
{
    if (m_disableCount > 0) {
        beginBatchReset();
        return;
    }
    if (before)
        emit rowsAboutToBeRemoved(row, row);
    else
        emit rowsRemoved(row, row);
}

void DataSet::notifyRowChanged(int row)
{
    if (m_disableCount > 0) {
        beginBatchReset();
        return;
    }
    if (row >= 0)
        emit rowChanged(row);
}

void DataSet::notifyCurrent()
{
    if (m_disableCount > 0) {
        m_currentMoved = true;
        return;
    }
    emit currentChanged(m_current);
}

// --- copying and packets -------------------------------------------------------------

void DataSet::adoptRows(const QList<DataField>& fields, DataStore&& store,
                        std::vector<RowRec>&& rows)
{
    notifyReset(true);
    const State old = m_state;
    m_fields = fields;
    m_store = std::move(store);
    m_rows = std::move(rows);
    for (RowRec& rec : m_rows)
        rec.serial = m_nextSerial++;
    m_order.resize(m_rows.size());
    std::iota(m_order.begin(), m_order.end(), 0);
    invalidateKeyIndex();
    m_editSlot = -1;
    m_insertRec = -1;
    m_state = State::Browse;
    m_current = -1;
    QString filterError;
    try {
        rebindFilter();
    } catch (const DataError& e) {
        filterError = e.message();
    }
    computeView(-1);
    m_current = m_view.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.empty();
    notifyReset(false);
    if (old != m_state)
        emit stateChanged(m_state);
    notifyCurrent();
    if (!filterError.isEmpty())
        throw DataError(filterError);
}

void DataSet::copyFrom(const DataSet& other, bool withChangeLog)
{
    if (&other == this)
        return;
    if (!other.isActive()) {
        setFields(other.m_fields);
        return;
    }
    DataStore store = other.m_store;
    std::vector<RowRec> rows;
    rows.reserve(other.m_order.size());
    for (int id : other.m_order) {
        RowRec rec = other.m_rows[id];
        if (!withChangeLog) {
            if (rec.status == RowStatus::Deleted)
                continue;
            rec.origSlot = -1;
            rec.status = RowStatus::Unmodified;
        }
        rows.push_back(rec);
    }
    // slots that no copied row uses (the other's edit buffer, its deleted rows when the
    // log is left behind) are freed for reuse
    std::vector<bool> used(size_t(store.slotCapacity()), false);
    for (const RowRec& rec : rows) {
        used[size_t(rec.slot)] = true;
        if (rec.origSlot >= 0)
            used[size_t(rec.origSlot)] = true;
    }
    store.releaseUnused(used);
    adoptRows(other.m_fields, std::move(store), std::move(rows));
}

QByteArray DataSet::toPacket(bool withChangeLog) const
{
    return DataPacket::encode(*this, withChangeLog);
}

void DataSet::loadPacket(const QByteArray& packet)
{
    DataPacket::decode(packet, *this);
}

void DataSet::saveToFile(const QString& path, bool withChangeLog) const
{
    const QByteArray bytes = toPacket(withChangeLog);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw DataError(QStringLiteral("无法保存文件“%1”：%2").arg(path, file.errorString()));
}

void DataSet::loadFromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DataError(QStringLiteral("无法打开文件“%1”：%2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    try {
        loadPacket(bytes);
    } catch (const DataError& e) {
        throw DataError(QStringLiteral("文件“%1”不是有效的数据包：%2").arg(path, e.message()));
    }
}

qsizetype DataSet::memoryUsage() const
{
    return m_store.memoryUsage() + qsizetype(m_rows.capacity() * sizeof(RowRec)) +
           qsizetype(m_order.capacity() * sizeof(int)) + qsizetype(m_view.capacity() * sizeof(int));
}

} // namespace kestrel
