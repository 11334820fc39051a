#pragma once

#include <T_Set.h>

class QComboBox;
class TDM_ClientForm;
class TLQDBGrid;

namespace kestrel {
class DataSet;
}

// Picks several users (service staff, the users of expense lines): the users of a chosen
// department on the left, the chosen ones on the right.
class TSelectCust_Bond_ManForm : public TT_SetForm
{
    Q_OBJECT

public:
    explicit TSelectCust_Bond_ManForm(TDM_ClientForm& client, QWidget* parent = nullptr);

    bool Picked = false;
    QString Names; // the chosen users' names joined with ","

    kestrel::DataSet& users() { return *m_users; }
    kestrel::DataSet& chosen() { return *m_chosen; }
    QComboBox* departments() const { return m_departments; }
    TLQDBGrid* userGrid() const { return m_userGrid; }
    TLQDBGrid* chosenGrid() const { return m_chosenGrid; }

    // ">": the selected users not yet chosen; ">>": every user, whatever the department;
    // "<": the selected chosen ones removed; "<<": none chosen.
    void addSelected();
    void addAll();
    void removeSelected();
    void removeAll();

    void SaveData() override;

    // Modal; true (even with none chosen) with the names after OK.
    static bool SelectStaff(TDM_ClientForm& client, QWidget* parent, const QString& caption,
                            QString& names);
    static inline std::function<void(TSelectCust_Bond_ManForm* picker)> runHook;

private:
    bool isChosen(const QString& name) const;

    kestrel::DataSet* m_users = nullptr;
    kestrel::DataSet* m_chosen = nullptr;
    QComboBox* m_departments = nullptr;
    TLQDBGrid* m_userGrid = nullptr;
    TLQDBGrid* m_chosenGrid = nullptr;
};
