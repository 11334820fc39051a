#pragma once

#include "T_Set.h"

class BaseDataStore;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace kestrel {
class DataSet;
}

// The editor of an area row (country, province, city, area code, memo). A new row starts
// with the country and province of the row that was current, so that the cities of one
// province are entered one after the other.
class TSet_AreaForm : public TT_SetForm
{
    Q_OBJECT

public:
    TSet_AreaForm(BaseDataStore& store, int actionCode, QWidget* parent = nullptr);

    QLineEdit* countryEdit() const { return m_edits[0]; }
    QLineEdit* provinceEdit() const { return m_edits[1]; }
    QLineEdit* cityEdit() const { return m_edits[2]; }
    QLineEdit* codeEdit() const { return m_edits[3]; }
    QPlainTextEdit* memoEdit() const { return m_memo; }
    bool Saved = false;

    bool CheckData() override;
    void SaveData() override;
    void CancelData() override;

    static QStringList requiredLabels(); // 国家名称, 省区名称, 城市名称

protected:
    void FormShow() override;

private:
    kestrel::DataSet& dataSet() const;

    BaseDataStore& m_store;
    QLineEdit* m_edits[4] = {};
    QPlainTextEdit* m_memo = nullptr;
    bool m_prepared = false;
    QString m_key; // of the row edited or made
};
