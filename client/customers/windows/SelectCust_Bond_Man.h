#pragma once

#include <T_Set.h>

#include <functional>

class QComboBox;
class TDM_ClientForm;
class TLQDBGrid;
class TUserDualList;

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

    kestrel::DataSet& users();
    kestrel::DataSet& chosen();
    QComboBox* departments() const;
    TLQDBGrid* userGrid() const;
    TLQDBGrid* chosenGrid() const;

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
    TUserDualList* m_lists = nullptr;
};
