#pragma once

#include "T_Set.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class RightsData;
class TLQDBGrid;

// The query-right editor "查询权限组": which users' records the members of a group see.
// Users move between the list of users (of one department or all) and the members.
class TSet_BaseData_UserQueryRightForm : public TT_SetForm
{
    Q_OBJECT

public:
    TSet_BaseData_UserQueryRightForm(RightsData& data, QWidget* parent = nullptr);

    static QString allDepartments() { return QStringLiteral("[全部]"); }

    // The group being edited is the current group of the data.
    void Prepare();
    void DepartmentChange(const QString& departmentName);
    void AddSelected();    // ">"
    void AddAll();         // ">>"
    void RemoveSelected(); // "<"
    void RemoveAll();      // "<<"

    QComboBox* departmentList() const { return m_departments; }
    TLQDBGrid* userGrid() const { return m_userGrid; }
    TLQDBGrid* memberGrid() const { return m_memberGrid; }
    QPlainTextEdit* memoEdit() const { return m_memo; }
    bool Saved = false;

    void SaveData() override;
    void CancelData() override;

protected:
    void FormClose() override;

private:
    static QList<int> selectedRows(TLQDBGrid* grid);

    RightsData& m_data;
    QLabel* m_groupName;
    QComboBox* m_departments;
    QPlainTextEdit* m_memo;
    TLQDBGrid* m_userGrid;
    TLQDBGrid* m_memberGrid;
};
