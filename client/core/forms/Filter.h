#pragma once

#include "T_Dialog.h"

#include "DataSet.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TLQDBGrid;

// The find dialog "信息查找" of a list window: filters the data set behind the window's
// grid on one column. Text columns pass the records whose text contains the search text
// (letter case ignored), number columns those equal to the number, boolean columns those
// equal to the check box. The filter stays on the data set after the dialog is hidden and
// goes when the dialog is destroyed.
class TFilterForm : public TT_DialogForm
{
    Q_OBJECT

public:
    explicit TFilterForm(QWidget* parent = nullptr);
    ~TFilterForm() override;

    // Set by the owning window before the dialog is shown.
    QPointer<TLQDBGrid> Grid;
    QString FieldName;
    // The grid's data set, taken when the dialog is shown.
    QPointer<kestrel::DataSet> DataSet;
    bool Applied = false;

    QLineEdit* searchEdit() const { return m_edit; }       // suiEdit1
    QComboBox* fieldList() const { return m_fields; }      // suiComboBox1
    QCheckBox* booleanCheck() const { return m_check; }    // suiCheckBox1
    QPushButton* okButton() const { return m_ok; }         // "确 定"
    QPushButton* cancelButton() const { return m_cancel; } // "取 消"

    // The OK logic. Information messages keep the dialog open; errors are raised as
    // ClientError with the dialog left open and the data set's filter unchanged.
    void suiButton1Click();
    void suiButton2Click();
    // Follows the field list: picks the field and swaps the text box for the check box on
    // boolean fields.
    void suiComboBox1Change();

    // Whether the record passes: the search text (trimmed, letter case ignored) occurs in
    // the field's text; an empty search text passes nothing.
    static bool textMatches(const QString& fieldText, const QString& searchText);
    bool MatchRecord(const kestrel::RecordRef& record) const;

protected:
    void FormShow() override;

private:
    bool usesCheckBox() const;

    QLineEdit* m_edit = nullptr;
    QComboBox* m_fields = nullptr;
    QCheckBox* m_check = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QLabel* m_textLabel = nullptr;
};
