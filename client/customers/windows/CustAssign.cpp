/*
 * Leads the user through three pages that hand customers from one user to another: choose the
 * giving user, gather customers, then choose the receiver and enter a reason. m_source,
 * m_candidates and m_chosen carry the state between pages, and the tables are redrawn from these
 * lists, so a table row number is also a list position. Choosing another giving user reloads the
 * candidates and empties the chosen list. The last page passes the chosen customers to
 * TCustAssignData::handOver and, on success, refreshes open customer windows and returns to the
 * first page.
 */
#include "CustAssign.h"

#include <ClientDialogs.h>
#include <CustomCaptions.h>
#include <DM_Client.h>
#include <T_MDI.h>

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using CustAssignRules::Customer;

namespace {

// The position in this list ties things together: entry i belongs to m_lookups[i], and its id goes
// to position i of the query's lookupIds. Box creation, filling and querying all follow this
// order.
const QStringList& lookupSets()
{
    static const QStringList names{"pmx_Cust_Rate",   "pmx_Cust_Habit", "pmx_Cust_Type",
                                   "pmx_Cust_Source", "pmx_Cust_Trade", "pmx_Cust_Region"};
    return names;
}

void fillBox(QComboBox* box, const QStringList& items)
{
    // Blocking signals means a refill does not run the change handlers, so a caller with dependent
    // boxes must update them itself, as fillLookups does with countryChanged.
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(items);
    // The blank last entry lets the user take back a choice; index -1 starts the box with nothing
    // chosen.
    box->addItem(QString());
    box->setCurrentIndex(-1);
}

} // namespace

TCustAssignForm::TCustAssignForm(TDM_ClientForm* client, QWidget* parent)
    : TT_DialogForm(parent), m_client(client), m_data(std::make_unique<TCustAssignData>(*client))
{
    setObjectName(QStringLiteral("CustAssignForm"));
    setWindowTitle(QStringLiteral("资料分配"));
    setWindowState(windowState() | Qt::WindowMaximized);
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(buildSourcePage());
    m_pages->addWidget(buildQueryPage());
    m_pages->addWidget(buildTargetPage());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    // Filling comes after all pages are built because it writes to combo boxes on each of them.
    fillUsers();
    fillLookups();
    m_pages->setCurrentIndex(0);
}

TCustAssignForm::~TCustAssignForm() = default;

QString TCustAssignForm::customerCaption() const
{
    return CustomCaptions::caption(m_client->CustomTableName(), QStringLiteral("Customers"),
                                   QStringLiteral("客户"));
}

QString TCustAssignForm::fieldCaption(const QString& field, const QString& fallback) const
{
    return CustomCaptions::caption(m_client->CustomFieldName(), field, fallback);
}

QTableWidget* TCustAssignForm::newGrid(bool multiSelect)
{
    // Created without a parent; the page whose layout receives the grid becomes its owner. The
    // column order, id then name, must match showList.
    auto* grid = new QTableWidget(0, 2);
    grid->setHorizontalHeaderLabels(
        {fieldCaption(QStringLiteral("Cust_ID"), QStringLiteral("客户编号")),
         fieldCaption(QStringLiteral("Cust_Name"), QStringLiteral("客户名称"))});
    grid->horizontalHeader()->setStretchLastSection(true);
    // The key stays in the row for the hand-over; a user picks customers by name.
    grid->setColumnHidden(0, true);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection
                                       : QAbstractItemView::SingleSelection);
    return grid;
}

QWidget*
TCustAssignForm::buildButtons(const QList<std::pair<QString, void (TCustAssignForm::*)()>>& buttons)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    // The leading stretch pushes the buttons to the right edge.
    layout->addStretch();
    for (const auto& [text, handler] : buttons) {
        auto* button = new QPushButton(text, row);
        connect(button, &QPushButton::clicked, this, handler);
        layout->addWidget(button);
    }
    return row;
}

QWidget* TCustAssignForm::buildSourcePage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* title = new QLabel(QStringLiteral("选择被分配资料的用户"), page);
    layout->addWidget(title);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("选择转出资料的用户："), page));
    m_sourceUser = new QComboBox(page);
    m_sourceUser->setMinimumWidth(200);
    // The handler redraws grids on the later pages, which do not exist yet. That works because
    // fillUsers fills this box with signals blocked, so the handler first runs on a choice made
    // after construction.
    connect(m_sourceUser, &QComboBox::currentTextChanged, this,
            &TCustAssignForm::suiComboBox12Change);
    row->addWidget(m_sourceUser);
    row->addStretch();
    layout->addLayout(row);
    // Single selection is enough here, since this grid just displays the user's customers and its
    // selection is not read.
    m_sourceGrid = newGrid(false);
    layout->addWidget(m_sourceGrid);
    layout->addWidget(buildButtons({{QStringLiteral("下一步"), &TCustAssignForm::suiButton1Click},
                                    {QStringLiteral("取消"), &TCustAssignForm::reject}}));
    return page;
}

QWidget* TCustAssignForm::buildQueryPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("选择需要分配资料"), page));
    auto* groups = new QHBoxLayout;
    auto* basic = new QGroupBox(QStringLiteral("基本信息"), page);
    auto* basicForm = new QFormLayout(basic);
    // m_texts follows the order of textFields(), and suiButton3Click passes the texts on in that
    // same order, so the boxes must not be rearranged on their own.
    for (const QString& field : CustAssignRules::textFields()) {
        auto* box = new QLineEdit(basic);
        m_texts << box;
        basicForm->addRow(fieldCaption(field, field), box);
    }
    groups->addWidget(basic);
    auto* detail = new QGroupBox(QStringLiteral("详细信息"), page);
    auto* detailForm = new QFormLayout(detail);
    for (const QString& name : lookupSets()) {
        auto* box = new QComboBox(detail);
        m_lookups << box;
        // Dropping the first four characters turns pmx_Cust_Rate into Cust_Rate, which gives the
        // caption key Base_Cust_Rate.
        const QString table = QStringLiteral("Base_") + name.mid(4);
        detailForm->addRow(CustomCaptions::caption(m_client->CustomTableName(), table, table), box);
    }
    m_country = new QComboBox(detail);
    m_province = new QComboBox(detail);
    m_city = new QComboBox(detail);
    detailForm->addRow(
        fieldCaption(QStringLiteral("Base_Cust_Area_Country"), QStringLiteral("国家")), m_country);
    detailForm->addRow(
        fieldCaption(QStringLiteral("Base_Cust_Area_Province"), QStringLiteral("省区")),
        m_province);
    detailForm->addRow(fieldCaption(QStringLiteral("Base_Cust_Area_City"), QStringLiteral("城市")),
                       m_city);
    connect(m_country, &QComboBox::currentTextChanged, this, &TCustAssignForm::countryChanged);
    connect(m_province, &QComboBox::currentTextChanged, this, &TCustAssignForm::provinceChanged);
    // Finds the six lookup boxes and the three area boxes, because all were created with this
    // group as parent.
    for (QComboBox* box : detail->findChildren<QComboBox*>())
        box->setMinimumWidth(160);
    groups->addWidget(detail);
    layout->addLayout(groups);
    layout->addWidget(
        buildButtons({{QStringLiteral("查询客户"), &TCustAssignForm::suiButton3Click}}));

    auto* lists = new QHBoxLayout;
    // Both grids allow several rows, as the move buttons work on whole selections.
    m_candidateGrid = newGrid(true);
    m_chosenGrid = newGrid(true);
    lists->addWidget(m_candidateGrid);
    auto* moves = new QVBoxLayout;
    const QList<std::pair<QString, void (TCustAssignForm::*)()>> moveButtons{
        {QStringLiteral(">"), &TCustAssignForm::SpeedButton1Click},
        {QStringLiteral(">>"), &TCustAssignForm::SpeedButton2Click},
        {QStringLiteral("<"), &TCustAssignForm::SpeedButton3Click},
        {QStringLiteral("<<"), &TCustAssignForm::SpeedButton4Click}};
    moves->addStretch();
    for (const auto& [text, handler] : moveButtons) {
        auto* button = new QPushButton(text, page);
        connect(button, &QPushButton::clicked, this, handler);
        moves->addWidget(button);
    }
    moves->addStretch();
    lists->addLayout(moves);
    lists->addWidget(m_chosenGrid);
    layout->addLayout(lists, 1);
    layout->addWidget(buildButtons({{QStringLiteral("上一步"), &TCustAssignForm::suiButton12Click},
                                    {QStringLiteral("下一步"), &TCustAssignForm::suiButton8Click},
                                    {QStringLiteral("取消"), &TCustAssignForm::reject}}));
    return page;
}

QWidget* TCustAssignForm::buildTargetPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("选择接收资料的用户"), page));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("选择转入资料的用户："), page));
    m_targetUser = new QComboBox(page);
    m_targetUser->setMinimumWidth(200);
    row->addWidget(m_targetUser);
    row->addStretch();
    layout->addLayout(row);
    // Shows the same chosen customers as the grid on the second page, so the user sees what will
    // be handed over; showChosen fills both.
    m_targetGrid = newGrid(false);
    layout->addWidget(m_targetGrid, 1);
    auto* reason = new QGroupBox(QStringLiteral("移交原因"), page);
    auto* reasonLayout = new QVBoxLayout(reason);
    m_reason = new QPlainTextEdit(reason);
    reasonLayout->addWidget(m_reason);
    layout->addWidget(reason);
    layout->addWidget(buildButtons({{QStringLiteral("上一步"), &TCustAssignForm::suiButton13Click},
                                    {QStringLiteral("完成"), &TCustAssignForm::suiButton10Click},
                                    {QStringLiteral("取消"), &TCustAssignForm::reject}}));
    return page;
}

void TCustAssignForm::fillUsers()
{
    // The full user records are kept because the boxes hold names, and userNamed needs the records
    // to get back to an id.
    m_users = m_data->users();
    QStringList names;
    for (const TCustAssignData::User& user : m_users)
        names << user.name;
    fillBox(m_sourceUser, names);
    fillBox(m_targetUser, names);
}

void TCustAssignForm::fillLookups()
{
    for (qsizetype i = 0; i < lookupSets().size(); ++i)
        fillBox(m_lookups[i], m_data->lookupNames(lookupSets()[i]));
    fillBox(m_country, m_data->countries());
    // fillBox raised no signal, so the province and city lists are brought in line by hand, here
    // for a blank country.
    countryChanged();
}

void TCustAssignForm::countryChanged()
{
    {
        // clear and addItems can each change the current text, which would reload the cities for
        // passing states. With signals blocked, provinceChanged runs once, below, on the final
        // province.
        const QSignalBlocker block(m_province);
        m_province->clear();
        m_province->addItems(m_data->provinces(m_country->currentText()));
        // With a country chosen its first province is preselected; with a blank country nothing
        // is.
        m_province->setCurrentIndex(m_country->currentText().isEmpty() ? -1 : 0);
    }
    provinceChanged();
}

void TCustAssignForm::provinceChanged()
{
    // Cities depend on both country and province, so this runs after either changes. The city
    // itself is left unselected, and an earlier choice is lost.
    fillBox(m_city, m_data->cities(m_country->currentText(), m_province->currentText()));
}

std::optional<TCustAssignData::User> TCustAssignForm::userNamed(const QString& name) const
{
    // Names are compared exactly. A name that is not in m_users gives nullopt, which the callers
    // treat as no user chosen.
    for (const TCustAssignData::User& user : m_users) {
        if (user.name == name)
            return user;
    }
    return std::nullopt;
}

void TCustAssignForm::showList(QTableWidget* grid, const QList<Customer>& list)
{
    // Going through zero rows first drops the old items and their selection, so a selection cannot
    // carry over to different customers. The table takes ownership of the new items.
    grid->setRowCount(0);
    grid->setRowCount(int(list.size()));
    for (int row = 0; row < list.size(); ++row) {
        grid->setItem(row, 0, new QTableWidgetItem(list[row].id));
        grid->setItem(row, 1, new QTableWidgetItem(list[row].name));
    }
}

// Must follow every change to m_chosen: selectedRows relies on the second page's grid matching the
// list, and the last page shows the same customers.
void TCustAssignForm::showChosen()
{
    showList(m_chosenGrid, m_chosen);
    showList(m_targetGrid, m_chosen);
}

QList<Customer> TCustAssignForm::selectedRows(QTableWidget* grid, const QList<Customer>& list)
{
    // Any selected cell counts for its row: the hidden key column may be left out.
    QSet<int> picked;
    // The set merges several cells of one row, and the loop below restores table order: cells in
    // rows 4, 1 and 1 give customers 1 and 4. The list passed in must be the one the grid last
    // displayed.
    for (const QModelIndex& index : grid->selectionModel()->selectedIndexes())
        picked.insert(index.row());
    QList<Customer> rows;
    for (int row = 0; row < grid->rowCount(); ++row) {
        if (picked.contains(row))
            rows << list.value(row);
    }
    return rows;
}

void TCustAssignForm::suiComboBox12Change()
{
    const auto user = userNamed(m_sourceUser->currentText());
    if (!user) {
        // A blank choice empties everything, so no customers of the former user remain to be
        // handed over.
        m_source = {};
        m_candidates.clear();
        m_chosen.clear();
    } else {
        m_source = *user;
        // Just the user id is filled in, so this first list is not narrowed by texts, lookups or
        // area.
        m_candidates =
            m_data->customers(CustAssignRules::customerConditions({user->id, {}, {}, {}, {}, {}}));
        // The chosen customers belonged to the former user and must not be handed over in the name
        // of the new one.
        m_chosen.clear();
    }
    // The first page keeps this list; later queries on the second page replace m_candidates but
    // redraw m_candidateGrid alone.
    showList(m_sourceGrid, m_candidates);
    showList(m_candidateGrid, m_candidates);
    showChosen();
}

void TCustAssignForm::suiButton1Click()
{
    if (m_sourceUser->currentText().isEmpty()) {
        ClientDialogs::ShowInfo(QStringLiteral("请选择转出") + customerCaption() +
                                QStringLiteral("的用户！"));
        return;
    }
    m_pages->setCurrentIndex(1);
}

void TCustAssignForm::suiButton3Click()
{
    // Starts from the giving user's id, so the criteria are added to that user and do not replace
    // it.
    CustAssignRules::CustomerQuery query{m_source.id, {}, {}, {}, {}, {}};
    for (const QLineEdit* box : m_texts)
        query.texts << box->text();
    for (qsizetype i = 0; i < m_lookups.size(); ++i) {
        const QString text = m_lookups[i]->currentText();
        // A blank box still adds an empty id. Skipping it would shift the later ids: with the
        // second box blank, the third box's id would land in position 1 instead of 2.
        query.lookupIds << (text.isEmpty() ? QString() : m_data->lookupId(lookupSets()[i], text));
    }
    // Each area text counts only when the area list knows it.
    const QString country = m_country->currentText();
    // Without a known country, province and city stay empty too. The city is checked against the
    // accepted query.province, so a province that was turned down is not used to look up cities.
    if (m_data->countries().contains(country)) {
        query.country = country;
        if (m_data->provinces(country).contains(m_province->currentText()))
            query.province = m_province->currentText();
        if (m_data->cities(country, query.province).contains(m_city->currentText()))
            query.city = m_city->currentText();
    }
    // m_chosen is left alone, so customers from several queries can be gathered before the
    // hand-over.
    m_candidates = m_data->customers(CustAssignRules::customerConditions(query));
    showList(m_candidateGrid, m_candidates);
}

void TCustAssignForm::SpeedButton1Click()
{
    // Just the chosen side is redrawn, so the candidate grid keeps its rows and selection for
    // further moves.
    CustAssignRules::chooseSelected(m_chosen, selectedRows(m_candidateGrid, m_candidates));
    showChosen();
}

void TCustAssignForm::SpeedButton2Click()
{
    CustAssignRules::chooseAll(m_chosen, m_candidates);
    showChosen();
}

void TCustAssignForm::SpeedButton3Click()
{
    // The ids are collected before the list changes, because the grid's row numbers match
    // positions in m_chosen as it stands now.
    QStringList ids;
    for (const Customer& customer : selectedRows(m_chosenGrid, m_chosen))
        ids << customer.id;
    CustAssignRules::dropChosen(m_chosen, ids);
    showChosen();
}

void TCustAssignForm::SpeedButton4Click()
{
    m_chosen.clear();
    showChosen();
}

void TCustAssignForm::suiButton8Click()
{
    // The last page takes m_chosen as it is, so this check is what keeps an empty hand-over from
    // being reached with the buttons.
    if (m_chosen.isEmpty()) {
        ClientDialogs::ShowInfo(QStringLiteral("请选择需要转出的") + customerCaption() +
                                QStringLiteral("！"));
        return;
    }
    m_pages->setCurrentIndex(2);
}

void TCustAssignForm::suiButton12Click()
{
    // Going back changes the page and nothing else; candidates and chosen customers stay until
    // another giving user is picked.
    m_pages->setCurrentIndex(0);
}

void TCustAssignForm::suiButton13Click()
{
    m_pages->setCurrentIndex(1);
}

void TCustAssignForm::suiButton10Click()
{
    const auto receiver = userNamed(m_targetUser->currentText());
    if (!receiver) {
        ClientDialogs::ShowInfo(QStringLiteral("请选择转入资料的用户！"));
        return;
    }
    // On failure the page, the chosen list and the reason stay as they are, so the user can try
    // again.
    if (!m_data->handOver(m_chosen, m_source, *receiver, m_reason->toPlainText()))
        return;
    // Open windows are found by object name, so their class need not be known here; the cast makes
    // sure that RefreshData exists before it is called.
    for (QWidget* widget : QApplication::allWidgets()) {
        if (widget->objectName() == QStringLiteral("CustManageForm")) {
            if (auto* window = qobject_cast<TT_MDIForm*>(widget))
                window->RefreshData();
        }
    }
    ClientDialogs::ShowInfo(QStringLiteral("所选客户已成功从'") + m_source.name +
                            QStringLiteral("'分配到'") + receiver->name +
                            QStringLiteral("',请刷新数据或重新登陆即可。"));
    // The box text has not changed, so no signal comes and the handler is called directly. It
    // reloads the giving user's customers and clears the chosen list, which leaves the dialog
    // ready for another hand-over.
    suiComboBox12Change();
    m_pages->setCurrentIndex(0);
}
