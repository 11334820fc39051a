#pragma once

#include "DataSet.h"
#include <QComboBox>

#include <QPointer>

// A lookup combo: lists the display texts of a lookup data set and writes the key of the
// chosen record (and its display text, where the edited data set has that field too)
// into a field of the edited data set.
class TLQComboBox : public QComboBox
{
    Q_OBJECT

public:
    enum LocateMode
    {
        Exact = 0,
        ExactIgnoreCase = 1,
        Contains = 2,
        ContainsIgnoreCase = 3
    };

    explicit TLQComboBox(QWidget* parent = nullptr);

    // Binds, fills the list from lookupDataSet and selects the item of the key that
    // dataField of dataSet holds (none when the key is not in the list).
    void BindLookup(kestrel::DataSet* dataSet, kestrel::DataSet* lookupDataSet,
                    const QString& dataField, const QString& keyField, const QString& displayField);

    // Walks dataSet from its first record to the first whose fieldName text matches value
    // (mode 0 equal, 1 equal ignoring case, 2 contains, 3 contains ignoring case; other
    // modes match nothing) and leaves the cursor there; without a match the cursor goes
    // back where it was. The data set's views are not repainted during the walk.
    static bool LocateValue(const QString& fieldName, const QString& value,
                            kestrel::DataSet* dataSet, int mode);

    bool isBound() const { return m_bound; }
    kestrel::DataSet* dataSet() const { return m_dataSet; }
    kestrel::DataSet* lookupDataSet() const { return m_lookup; }
    QString dataField() const { return m_dataField; }
    QString keyField() const { return m_keyField; }
    QString displayField() const { return m_displayField; }

signals:
    // Every change of the text, before the bound field is written, bound or not.
    void OnChangeEx(TLQComboBox* sender);

private:
    void onTextChanged();

    QPointer<kestrel::DataSet> m_dataSet;
    QPointer<kestrel::DataSet> m_lookup;
    QString m_dataField;
    QString m_keyField;
    QString m_displayField;
    bool m_bound = false;
    bool m_filling = false;
};
