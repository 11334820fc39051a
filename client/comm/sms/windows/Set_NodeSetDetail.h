/*
 * Declares the dialog in which one rule is entered, with widgets for its name, type, date, time,
 * texts and lookup filters. It plugs into TT_SetForm through the four protected overrides, while
 * entry() gathers the input into the RuleEntry form that NodeSetRules works on. The rows
 * themselves stay in the NodeSetData that the caller passes in.
 */
#pragma once

#include "NodeSetRules.h"
#include "T_Set.h"

#include <QMap>

class NodeSetData;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class TLQComboBox;
class TLQDateEdit;

// The rule editor: the current rule (action 1) or a new one in the category TypeID.
class TSet_NodeSetDetailForm : public TT_SetForm
{
    Q_OBJECT

public:
    TSet_NodeSetDetailForm(NodeSetData& data, QWidget* parent = nullptr);

    // Set by the caller after construction and before exec(). TTNodeSetForm passes the id of the
    // selected category, which is empty when a top-level tree node or nothing is selected.
    QString TypeID;

    QLineEdit* nameEdit() const { return m_name; }
    QComboBox* dateTypeBox() const { return m_dateType; }
    TLQDateEdit* dateEdit() const { return m_date; }
    QLineEdit* timeEdit() const { return m_time; }
    QComboBox* placeholderBox() const { return m_placeholders; }
    QPlainTextEdit* contextEdit() const { return m_context; }
    TLQComboBox* typeBox() const { return m_type; }

    // The entries as the check sees them.
    NodeSetRules::RuleEntry entry() const;

protected:
    void FormShow() override;
    bool CheckData() override;
    void SaveData() override;
    void CancelData() override;

private:
    void buildForm();
    TLQComboBox* addLookup();
    void bindLookups();
    void dateTypeChanged();
    void placeholderChosen(int index);
    void loadFields();
    void storeFields();
    QWidget* fieldWidget(NodeSetRules::RuleField field) const;

    // Held by reference, so the NodeSetData must outlive the dialog.
    NodeSetData& m_data;
    QLineEdit* m_name = nullptr;
    TLQComboBox* m_type = nullptr;
    QComboBox* m_dateType = nullptr;
    TLQDateEdit* m_date = nullptr;
    QSpinBox* m_dateNum = nullptr;
    QLineEdit* m_time = nullptr;
    QComboBox* m_placeholders = nullptr;
    QPlainTextEdit* m_context = nullptr;
    QMap<QString, TLQComboBox*> m_filters; // by lookup data set
    TLQComboBox* m_object = nullptr;
    QCheckBox* m_linkage = nullptr;
    QPlainTextEdit* m_lnContext = nullptr;
    bool m_started = false;
};
