/*
 * Edits the members and the note of one query-right group with two grids and four move buttons.
 * RightsData owns the rows; the form turns grid selections into row numbers and hands them over.
 * Prepare has to run after construction, because it selects the group and attaches the data sets
 * to the grids. SaveData and CancelData end the edit through RightsData. The department filter
 * acts on the users held by RightsData, so the form clears it both when it starts and when it
 * closes.
 */
#include "Set_BaseData_UserQueryRight.h"

#include "LQDBGrid.h"
#include "RightsData.h"

#include <DataSet.h>

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using kestrel::DataSet;

namespace {

// Builds both lists alike: read-only, with Ctrl and Shift selection of whole rows. Whole-row
// selection matters to selectedRows(), since Qt's selection model reports only rows selected
// across all their columns.
TLQDBGrid* userListGrid(QWidget* parent, const QString& name, const QString& title)
{
    auto* grid = new TLQDBGrid(parent);
    grid->setObjectName(name);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setColumns({{QStringLiteral("User_Department_Name"), QStringLiteral("部门名称"), 110},
                      {QStringLiteral("User_Sale_Man_Name"), title, 110}});
    return grid;
}

} // namespace

TSet_BaseData_UserQueryRightForm::TSet_BaseData_UserQueryRightForm(RightsData& data,
                                                                   QWidget* parent)
    : TT_SetForm(parent), m_data(data)
{
    setObjectName(QStringLiteral("Set_BaseData_UserQueryRightForm"));
    setWindowTitle(QStringLiteral("查询权限组"));
    auto* layout = new QVBoxLayout(contentPanel());
    auto* head = new QFormLayout;
    m_groupName = new QLabel(contentPanel());
    m_groupName->setObjectName(QStringLiteral("Right_Module_Name"));
    head->addRow(QStringLiteral("权限组名称："), m_groupName);
    m_memo = new QPlainTextEdit(contentPanel());
    m_memo->setObjectName(QStringLiteral("Right_Module_Memo"));
    m_memo->setMaximumHeight(60);
    head->addRow(QStringLiteral("权限组说明"), m_memo);
    m_departments = new QComboBox(contentPanel());
    m_departments->setObjectName(QStringLiteral("DepartmentList"));
    head->addRow(QStringLiteral("用户所在部门："), m_departments);
    layout->addLayout(head);

    auto* lists = new QHBoxLayout;
    m_userGrid =
        userListGrid(contentPanel(), QStringLiteral("LQDBGrid1"), QStringLiteral("用户列表"));
    m_memberGrid =
        userListGrid(contentPanel(), QStringLiteral("LQDBGrid2"), QStringLiteral("操作员列表"));
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    const QList<QPair<QString, void (TSet_BaseData_UserQueryRightForm::*)()>> moves{
        {QStringLiteral(">"), &TSet_BaseData_UserQueryRightForm::AddSelected},
        {QStringLiteral(">>"), &TSet_BaseData_UserQueryRightForm::AddAll},
        {QStringLiteral("<"), &TSet_BaseData_UserQueryRightForm::RemoveSelected},
        {QStringLiteral("<<"), &TSet_BaseData_UserQueryRightForm::RemoveAll}};
    for (const auto& [text, slot] : moves) {
        auto* button = new QPushButton(text, contentPanel());
        // Keeps the Enter key in a dialog from pressing a move button by accident.
        button->setAutoDefault(false);
        button->setFixedWidth(40);
        connect(button, &QPushButton::clicked, this, slot);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    lists->addWidget(m_userGrid, 1);
    lists->addLayout(buttons);
    lists->addWidget(m_memberGrid, 1);
    layout->addLayout(lists, 1);

    // FormCreate: every department and "[全部]", which is chosen.
    const DataSet& departments = m_data.departments();
    // Without an open department set the list still gets its entry for all users.
    if (departments.isActive()) {
        const int name = departments.indexOf(u"User_Department_Name");
        for (int row = 0; row < departments.recordCount(); ++row)
            m_departments->addItem(departments.textAt(row, name));
    }
    m_departments->addItem(allDepartments());
    // The entry for all departments was added last, so it is at count() - 1: with three
    // departments it has index 3.
    m_departments->setCurrentIndex(m_departments->count() - 1);
    // Connected after the list is filled, so that filling it does not run DepartmentChange while
    // the form is being built.
    connect(m_departments, &QComboBox::currentTextChanged, this,
            &TSet_BaseData_UserQueryRightForm::DepartmentChange);
    resize(620, 460);
}

void TSet_BaseData_UserQueryRightForm::Prepare()
{
    const QString groupId = m_data.CurrentGroupID();
    m_groupName->setText(m_data.GroupName(groupId));
    // Has to come before the note is read, because the text is taken from the current row of
    // modules().
    m_data.EditGroup(groupId);
    m_memo->setPlainText(m_data.modules().text(u"Right_Module_Memo"));
    // An empty department ID means no restriction, which matches the entry preselected by the
    // constructor.
    m_data.FilterUsersByDepartment(QString());
    m_userGrid->setDataSet(&m_data.users());
    m_memberGrid->setDataSet(&m_data.queryRights());
}

void TSet_BaseData_UserQueryRightForm::DepartmentChange(const QString& departmentName)
{
    // Any text that names no department shows every user.
    m_data.FilterUsersByDepartment(m_data.DepartmentID(departmentName));
}

QList<int> TSet_BaseData_UserQueryRightForm::selectedRows(TLQDBGrid* grid)
{
    QList<int> rows;
    // A Qt view has no selection model until it has a model, so before Prepare the result may
    // simply be empty.
    if (!grid->selectionModel())
        return rows;
    // The view's row numbers are passed on unmapped, so the grid must show the rows in the order
    // of its data set.
    for (const QModelIndex& index : grid->selectionModel()->selectedRows())
        rows.append(index.row());
    return rows;
}

void TSet_BaseData_UserQueryRightForm::AddSelected()
{
    m_data.AddMembers(selectedRows(m_userGrid));
}

void TSet_BaseData_UserQueryRightForm::AddAll()
{
    // Ignores the selection and names the rows by position: three records in users() give 0, 1 and
    // 2.
    QList<int> rows;
    for (int row = 0; row < m_data.users().recordCount(); ++row)
        rows.append(row);
    m_data.AddMembers(rows);
}

void TSet_BaseData_UserQueryRightForm::RemoveSelected()
{
    m_data.RemoveMembers(selectedRows(m_memberGrid));
}

void TSet_BaseData_UserQueryRightForm::RemoveAll()
{
    // Needs no row list, so the selection in the member grid has no influence.
    m_data.RemoveAllMembers();
}

void TSet_BaseData_UserQueryRightForm::SaveData()
{
    DataSet& modules = m_data.modules();
    // With no group row there is nowhere to put the note, and only the members are saved.
    if (modules.isActive() && !modules.isEmpty()) {
        // A row in browse state takes no values, so it is put into edit state first; a row already
        // being edited is left as it is.
        if (modules.state() == DataSet::State::Browse)
            modules.edit();
        const QString memo = m_memo->toPlainText();
        // An empty note is stored as NULL, not as an empty string.
        if (memo.isEmpty())
            modules.setNull(u"Right_Module_Memo");
        else
            modules.setValue(u"Right_Module_Memo", memo);
    }
    // Called after the note is in the row, which is not posted here.
    m_data.SaveMembers();
    Saved = true;
}

void TSet_BaseData_UserQueryRightForm::CancelData()
{
    m_data.CancelMembers();
}

void TSet_BaseData_UserQueryRightForm::FormClose()
{
    // The users belong to RightsData, which outlives this form; a filter left on would hide users
    // from whatever uses them next.
    m_data.FilterUsersByDepartment(QString());
    TT_SetForm::FormClose();
}
