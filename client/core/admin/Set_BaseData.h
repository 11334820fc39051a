#pragma once

#include "BaseDataRules.h"
#include "T_Set.h"

class BaseDataStore;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace kestrel {
class DataSet;
}

// The editor of a name-and-memo lookup row: action 0 appends a row with a new record key,
// action 1 edits the current row of the table's data set.
class TSet_BaseDataForm : public TT_SetForm
{
    Q_OBJECT

public:
    TSet_BaseDataForm(BaseDataStore& store, const BaseDataTable& table, int actionCode,
                      QWidget* parent = nullptr);

    QLineEdit* nameEdit() const { return m_name; }
    QPlainTextEdit* memoEdit() const { return m_memo; }
    QLabel* nameLabel() const { return m_nameLabel; }
    bool Saved = false;

    bool CheckData() override;
    void SaveData() override;
    void CancelData() override;

protected:
    void FormShow() override;

private:
    kestrel::DataSet& dataSet() const;
    QString nameLabelText() const;

    BaseDataStore& m_store;
    BaseDataTable m_table;
    QLabel* m_nameLabel = nullptr;
    QLabel* m_memoLabel = nullptr;
    QLineEdit* m_name = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    bool m_prepared = false;
    QString m_key; // of the row edited or made
};
