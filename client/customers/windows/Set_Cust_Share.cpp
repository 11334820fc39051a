#include "Set_Cust_Share.h"

#include "DM_CustManage.h"
#include "LookupChoice.h"

#include <DM_Client.h>
#include <DataSet.h>
#include <LQDBGrid.h>

#include <QComboBox>
#include <QGridLayout>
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

TLQDBGrid* userGrid(QWidget* parent, const QString& name, DataSet* users)
{
    auto* grid = new TLQDBGrid(parent);
    grid->setObjectName(name);
    grid->setDataSet(users);
    grid->setColumns({{QStringLiteral("User_Sale_Man_Name"), QStringLiteral("用户"), 90},
                      {QStringLiteral("User_Department_Name"), QStringLiteral("部门"), 90}});
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return grid;
}

} // namespace

TSet_Cust_ShareForm::TSet_Cust_ShareForm(TDM_CustManageForm& module, QWidget* parent)
    : TT_SetForm(parent), m_module(module), m_client(module.client())
{
    setObjectName(QStringLiteral("Set_Cust_ShareForm"));
    setWindowTitle(QStringLiteral("共享客户"));
    AvailableUsers = new DataSet(this);
    ChosenUsers = new DataSet(this);
    auto* layout = new QGridLayout(contentPanel());
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("用户所在部门："), contentPanel()));
    m_department = new QComboBox(contentPanel());
    m_department->setObjectName(QStringLiteral("Department"));
    top->addWidget(m_department, 1);
    layout->addLayout(top, 0, 0, 1, 3);
    layout->addWidget(new QLabel(QStringLiteral("用户列表"), contentPanel()), 1, 0);
    m_available = userGrid(contentPanel(), QStringLiteral("AvailableUsers"), AvailableUsers);
    m_chosen = userGrid(contentPanel(), QStringLiteral("ChosenUsers"), ChosenUsers);
    layout->addWidget(m_available, 2, 0);
    layout->addWidget(m_chosen, 2, 2);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch(1);
    const QList<std::pair<QString, void (TSet_Cust_ShareForm::*)()>> moves{
        {QStringLiteral(">"), &TSet_Cust_ShareForm::addSelected},
        {QStringLiteral(">>"), &TSet_Cust_ShareForm::addAll},
        {QStringLiteral("<"), &TSet_Cust_ShareForm::removeSelected},
        {QStringLiteral("<<"), &TSet_Cust_ShareForm::removeAll}};
    for (const auto& [text, slot] : moves) {
        auto* button = new QPushButton(text, contentPanel());
        button->setFixedWidth(40);
        connect(button, &QPushButton::clicked, this, slot);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons, 2, 1);
    connect(m_department, &QComboBox::currentTextChanged, this,
            &TSet_Cust_ShareForm::filterDepartment);
    resize(560, 420);
}

void TSet_Cust_ShareForm::FormShow()
{
    TT_SetForm::FormShow();
    ActionCode = 0;
    DataSet* departments = LookupChoice::lookupSet(m_client, QStringLiteral("pmx_User_Department"));
    LookupChoice::fill(m_department, departments, QStringLiteral("User_Department_Name"),
                       QStringLiteral("User_Department_ID"));
    {
        const QSignalBlocker block(m_department);
        m_department->addItem(allDepartments());
        m_department->setCurrentIndex(m_department->count() - 1);
    }
    if (DataSet* users = LookupChoice::lookupSet(m_client, QStringLiteral("pmx_User_Sale_Man")))
        AvailableUsers->copyFrom(*users, false);
    ChosenUsers->setFields(AvailableUsers->fields());
    ChosenUsers->open();
    m_available->setDataSet(AvailableUsers);
    m_chosen->setDataSet(ChosenUsers);
    if (!CustIDs.isEmpty() || !AvailableUsers->isActive())
        return;
    const int key = AvailableUsers->indexOf(u"User_Sale_Man_ID");
    for (const QString& userId : m_module.CustomerSharers(CustID)) {
        const int row = AvailableUsers->findRow({QStringLiteral("User_Sale_Man_ID")}, {userId});
        if (row >= 0 && AvailableUsers->textAt(row, key) == userId)
            choose(row);
    }
}

void TSet_Cust_ShareForm::filterDepartment(const QString& name)
{
    const int index = m_department->findText(name);
    const QString id = index < 0 ? QString() : m_department->itemData(index).toString();
    if (name == allDepartments() || id.isEmpty())
        AvailableUsers->clearKeyFilter();
    else
        AvailableUsers->setKeyFilter(u"User_Department_ID", id);
}

void TSet_Cust_ShareForm::choose(int availableRow)
{
    const QString userId =
        AvailableUsers->textAt(availableRow, AvailableUsers->indexOf(u"User_Sale_Man_ID"));
    if (chosenUserIds().contains(userId))
        return;
    QVariantList values;
    for (int field = 0; field < AvailableUsers->fieldCount(); ++field)
        values << AvailableUsers->valueAt(availableRow, field);
    ChosenUsers->appendRecord(values);
}

QList<int> TSet_Cust_ShareForm::selectedRows(const TLQDBGrid* grid) const
{
    QList<int> rows;
    if (grid->selectionModel())
        for (const QModelIndex& index : grid->selectionModel()->selectedRows())
            rows << index.row();
    if (rows.isEmpty() && grid->currentIndex().isValid())
        rows << grid->currentIndex().row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TSet_Cust_ShareForm::addSelected()
{
    for (int row : selectedRows(m_available))
        choose(row);
}

void TSet_Cust_ShareForm::addAll()
{
    for (int row = 0; row < AvailableUsers->recordCount(); ++row)
        choose(row);
}

void TSet_Cust_ShareForm::removeSelected()
{
    QList<int> rows = selectedRows(m_chosen);
    std::reverse(rows.begin(), rows.end());
    for (int row : rows) {
        ChosenUsers->locate(u"User_Sale_Man_ID",
                            ChosenUsers->textAt(row, ChosenUsers->indexOf(u"User_Sale_Man_ID")));
        ChosenUsers->deleteRecord();
    }
}

void TSet_Cust_ShareForm::removeAll()
{
    TDM_CustManageForm::ClearDataSet(*ChosenUsers);
}

QStringList TSet_Cust_ShareForm::chosenUserIds() const
{
    QStringList ids;
    if (!ChosenUsers->isActive())
        return ids;
    const int key = ChosenUsers->indexOf(u"User_Sale_Man_ID");
    for (int row = 0; row < ChosenUsers->recordCount(); ++row)
        ids << ChosenUsers->textAt(row, key);
    return ids;
}

void TSet_Cust_ShareForm::SaveData()
{
    m_module.SaveShares(CustIDs.isEmpty() ? QStringList{CustID} : CustIDs, chosenUserIds());
}
