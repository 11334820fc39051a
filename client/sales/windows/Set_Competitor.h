/*
 * Declares the dialog that edits one competitor and keeps its editors in four groups: text boxes
 * in Fields, and combo boxes, date boxes and region boxes in lists of their own. The constructor
 * fills the groups, and the first FormShow connects them with the row. The form holds
 * CompetitorData by reference, so that object must outlive it.
 */
#pragma once

#include "DataSetFieldAccess.h"
#include "FieldLineEdits.h"
#include "T_Set.h"

class CompetitorData;
class QCheckBox;
class QLineEdit;
class QTabWidget;
class QToolButton;
class TLQComboBox;
class TLQDateEdit;

// The competitor editor: the current row of pmx_Competitor (action code 1) or a new
// competitor (0), which is born shared with every user.
class TSet_CompetitorForm : public TT_SetForm
{
    Q_OBJECT

public:
    TSet_CompetitorForm(CompetitorData& data, QWidget* parent = nullptr);

    bool Saved = false;
    FieldLineEdits Fields;

    QTabWidget* pages() const { return m_pages; }
    QLineEdit* homePageBox() const;
    TLQComboBox* choice(const QString& field) const;
    TLQDateEdit* dateEdit(const QString& field) const;
    // An index outside the list gives null, since QList::value returns a default there.
    QCheckBox* forceBox(int index) const { return m_force.value(index); } // 0..6

    void SpeedButton1Click(); // similar names

protected:
    void FormShow() override;
    bool CheckData() override;
    void SaveData() override;
    void CancelData() override;

private:
    QWidget* basicPage();
    QWidget* detailPage();
    QWidget* customPage();
    TLQComboBox* addChoice(class QFormLayout* form, const QString& table, const QString& field,
                           const QString& lookupName, const QString& display);
    TLQDateEdit* addDate(class QFormLayout* form, const QString& field);
    QString tableCaption(const QString& table) const;

    // Holds what FormShow needs to bind one combo box once the row is open.
    struct Lookup
    {
        TLQComboBox* choice;
        QString field;
        QString lookupName;
        QString display;
    };
    CompetitorData& m_data;
    DataSetFieldAccess m_access;
    QTabWidget* m_pages = nullptr;
    QList<Lookup> m_lookups;
    QList<std::pair<QString, TLQDateEdit*>> m_dates;
    QList<QCheckBox*> m_force;
    // Set by the first FormShow so that later shows do not open or load the row again.
    bool m_started = false;
};
