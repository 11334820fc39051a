/*
 * Lets the user choose who shares a competitor by moving users between two grids. FormShow copies
 * the user lookup into m_available, fills m_shared from the stored share ids and then applies the
 * department filter. The four buttons change only m_shared, and nothing is stored until SaveData
 * passes all its user ids to saveShares. CompetitorID must be set before the form is first shown,
 * as the stored shares are loaded only then.
 */
#include "Set_Competitor_Share.h"

#include "CompetitorData.h"
#include "CustomCaptions.h"
#include "DM_Client.h"
#include "GoodsRules.h"
#include "LQDBGrid.h"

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
// Identifies a user in both data sets; whether someone is already shared is decided by this key
// and not by the name.
const QString kUserKey = QStringLiteral("User_Sale_Man_ID");
const QList<GridColumn> kColumns{{"User_Department_Name", "部门", 110},
                                 {"User_Sale_Man_Name", "用户名", 110}};
} // namespace

TSet_Competitor_ShareForm::TSet_Competitor_ShareForm(CompetitorData& data, QWidget* parent)
    : TT_SetForm(parent), m_data(data)
{
    setObjectName(QStringLiteral("Set_Competitor_ShareForm"));
    setWindowTitle(QStringLiteral("共享") + CustomCaptions::caption(data.client().CustomTableName(),
                                                                    QStringLiteral("Competitor"),
                                                                    QStringLiteral("竞争对手")));
    auto* grid = new QGridLayout(contentPanel());
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("用户所在部门："), contentPanel()));
    m_department = new QComboBox(contentPanel());
    m_department->setMinimumWidth(160);
    top->addWidget(m_department);
    top->addStretch(1);
    grid->addLayout(top, 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("用户列表"), contentPanel()), 1, 0);
    m_availableGrid = new TLQDBGrid(contentPanel());
    m_sharedGrid = new TLQDBGrid(contentPanel());
    for (TLQDBGrid* g : {m_availableGrid, m_sharedGrid}) {
        g->setColumns(kColumns);
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        g->setSelectionMode(QAbstractItemView::ExtendedSelection);
        g->setMinimumSize(240, 280);
    }
    grid->addWidget(m_availableGrid, 2, 0);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch(1);
    const QList<std::pair<QString, void (TSet_Competitor_ShareForm::*)()>> moves{
        {QStringLiteral(">"), &TSet_Competitor_ShareForm::suiButton3Click},
        {QStringLiteral(">>"), &TSet_Competitor_ShareForm::suiButton4Click},
        {QStringLiteral("<"), &TSet_Competitor_ShareForm::suiButton5Click},
        {QStringLiteral("<<"), &TSet_Competitor_ShareForm::suiButton6Click}};
    for (const auto& [text, slot] : moves) {
        auto* button = new QPushButton(text, contentPanel());
        button->setFixedWidth(48);
        connect(button, &QPushButton::clicked, this, slot);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    grid->addLayout(buttons, 2, 1);
    grid->addWidget(m_sharedGrid, 2, 2);
    connect(m_department, &QComboBox::currentTextChanged, this, [this] { suiComboBox1Change(); });
}

void TSet_Competitor_ShareForm::FormShow()
{
    TT_SetForm::FormShow();
    // The lists are loaded on the first showing only, so moves already made are kept if the form
    // is shown again.
    if (m_started)
        return;
    m_started = true;
    const DataSet* departments = m_data.lookup(QStringLiteral("pmx_User_Department"));
    {
        // Filling the combo changes its text, which would run suiComboBox1Change before
        // m_available has any rows. The signals are held back here and the method is called once
        // at the end of FormShow.
        const QSignalBlocker block(m_department);
        m_department->clear();
        const int column = departments->fieldIndex(u"User_Department_Name");
        for (int row = 0; column >= 0 && row < departments->recordCount(); ++row)
            m_department->addItem(departments->textAt(row, column));
        // This extra entry comes last and is selected at the start. As long as no department bears
        // its name, the form opens with no filter.
        m_department->addItem(GoodsRules::allEntry());
        m_department->setCurrentIndex(m_department->count() - 1);
    }
    // A copy of its own, so that the department filter does not touch the lookup held by m_data.
    m_available.copyFrom(*m_data.lookup(QStringLiteral("pmx_User_Sale_Man")), false);
    // Copying and then clearing leaves an empty set with the same fields as m_available, so that
    // whole user records can be appended to it.
    m_shared.copyFrom(m_available, false);
    m_shared.clear();
    m_availableGrid->setDataSet(&m_available);
    m_sharedGrid->setDataSet(&m_shared);
    // Runs before the department filter is set, so users of every department can be found. An id
    // that occurs twice is added once.
    for (const QString& id : m_data.sharedUserIds(CompetitorID)) {
        const int row = m_available.findRow({kUserKey}, {id});
        // Share rows of users who no longer exist are not shown.
        if (row >= 0 && m_shared.findRow({kUserKey}, {id}) < 0)
            m_shared.appendRecord(m_available.record(row).values());
    }
    suiComboBox1Change();
}

void TSet_Competitor_ShareForm::suiComboBox1Change()
{
    const QString name = m_department->currentText();
    const DataSet* departments = m_data.lookup(QStringLiteral("pmx_User_Department"));
    const int row = departments->findRow({QStringLiteral("User_Department_Name")}, {name});
    m_available.setFiltered(false);
    // A name that matches no department, such as the extra entry added in FormShow, shows the
    // users of all departments.
    if (row < 0) {
        m_available.setFilter(QString());
        return;
    }
    const QString id = departments->textAt(row, departments->indexOf(u"User_Department_ID"));
    // A quote inside the id is doubled to stay within the filter's string: the id A'1 gives
    // User_Department_ID='A''1'.
    m_available.setFilter(QStringLiteral("User_Department_ID='") + QString(id).replace('\'', "''") +
                          QLatin1Char('\''));
    m_available.setFiltered(true);
}

QList<int> TSet_Competitor_ShareForm::selectedRows(const TLQDBGrid* grid)
{
    QList<int> rows;
    for (const QModelIndex& index : grid->selectionModel()->selectedRows())
        rows.append(index.row());
    // With no full row selected, the row of the current cell is used instead.
    if (rows.isEmpty() && grid->currentIndex().isValid())
        rows.append(grid->currentIndex().row());
    // Ascending order lets share append users in the order shown, and suiButton5Click relies on it
    // to delete from the end.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TSet_Competitor_ShareForm::share(const QList<int>& rows)
{
    for (int row : rows) {
        const kestrel::RecordRef user = m_available.record(row);
        // Users already in the shared list are skipped, so pressing ">" twice on the same user
        // adds one row.
        if (m_shared.findRow({kUserKey}, {user.value(kUserKey)}) < 0)
            m_shared.appendRecord(user.values());
    }
}

void TSet_Competitor_ShareForm::suiButton3Click()
{
    share(selectedRows(m_availableGrid));
}

void TSet_Competitor_ShareForm::suiButton4Click()
{
    QList<int> rows;
    for (int row = 0; row < m_available.recordCount(); ++row)
        rows.append(row);
    share(rows);
}

void TSet_Competitor_ShareForm::suiButton5Click()
{
    const QList<int> rows = selectedRows(m_sharedGrid);
    // Goes from the highest row down, because each deletion moves the later rows up. With rows 1
    // and 3 selected, deleting 1 first would turn row 3 into row 2, and the wrong user would go.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        if (m_shared.setRecNo(*it))
            m_shared.deleteRecord();
    }
}

void TSet_Competitor_ShareForm::suiButton6Click()
{
    m_shared.clear();
}

void TSet_Competitor_ShareForm::SaveData()
{
    QStringList ids;
    const int column = m_shared.indexOf(kUserKey);
    for (int row = 0; row < m_shared.recordCount(); ++row)
        ids.append(m_shared.textAt(row, column));
    // An empty list is passed on as well, as after "<<".
    m_data.saveShares(CompetitorID, ids);
    // Set only once saveShares has returned, so an exception there leaves it false.
    Saved = true;
}

void TSet_Competitor_ShareForm::CancelData()
{
    m_data.cancelShares();
}
