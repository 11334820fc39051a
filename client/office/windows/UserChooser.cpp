/*
 * Moves users between a source set and a chosen set, each shown in its own grid. load() fills both
 * sets and the department box; the box then sets a record filter on the source set, while the four
 * buttons change only the chosen set. Adding copies a row, so a user stays in the source list
 * after being chosen. chosenUsers() reads the result back from AllotDataSet, which holds the
 * choice until the caller asks for it.
 */
#include "UserChooser.h"

#include <LQDBGrid.h>

#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using kestrel::DataSet;

namespace {

const QString kId = QStringLiteral("User_Sale_Man_ID");
const QString kName = QStringLiteral("User_Sale_Man_Name");
const QString kDepartment = QStringLiteral("User_Department_ID");

// Returns the selected rows in ascending order, because the selection model may report them in
// another order, such as that of the clicks. Rows picked as 4, 1, 3 come back as 1, 3, 4, so users
// are added in list order. A grid without a selection model gives an empty list.
QList<int> selectedRows(const TLQDBGrid* grid)
{
    QList<int> rows;
    if (!grid->selectionModel())
        return rows;
    const auto chosen = grid->selectionModel()->selectedRows();
    for (const QModelIndex& index : chosen)
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace

UserChooser::UserChooser(QWidget* parent) : QWidget(parent)
{
    // Both sets get the same three columns in the same order; the appendRecord() calls in load()
    // and addRows() pass their values by that position.
    for (DataSet* set : {&SourceUserDataSet, &AllotDataSet}) {
        set->setFields({{kId, kestrel::FieldKind::Text, 50},
                        {kName, kestrel::FieldKind::Text, 100},
                        {kDepartment, kestrel::FieldKind::Text, 50}});
        set->open();
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("所在部门："), this));
    m_department = new QComboBox(this);
    m_department->setMinimumWidth(160);
    top->addWidget(m_department);
    top->addStretch();
    layout->addLayout(top);
    auto grid = [this](DataSet* set) {
        auto* view = new TLQDBGrid(this);
        view->setDataSet(set);
        view->setColumns({{kName, QStringLiteral("用户名称"), 160}});
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        return view;
    };
    m_sourceGrid = grid(&SourceUserDataSet);
    m_allotGrid = grid(&AllotDataSet);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    auto button = [this, buttons](const QString& text, void (UserChooser::*slot)()) {
        auto* b = new QPushButton(text, this);
        b->setFixedWidth(40);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    button(QStringLiteral(">"), &UserChooser::AddSelected);
    button(QStringLiteral(">>"), &UserChooser::AddAll);
    button(QStringLiteral("<"), &UserChooser::RemoveSelected);
    button(QStringLiteral("<<"), &UserChooser::RemoveAll);
    buttons->addStretch();
    auto* lists = new QHBoxLayout;
    lists->addWidget(m_sourceGrid);
    lists->addLayout(buttons);
    lists->addWidget(m_allotGrid);
    layout->addLayout(lists);
    // Connected after the buttons and grids are built; load() blocks this signal while it fills
    // the box.
    connect(m_department, &QComboBox::currentTextChanged, this, &UserChooser::DepartmentChanged);
}

// Appends to both sets and to the box without clearing them, so it expects a chooser that has not
// been filled yet. With selectFirst false the box shows no department and the source list starts
// unfiltered.
void UserChooser::load(const QList<OfficeUser>& users, const QList<OfficeUser>& chosen,
                       const QList<QPair<QString, QString>>& departments, bool selectFirst)
{
    for (const OfficeUser& user : users)
        SourceUserDataSet.appendRecord({user.id, user.name, user.departmentId});
    for (const OfficeUser& user : chosen)
        AllotDataSet.appendRecord({user.id, user.name, user.departmentId});
    SourceUserDataSet.first();
    AllotDataSet.first();
    m_departments = departments;
    {
        // Adding the first item to an empty box makes it current and would emit
        // currentTextChanged. With the signal blocked, the filter is set once, by the call at the
        // end.
        const QSignalBlocker quiet(m_department);
        for (const auto& department : departments)
            m_department->addItem(department.second);
        m_department->setCurrentIndex(selectFirst ? 0 : -1);
    }
    // The list shows the users of the department the box shows, from the start.
    DepartmentChanged();
}

QList<OfficeUser> UserChooser::chosenUsers() const
{
    QList<OfficeUser> chosen;
    const int id = AllotDataSet.indexOf(kId);
    const int name = AllotDataSet.indexOf(kName);
    const int dept = AllotDataSet.indexOf(kDepartment);
    for (int row = 0; row < AllotDataSet.recordCount(); ++row)
        chosen << OfficeUser{AllotDataSet.textAt(row, id), AllotDataSet.textAt(row, name),
                             AllotDataSet.textAt(row, dept)};
    return chosen;
}

// Finds the key by the name shown in the box. The loop runs to the end, so of two departments with
// the same name the last one counts. A department with an empty key, or no match at all, removes
// the filter and offers the users of all departments.
void UserChooser::DepartmentChanged()
{
    QString id;
    for (const auto& department : std::as_const(m_departments)) {
        if (department.second == m_department->currentText())
            id = department.first;
    }
    if (id.isEmpty()) {
        SourceUserDataSet.clearRecordFilter();
        SourceUserDataSet.setFiltered(false);
        return;
    }
    const int column = SourceUserDataSet.indexOf(kDepartment);
    // The filter captures id and column by value because it is kept by the data set and runs after
    // this method has returned.
    SourceUserDataSet.setRecordFilter(
        [id, column](const kestrel::RecordRef& user) { return user.text(column) == id; });
    SourceUserDataSet.setFiltered(true);
}

void UserChooser::addRows(const QList<int>& rows)
{
    const int id = SourceUserDataSet.indexOf(kId);
    const int name = SourceUserDataSet.indexOf(kName);
    const int dept = SourceUserDataSet.indexOf(kDepartment);
    for (int row : rows) {
        const QString userId = SourceUserDataSet.textAt(row, id);
        // A user already chosen is skipped by ID, which makes repeated adds harmless: with A
        // chosen, adding A and B appends only B.
        if (AllotDataSet.findRow({kId}, {userId}) >= 0)
            continue;
        AllotDataSet.appendRecord(
            {userId, SourceUserDataSet.textAt(row, name), SourceUserDataSet.textAt(row, dept)});
    }
}

void UserChooser::AddSelected()
{
    addRows(selectedRows(m_sourceGrid));
}

void UserChooser::AddAll()
{
    QList<int> rows;
    for (int row = 0; row < SourceUserDataSet.recordCount(); ++row)
        rows << row;
    addRows(rows);
}

void UserChooser::RemoveSelected()
{
    // The IDs are collected before anything is deleted, because each deletion shifts the rows
    // below it. With rows 1 and 2 selected, deleting row 1 would turn the old row 2 into row 1.
    QStringList ids;
    const int id = AllotDataSet.indexOf(kId);
    for (int row : selectedRows(m_allotGrid))
        ids << AllotDataSet.textAt(row, id);
    for (const QString& userId : std::as_const(ids)) {
        if (AllotDataSet.locate(kId, userId))
            AllotDataSet.deleteRecord();
    }
}

void UserChooser::RemoveAll()
{
    AllotDataSet.clear();
}
