#pragma once

#include "T_Set.h"

class QLineEdit;
class QPlainTextEdit;
class RightsData;

// The rights-group editor: a group's name and note. A new group starts with one mask row
// per right class, all without rights.
class TSet_BaseData_UserRightGroupForm : public TT_SetForm
{
    Q_OBJECT

public:
    TSet_BaseData_UserRightGroupForm(RightsData& data, QWidget* parent = nullptr);

    // Action code 1: the group groupId; 0: a new row with a new key. False when the group
    // to edit is not there.
    bool Prepare(const QString& groupId);

    QLineEdit* nameEdit() const { return m_name; }
    QPlainTextEdit* memoEdit() const { return m_memo; }
    QString groupId() const { return m_groupId; }
    bool Saved = false;

    bool CheckData() override;
    void SaveData() override;
    void CancelData() override;

private:
    RightsData& m_data;
    QLineEdit* m_name;
    QPlainTextEdit* m_memo;
    QString m_groupId;
};
