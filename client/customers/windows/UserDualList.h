#pragma once

#include <LQDBGrid.h>

#include <QWidget>

class QComboBox;
class QLabel;
class TDM_ClientForm;

namespace kestrel {
class DataSet;
}

// Two lists of users side by side: on the left the base data's users of the department
// chosen above them, on the right the ones chosen, moved over with ">", ">>", "<" and "<<".
// A user is chosen once; the right list keeps the order in which users came.
class TUserDualList : public QWidget
{
    Q_OBJECT

public:
    TUserDualList(TDM_ClientForm& client, const QList<GridColumn>& columns, QWidget* parent);

    kestrel::DataSet& available() const { return *m_available; }
    kestrel::DataSet& chosen() const { return *m_chosen; }
    QComboBox* departmentChoice() const { return m_department; }
    TLQDBGrid* availableGrid() const { return m_availableGrid; }
    TLQDBGrid* chosenGrid() const { return m_chosenGrid; }
    // A caption above the left list (none by default).
    void setAvailableCaption(const QString& text);

    // The departments and users (again) from the base data, every department shown and
    // none chosen.
    void load();
    // Chooses the user of that key when it is listed.
    void chooseUser(const QString& userId);

    // ">": the selected users (or the current one); ">>": every user, whatever the
    // department; "<": the selected chosen ones (or the current one) removed; "<<": none.
    void addSelected();
    void addAll();
    void removeSelected();
    void removeAll();

    QStringList chosenTexts(const char16_t* field) const;

private:
    void choose(const kestrel::DataSet& users, int row);
    void filterDepartment();

    TDM_ClientForm& m_client;
    kestrel::DataSet* m_available = nullptr;
    kestrel::DataSet* m_chosen = nullptr;
    QComboBox* m_department = nullptr;
    QLabel* m_availableCaption = nullptr;
    TLQDBGrid* m_availableGrid = nullptr;
    TLQDBGrid* m_chosenGrid = nullptr;
};
