/*
 * Keeps rows in a column store shared by several views, each with its own cursor, filter, sort and
 * edit state. A row record points to slots in the store, the data-set order lists the records, and
 * a view is a list of record ids drawn from that order. Editing fills a separate buffer slot;
 * posting swaps it in, logs the change and lets the other views follow. Moving the cursor or
 * changing the sort posts a pending edit first. Code that alters the order or key values must
 * invalidate the ranks and key indexes derived from them.
 */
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

namespace {

// Text is ordered by the Chinese collation (pinyin).
const QCollator& chineseCollator()
{
    // Made on first use and then kept. Full sorts and single comparisons must share this collator,
    // or a row placed on its own would land elsewhere than a full sort puts it.
    static const QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    return collator;
}

// A sort key whose field name is already resolved, so that comparisons need no lookup.
struct SortColumn
{
    int column;
    FieldKind kind;
    bool descending;
};

// Two cells of a sort column: NULL first, text by the collation and then by its bytes (so
// that texts the collation takes as equal still keep one order), the rest by value.
int compareCells(const DataStore& store, const SortColumn& key, int slotA, int slotB,
                 const QCollatorSortKey* textA, const QCollatorSortKey* textB)
{
    // textA and textB are both given or both null: sortView passes keys made in advance, before()
    // passes none and the texts are collated directly. The result ignores descending; the callers
    // reverse their test instead, so NULLs come last in a descending sort.
    const bool nullA = store.isNull(key.column, slotA);
    const bool nullB = store.isNull(key.column, slotB);
    if (nullA || nullB)
        return nullA == nullB ? 0 : (nullA ? -1 : 1);
    switch (key.kind) {
    case FieldKind::Text:
    case FieldKind::WideText:
    case FieldKind::Memo: {
        int c = textA ? textA->compare(*textB)
                      : chineseCollator().compare(store.textAt(key.column, slotA),
                                                  store.textAt(key.column, slotB));
        if (c == 0)
            c = store.bytesAt(key.column, slotA).compare(store.bytesAt(key.column, slotB));
        return c;
    }
    case FieldKind::Blob:
        return store.bytesAt(key.column, slotA).compare(store.bytesAt(key.column, slotB));
    case FieldKind::Float:
    case FieldKind::Currency: {
        const double x = store.doubleAt(key.column, slotA);
        const double y = store.doubleAt(key.column, slotB);
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    default: {
        const qint64 x = store.integerAt(key.column, slotA);
        const qint64 y = store.integerAt(key.column, slotB);
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    }
}

} // namespace

// --- RecordRef -------------------------------------------------------------------

QVariant RecordRef::value(int field) const
{
    // A reference names a slot, not a record. Posting an edit gives the record another slot and
    // frees the old one or keeps it as the original, so a reference should not be held across a
    // post.
    return m_dataSet->m_d->store.value(field, m_slot);
}

// The name is looked up on every call, and an unknown one raises DataError; over many rows the
// column number is cheaper.
QVariant RecordRef::value(QStringView name) const
{
    return value(m_dataSet->indexOf(name));
}

bool RecordRef::isNull(int field) const
{
    return m_dataSet->m_d->store.isNull(field, m_slot);
}

bool RecordRef::isNull(QStringView name) const
{
    return isNull(m_dataSet->indexOf(name));
}

QString RecordRef::text(int field) const
{
    const FieldKind kind = m_dataSet->m_d->fields[field].kind;
    if (isTextKind(kind))
        return m_dataSet->m_d->store.textAt(field, m_slot);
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

// --- views -----------------------------------------------------------------------

DataSet::DataSet(QObject* parent) : QObject(parent), m_d(std::make_shared<Rows>())
{
    // A new data set is the only view of rows of its own. Whatever has to reach all views goes
    // through this list.
    m_d->views.push_back(this);
}

DataSet::~DataSet()
{
    // The edit buffer lives in the shared store, not in the view, so it has to be freed here. The
    // rows live on as long as another view holds them.
    dropPendingEdit();
    auto& views = m_d->views;
    views.erase(std::remove(views.begin(), views.end(), this), views.end());
}

// A view that goes away while editing leaves no buffer or half-made row behind.
void DataSet::dropPendingEdit()
{
    if (m_state == State::Edit && m_editSlot >= 0) {
        m_d->store.releaseSlot(m_editSlot);
    } else if (m_state == State::Insert && m_insertRec >= 0) {
        RowRec& rec = m_d->rows[m_insertRec];
        m_d->store.releaseSlot(rec.slot);
        // The record stays in rows without a slot, because record ids are indexes into that vector
        // and erasing one would shift the ids that other views hold. compactRows drops it later.
        rec.slot = -1;
    }
    m_editSlot = -1;
    m_editRec = -1;
    m_insertRec = -1;
}

// The new view shares fields, rows and change log but gets its own cursor, on the first row.
// Filter, sort and key filter are not copied.
DataSet* DataSet::createView(QObject* parent)
{
    auto* view = new DataSet(parent);
    // The rows its constructor made are given up for the shared ones. It must join their list of
    // views, or it would not be told of posts and resets.
    view->m_d->views.clear();
    view->m_d = m_d;
    m_d->views.push_back(view);
    view->setObjectName(objectName());
    if (m_d->active) {
        view->m_state = State::Browse;
        view->computeView(-1);
        view->m_current = view->m_view.empty() ? -1 : 0;
        view->m_bof = true;
        view->m_eof = view->m_view.empty();
    }
    return view;
}

// Asks all views of the rows, this one included, as each can have an edit of its own at the same
// time.
bool DataSet::editInProgress() const
{
    for (const DataSet* view : m_d->views) {
        if (view->m_state == State::Edit || view->m_state == State::Insert)
            return true;
    }
    return false;
}

// Has an effect only on a set marked m_viewsOnly. setFilter, setRecordFilter and setSort do not
// call it when they are only clearing, so that stays possible there.
void DataSet::refuseOnShared(const char* what) const
{
    if (m_viewsOnly)
        throw DataError(QStringLiteral("数据集“%1”由多个窗口共用，不能在它上面%2，请使用它的视图")
                            .arg(objectName(), QString::fromUtf8(what)));
}

// A copy, because followRow emits signals whose handlers may create or delete views while the
// caller loops. Test each entry with stillAView before using it.
std::vector<DataSet*> DataSet::otherViews() const
{
    std::vector<DataSet*> others;
    others.reserve(m_d->views.size());
    for (DataSet* view : m_d->views) {
        if (view != this)
            others.push_back(view);
    }
    return others;
}

// A view's signal handlers may delete views of the same rows.
bool DataSet::stillAView(const DataSet* view) const
{
    // Compares addresses only, so it can be asked about a view that has already been deleted.
    return std::find(m_d->views.begin(), m_d->views.end(), view) != m_d->views.end();
}

// The inverse of the order: for order {4, 0, 2} over five records it gives {1, -1, 2, -1, 0},
// where -1 marks a record outside the order. It is built on demand; code that changes the order
// must clear rankValid, or before() compares old places.
const std::vector<int>& DataSet::rank() const
{
    Rows& d = *m_d;
    if (!d.rankValid) {
        d.rank.assign(d.rows.size(), -1);
        for (size_t i = 0; i < d.order.size(); ++i)
            d.rank[size_t(d.order[i])] = int(i);
        d.rankValid = true;
    }
    return d.rank;
}

// Whether recA comes before recB in this view: by its sort, rows the sort takes as equal
// (and every row of an unsorted view) by data-set order, as a full sort would place them.
bool DataSet::before(int recA, int recB) const
{
    // Compares posted slots, not edit buffers, so an edit in progress does not disturb the order.
    // Sort fields that no longer exist are passed over, as in sortView.
    const int slotA = m_d->rows[recA].slot;
    const int slotB = m_d->rows[recB].slot;
    for (const SortKey& k : m_sort) {
        const int column = fieldIndex(k.field);
        if (column < 0)
            continue;
        const SortColumn key{column, m_d->fields[column].kind, k.descending};
        const int c = compareCells(m_d->store, key, slotA, slotB, nullptr, nullptr);
        if (c != 0)
            return key.descending ? c > 0 : c < 0;
    }
    const std::vector<int>& r = rank();
    return r[size_t(recA)] < r[size_t(recB)];
}

// The place a row not in this view takes in it. The row being inserted here is not yet in
// data-set order and is passed over.
int DataSet::placeFor(int recId) const
{
    // A binary search, so the view must already be ordered by before(). at() maps positions that
    // ignore the inserting row to real ones: with that row at 2 in a view of five, n is 4 and 0,
    // 1, 2, 3 mean 0, 1, 3, 4. A search ending at 2 thus puts the new row behind the one being
    // inserted.
    const int skip = m_state == State::Insert ? m_current : -1;
    const int n = int(m_view.size()) - (skip >= 0 ? 1 : 0);
    auto at = [&](int k) { return skip >= 0 && k >= skip ? k + 1 : k; };
    int low = 0;
    int high = n;
    while (low < high) {
        const int mid = (low + high) / 2;
        if (before(m_view[size_t(at(mid))], recId))
            low = mid + 1;
        else
            high = mid;
    }
    return low < n ? at(low) : int(m_view.size());
}

// Comparing with the two neighbours is enough as long as the rest of the view is in order. The row
// being inserted has no rank yet and is stepped over, as in placeFor.
bool DataSet::inPlace(int pos) const
{
    const int rec = m_view[size_t(pos)];
    const int skip = m_state == State::Insert ? m_current : -1;
    int prev = pos - 1;
    if (prev == skip)
        --prev;
    int next = pos + 1;
    if (next == skip)
        ++next;
    if (prev >= 0 && before(rec, m_view[size_t(prev)]))
        return false;
    if (next < int(m_view.size()) && before(m_view[size_t(next)], rec))
        return false;
    return true;
}

// The cursor is corrected before the second notification, so listeners then find it on the same
// record as before. In an empty view the new row becomes current, which is announced separately.
void DataSet::insertViewRow(int pos, int recId)
{
    const bool wasEmpty = m_view.empty();
    notifyInsert(true, pos);
    m_view.insert(m_view.begin() + pos, recId);
    if (wasEmpty)
        m_current = 0;
    else if (m_current >= pos)
        ++m_current;
    notifyInsert(false, pos);
    if (wasEmpty) {
        m_bof = m_eof = false;
        notifyCurrent();
    }
}

// When the current row goes, the cursor takes the row that moves up into its place, or else the
// last one: removing position 4 of five leaves four rows, and min(4, 3) is 3.
void DataSet::removeViewRow(int pos)
{
    const bool wasCurrent = pos == m_current;
    notifyRemove(true, pos);
    m_view.erase(m_view.begin() + pos);
    if (m_current > pos)
        --m_current;
    else if (wasCurrent)
        m_current = m_view.empty() ? -1 : std::min(pos, int(m_view.size()) - 1);
    notifyRemove(false, pos);
    if (wasCurrent) {
        m_bof = m_eof = m_view.empty();
        notifyCurrent();
    }
}

// A row was posted, deleted or reverted (here or through another view): it enters, leaves,
// moves in or repaints this view. Asking twice changes nothing the second time.
void DataSet::followRow(int recId)
{
    if (m_state == State::Inactive)
        return;
    const RowRec& rec = m_d->rows[size_t(recId)];
    const bool alive = rec.slot >= 0 && rec.status != RowStatus::Deleted;
    if (m_state == State::Edit && m_editRec == recId) {
        if (alive) { // this view's own edit of it stays until posted or cancelled
            notifyRowChanged(m_current);
            return;
        }
        cancel(); // the row under the edit is gone
    }
    // alive is tested first because a removed record has slot -1, which must not reach the key and
    // filter tests.
    const bool wanted = alive && passesKey(rec.slot) && passesFilter(rec.slot);
    const auto it = std::find(m_view.begin(), m_view.end(), recId);
    const int pos = it == m_view.end() ? -1 : int(it - m_view.begin());
    if (!wanted) {
        if (pos >= 0)
            removeViewRow(pos);
        return;
    }
    if (pos < 0) {
        insertViewRow(placeFor(recId), recId);
        return;
    }
    // Only a sorted view can have the row out of place, since posting an edit does not change the
    // data-set order.
    if (!m_sort.isEmpty() && !inPlace(pos)) {
        // the row moves within this view; when it was the current row it stays current
        const bool wasCurrent = pos == m_current;
        notifyRemove(true, pos);
        m_view.erase(m_view.begin() + pos);
        // Until the row is back, the cursor rests on a neighbour so that it stays a valid
        // position. placeFor needs both steps done: the row out of the view, and the cursor
        // corrected, as it finds an inserting row through m_current.
        if (m_current > pos)
            --m_current;
        else if (wasCurrent)
            m_current = m_view.empty() ? -1 : std::min(pos, int(m_view.size()) - 1);
        notifyRemove(false, pos);
        const int to = placeFor(recId);
        notifyInsert(true, to);
        m_view.insert(m_view.begin() + to, recId);
        if (wasCurrent)
            m_current = to;
        else if (m_current >= to)
            ++m_current;
        notifyInsert(false, to);
        if (wasCurrent)
            notifyCurrent();
        return;
    }
    notifyRowChanged(pos);
}

// --- structure -------------------------------------------------------------------

const QList<DataField>& DataSet::fields() const
{
    return m_d->fields;
}

int DataSet::fieldCount() const
{
    return int(m_d->fields.size());
}

const DataField& DataSet::field(int index) const
{
    return m_d->fields[index];
}

// Every view lets go of its rows while change() replaces them, then shows the new rows:
// from the first one (toFirstRow), or at its old place clamped to the new rows.
void DataSet::resetRows(const std::function<void()>& change, bool active, bool toFirstRow)
{
    const std::vector<DataSet*> views = m_d->views;
    std::vector<State> oldStates;
    oldStates.reserve(views.size());
    // Each view announces the reset while its old rows can still be read.
    for (DataSet* view : views) {
        oldStates.push_back(view->m_state);
        view->notifyReset(true);
    }
    for (DataSet* view : views) { // their buffers go with the rows
        view->m_editSlot = -1;
        view->m_editRec = -1;
        view->m_insertRec = -1;
    }
    change();
    m_d->active = active;
    m_d->rankValid = false;
    // A filter that does not fit the new fields must not stop the reset halfway. The error is held
    // back until the views are consistent and have been told; only this view's error is raised,
    // those of the others are logged.
    QString filterError;
    for (DataSet* view : views) {
        view->invalidateKeyIndex();
        view->m_view.clear();
        // Set without a signal; stateChanged follows in the last loop, when all views show the new
        // rows.
        view->m_state = active ? State::Browse : State::Inactive;
        const int oldCurrent = view->m_current;
        view->m_current = -1;
        if (active) {
            try {
                view->rebindFilter();
            } catch (const DataError& e) {
                if (view == this)
                    filterError = e.message();
                else
                    qCWarning(lcData) << "view of" << view->objectName()
                                      << "left unfiltered:" << e.message();
            }
            // computeView clamps the old position: 7 in a view that now has three rows becomes 2.
            view->m_current = toFirstRow ? -1 : oldCurrent;
            view->computeView(-1);
            if (toFirstRow)
                view->m_current = view->m_view.empty() ? -1 : 0;
        }
        view->m_bof = true;
        view->m_eof = view->m_view.empty();
    }
    for (size_t i = 0; i < views.size(); ++i) {
        DataSet* view = views[i];
        if (!stillAView(view))
            continue;
        view->notifyReset(false);
        if (oldStates[i] != view->m_state)
            emit view->stateChanged(view->m_state);
        if (active && stillAView(view))
            view->notifyCurrent();
    }
    if (!filterError.isEmpty())
        throw DataError(filterError);
}

// Every view shows the rows as change() leaves them, each on its current row while that row
// is still there. Pending edits stay, unless the row under one is gone.
void DataSet::refreshRows(const std::function<void()>& change)
{
    // change() may free slots but must not renumber the records, because keep and the views' edit
    // ids are indexes into rows. That is why cancelUpdates calls compactRows only afterwards.
    Rows& d = *m_d;
    const std::vector<DataSet*> views = d.views;
    std::vector<int> keep;
    std::vector<State> oldStates;
    for (DataSet* view : views) {
        keep.push_back(view->m_state == State::Edit ? view->m_editRec : view->currentRec());
        oldStates.push_back(view->m_state);
        if (view->isActive())
            view->notifyReset(true);
    }
    change();
    d.rankValid = false;
    for (size_t i = 0; i < views.size(); ++i) {
        DataSet* view = views[i];
        view->invalidateKeyIndex(); // changed values may carry other keys
        if (!view->isActive())
            continue;
        // change() removed the row under the edit. The buffer is freed here directly, as cancel()
        // would send notifications while some views are not yet rebuilt.
        if (view->m_state == State::Edit && d.rows[size_t(view->m_editRec)].slot < 0) {
            d.store.releaseSlot(view->m_editSlot);
            view->m_editSlot = -1;
            view->m_editRec = -1;
            view->m_state = State::Browse;
            keep[i] = -1;
        }
        if (keep[i] >= 0 && d.rows[size_t(keep[i])].slot < 0)
            keep[i] = -1;
        view->computeView(keep[i]);
    }
    for (size_t i = 0; i < views.size(); ++i) {
        DataSet* view = views[i];
        if (!stillAView(view) || oldStates[i] == State::Inactive)
            continue;
        view->notifyReset(false);
        if (oldStates[i] != view->m_state)
            emit view->stateChanged(view->m_state);
        if (stillAView(view))
            view->notifyCurrent();
    }
}

// The list is checked completely before anything changes. A valid one replaces the structure,
// drops all rows with their change log and leaves every view closed.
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
    resetRows(
        [&] {
            m_d->fields = fields;
            m_d->store.reset(m_d->fields);
            m_d->rows.clear();
            m_d->order.clear();
        },
        false, true);
}

void DataSet::addField(const DataField& field)
{
    if (isActive())
        throw DataError(QStringLiteral("数据集打开时不能增加字段"));
    QList<DataField> fields = m_d->fields;
    fields.append(field);
    setFields(fields);
}

// Gives -1 for an unknown name, for callers that tolerate one; indexOf raises instead. Finding the
// first match is enough because setFields refuses names that differ only in case.
int DataSet::fieldIndex(QStringView name) const
{
    const QList<DataField>& fields = m_d->fields;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (QStringView(fields[i].name).compare(name, Qt::CaseInsensitive) == 0)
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
    m_d->fields[indexOf(name)].caption = caption;
}

// Removing the name first keeps it in the list once however often it is set. Names are kept rather
// than column numbers, so the mark survives a change of fields.
void DataSet::setFlagField(QStringView name, bool on)
{
    const QString key = name.toString().toLower();
    m_d->flagFields.removeAll(key);
    if (on)
        m_d->flagFields.append(key);
}

bool DataSet::isFlagField(int field) const
{
    // asked for every cell a grid paints: most data sets have no flag fields at all
    return !m_d->flagFields.isEmpty() && field >= 0 && field < fieldCount() &&
           m_d->flagFields.contains(m_d->fields[field].name.toLower());
}

// The name is compared at each signal and not resolved once here, so the handler still works after
// the fields have been replaced. The connection ends with the context object or through the
// returned handle.
QMetaObject::Connection DataSet::onFieldChanged(QStringView field, QObject* context,
                                                std::function<void()> handler)
{
    return connect(this, &DataSet::fieldChanged, context,
                   [this, name = field.toString(), handler = std::move(handler)](int changed) {
                       if (m_d->fields[changed].name.compare(name, Qt::CaseInsensitive) == 0)
                           handler();
                   });
}

QString DataSet::commandText() const
{
    return m_d->commandText;
}

void DataSet::setCommandText(const QString& text)
{
    m_d->commandText = text;
}

bool DataSet::logChanges() const
{
    return m_d->logChanges;
}

// Applies to later posts and deletes; rows already marked keep their status.
void DataSet::setLogChanges(bool on)
{
    m_d->logChanges = on;
}

// --- open / close ----------------------------------------------------------------

void DataSet::open()
{
    // Loads nothing: close() and setFields() both leave no rows behind, so the set is empty until
    // rows are appended or a packet is loaded.
    if (isActive())
        return;
    if (m_d->fields.isEmpty())
        throw DataError(QStringLiteral("数据集没有字段，无法打开"));
    resetRows([] {}, true, false);
}

// A pending edit is dropped, not posted, and the change log goes with the rows. Callers who need
// the changes must take delta() first.
void DataSet::close()
{
    if (!isActive())
        return;
    resetRows(
        [this] {
            m_d->store.clearRows();
            m_d->rows.clear();
            m_d->order.clear();
        },
        false, true);
}

// Stays open, unlike close(). The rows are not logged as deleted, so delta() has nothing to report
// afterwards.
void DataSet::clear()
{
    requireActive();
    resetRows(
        [this] {
            m_d->store.clearRows();
            m_d->rows.clear();
            m_d->order.clear();
        },
        true, true);
}

void DataSet::requireActive() const
{
    if (!isActive())
        throw DataError(QStringLiteral("数据集尚未打开！"));
}

// m_readOnly belongs to this view; another view of the same rows may still write.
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
    // Says nothing when the position stays the same. cancel() and deleteRecord() therefore set
    // m_current to -2 first: another row may now sit at the old position and has to be announced.
    const bool moved = row != m_current;
    m_current = row;
    if (moved)
        notifyCurrent();
}

// The range is tested twice because posting can take the edited row out of a filtered view: row 4
// of five may be gone when only four are left.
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

// In an empty view size - 1 is -1, the value for no current row.
void DataSet::last()
{
    requireActive();
    checkBrowseMode();
    m_eof = true;
    m_bof = m_view.empty();
    moveCursor(int(m_view.size()) - 1);
}

// At the last row the cursor stays put and only m_eof is set. The position is read after posting,
// which may have moved the row in a sorted view.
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
    // The serial is used because sorting changes a row's position and compactRows its record id,
    // while the serial stays with the record. 0 means no current row.
    return m_current >= 0 ? m_d->rows[m_view[m_current]].serial : 0;
}

// Searches this view only, so a row hidden by its filter is not found. Except for bookmark 0, a
// pending edit is posted even when the search fails.
bool DataSet::gotoBookmark(Bookmark bookmark)
{
    requireActive();
    if (bookmark == 0)
        return false;
    checkBrowseMode();
    for (size_t row = 0; row < m_view.size(); ++row) {
        if (m_d->rows[m_view[row]].serial == bookmark) {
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
    // Cell reads by row go through here. Only the editing view sees its buffer; other views get
    // the posted slot, and so the old values, until post(). A row being inserted already has its
    // own slot and needs no special case.
    if (row < 0 || row >= recordCount())
        throw DataError(QStringLiteral("没有当前记录"));
    if (m_state == State::Edit && row == m_current)
        return m_editSlot;
    return m_d->rows[m_view[row]].slot;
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
    // The result does not own its bytes but points into the store, so copy them before changing
    // the data set. The kind is checked before the cursor, so a wrong field raises even when there
    // is no row.
    requireField(field);
    if (m_d->fields[field].kind != FieldKind::Blob)
        throw DataError(QStringLiteral("字段“%1”不是二进制字段").arg(m_d->fields[field].name));
    if (m_current < 0)
        return {};
    return m_d->store.bytesAt(field, slotOfRow(m_current));
}

void DataSet::requireField(int field) const
{
    requireActive();
    if (field < 0 || field >= fieldCount())
        throw DataError(QStringLiteral("字段序号 %1 超出范围").arg(field));
}

QVariant DataSet::valueAt(int row, int field) const
{
    requireField(field);
    return m_d->store.value(field, slotOfRow(row));
}

bool DataSet::isNullAt(int row, int field) const
{
    requireField(field);
    return m_d->store.isNull(field, slotOfRow(row));
}

QString DataSet::textAt(int row, int field) const
{
    requireField(field);
    return RecordRef(this, slotOfRow(row)).text(field);
}

RecordRef DataSet::record(int row) const
{
    requireActive();
    return RecordRef(this, slotOfRow(row));
}

// Conversion comes before the write, so a value the field refuses leaves the row as it was. The
// write goes to the edit buffer or the new row's slot, neither of which other views show yet.
void DataSet::setValue(int field, const QVariant& v)
{
    requireWritable();
    if (field < 0 || field >= fieldCount())
        throw DataError(QStringLiteral("字段序号 %1 超出范围").arg(field));
    if (m_state != State::Edit && m_state != State::Insert)
        throw DataError(QStringLiteral("数据集不在编辑或插入状态，不能修改字段“%1”")
                            .arg(m_d->fields[field].name));
    const QVariant converted = convertForField(m_d->fields[field], v);
    const int slot = slotOfRow(m_current);
    const QVariant before = m_d->store.value(field, slot);
    m_d->store.setValue(field, slot, converted);
    notifyRowChanged(m_current);
    // NULL is compared on its own, so that going from NULL to an empty text or back counts as a
    // change. The row is repainted in any case; fieldChanged goes out only for a real change.
    if (before.isNull() != converted.isNull() || before != converted)
        emit fieldChanged(field);
}

// Each match goes through setValue, so values are converted and signalled one by one; when one
// raises, the fields before it are already set. Returns how many fields matched, ignoring case.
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

// During an edit rec.slot still holds the posted values, since the edit works on a copy. An
// inserted row has no original and gives NULL.
QVariant DataSet::originalValue(int field) const
{
    requireActive();
    if (m_current < 0)
        throw DataError(QStringLiteral("没有当前记录"));
    const RowRec& rec = m_d->rows[m_view[m_current]];
    if (rec.status == RowStatus::Inserted || m_state == State::Insert)
        return {};
    if (rec.status == RowStatus::Modified)
        return m_d->store.value(field, rec.origSlot);
    return m_d->store.value(field, rec.slot);
}

// --- editing ---------------------------------------------------------------------

void DataSet::edit()
{
    // On an empty view this begins an append instead. Otherwise the row is copied to a buffer
    // slot, so cancel() only has to free that copy.
    requireWritable();
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    if (m_view.empty()) {
        append();
        return;
    }
    m_editRec = m_view[m_current];
    m_editSlot = m_d->store.duplicateSlot(m_d->rows[m_editRec].slot);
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

// The new record gets a slot and an id at once but does not enter the data-set order before
// post(), so packets, deltas and other views leave it out. When inserting is not allowed the call
// returns without an error; callers have to look at the state, as appendRecord does.
void DataSet::startInsert(bool atEnd)
{
    requireWritable();
    checkBrowseMode();
    if (!m_insertAllowed)
        return;
    // insert() takes the place before the current row. In an empty view, where m_current is -1,
    // both forms use position 0.
    const int pos = atEnd || m_current < 0 ? int(m_view.size()) : m_current;
    RowRec rec;
    rec.slot = m_d->store.allocateSlot();
    rec.status = RowStatus::Inserted;
    rec.serial = m_d->nextSerial++;
    m_d->rows.push_back(rec);
    m_insertRec = int(m_d->rows.size()) - 1;
    m_insertAtEnd = atEnd;
    notifyInsert(true, pos);
    m_view.insert(m_view.begin() + pos, m_insertRec);
    notifyInsert(false, pos);
    m_bof = m_eof = false;
    m_current = pos;
    setState(State::Insert);
    notifyCurrent();
}

// Called before the cursor moves or the view is rebuilt, as the pending edit belongs to the
// current row. Posting can remove or move rows of this view, so positions have to be read or
// checked again afterwards.
void DataSet::checkBrowseMode()
{
    if (m_state == State::Edit || m_state == State::Insert)
        post();
}

void DataSet::post()
{
    requireActive();
    Rows& d = *m_d;
    if (m_state == State::Insert) {
        const int recId = m_insertRec;
        RowRec& rec = d.rows[recId];
        rec.status = d.logChanges ? RowStatus::Inserted : RowStatus::Unmodified;
        // The row goes before the record that follows it in this view, wherever that stands in the
        // data-set order, and to the end when it was appended or nothing follows it.
        auto at = d.order.end();
        if (!m_insertAtEnd && m_current + 1 < recordCount())
            at = std::find(d.order.begin(), d.order.end(), m_view[m_current + 1]);
        // Key indexes list each key's rows in data-set order, so they can only be extended when
        // the new record is the last one.
        const bool atOrderEnd = at == d.order.end();
        d.order.insert(at, recId);
        d.rankValid = false;
        for (DataSet* view : d.views) {
            if (view->m_keyIndexValid && atOrderEnd)
                view->m_keyIndex[view->keyOf(view->m_keyIndexColumn, rec.slot)].push_back(recId);
            else
                view->invalidateKeyIndex(); // its place among the key's rows is unknown
        }
        m_insertRec = -1;
        // Back to browse before followRow, whose placing functions would otherwise skip the
        // current row as one still being inserted.
        setState(State::Browse);
        followRow(recId);
        for (DataSet* view : otherViews()) {
            if (stillAView(view))
                view->followRow(recId);
        }
        return;
    }
    if (m_state != State::Edit)
        return;
    const int recId = m_editRec;
    RowRec& rec = d.rows[recId];
    const int buffer = m_editSlot;
    m_editSlot = -1;
    m_editRec = -1;
    // Both comparisons with the old slot have to run before the branches below, which may free it
    // or the buffer.
    const bool changed = !d.store.slotsEqual(buffer, rec.slot);
    for (DataSet* view : d.views) {
        if (view->m_keyIndexValid && !d.store.cellsEqual(view->m_keyIndexColumn, buffer, rec.slot))
            view->invalidateKeyIndex();
    }
    if (!changed) {
        d.store.releaseSlot(buffer);
    } else if (!d.logChanges || rec.status == RowStatus::Inserted) {
        d.store.releaseSlot(rec.slot);
        rec.slot = buffer;
    } else if (rec.status == RowStatus::Unmodified) {
        // The first change keeps the old slot as the original, for the delta and for reverting.
        // Later posts replace only the current slot.
        rec.origSlot = rec.slot;
        rec.slot = buffer;
        rec.status = RowStatus::Modified;
    } else { // Modified
        // Take a value of 5 posted as 7 and then as 5 again: origSlot still holds 5, the new slot
        // equals it, and the row counts as unmodified once more.
        d.store.releaseSlot(rec.slot);
        rec.slot = buffer;
        if (d.store.slotsEqual(rec.slot, rec.origSlot)) {
            // changed back to what was stored: no change left to send
            d.store.releaseSlot(rec.origSlot);
            rec.origSlot = -1;
            rec.status = RowStatus::Unmodified;
        }
    }
    setState(State::Browse);
    // Done even when nothing changed, since this view was showing the buffer. The others showed
    // the posted slot all along and are told only of a real change.
    followRow(recId);
    if (!changed)
        return;
    for (DataSet* view : otherViews()) {
        if (stillAView(view))
            view->followRow(recId);
    }
}

// An edit only gives up its buffer, as the posted slot was not touched. The record of an insert
// stays in rows without a slot, as in dropPendingEdit. In other states nothing happens.
void DataSet::cancel()
{
    if (m_state == State::Edit) {
        m_d->store.releaseSlot(m_editSlot);
        m_editSlot = -1;
        m_editRec = -1;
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
        m_d->store.releaseSlot(m_d->rows[rec].slot);
        m_d->rows[rec].slot = -1;
        notifyRemove(false, pos);
        emit stateChanged(State::Browse);
        m_current = -2;
        moveCursor(m_view.empty() ? -1 : std::min(pos, int(m_view.size()) - 1));
        m_bof = m_eof = m_view.empty();
    }
}

// For a row being inserted this is the same as cancel(). A pending edit is dropped first and the
// row then deleted.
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
    Rows& d = *m_d;
    const int pos = m_current;
    const int recId = m_view[pos];
    RowRec& rec = d.rows[recId];
    // A row that is not logged, or was only ever an insert, leaves no trace: its slots are freed
    // and it leaves the order. A logged one stays in the order as Deleted, where delta() and
    // cancelUpdates() find it.
    if (!d.logChanges || rec.status == RowStatus::Inserted) {
        d.store.releaseSlot(rec.slot);
        d.store.releaseSlot(rec.origSlot);
        rec.slot = rec.origSlot = -1;
        d.order.erase(std::find(d.order.begin(), d.order.end(), recId));
        d.rankValid = false;
    } else if (rec.status == RowStatus::Modified) {
        // A deleted row keeps its original values as its only slot; delta() reports them and
        // cancelUpdates() brings them back.
        d.store.releaseSlot(rec.slot);
        rec.slot = rec.origSlot;
        rec.origSlot = -1;
        rec.status = RowStatus::Deleted;
    } else {
        rec.status = RowStatus::Deleted;
    }
    // Key indexes are left alone here, because computeKeyView skips records that are deleted or
    // have no slot.
    notifyRemove(true, pos);
    m_view.erase(m_view.begin() + pos);
    notifyRemove(false, pos);
    m_current = -2;
    moveCursor(m_view.empty() ? -1 : std::min(pos, int(m_view.size()) - 1));
    m_bof = m_eof = m_view.empty();
    for (DataSet* view : otherViews()) {
        if (stillAView(view))
            view->followRow(recId);
    }
}

// Fewer values than fields are allowed; the remaining fields are not set. The count is tested
// before the row exists, and a value that fails later cancels the insert, so no partial row is
// left.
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
    // Counts posted changes in the whole data set, deleted rows included, whatever this view
    // filters out. A pending edit or insert does not count.
    int n = 0;
    for (int id : m_d->order)
        n += m_d->rows[id].status != RowStatus::Unmodified ? 1 : 0;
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
    return m_d->rows[m_view[row]].status;
}

// Compares what the row shows now, edit buffer included, with its original: origSlot for a
// modified row, the posted slot for an unmodified one under edit. In an inserted row a field
// counts as set when it is not NULL.
FieldChange DataSet::fieldChange(int field) const
{
    requireActive();
    if (m_current < 0)
        throw DataError(QStringLiteral("没有当前记录"));
    const DataStore& store = m_d->store;
    const RowRec& rec = m_d->rows[m_view[m_current]];
    const int now = slotOfRow(m_current);
    if (rec.status == RowStatus::Inserted || m_state == State::Insert)
        return store.isNull(field, now) ? FieldChange::Unchanged : FieldChange::SetValue;
    int before = -1;
    if (rec.status == RowStatus::Modified)
        before = rec.origSlot;
    else if (m_state == State::Edit)
        before = rec.slot;
    if (before < 0 || store.cellsEqual(field, now, before))
        return FieldChange::Unchanged;
    return store.isNull(field, now) ? FieldChange::SetNull : FieldChange::SetValue;
}

// Drops the records that hold no row any more; every view's record ids follow.
void DataSet::compactRows()
{
    // Records with slots 3, -1, 5 give the map {0, -1, 1}. Every holder of record ids has to be
    // translated here, so a new member that stores ids must be added. The order and the views must
    // hold no dropped record by now, or they would end up with -1.
    Rows& d = *m_d;
    std::vector<int> remap(d.rows.size(), -1);
    std::vector<RowRec> kept;
    kept.reserve(d.rows.size());
    for (size_t i = 0; i < d.rows.size(); ++i) {
        if (d.rows[i].slot < 0)
            continue;
        remap[i] = int(kept.size());
        kept.push_back(d.rows[i]);
    }
    for (int& id : d.order)
        id = remap[id];
    d.rankValid = false;
    for (DataSet* view : d.views) {
        for (int& id : view->m_view)
            id = remap[id];
        if (view->m_insertRec >= 0)
            view->m_insertRec = remap[view->m_insertRec];
        if (view->m_editRec >= 0)
            view->m_editRec = remap[view->m_editRec];
        if (view->m_keyIndexValid) {
            for (std::vector<int>& ids : view->m_keyIndex) {
                std::vector<int> still;
                still.reserve(ids.size());
                for (int id : ids) {
                    if (remap[id] >= 0)
                        still.push_back(remap[id]);
                }
                ids = std::move(still);
            }
        }
    }
    d.rows = std::move(kept);
}

// Makes the current rows the stored state: originals and deleted rows are freed, the rest becomes
// unmodified. No view is rebuilt, since deleted rows had already left them and the visible values
// stay the same.
void DataSet::mergeChangeLog()
{
    if (!isActive())
        return;
    checkBrowseMode();
    Rows& d = *m_d;
    std::vector<int> order;
    order.reserve(d.order.size());
    for (int id : d.order) {
        RowRec& rec = d.rows[id];
        switch (rec.status) {
        case RowStatus::Modified:
            d.store.releaseSlot(rec.origSlot);
            rec.origSlot = -1;
            break;
        case RowStatus::Deleted:
            d.store.releaseSlot(rec.slot);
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
    d.order = std::move(order);
    compactRows();
}

void DataSet::cancelUpdates()
{
    if (!isActive())
        return;
    // Only this view's pending work is dropped. An edit in another view stays if its row does.
    cancel();
    refreshRows([this] {
        Rows& d = *m_d;
        std::vector<int> order;
        order.reserve(d.order.size());
        for (int id : d.order) {
            RowRec& rec = d.rows[id];
            switch (rec.status) {
            case RowStatus::Modified:
                d.store.releaseSlot(rec.slot);
                rec.slot = rec.origSlot;
                rec.origSlot = -1;
                break;
            case RowStatus::Inserted:
                d.store.releaseSlot(rec.slot);
                rec.slot = -1;
                break;
            // A deleted row needs no work on its slots, because deleteRecord left the original
            // values in place; resetting the status below brings it back.
            default:
                break;
            }
            if (rec.slot >= 0) {
                rec.status = RowStatus::Unmodified;
                order.push_back(id);
            }
        }
        d.order = std::move(order);
    });
    compactRows();
}

// For a pending insert, cancelling is all there is to undo. After cancelling an edit, a change
// posted earlier to the same row is taken back as well.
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
    RowRec& rec = m_d->rows[recId];
    if (rec.status == RowStatus::Modified) {
        m_d->store.releaseSlot(rec.slot);
        rec.slot = rec.origSlot;
        rec.origSlot = -1;
        rec.status = RowStatus::Unmodified;
        // The key column may have gone back to another value with the row, so all indexes are
        // rebuilt at next use.
        for (DataSet* view : m_d->views)
            view->invalidateKeyIndex();
        followRow(recId);
        for (DataSet* view : otherViews()) {
            if (stillAView(view))
                view->followRow(recId);
        }
        return true;
    }
    if (rec.status == RowStatus::Inserted) {
        // Read-only is lifted for the moment because deleteRecord would refuse otherwise.
        const bool logging = m_d->logChanges;
        const bool readOnly = m_readOnly;
        m_d->logChanges = false;
        m_readOnly = false;
        deleteRecord();
        m_d->logChanges = logging;
        m_readOnly = readOnly;
        return true;
    }
    return false;
}

// Lists posted changes in data-set order. The records' slots are read directly, so a pending edit
// is not included. For a deleted row, slot holds the original values.
DataDelta DataSet::delta() const
{
    const Rows& d = *m_d;
    DataDelta delta(d.fields);
    const int n = fieldCount();
    auto valuesOf = [&](int slot) {
        QVariantList values;
        values.reserve(n);
        for (int f = 0; f < n; ++f)
            values.append(d.store.value(f, slot));
        return values;
    };
    for (int id : d.order) {
        const RowRec& rec = d.rows[id];
        switch (rec.status) {
        case RowStatus::Modified: {
            QList<FieldChange> changes;
            changes.reserve(n);
            // An original of (1, a, b) and a current row of (1, c, NULL) give unchanged, set to a
            // value, set to NULL.
            for (int f = 0; f < n; ++f) {
                if (d.store.cellsEqual(f, rec.slot, rec.origSlot))
                    changes.append(FieldChange::Unchanged);
                else
                    changes.append(d.store.isNull(f, rec.slot) ? FieldChange::SetNull
                                                               : FieldChange::SetValue);
            }
            delta.addModified(valuesOf(rec.origSlot), changes, valuesOf(rec.slot));
            break;
        }
        case RowStatus::Inserted:
            delta.addInserted(valuesOf(rec.slot));
            break;
        case RowStatus::Deleted:
            delta.addDeleted(valuesOf(rec.slot));
            break;
        case RowStatus::Unmodified:
            break;
        }
    }
    return delta;
}

// --- filter and sort -----------------------------------------------------------------

void DataSet::setFilter(const QString& expression)
{
    // Parsing and binding work on a local object, so an expression that fails in either leaves the
    // old filter in force. Without fields there is nothing to bind to yet; setFiltered or the
    // reset that opens the set does it later.
    FilterExpression f = FilterExpression::parse(expression);
    if (!f.isEmpty())
        refuseOnShared("过滤");
    f.setCaseInsensitive(m_filterCaseInsensitive);
    const bool bound = !m_d->fields.isEmpty() || f.isEmpty();
    if (bound)
        f.bind(m_d->fields);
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
    if (on)
        refuseOnShared("过滤");
    if (on && !m_filterBound && !m_d->fields.isEmpty()) {
        m_filter.bind(m_d->fields); // raises for a field the data set lacks; filtering stays off
        m_filterBound = true;
    }
    if (isActive())
        checkBrowseMode();
    m_filtered = on;
    if (isActive())
        rebuildView(currentRec());
}

// Remembered as well as applied, so that setFilter gives the next expression the same setting.
void DataSet::setFilterCaseInsensitive(bool on)
{
    m_filterCaseInsensitive = on;
    m_filter.setCaseInsensitive(on);
    if (m_filtered && isActive()) {
        checkBrowseMode();
        rebuildView(currentRec());
    }
}

// Stored in any case but asked only while filtering is on, together with the expression; a row
// must pass both.
void DataSet::setRecordFilter(RecordFilter filter)
{
    if (filter)
        refuseOnShared("过滤");
    if (isActive())
        checkBrowseMode();
    m_recordFilter = std::move(filter);
    if (m_filtered && isActive())
        rebuildView(currentRec());
}

void DataSet::refilter()
{
    // Useful when a record filter depends on something outside the data set, whose changes are not
    // noticed here.
    if (!isActive())
        return;
    checkBrowseMode();
    rebuildView(currentRec());
}

// Works independently of setFiltered: the key restricts the view as soon as it is set. A value the
// field cannot hold gives an empty view, not an error.
void DataSet::setKeyFilter(QStringView field, const QVariant& value)
{
    refuseOnShared("过滤");
    if (!m_d->fields.isEmpty())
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
    // An empty text gives "V" and NULL gives "N". wantedKey builds the same form, so the two must
    // change together.
    if (m_d->store.isNull(column, slot))
        return QStringLiteral("N");
    return QLatin1Char('V') + RecordRef(this, slot).text(column);
}

// The value is converted to the field's kind before it becomes text, so that it is written the
// same way as a stored one. No key from keyOf begins with X.
QString DataSet::wantedKey(int column) const
{
    QVariant converted;
    try {
        converted = convertForField(m_d->fields[column], m_keyValue);
    } catch (const DataError&) {
        return QStringLiteral("X"); // a value the field cannot hold matches no row
    }
    if (converted.isNull())
        return QStringLiteral("N");
    return QLatin1Char('V') + valueText(m_d->fields[column].kind, converted);
}

// The test for a single row, used by followRow. It has to agree with computeKeyView, also for an
// unknown field, which lets no row through.
bool DataSet::passesKey(int slot) const
{
    if (!hasKeyFilter())
        return true;
    const int column = fieldIndex(m_keyField);
    return column >= 0 && keyOf(column, slot) == wantedKey(column);
}

// One column is indexed at a time; asking for another rebuilds the index. The filter is left out
// and tested when the view is built, so changing it does not make the index invalid. Walking the
// order gives each key its rows in data-set order.
void DataSet::ensureKeyIndex(int column)
{
    if (m_keyIndexValid && m_keyIndexColumn == column)
        return;
    m_keyIndex.clear();
    m_keyIndexColumn = column;
    for (int id : m_d->order) {
        const RowRec& rec = m_d->rows[id];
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
        const RowRec& rec = m_d->rows[id];
        // rows deleted since the index was built stay in it until it is rebuilt
        if (rec.slot >= 0 && rec.status != RowStatus::Deleted && passesFilter(rec.slot))
            m_view.push_back(id);
    }
}

// Called by resetRows, as the fields may have changed. With filtering on, a filter that cannot be
// bound is switched off before the error goes out, so the view is then built without it.
void DataSet::rebindFilter()
{
    m_filterBound = true;
    if (m_filterText.trimmed().isEmpty())
        return;
    try {
        m_filter.bind(m_d->fields);
    } catch (const DataError&) {
        // a filter that no longer fits the fields only matters while filtering is on
        m_filterBound = false;
        if (!m_filtered)
            return;
        m_filtered = false;
        throw;
    }
}

// Names are checked before anything changes. On a set without fields they are taken unchecked, and
// sortView ignores those it cannot find.
void DataSet::setSort(const QList<SortKey>& keys)
{
    if (!keys.isEmpty())
        refuseOnShared("排序");
    for (const SortKey& k : keys) {
        if (!m_d->fields.isEmpty())
            indexOf(k.field);
    }
    if (isActive())
        checkBrowseMode();
    m_sort = keys;
    if (isActive())
        rebuildView(currentRec());
}

// "Name desc; Code" gives Name descending, then Code ascending. Empty parts are skipped, so an
// empty text clears the sort; a second word other than asc or desc, or a third word, raises.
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
    if (!m_filter.isEmpty() && !m_filter.matches(m_d->store, slot))
        return false;
    if (m_recordFilter && !m_recordFilter(RecordRef(this, slot)))
        return false;
    return true;
}

void DataSet::computeView(int keepRec)
{
    // Fills the view and places the cursor but sends nothing; callers wrap it in reset
    // notifications. The old position is saved because the cursor falls back to it, clamped, when
    // keepRec is -1 or not in the view.
    const int oldCurrent = m_current;
    m_view.clear();
    if (hasKeyFilter()) {
        computeKeyView();
    } else {
        m_view.reserve(m_d->order.size());
        for (int id : m_d->order) {
            const RowRec& rec = m_d->rows[id];
            if (rec.status == RowStatus::Deleted)
                continue;
            if (passesFilter(rec.slot))
                m_view.push_back(id);
        }
    }
    sortView();
    // The row this view is editing or inserting stays in it, under the cursor, until it is
    // posted: rows posted through other views may rebuild the view meanwhile.
    int own = -1;
    if (m_state == State::Insert)
        own = m_insertRec;
    else if (m_state == State::Edit)
        own = m_editRec;
    if (own >= 0) {
        // The own row is missing when it no longer passes the filter or key, or is an insert not
        // yet in the order. It goes back in at its old position, or at the end if the view has
        // become shorter.
        if (std::find(m_view.begin(), m_view.end(), own) == m_view.end()) {
            const int at = std::clamp(oldCurrent, 0, int(m_view.size()));
            m_view.insert(m_view.begin() + at, own);
        }
        keepRec = own;
    }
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

// For changes that concern this view alone; the rows stay as they are and other views are not
// told.
void DataSet::rebuildView(int keepRec)
{
    notifyReset(true);
    computeView(keepRec);
    notifyReset(false);
    notifyCurrent();
}

// The view arrives in data-set order and the sort is stable, so equal rows keep that order, just
// as before() decides ties by rank.
void DataSet::sortView()
{
    if (m_sort.isEmpty() || m_view.size() < 2)
        return;
    const DataStore& store = m_d->store;
    std::vector<SortColumn> keys;
    for (const SortKey& k : m_sort) {
        const int col = fieldIndex(k.field);
        if (col >= 0)
            keys.push_back({col, m_d->fields[col].kind, k.descending});
    }
    if (keys.empty())
        return;
    const size_t n = m_view.size();
    // text sort keys are made once per row rather than once per comparison
    const QCollator& collator = chineseCollator();
    std::vector<std::vector<QCollatorSortKey>> textKeys(keys.size());
    for (size_t k = 0; k < keys.size(); ++k) {
        if (!isTextKind(keys[k].kind))
            continue;
        textKeys[k].reserve(n);
        for (size_t i = 0; i < n; ++i)
            textKeys[k].push_back(
                collator.sortKey(store.textAt(keys[k].column, m_d->rows[m_view[i]].slot)));
    }
    // Positions are sorted instead of the view itself, because textKeys is indexed by position.
    // m_view must stay unchanged until the sort is done.
    std::vector<int> idx(n);
    std::iota(idx.begin(), idx.end(), 0);
    auto compare = [&](int a, int b) {
        const int slotA = m_d->rows[m_view[a]].slot;
        const int slotB = m_d->rows[m_view[b]].slot;
        for (size_t k = 0; k < keys.size(); ++k) {
            // n is at least 2 here, so an empty list can only mean a column that is not text.
            const bool text = !textKeys[k].empty();
            const int c = compareCells(store, keys[k], slotA, slotB,
                                       text ? &textKeys[k][a] : nullptr,
                                       text ? &textKeys[k][b] : nullptr);
            if (c != 0)
                return keys[k].descending ? c > 0 : c < 0;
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
    // All pairs must match, and a NULL is matched only by a NULL cell. With any of the textual
    // options even numbers are compared by their text form. Contains wins over PartialKey when
    // both are given.
    const DataStore& store = m_d->store;
    const bool textual = options & (LocateOption::CaseInsensitive | LocateOption::PartialKey |
                                    LocateOption::Contains);
    const Qt::CaseSensitivity cs =
        options & LocateOption::CaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const int col = columns[i];
        const QVariant& wanted = values[i];
        if (wanted.isNull()) {
            if (!store.isNull(col, slot))
                return false;
            continue;
        }
        const int type = wanted.metaType().id();
        if (textual || type == QMetaType::QString || isTextKind(m_d->fields[col].kind)) {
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
        if (store.isNull(col, slot))
            return false;
        // Compared in the field's own kind; a value that cannot be converted is no match rather
        // than an error.
        QVariant converted;
        try {
            converted = convertForField(m_d->fields[col], wanted);
        } catch (const DataError&) {
            return false;
        }
        if (store.value(col, slot) != converted)
            return false;
    }
    return true;
}

int DataSet::findRow(const QStringList& fields, const QVariantList& values,
                     LocateOptions options) const
{
    // Leaves the cursor alone and returns the first match from the top, or -1. It reads through
    // slotOfRow, so a row under edit is compared with its unposted values. With no fields given,
    // the first row matches.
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

// Posts before searching, since posting can move rows and make a position found earlier wrong.
// When nothing matches, the cursor stays where it is.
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
    // Calls nest, and each needs its own enableControls. Meanwhile row, reset and cursor signals
    // are held back or merged, but stateChanged and fieldChanged still go out.
    ++m_disableCount;
}

// Only the outermost call reports. resetDone answers the aboutToReset sent earlier in the batch,
// and a cursor that moved several times is announced once, at its final position. Each flag is
// cleared before its signal, so a handler may start another batch.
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

// Sends aboutToReset once per batch, at its first notification; later ones add nothing, because
// the reset covers them.
void DataSet::beginBatchReset()
{
    if (!m_batchResetSent) {
        m_batchResetSent = true;
        emit aboutToReset();
    }
}

// Inside a batch only the first half has work to do; enableControls sends the matching resetDone.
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

// Callers use it in pairs around the change to m_view, with the same row number both times.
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

// Callers pass m_current without looking, so a negative row, meaning no current one, is dropped
// here.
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
    // Every record must have a slot, and the vector must be in data-set order, which becomes 0, 1,
    // 2 and so on. The move happens inside the reset, after the views have announced it. Serials
    // continue from the running counter, so bookmarks of the old rows match none of the new.
    resetRows(
        [&] {
            Rows& d = *m_d;
            d.fields = fields;
            d.store = std::move(store);
            d.rows = std::move(rows);
            for (RowRec& rec : d.rows)
                rec.serial = d.nextSerial++;
            d.order.resize(d.rows.size());
            std::iota(d.order.begin(), d.order.end(), 0);
        },
        true, true);
}

// Copying between views of the same rows does nothing. From a closed data set only the fields are
// taken, which closes this one too.
void DataSet::copyFrom(const DataSet& other, bool withChangeLog)
{
    if (other.m_d == m_d)
        return;
    if (!other.isActive()) {
        setFields(other.m_d->fields);
        return;
    }
    const Rows& from = *other.m_d;
    // The whole store is copied, so the slot numbers in the copied records stay valid. Rows are
    // taken from the order, which leaves out an insert the other has not posted.
    DataStore store = from.store;
    std::vector<RowRec> rows;
    rows.reserve(from.order.size());
    for (int id : from.order) {
        RowRec rec = from.rows[id];
        // Without the log the current values count as the stored ones: no originals, no deleted
        // rows.
        if (!withChangeLog) {
            if (rec.status == RowStatus::Deleted)
                continue;
            rec.origSlot = -1;
            rec.status = RowStatus::Unmodified;
        }
        rows.push_back(rec);
    }
    // slots that no copied row uses (the other's edit buffers, its deleted rows when the
    // log is left behind) are freed for reuse
    std::vector<bool> used(size_t(store.slotCapacity()), false);
    for (const RowRec& rec : rows) {
        used[size_t(rec.slot)] = true;
        if (rec.origSlot >= 0)
            used[size_t(rec.origSlot)] = true;
    }
    store.releaseUnused(used);
    adoptRows(from.fields, std::move(store), std::move(rows));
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
    // QSaveFile replaces the target only in commit(), so a failure before that leaves an existing
    // file as it was.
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
    // decode() knows only the bytes, so the error is raised again with the path added.
    try {
        loadPacket(bytes);
    } catch (const DataError& e) {
        throw DataError(QStringLiteral("文件“%1”不是有效的数据包：%2").arg(path, e.message()));
    }
}

qsizetype DataSet::memoryUsage() const
{
    // Counts reserved capacity, not just used entries. Of the views only this one's row list is
    // included, and ranks and key indexes are left out. Adding up the figures of several views
    // counts their shared rows more than once.
    const Rows& d = *m_d;
    return d.store.memoryUsage() + qsizetype(d.rows.capacity() * sizeof(RowRec)) +
           qsizetype(d.order.capacity() * sizeof(int)) + qsizetype(m_view.capacity() * sizeof(int));
}

} // namespace kestrel
