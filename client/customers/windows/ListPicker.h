#pragma once

#include <LQDBGrid.h>
#include <T_Set.h>

class QLabel;
class QLineEdit;
class TDM_ClientForm;

namespace kestrel {
class DataSet;
}

// A modal picker of one row of a list: its own copy of a module's rows, narrowed on every
// keystroke in the search box to the rows whose search field contains the text (letter
// case counts). OK, or a double click, takes the current row; with no row shown OK asks
// for a choice instead.
class TListPickerForm : public TT_SetForm
{
    Q_OBJECT

public:
    TListPickerForm(TDM_ClientForm& client, const QString& searchField,
                    const QList<GridColumn>& columns, QWidget* parent = nullptr);

    bool Picked = false;
    kestrel::DataSet& list() { return *m_list; }
    QLineEdit* searchBox() const { return m_search; }
    TLQDBGrid* grid() const { return m_grid; }
    // The picked row's value of field (empty before OK).
    QString pickedValue(const QString& field) const { return m_picked.value(field.toLower()); }

    bool CheckData() override;
    void SaveData() override;

protected:
    // Fills the list from the source (a copy of its rows).
    void copyFrom(const kestrel::DataSet& source);

private:
    TDM_ClientForm& m_client;
    QString m_searchField;
    kestrel::DataSet* m_list = nullptr;
    QLineEdit* m_search = nullptr;
    QLabel* m_label = nullptr;
    TLQDBGrid* m_grid = nullptr;
    QMap<QString, QString> m_picked;
};
