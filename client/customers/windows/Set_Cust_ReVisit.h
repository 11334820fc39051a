/*
 * Declares the dialog for one customer revisit. An opener sets ActionCode and both dataset
 * pointers before showing it; the overrides then load, check, save or cancel the record.
 */
#pragma once

#include <T_Set.h>

#include <QList>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class TDM_ClientForm;
class TDM_CustManageForm;
class TLQDateEdit;

namespace kestrel {
class DataSet;
}

// "设置回访记录": one revisit of a customer with its options and states.
class TSet_Cust_ReVisitForm : public TT_SetForm
{
    Q_OBJECT

public:
    // These counts drive the loops that build, load and save the numbered fields, so a higher
    // count needs matching fields in the record.
    static constexpr int kSelections = 12;
    static constexpr int kStates = 18;

    explicit TSet_Cust_ReVisitForm(TDM_CustManageForm& module, QWidget* parent = nullptr);

    kestrel::DataSet* RevisitData = nullptr;
    kestrel::DataSet* CustomerData = nullptr;

    QComboBox* personChoice() const { return m_person; }
    QComboBox* typeChoice() const { return m_type; }
    TLQDateEdit* dateEdit() const { return m_date; }
    QPlainTextEdit* contentEdit() const { return m_content; }
    // QList::value returns null for an index outside the list, so selection(12) gives null instead
    // of failing.
    QComboBox* selection(int index) const { return m_selections.value(index); }
    QCheckBox* state(int index) const { return m_states.value(index); }

    void FormShow() override;
    bool CheckData() override;
    void SaveData() override;
    void CancelData() override;

private:
    void buildBasic(QWidget* page);
    void buildSelections(QWidget* page);
    void buildStates(QWidget* page);
    void prepareRecord();
    void showRecord();
    void writeRecord();

    // References: the module and client must outlive the form.
    TDM_CustManageForm& m_module;
    TDM_ClientForm& m_client;
    QComboBox* m_person = nullptr;
    QComboBox* m_type = nullptr;
    TLQDateEdit* m_date = nullptr;
    QPlainTextEdit* m_content = nullptr;
    QPlainTextEdit* m_feedback = nullptr;
    QList<QComboBox*> m_selections;
    QList<QCheckBox*> m_states;
};
