/*
 * Fills a combo box from the records of a lookup data set and writes the key of the chosen record
 * into a field of an edited data set. BindLookup fills the list and selects the item of the
 * present key; from then on a change of the text runs onTextChanged, which finds the record by its
 * display text and copies its key. Both go through LocateValue, which works by moving the lookup
 * data set's cursor, so the fields they read next are those of the record found.
 */
#include "LQComboBox.h"

#include "ClientError.h"
#include "KestrelApplication.h"

#include "DataError.h"
#include "DataSet.h"
#include "ModelLocate.h"

using kestrel::DataSet;

namespace {

// Holds the data set's views still for a walk over its records.
class FrozenDisplay
{
public:
    // Scoped, so that controls are enabled again on each way out of the walk: a match, no match or
    // an exception.
    explicit FrozenDisplay(DataSet* dataSet) : m_dataSet(dataSet) { m_dataSet->disableControls(); }
    ~FrozenDisplay() { m_dataSet->enableControls(); }
    FrozenDisplay(const FrozenDisplay&) = delete;
    FrozenDisplay& operator=(const FrozenDisplay&) = delete;

private:
    DataSet* m_dataSet;
};

} // namespace

TLQComboBox::TLQComboBox(QWidget* parent) : QComboBox(parent)
{
    // Qt's frames must not see an exception: a refused write is shown where it happens.
    connect(this, &QComboBox::currentTextChanged, this,
            [this] { KestrelApplication::guard([this] { onTextChanged(); }); });
}

bool TLQComboBox::LocateValue(const QString& fieldName, const QString& value, DataSet* dataSet,
                              int mode)
{
    // The mode is checked before it is cast to kestrel::LocateMode below, and the data set before
    // its cursor is touched.
    if (!dataSet || !dataSet->isActive() || mode < Exact || mode > ContainsIgnoreCase) {
        return false;
    }
    const int field = dataSet->indexOf(fieldName); // a missing field is the caller's error
    FrozenDisplay frozen(dataSet);
    const DataSet::Bookmark start = dataSet->bookmark();
    dataSet->first();
    while (!dataSet->eof()) {
        // On a match the cursor stays on this record; callers read the key or display text from
        // there.
        if (kestrel::LocateMatches(dataSet->text(field), value, kestrel::LocateMode(mode))) {
            return true;
        }
        dataSet->next();
    }
    // A bookmark of 0 is taken as no place to go back to.
    if (start != 0) {
        dataSet->gotoBookmark(start);
    }
    return false;
}

void TLQComboBox::BindLookup(DataSet* dataSet, DataSet* lookupDataSet, const QString& dataField,
                             const QString& keyField, const QString& displayField)
{
    // Stays false until the list is filled and the key selected; after a failure OnChangeEx still
    // goes out, but nothing is written.
    m_bound = false;
    m_dataSet = dataSet;
    m_lookup = lookupDataSet;
    m_dataField = dataField;
    m_keyField = keyField;
    m_displayField = displayField;
    // Clearing, adding and selecting below change the current text, which would otherwise reach
    // onTextChanged as a choice and write to the data set.
    m_filling = true;
    try {
        clear();
        if (lookupDataSet && lookupDataSet->isActive()) {
            const int display = lookupDataSet->indexOf(displayField);
            lookupDataSet->first();
            // textAt reads by row number, so the cursor does not move while the list is filled.
            for (int row = 0; row < lookupDataSet->recordCount(); ++row) {
                addItem(lookupDataSet->textAt(row, display));
            }
        }
        // Qt selects the first item added to an empty combo; this takes that back, so a key that
        // is not found leaves nothing selected.
        setCurrentIndex(-1);
        const QString key = dataSet && dataSet->isActive() ? dataSet->text(dataField) : QString();
        if (LocateValue(keyField, key, lookupDataSet, Exact)) {
            setCurrentIndex(findText(lookupDataSet->text(displayField), Qt::MatchExactly));
        }
    } catch (const kestrel::DataError& e) {
        m_filling = false;
        throw ClientError(e.message());
    }
    m_filling = false;
    m_bound = true;
}

void TLQComboBox::onTextChanged()
{
    if (m_filling) {
        return; // filling the list is no choice of the user
    }
    emit OnChangeEx(this);
    if (!m_bound || !m_dataSet || !m_lookup) {
        return;
    }
    // Moves the lookup cursor to the chosen record, which the reads below depend on. Text that
    // matches no record leaves the bound field as it was.
    if (!LocateValue(m_displayField, currentText(), m_lookup, Exact)) {
        return;
    }
    try {
        // A data set that is merely browsing is put into edit first; one in another state is
        // written to as it stands.
        if (m_dataSet->state() == DataSet::State::Browse) {
            m_dataSet->edit();
        }
        m_dataSet->setValue(m_dataField, m_lookup->text(m_keyField));
        if (m_dataSet->hasField(m_displayField)) {
            m_dataSet->setValue(m_displayField, m_lookup->value(m_displayField));
        }
    } catch (const kestrel::DataError& e) {
        throw ClientError(e.message());
    }
}
