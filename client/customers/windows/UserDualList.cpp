/*
 * Moves users between two data sets, each shown in its own grid, with the choice kept in m_chosen.
 * load() must run first: it fills the departments and m_available and gives m_chosen the same
 * fields; the moving methods return at once while their set is inactive. The department box only
 * filters m_available, so it doesn't touch what was chosen. Every addition ends in choose(), which
 * refuses an id already there, and the result can be read through chosenTexts() or chosen().
 */
#include "UserDualList.h"

#include "LookupChoice.h"

#include <DataSet.h>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using kestrel::DataSet;

namespace {

QString allDepartments()
{
    return QStringLiteral("[全部]");
}

// The selected rows, else the current one, in list order.
QList<int> selectedRows(const TLQDBGrid* grid)
{
    // Takes the first source that gives a row: the selected rows, then the grid's current index,
    // then the data set's record number. With none of them the list is empty and the callers loop
    // zero times.
    QList<int> rows;
    if (grid->selectionModel())
        for (const QModelIndex& index : grid->selectionModel()->selectedRows())
            rows << index.row();
    if (rows.isEmpty() && grid->currentIndex().isValid())
        rows << grid->currentIndex().row();
    if (rows.isEmpty() && grid->dataSet() && grid->dataSet()->isActive() &&
        !grid->dataSet()->isEmpty())
        rows << grid->dataSet()->recNo();
    // The selection model promises no order; rows delivered as 5, 2, 3 are handled as 2, 3, 5.
    std::sort(rows.begin(), rows.end());
    return rows;
}

TLQDBGrid* userGrid(QWidget* parent, const QString& name, const QList<GridColumn>& columns,
                    DataSet* users)
{
    auto* grid = new TLQDBGrid(parent);
    grid->setObjectName(name);
    grid->setColumns(columns);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setDataSet(users);
    return grid;
}

} // namespace

TUserDualList::TUserDualList(TDM_ClientForm& client, const QList<GridColumn>& columns,
                             QWidget* parent)
    : QWidget(parent), m_client(client), m_available(new DataSet(this)), m_chosen(new DataSet(this))
{
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("用户所在部门："), this));
    m_department = new QComboBox(this);
    m_department->setObjectName(QStringLiteral("Department"));
    top->addWidget(m_department, 1);
    layout->addLayout(top, 0, 0, 1, 3);
    m_availableCaption = new QLabel(this);
    m_availableCaption->hide();
    layout->addWidget(m_availableCaption, 1, 0);
    m_availableGrid = userGrid(this, QStringLiteral("AvailableUsers"), columns, m_available);
    m_chosenGrid = userGrid(this, QStringLiteral("ChosenUsers"), columns, m_chosen);
    layout->addWidget(m_availableGrid, 2, 0);
    layout->addWidget(m_chosenGrid, 2, 2);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(2, 1);
    layout->setRowStretch(2, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch(1);
    const QList<std::pair<QString, void (TUserDualList::*)()>> moves{
        {QStringLiteral(">"), &TUserDualList::addSelected},
        {QStringLiteral(">>"), &TUserDualList::addAll},
        {QStringLiteral("<"), &TUserDualList::removeSelected},
        {QStringLiteral("<<"), &TUserDualList::removeAll}};
    for (const auto& [text, slot] : moves) {
        auto* button = new QPushButton(text, this);
        button->setFixedWidth(40);
        connect(button, &QPushButton::clicked, this, slot);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons, 2, 1);
    connect(m_department, &QComboBox::currentIndexChanged, this, &TUserDualList::filterDepartment);
}

void TUserDualList::setAvailableCaption(const QString& text)
{
    m_availableCaption->setText(text);
    m_availableCaption->setVisible(!text.isEmpty());
}

void TUserDualList::load()
{
    DataSet* departments = LookupChoice::lookupSet(m_client, QStringLiteral("pmx_User_Department"));
    LookupChoice::fill(m_department, departments, QStringLiteral("User_Department_Name"),
                       QStringLiteral("User_Department_ID"));
    {
        // The entry for all departments goes in last and becomes current. Signals are blocked so
        // that this doesn't filter before the users are loaded; load() calls filterDepartment()
        // itself at the end.
        const QSignalBlocker block(m_department);
        m_department->addItem(allDepartments());
        m_department->setCurrentIndex(m_department->count() - 1);
    }
    if (DataSet* users = LookupChoice::lookupSet(m_client, QStringLiteral("pmx_User_Sale_Man")))
        m_available->copyFrom(*users, false);
    // choose() appends values by position, so m_chosen must have the fields of m_available in the
    // same order.
    m_chosen->setFields(m_available->fields());
    m_chosen->open();
    m_availableGrid->setDataSet(m_available);
    m_chosenGrid->setDataSet(m_chosen);
    filterDepartment();
}

void TUserDualList::filterDepartment()
{
    if (!m_available->isActive())
        return;
    const QString id = LookupChoice::chosenId(m_department);
    // An empty id lifts the filter too, just like the entry for all departments.
    if (m_department->currentText() == allDepartments() || id.isEmpty())
        m_available->clearKeyFilter();
    else
        m_available->setKeyFilter(u"User_Department_ID", id);
}

void TUserDualList::choose(const DataSet& users, int row)
{
    // row counts within users, so the two must belong together: a row of the filtered m_available
    // may mean another user in an unfiltered copy.
    const QString userId = users.textAt(row, users.indexOf(u"User_Sale_Man_ID"));
    if (chosenTexts(u"User_Sale_Man_ID").contains(userId))
        return;
    QVariantList values;
    for (int field = 0; field < users.fieldCount(); ++field)
        values << users.valueAt(row, field);
    m_chosen->appendRecord(values);
}

void TUserDualList::chooseUser(const QString& userId)
{
    if (!m_available->isActive())
        return;
    DataSet all;
    all.copyFrom(*m_available, false);
    // The copy is searched so that a user outside the shown department is found too. The id is
    // compared again as text, so only an exact match is chosen and an unknown id changes nothing.
    const int row = all.findRow({QStringLiteral("User_Sale_Man_ID")}, {userId});
    if (row >= 0 && all.textAt(row, all.indexOf(u"User_Sale_Man_ID")) == userId)
        choose(all, row);
}

void TUserDualList::addSelected()
{
    if (!m_available->isActive())
        return;
    // Choosing doesn't change m_available, so the row numbers stay valid throughout the loop.
    for (int row : selectedRows(m_availableGrid))
        choose(*m_available, row);
}

void TUserDualList::addAll()
{
    if (!m_available->isActive())
        return;
    // A copy holds every user the department choice hides.
    DataSet all;
    all.copyFrom(*m_available, false);
    for (int row = 0; row < all.recordCount(); ++row)
        choose(all, row);
}

void TUserDualList::removeSelected()
{
    if (!m_chosen->isActive())
        return;
    // Ids are collected before anything is deleted, because each deletion moves the rows below it
    // up: with rows 1 and 2 selected, deleting row 1 would make the old row 2 the new row 1.
    QStringList ids;
    for (int row : selectedRows(m_chosenGrid))
        ids << m_chosen->textAt(row, m_chosen->indexOf(u"User_Sale_Man_ID"));
    for (const QString& id : ids) {
        if (m_chosen->locate(u"User_Sale_Man_ID", id))
            m_chosen->deleteRecord();
    }
}

void TUserDualList::removeAll()
{
    if (m_chosen->isActive())
        m_chosen->clear();
}

QStringList TUserDualList::chosenTexts(const char16_t* field) const
{
    // An inactive set gives the same empty list as an empty choice.
    QStringList texts;
    if (!m_chosen->isActive())
        return texts;
    const int column = m_chosen->indexOf(field);
    for (int row = 0; row < m_chosen->recordCount(); ++row)
        texts << m_chosen->textAt(row, column);
    return texts;
}
