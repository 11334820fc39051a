#include "SelectCust_Bond_Man.h"

#include <DM_Client.h>
#include <DM_User.h>
#include <DataSet.h>
#include <LQDBGrid.h>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using kestrel::DataSet;

namespace {

const QString kAll = QStringLiteral("[全部]");

QList<int> selectedRows(const TLQDBGrid* grid)
{
    QList<int> rows;
    for (const QModelIndex& index : grid->selectionModel()->selectedRows())
        rows << index.row();
    if (rows.isEmpty() && grid->dataSet() && !grid->dataSet()->isEmpty())
        rows << grid->dataSet()->recNo();
    return rows;
}

} // namespace

TSelectCust_Bond_ManForm::TSelectCust_Bond_ManForm(TDM_ClientForm& client, QWidget* parent)
    : TT_SetForm(parent)
{
    setObjectName(QStringLiteral("SelectCust_Bond_ManForm"));
    setWindowTitle(QStringLiteral("选择服务人员"));
    ActionCode = 0;
    m_users = new DataSet(this);
    m_chosen = new DataSet(this);
    TDM_UserForm* base = client.baseData();
    DataSet* staff = base ? base->addDataSet(QStringLiteral("pmx_User_Sale_Man")) : nullptr;
    DataSet* departments = base ? base->addDataSet(QStringLiteral("pmx_User_Department")) : nullptr;
    if (staff) {
        client.OpenDataSetForUser(*staff, false);
        m_users->copyFrom(*staff, false);
        m_chosen->copyFrom(*staff, false);
        m_chosen->clear();
        m_chosen->mergeChangeLog();
    }
    auto* layout = new QVBoxLayout(contentPanel());
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("用户所在部门："), contentPanel()));
    m_departments = new QComboBox(contentPanel());
    if (departments) {
        client.OpenDataSetForUser(*departments, false);
        if (departments->isActive()) {
            const int name = departments->indexOf(u"User_Department_Name");
            for (int row = 0; row < departments->recordCount(); ++row)
                m_departments->addItem(departments->textAt(row, name));
        }
    }
    m_departments->addItem(kAll);
    m_departments->setCurrentIndex(-1);
    top->addWidget(m_departments, 1);
    layout->addLayout(top);

    const QList<GridColumn> columns{
        GridColumn{QStringLiteral("User_Sale_Man_Name"), QStringLiteral("用户名称"), 140, true}};
    auto* lists = new QHBoxLayout;
    m_userGrid = new TLQDBGrid(contentPanel());
    m_userGrid->setColumns(columns);
    m_chosenGrid = new TLQDBGrid(contentPanel());
    m_chosenGrid->setColumns(columns);
    for (TLQDBGrid* grid : {m_userGrid, m_chosenGrid})
        grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_userGrid->setDataSet(m_users);
    m_chosenGrid->setDataSet(m_chosen);
    auto* buttons = new QVBoxLayout;
    const QList<QPair<QString, void (TSelectCust_Bond_ManForm::*)()>> moves{
        {QStringLiteral(">"), &TSelectCust_Bond_ManForm::addSelected},
        {QStringLiteral(">>"), &TSelectCust_Bond_ManForm::addAll},
        {QStringLiteral("<"), &TSelectCust_Bond_ManForm::removeSelected},
        {QStringLiteral("<<"), &TSelectCust_Bond_ManForm::removeAll}};
    buttons->addStretch();
    for (const auto& [text, slot] : moves) {
        auto* button = new QPushButton(text, contentPanel());
        connect(button, &QPushButton::clicked, this, slot);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    lists->addWidget(m_userGrid, 1);
    lists->addLayout(buttons);
    lists->addWidget(m_chosenGrid, 1);
    layout->addLayout(lists, 1);

    if (m_users->isActive()) {
        m_users->setRecordFilter([this](const kestrel::RecordRef& r) {
            const QString department = m_departments->currentText();
            return m_departments->currentIndex() < 0 || department.isEmpty() || department == kAll ||
                   r.text(u"User_Department_Name").contains(department);
        });
        m_users->setFiltered(true);
    }
    connect(m_departments, &QComboBox::currentIndexChanged, this, [this] {
        if (m_users->isActive())
            m_users->refilter();
    });
    resize(520, 420);
}

bool TSelectCust_Bond_ManForm::isChosen(const QString& name) const
{
    return m_chosen->findRow({QStringLiteral("User_Sale_Man_Name")}, {name}) >= 0;
}

void TSelectCust_Bond_ManForm::addSelected()
{
    if (!m_users->isActive())
        return;
    for (int row : selectedRows(m_userGrid)) {
        const kestrel::RecordRef user = m_users->record(row);
        if (isChosen(user.text(u"User_Sale_Man_Name")))
            continue;
        m_chosen->append();
        m_chosen->assignFieldsByName(user);
        m_chosen->post();
    }
}

void TSelectCust_Bond_ManForm::addAll()
{
    if (!m_users->isActive())
        return;
    removeAll();
    DataSet all;
    all.copyFrom(*m_users, false);
    for (int row = 0; row < all.recordCount(); ++row) {
        m_chosen->append();
        m_chosen->assignFieldsByName(all.record(row));
        m_chosen->post();
    }
}

void TSelectCust_Bond_ManForm::removeSelected()
{
    if (!m_chosen->isActive())
        return;
    QStringList ids;
    for (int row : selectedRows(m_chosenGrid))
        ids << m_chosen->textAt(row, m_chosen->indexOf(u"User_Sale_Man_ID"));
    for (const QString& id : ids) {
        if (m_chosen->locate(u"User_Sale_Man_ID", id))
            m_chosen->deleteRecord();
    }
}

void TSelectCust_Bond_ManForm::removeAll()
{
    if (m_chosen->isActive())
        m_chosen->clear();
}

void TSelectCust_Bond_ManForm::SaveData()
{
    QStringList names;
    if (m_chosen->isActive()) {
        const int name = m_chosen->indexOf(u"User_Sale_Man_Name");
        for (int row = 0; row < m_chosen->recordCount(); ++row)
            names << m_chosen->textAt(row, name);
    }
    Names = names.join(QLatin1Char(','));
    Picked = true;
}

bool TSelectCust_Bond_ManForm::SelectStaff(TDM_ClientForm& client, QWidget* parent,
                                           const QString& caption, QString& names)
{
    TSelectCust_Bond_ManForm picker(client, parent);
    picker.setWindowTitle(caption);
    if (runHook)
        runHook(&picker);
    else
        picker.exec();
    if (!picker.Picked)
        return false;
    names = picker.Names;
    return true;
}
