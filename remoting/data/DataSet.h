#pragma once

#include "DataDelta.h"
#include "DataField.h"
#include "DataStore.h"
#include "FilterExpression.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace kestrel {

class DataSet;

// Status of a row in the change log.
enum class RowStatus : quint8
{
    Unmodified = 0,
    Modified = 1,
    Inserted = 2,
    Deleted = 3
};

struct SortKey
{
    QString field;
    bool descending = false;
    bool operator==(const SortKey&) const = default;
};

enum class LocateOption
{
    CaseInsensitive = 0x1,
    PartialKey = 0x2, // the field's text begins with the value
    Contains = 0x4,   // the field's text contains the value
};
Q_DECLARE_FLAGS(LocateOptions, LocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(LocateOptions)

// Read access to one row of a data set without moving its cursor. Valid until the
// data set changes.
class RecordRef
{
public:
    RecordRef(const DataSet* dataSet, int slot) : m_dataSet(dataSet), m_slot(slot) {}
    QVariant value(int field) const;
    QVariant value(QStringView name) const;
    bool isNull(int field) const;
    bool isNull(QStringView name) const;
    QString text(int field) const;
    QString text(QStringView name) const;
    QVariantList values() const; // one value per field
    const DataSet* dataSet() const { return m_dataSet; }

private:
    const DataSet* m_dataSet;
    int m_slot;
};

// An in-memory table with a cursor, a change log, filters, sorting and locating: what
// every window and the server hold query results in. Rows keep the order in which they
// were loaded or added ("data-set order"); the view is that order less deleted and
// filtered-out rows, sorted when a sort is set. The cursor (recNo, 0-based) walks the
// view. Field names are found ignoring case.
//
// Editing: edit()/append()/insert() start an edit of the current row or a new row;
// setValue() writes into it; post() stores it, cancel() drops it. Moving the cursor,
// locating, filtering or sorting posts a pending edit first. While change logging is
// on (the default), every posted change is kept in the change log until
// mergeChangeLog() accepts or cancelUpdates() reverts it; delta() takes it out.
//
// Views: createView() gives another DataSet over the same rows, the way a cloned cursor
// does. The fields, the rows, their changes and the change log exist once; each view has
// its own filter expression, record filter, key filter, sort, current row and edit state,
// so that windows sharing one data set never move or narrow each other's rows. A change
// posted through any view is in every other view at once, each keeping its current row
// while that row still passes its filters. Loading, clearing, closing, the change log
// (delta, merging, cancelling updates) and packets concern the rows and so every view.
//
// Errors (no such field, wrong state, a value that does not fit) raise DataError.
class DataSet : public QObject
{
    Q_OBJECT
public:
    enum class State
    {
        Inactive,
        Browse,
        Edit,
        Insert
    };
    Q_ENUM(State)

    using RecordFilter = std::function<bool(const RecordRef&)>;

    explicit DataSet(QObject* parent = nullptr);
    ~DataSet() override;

    // --- views -------------------------------------------------------------------
    // A new view of this data set's rows, named like it, showing every row in data-set
    // order until it is given filters or a sort of its own.
    DataSet* createView(QObject* parent = nullptr);
    bool sharesRowsWith(const DataSet& other) const { return other.m_d == m_d; }
    // Whether this data set or one of its views is editing or inserting a row.
    bool editInProgress() const;
    // A data set that several windows show is used through views only: its own filter,
    // record filter, key filter and sort cannot be set, and no table model shows it
    // (DataError). Loading, editing and its cursor stay as they are.
    void setViewsOnly(bool on) { m_viewsOnly = on; }
    bool viewsOnly() const { return m_viewsOnly; }

    // --- structure -------------------------------------------------------------
    // Replaces the fields; drops all rows and the change log and closes the data set.
    void setFields(const QList<DataField>& fields);
    void addField(const DataField& field); // only while closed
    const QList<DataField>& fields() const;
    int fieldCount() const;
    const DataField& field(int index) const;
    int fieldIndex(QStringView name) const; // -1 when absent
    int indexOf(QStringView name) const;    // DataError when absent
    bool hasField(QStringView name) const { return fieldIndex(name) >= 0; }
    void setFieldCaption(QStringView name, const QString& caption);
    // A flag field holds yes or no as a small integer (0 no, anything else yes); views show
    // it as "是"/"否" like a Boolean. The mark goes by name, so it outlives reloads and
    // new field lists.
    void setFlagField(QStringView name, bool on = true);
    bool isFlagField(int field) const;

    // --- open / close ----------------------------------------------------------
    void open();  // opens with the current fields and rows (an empty table after setFields)
    void close(); // drops rows and change log; keeps fields, filter and sort
    bool isActive() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    void clear(); // removes every row and the change log; stays open

    // Read-only and insert permission belong to the view they are set on.
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool on) { m_readOnly = on; }
    // When off, append() and insert() are silently ignored (windows that forbid new rows).
    bool insertAllowed() const { return m_insertAllowed; }
    void setInsertAllowed(bool on) { m_insertAllowed = on; }

    // --- cursor ----------------------------------------------------------------
    int recordCount() const { return int(m_view.size()); }
    bool isEmpty() const { return m_view.empty(); }
    int recNo() const { return m_current; } // -1 when empty
    bool setRecNo(int row);                 // false when row is out of range
    void first();
    void last();
    bool next();  // false (and eof) at the end
    bool prior(); // false (and bof) at the start
    bool bof() const { return m_bof || m_view.empty(); }
    bool eof() const { return m_eof || m_view.empty(); }

    // A bookmark names a row for as long as it exists, whatever moves around it
    // (sorting, filtering, edits, merging); 0 names no row. Loading new contents
    // (a packet, a copy, a query) gives every row a new bookmark. Views of one data set
    // share their bookmarks.
    using Bookmark = quint32;
    Bookmark bookmark() const;
    bool gotoBookmark(Bookmark bookmark); // false when the row is gone or filtered out

    // The request that filled the data set, kept so that it can be run again.
    QString commandText() const;
    void setCommandText(const QString& text);

    // --- values of the current row ------------------------------------------------
    // Without a current row (an empty view) fields read as NULL.
    QVariant value(int field) const;
    QVariant value(QStringView name) const { return value(indexOf(name)); }
    bool isNull(int field) const;
    bool isNull(QStringView name) const { return isNull(indexOf(name)); }
    QString text(int field) const;
    QString text(QStringView name) const { return text(indexOf(name)); }
    // A blob field's bytes as they lie in the data set, with no copy made (empty when NULL or
    // without a current row); valid until the data set changes or closes.
    QByteArrayView bytes(int field) const;
    QByteArrayView bytes(QStringView name) const { return bytes(indexOf(name)); }
    void setValue(int field, const QVariant& value); // only in Edit or Insert state
    void setValue(QStringView name, const QVariant& v) { setValue(indexOf(name), v); }
    void setNull(int field) { setValue(field, QVariant()); }
    void setNull(QStringView name) { setValue(indexOf(name), QVariant()); }
    // Copies every field of source whose name this data set also has (ignoring case)
    // into the row being edited; returns how many fields were set.
    int assignFieldsByName(const RecordRef& source);
    QVariant originalValue(int field) const; // before the logged change; NULL for new rows
    // Calls handler whenever setValue changes that field of the row being edited (see
    // fieldChanged); the field is matched by name when the signal comes, so it may be
    // wired before the data set has its fields. The connection ends with context.
    QMetaObject::Connection onFieldChanged(QStringView field, QObject* context,
                                           std::function<void()> handler);

    // --- values of any view row ---------------------------------------------------
    QVariant valueAt(int row, int field) const;
    QString textAt(int row, int field) const;
    bool isNullAt(int row, int field) const;
    RecordRef record(int row) const;
    RecordRef currentRecord() const { return record(m_current); }

    // --- editing -----------------------------------------------------------------
    void edit();   // on an empty data set: append()
    void append(); // new row at the end
    void insert(); // new row before the current one
    void post();
    void cancel();
    void deleteRecord();
    void appendRecord(const QVariantList& values); // append, one value per field, post
    // Posts an edit or insertion in progress (nothing when browsing).
    void checkBrowseMode();

    // --- change log --------------------------------------------------------------
    bool logChanges() const;
    void setLogChanges(bool on);
    int changeCount() const; // rows modified, inserted or deleted (posted changes only)
    bool hasChanges() const { return changeCount() > 0; }
    RowStatus rowStatus() const; // of the current row
    RowStatus rowStatusAt(int row) const;
    FieldChange fieldChange(int field) const; // of the current row, against its original
    // Accepts every change (posts this view's pending edit first; other views' pending
    // edits stay pending).
    void mergeChangeLog();
    // Reverts every change (cancels this view's pending edit first; another view keeps
    // its pending edit unless the row under it was a new one and goes).
    void cancelUpdates();
    bool revertRecord();     // reverts the current row's change; false when it had none
    DataDelta delta() const; // posted changes, in data-set order

    // --- filter ------------------------------------------------------------------
    // Parses the expression against the fields (DataError when it is wrong; the old
    // filter then stays). It takes effect while filtering is on.
    void setFilter(const QString& expression);
    QString filter() const { return m_filterText; }
    void setFiltered(bool on);
    bool isFiltered() const { return m_filtered; }
    void setFilterCaseInsensitive(bool on);
    // A record filter runs beside the expression while filtering is on.
    void setRecordFilter(RecordFilter filter);
    void clearRecordFilter() { setRecordFilter({}); }
    bool hasRecordFilter() const { return bool(m_recordFilter); }
    void refilter(); // applies the filters again (a record filter's inputs changed)

    // --- key filter --------------------------------------------------------------
    // Shows only the rows whose field equals value (a NULL value: the rows where the field
    // is NULL), whether filtering is on or not; the expression and the record filter still
    // apply while it is. The cursor goes to the first such row. The rows are found through
    // a hash index of the field, built when first needed and kept up to date as rows are
    // edited, so a new value costs the rows that match it, not the whole data set: what a
    // detail set needs when its master moves. A field the data set lacks (after a reload)
    // shows no row.
    void setKeyFilter(QStringView field, const QVariant& value);
    void clearKeyFilter();
    bool hasKeyFilter() const { return !m_keyField.isEmpty(); }
    QString keyFilterField() const { return m_keyField; }
    QVariant keyFilterValue() const { return m_keyValue; }

    // --- sorting -----------------------------------------------------------------
    void setSort(const QList<SortKey>& keys); // stable; empty for data-set order
    QList<SortKey> sort() const { return m_sort; }
    // "A;B DESC;c" style: fields separated by ';', each optionally followed by DESC/ASC.
    void setSortFields(const QString& sortText);

    // --- locating ----------------------------------------------------------------
    // Moves to the first view row whose fields match values (one value per field);
    // without a match the cursor stays and the result is false.
    bool locate(const QStringList& fields, const QVariantList& values, LocateOptions options = {});
    bool locate(QStringView field, const QVariant& value, LocateOptions options = {});
    int findRow(const QStringList& fields, const QVariantList& values,
                LocateOptions options = {}) const; // -1 when none; the cursor stays

    // --- batch updates -------------------------------------------------------------
    // While controls are disabled no view signal is sent; enabling them again sends one
    // reset when anything changed and the current row when it moved. Calls nest.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }

    // --- copying and packets -----------------------------------------------------
    // Takes the other data set's fields and rows (with its change log, or with it
    // merged); keeps this data set's filter and sort.
    void copyFrom(const DataSet& other, bool withChangeLog = true);
    QByteArray toPacket(bool withChangeLog = true) const;
    void loadPacket(const QByteArray& packet); // DataError for a malformed packet
    void saveToFile(const QString& path, bool withChangeLog = true) const;
    void loadFromFile(const QString& path);

    qsizetype memoryUsage() const; // bytes held for rows and values

signals:
    void aboutToReset();
    void resetDone();
    void rowsAboutToBeInserted(int first, int last);
    void rowsInserted(int first, int last);
    void rowsAboutToBeRemoved(int first, int last);
    void rowsRemoved(int first, int last);
    void rowChanged(int row); // values of a view row changed
    void currentChanged(int row);
    // setValue changed a field of the row being edited (the value differs from before).
    void fieldChanged(int field);
    void stateChanged(kestrel::DataSet::State state);

private:
    friend class RecordRef;
    friend class DataPacket;
    friend class SqlDataLoader;

    struct RowRec
    {
        int slot = -1;     // current values (original values of a deleted row)
        int origSlot = -1; // original values of a modified row
        RowStatus status = RowStatus::Unmodified;
        quint32 serial = 0; // bookmark, unique within this data set's life
    };

    // What a data set and its views share: the fields, the rows and the change log.
    struct Rows
    {
        QList<DataField> fields;
        DataStore store;
        std::vector<RowRec> rows;
        std::vector<int> order;   // record ids in data-set order, deleted ones included
        std::vector<int> rank;    // record id -> place in order, while rankValid
        bool rankValid = false;
        bool active = false;
        bool logChanges = true;
        QStringList flagFields; // lower case
        QString commandText;
        quint32 nextSerial = 1;
        std::vector<DataSet*> views; // this data set and every view of its rows
    };

    void requireActive() const;
    void requireWritable() const;
    void requireField(int field) const;
    void refuseOnShared(const char* what) const;
    int slotOfRow(int row) const;
    int currentRec() const { return m_current >= 0 ? m_view[m_current] : -1; }
    void setState(State s);
    void startInsert(bool atEnd);
    void rebuildView(int keepRec);
    void computeView(int keepRec);
    bool passesFilter(int slot) const;
    bool passesKey(int slot) const;
    void sortView();
    void compactRows();
    void moveCursor(int row);
    bool matchRow(int slot, const QList<int>& columns, const QVariantList& values,
                  LocateOptions options) const;
    void adoptRows(const QList<DataField>& fields, DataStore&& store, std::vector<RowRec>&& rows);
    void resetRows(const std::function<void()>& change, bool active, bool toFirstRow);
    void refreshRows(const std::function<void()>& change);
    void rebindFilter();
    QString keyOf(int column, int slot) const;
    QString wantedKey(int column) const;
    void ensureKeyIndex(int column);
    void invalidateKeyIndex() { m_keyIndexValid = false; }
    void computeKeyView();
    void dropPendingEdit();

    // keeping the other views in step with a row this one changed
    std::vector<DataSet*> otherViews() const;
    bool stillAView(const DataSet* view) const;
    void followRow(int recId);
    bool before(int recA, int recB) const;
    int placeFor(int recId) const;
    bool inPlace(int pos) const;
    void insertViewRow(int pos, int recId);
    void removeViewRow(int pos);
    const std::vector<int>& rank() const;

    // signal helpers that respect disabled controls
    void beginBatchReset();
    void notifyReset(bool before);
    void notifyInsert(bool before, int row);
    void notifyRemove(bool before, int row);
    void notifyRowChanged(int row);
    void notifyCurrent();

    std::shared_ptr<Rows> m_d;
    std::vector<int> m_view; // record ids shown
    int m_current = -1;
    bool m_bof = true;
    bool m_eof = true;
    State m_state = State::Inactive;
    int m_editSlot = -1;  // edit buffer (Edit state)
    int m_editRec = -1;   // record being edited (Edit state)
    int m_insertRec = -1; // record being inserted (Insert state)
    bool m_insertAtEnd = false;
    bool m_readOnly = false;
    bool m_insertAllowed = true;
    bool m_viewsOnly = false;

    QString m_filterText;
    FilterExpression m_filter;
    bool m_filtered = false;
    bool m_filterBound = true;
    bool m_filterCaseInsensitive = false;
    RecordFilter m_recordFilter;

    QString m_keyField; // empty: no key filter
    QVariant m_keyValue;
    int m_keyIndexColumn = -1;
    bool m_keyIndexValid = false;
    QHash<QString, std::vector<int>> m_keyIndex; // key -> record ids in data-set order
    QList<SortKey> m_sort;

    int m_disableCount = 0;
    bool m_batchResetSent = false;
    bool m_currentMoved = false;
};

} // namespace kestrel
