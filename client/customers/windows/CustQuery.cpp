#include "CustQuery.h"

#include "ConditionRows.h"
#include "CustomerEditors.h"
#include "CustomerTabMenu.h"
#include "CustomerTabs.h"
#include "DM_CustManage.h"

#include <AreaOpeners.h>
#include <ClientConfig.h>
#include <ClientDialogs.h>
#include <ClientError.h>
#include <CustQueryExport.h>
#include <CustQueryRules.h>
#include <CustomCaptions.h>
#include <DM_Client.h>
#include <DataSet.h>
#include <Filter.h>
#include <GridExportDialog.h>
#include <GridHelpers.h>
#include <KestrelApplication.h>
#include <LQDBGrid.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QVBoxLayout>

using kestrel::DataSet;
namespace R = CustomerRules;
namespace Q = CustQueryRules;

namespace {

const QString kParams = QStringLiteral("@User_Sale_Man_ID,@Right_Module_ID");
constexpr int kMinPane = 60;

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

// The tabs whose grid the tab menu exports: sales orders, services and revisits.
bool exportsTab(int tab)
{
    return tab == 3 || tab == 5 || tab == 6;
}

// A grid's columns as the export reads them, without the title-click sort marks.
QList<CustQueryExport::Column> exportColumns(const TLQDBGrid* grid)
{
    QList<CustQueryExport::Column> columns;
    for (int i = 0; i < grid->columnCount(); ++i) {
        QString title = grid->columnTitle(i);
        title.remove(GridTitleSort::DescendingMark).remove(GridTitleSort::AscendingMark);
        columns << CustQueryExport::Column{grid->columnField(i), title};
    }
    return columns;
}

bool exportModel(const QStandardItemModel* model, kestrel::GridExportPrompts& prompts)
{
    QList<int> columns;
    for (int i = 0; model && i < model->columnCount(); ++i)
        columns << i;
    return kestrel::ExportModelToExcel(model, columns, prompts);
}

} // namespace

TCustQueryForm::TCustQueryForm(TDM_ClientForm* client, QWidget* parent)
    : TT_MDIForm(parent), m_client(client)
{
    setObjectName(QStringLiteral("CustQueryForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_module = client
                   ? client->findAreaModule<TDM_CustManageForm>(QStringLiteral("DM_CustManageForm"))
                   : nullptr;
    if (!m_module)
        throw ClientError(QStringLiteral("无法找到客户管理数据模块"));
    m_customers = &m_module->set(TDM_CustManageForm::customerQueryName());
    showStatusText(QStringLiteral("正在初始化数据..."));
    const QChar comma(QLatin1Char(','));
    TextFields = Q::textFields().join(comma);
    DateFields = Q::dateFields().join(comma);
    LookupTables = Q::queryLookupTables().join(comma);
    DemandFields = Q::demandFields().join(comma);
    m_rows = new TConditionRows(*client, Q::queryLookupTables(), this);
    buildLayout();
    buildCustomerMenu();
    buildTabMenu();
    m_rows->InitConditionRows();
    layoutByScreenWidth();
    captionMenus();
    ClearStatus();
}

TCustQueryForm::~TCustQueryForm()
{
    ClearFilters();
}

DataSet& TCustQueryForm::Customers() const
{
    return *m_customers;
}

DataSet& TCustQueryForm::Contacts() const
{
    return *m_tabs->tabData(R::kContactTab);
}

DataSet* TCustQueryForm::CurrentTabData() const
{
    return m_tabs->CurrentTabData();
}

QMenu* TCustQueryForm::tabMenu() const
{
    return m_tabMenu;
}

QAction* TCustQueryForm::action(const QString& name) const
{
    return m_customerMenu->findChild<QAction*>(name);
}

// --- layout -------------------------------------------------------------------------------

void TCustQueryForm::buildLayout()
{
    setWindowTitle(QStringLiteral("客户信息查询"));
    auto* left = new QWidget(this);
    auto* leftLayout = new QGridLayout(left);
    leftLayout->addWidget(m_rows->rowWidget(0), 0, 0);
    leftLayout->addWidget(m_rows->rowWidget(1), 0, 1);
    leftLayout->addWidget(m_rows->rowWidget(3), 1, 0);
    leftLayout->addWidget(m_rows->rowWidget(4), 1, 1);

    m_secondPanel = new QWidget(this);
    auto* second = new QGridLayout(m_secondPanel);
    second->addWidget(m_rows->rowWidget(2), 0, 0);
    second->addWidget(m_rows->rowWidget(5), 1, 0);
    m_queryButton = new QPushButton(QStringLiteral("查 询"), m_secondPanel);
    second->addWidget(m_queryButton, 0, 1, 2, 1);
    m_thirdPanel = new QWidget(this);
    auto* third = new QVBoxLayout(m_thirdPanel);
    auto* thirdButton = new QPushButton(QStringLiteral("查 询"), m_thirdPanel);
    third->addWidget(thirdButton);
    third->addStretch();
    for (QPushButton* button : {m_queryButton, thirdButton})
        connect(button, &QPushButton::clicked, this,
                [this] { KestrelApplication::guard([this] { QueryClick(); }); });

    auto* top = new QHBoxLayout;
    top->addWidget(left);
    top->addWidget(m_secondPanel);
    top->addWidget(m_thirdPanel);
    top->addStretch();

    auto* split = new QSplitter(Qt::Vertical, this);
    m_grid = new TLQDBGrid(split);
    m_grid->setObjectName(QStringLiteral("LQDBGrid1"));
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QList<GridColumn> columns;
    const QStringList fields = R::customerGridFields();
    for (int i = 0; i < fields.size(); ++i)
        columns << GridColumn{fields[i], R::customerGridTitle(i), 100, true};
    m_grid->setColumns(columns);
    m_grid->setMinimumHeight(kMinPane);
    m_grid->setDataSet(m_customers);
    m_tabs = new TCustomerTabs(*m_client, *m_module, split);
    m_tabs->setTabSetNames(TDM_CustManageForm::queryTabSetNames(), false);
    m_tabs->bindDataSets();
    m_tabs->setMinimumHeight(kMinPane);
    // The service date comes last here, so that the export's first columns are the service.
    TLQDBGrid* services = m_tabs->grid(5);
    QList<GridColumn> serviceColumns = services->columns();
    serviceColumns.append(serviceColumns.takeFirst());
    services->setColumns(serviceColumns);
    split->setChildrenCollapsible(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(split, 1);
    resize(1000, 640);

    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        UpdateMenuRights();
        m_customerMenu->popup(m_grid->viewport()->mapToGlobal(at));
    });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] {
        UpdateMenuRights();
        if (action(key("actEdit"))->isEnabled())
            action(key("actEdit"))->trigger();
    });
}

void TCustQueryForm::layoutByScreenWidth()
{
    const bool narrow = m_client->ScreenWidth <= 1000;
    m_thirdPanel->setVisible(narrow);
    m_secondPanel->setVisible(!narrow);
    m_secondPanel->setEnabled(!narrow);
}

// --- menus --------------------------------------------------------------------------------

void TCustQueryForm::buildCustomerMenu()
{
    m_customerMenu = new QMenu(this);
    auto add = [this](QMenu* menu, const char* name, const QString& text,
                      std::function<void()> run) {
        QAction* a = menu->addAction(text);
        a->setObjectName(key(name));
        connect(a, &QAction::triggered, this, [run] { KestrelApplication::guard(run); });
        return a;
    };
    auto sub = [](QMenu* parentMenu, const char* name, const QString& text) {
        QMenu* menu = parentMenu->addMenu(text);
        menu->setObjectName(key(name));
        menu->menuAction()->setObjectName(key(name) + QStringLiteral("Action"));
        return menu;
    };
    DataSet* list = m_customers;
    auto none = [](const QStringList& ids) {
        if (ids.isEmpty())
            ClientDialogs::MessageDialog(QStringLiteral("请选择客户记录"));
        return ids.isEmpty();
    };
    add(m_customerMenu, "actNew", QStringLiteral("新增"), [this] {
        // A new customer joins the customer window's list, not this result.
        DataSet& own = m_module->set(TDM_CustManageForm::customerListName());
        if (!own.isActive())
            m_client->OpenDataSetForUser(own, true);
        m_module->NewCustomer(own);
        FilterTabsByCustomer(own);
        ShowStatus();
    });
    add(m_customerMenu, "actEdit", QStringLiteral("编辑"), [this] {
        if (action(key("actEdit"))->isEnabled())
            m_module->EditCustomer(*m_customers, nullptr);
    });
    QMenu* remove = sub(m_customerMenu, "mnuDelete", QStringLiteral("删除"));
    const QString question = QStringLiteral(
        "删除该客户将会把与该客户相关的所有资料都会一起删除！\r确实要删除该客户吗？");
    add(remove, "actDeleteSelected", QStringLiteral("被选记录"), [this, question] {
        if (ClientDialogs::QuestionDialog(question))
            DeleteSelected();
    });
    add(remove, "actDeleteAll", QStringLiteral("所有记录"), [this, question] {
        if (ClientDialogs::QuestionDialog(question))
            DeleteAll();
    });
    QMenu* share = sub(m_customerMenu, "mnuShare", QStringLiteral("共享"));
    add(share, "actShareCurrent", QStringLiteral("共享当前客户"), [this, list] {
        if (!listEmpty())
            m_module->ShareCustomers({list->text(u"Cust_ID")});
    });
    add(share, "actShareSelected", QStringLiteral("共享选中客户"), [this, none] {
        const QStringList ids = selectedIds();
        if (!none(ids))
            m_module->ShareCustomers(ids);
    });
    add(share, "actShareAll", QStringLiteral("共享所有客户"), [this, list, none] {
        QStringList ids;
        for (int row = 0; list->isActive() && row < list->recordCount(); ++row)
            ids << list->textAt(row, list->indexOf(u"Cust_ID"));
        if (!none(ids))
            m_module->ShareCustomers(ids);
    });
    add(m_customerMenu, "actMemo", QStringLiteral("加入日程备忘"),
        [this] { m_module->NewMemo(*m_customers); });
    add(m_customerMenu, "actExport", QStringLiteral("保存为Excel文件"), [this] {
        kestrel::WidgetGridExportPrompts prompts(this, m_customers->recordCount());
        ExportResult(prompts);
    });
    m_customerMenu->addSeparator();
    QMenu* mail = sub(m_customerMenu, "mnuMail", QStringLiteral("发送邮件"));
    add(mail, "actMailCurrent", QStringLiteral("当前"), [this, list] {
        m_module->SendMailToRecords(*list, 0, key("Cust_Mail"), list->text(u"Cust_ID"));
    });
    add(mail, "actMailAll", QStringLiteral("所有"),
        [this, list] { m_module->SendMailToRecords(*list, 3, key("Cust_Mail"), QString()); });
    QMenu* mailContacts = sub(mail, "mnuMailContacts", QString());
    add(mailContacts, "actMailContactsCurrent", QString(), [this, list] {
        m_module->SendMailToRecords(Contacts(), 3, key("Cust_Bond_Man_Mail"),
                                    list->text(u"Cust_ID"));
    });
    add(mailContacts, "actMailContactsAll", QString(), [this] {
        m_module->SendMailToRecords(Contacts(), 3, key("Cust_Bond_Man_Mail"), QString());
    });

    QMenu* sms = sub(m_customerMenu, "mnuSms", QStringLiteral("发送短信"));
    add(sms, "actSmsCurrent", QStringLiteral("当前"), [list] {
        const QString number =
            R::customerSmsNumber(list->text(u"Cust_Back"), list->text(u"Cust_Phone"));
        TCustomerTabMenu::sendSmsTo(number.isEmpty() ? QStringList() : QStringList{number},
                                    QStringLiteral("当前客户没有可用的手机号码！"));
    });
    add(sms, "actSmsSelected", QStringLiteral("选中"), [this, list] {
        QStringList numbers;
        for (const int row : selectedRows()) {
            const QString number =
                R::customerSmsNumber(list->textAt(row, list->indexOf(u"Cust_Back")),
                                     list->textAt(row, list->indexOf(u"Cust_Phone")));
            if (!number.isEmpty())
                numbers << number;
        }
        TCustomerTabMenu::sendSmsTo(numbers, QStringLiteral("选中客户都没有可用的手机号码！"));
    });
    add(sms, "actSmsAll", QStringLiteral("所有"), [list] {
        DataSet copy;
        copy.copyFrom(*list, false);
        TCustomerTabMenu::sendSmsTo(R::customerSmsNumbers(copy),
                                    QStringLiteral("所有客户都没有可用的手机号码！"));
    });
    QMenu* smsContacts = sub(sms, "mnuSmsContacts", QString());
    // The contact persons' mobiles of the listed customers, from a copy of every loaded
    // person (the tab shows the current customer's only).
    auto contactNumbers = [this](const QStringList& custIds) {
        DataSet copy;
        copy.copyFrom(Contacts(), false);
        QStringList numbers;
        for (const QString& id : custIds)
            numbers << R::contactMobiles(copy, id);
        return numbers;
    };
    add(smsContacts, "actSmsContactsCurrent", QString(), [list, contactNumbers] {
        TCustomerTabMenu::sendSmsTo(contactNumbers({list->text(u"Cust_ID")}),
                                    QStringLiteral("当前客户的所有联系人都没有可用的手机号码！"));
    });
    add(smsContacts, "actSmsContactsSelected", QString(), [this, contactNumbers] {
        TCustomerTabMenu::sendSmsTo(contactNumbers(selectedIds()),
                                    QStringLiteral("选中客户的所有联系人都没有可用的手机号码！"));
    });
    add(smsContacts, "actSmsContactsAll", QString(), [list, contactNumbers] {
        QStringList ids;
        for (int row = 0; row < list->recordCount(); ++row)
            ids << list->textAt(row, list->indexOf(u"Cust_ID"));
        TCustomerTabMenu::sendSmsTo(contactNumbers(ids),
                                    QStringLiteral("所有客户的所有联系人都没有可用的手机号码！"));
    });

    QMenu* fax = sub(m_customerMenu, "mnuFax", QStringLiteral("发送传真"));
    auto sendFax = [](const QStringList& numbers, const QString& noneText) {
        if (numbers.isEmpty())
            ClientDialogs::MessageDialog(noneText);
        else
            AreaOpeners::sendFax(numbers.join(QLatin1Char('\n')));
    };
    add(fax, "actFaxCurrent", QStringLiteral("当前客户资料"), [list, sendFax] {
        const QString number = R::faxNumber(list->text(u"Cust_Fax"));
        sendFax(number.isEmpty() ? QStringList() : QStringList{number},
                QStringLiteral("当前客户没有可用的传真号码！"));
    });
    add(fax, "actFaxAll", QStringLiteral("所有客户资料"), [list, sendFax] {
        DataSet copy;
        copy.copyFrom(*list, false);
        sendFax(R::faxNumbers(copy), QStringLiteral("所有客户都没有可用的传真号码！"));
    });
    add(fax, "actFaxSelected", QStringLiteral("选中客户资料"), [this, list, sendFax] {
        QStringList numbers;
        for (const int row : selectedRows()) {
            const QString number = R::faxNumber(list->textAt(row, list->indexOf(u"Cust_Fax")));
            if (!number.isEmpty())
                numbers << number;
        }
        sendFax(numbers, QStringLiteral("选中客户都没有可用的传真号码！"));
    });
    m_customerMenu->addSeparator();
    add(m_customerMenu, "actFields", QStringLiteral("设置显示字段"), [this] {
        CustomerEditors::chooseColumns(this);
        ApplyHiddenColumns();
    });
}

void TCustQueryForm::buildTabMenu()
{
    m_tabMenu = new TCustomerTabMenu(*m_client, *m_module, *m_tabs, *m_customers, this);
    m_tabMenu->afterAction = [this] { HookFieldDisplay(); };
    m_tabMenu->addSeparator()->setObjectName(key("tabExportSeparator"));
    QAction* exportTab = m_tabMenu->addAction(QStringLiteral("保存为Excel文件"));
    exportTab->setObjectName(key("tabExport"));
    connect(exportTab, &QAction::triggered, this, [this] {
        KestrelApplication::guard([this] {
            TLQDBGrid* grid = m_tabs->grid(m_tabs->currentIndex());
            kestrel::WidgetGridExportPrompts prompts(this,
                                                     grid->model() ? grid->model()->rowCount() : 0);
            ExportToExcel(grid, prompts);
        });
    });
    for (int tab = 0; tab < R::kTabCount; ++tab) {
        if (tab == R::kMoveTab)
            continue;
        TLQDBGrid* grid = m_tabs->grid(tab);
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint& at) {
            prepareTabMenu();
            m_tabMenu->popup(grid->viewport()->mapToGlobal(at));
        });
    }
    connect(m_tabs, &TCustomerTabs::tabGridDoubleClicked, this, [this](int tab) {
        if (tab == R::kMoveTab)
            return;
        prepareTabMenu();
        QAction* a = m_tabMenu->entry(tab == R::kDocumentTab ? "tabOpen" : "tabEdit");
        if (a && a->isEnabled())
            a->trigger();
    });
}

void TCustQueryForm::prepareTabMenu()
{
    UpdateMenuRights();
    m_tabMenu->prepare();
    const int tab = m_tabs->currentIndex();
    DataSet* data = CurrentTabData();
    const bool shown = exportsTab(tab);
    m_tabMenu->entry("tabExportSeparator")->setVisible(shown);
    m_tabMenu->entry("tabExport")->setVisible(shown);
    m_tabMenu->entry("tabExport")
        ->setEnabled(shown && !listEmpty() && data && data->isActive() && !data->isEmpty() &&
                     rights()(QStringLiteral("rotDataOut"), R::kSystem, 0));
}

QString TCustQueryForm::customerCaption() const
{
    return m_tabs->customerCaption();
}

QString TCustQueryForm::contactCaption() const
{
    return m_tabs->tabCaption(R::kContactTab);
}

void TCustQueryForm::captionMenus()
{
    const QString c = customerCaption();
    const QString p = contactCaption();
    const QString of = QStringLiteral("的");
    const QString current = QStringLiteral("当前"), selected = QStringLiteral("选中"),
                  all = QStringLiteral("所有");
    const QList<std::pair<const char*, QString>> texts{
        {"actNew", QStringLiteral("新增") + c},
        {"actEdit", QStringLiteral("编辑") + c},
        {"mnuDeleteAction", QStringLiteral("删除") + c},
        {"mnuShareAction", QStringLiteral("共享") + c},
        {"actMailCurrent", current + c},
        {"actMailAll", all + c},
        {"mnuMailContactsAction", p},
        {"actMailContactsCurrent", current + c + of + p},
        {"actMailContactsAll", all + c + of + p},
        {"actSmsCurrent", current + c},
        {"actSmsSelected", selected + c},
        {"actSmsAll", all + c},
        {"mnuSmsContactsAction", p},
        {"actSmsContactsCurrent", current + c + of + p},
        {"actSmsContactsSelected", selected + c + of + p},
        {"actSmsContactsAll", all + c + of + p}};
    for (const auto& [name, text] : texts)
        action(key(name))->setText(text);
    m_tabMenu->captionEntries(p);
}

// --- conditions and the run ---------------------------------------------------------------

void TCustQueryForm::BuildConditions()
{
    const Q::Conditions conditions = Q::buildConditions(m_rows->rows());
    ConditionFields = conditions.fields;
    ConditionValues = conditions.values;
}

void TCustQueryForm::QueryProgress(const QString& text)
{
    showStatusText(text + QStringLiteral(",请稍候..."));
}

void TCustQueryForm::QueryClick()
{
    // A click while a run shows its dialogs is ignored.
    if (m_running)
        return;
    m_running = true;
    m_queryButton->setEnabled(false);
    struct Done
    {
        TCustQueryForm* window;
        ~Done()
        {
            window->m_running = false;
            window->m_queryButton->setEnabled(true);
            // After an error the result still follows its current row.
            if (!window->m_scroll)
                window->installScroll();
        }
    } done{this};
    run();
}

void TCustQueryForm::openQuerySet(DataSet& dataSet, const QString& caption)
{
    QueryProgress(QStringLiteral("正在查询'") + caption + QStringLiteral("'"));
    m_client->OpenNamedQueryEx(dataSet, dataSet.objectName(), ConditionFields, ConditionValues,
                               kParams, {m_client->CurrentUserID, m_client->RightModuleID()});
}

void TCustQueryForm::run()
{
    QElapsedTimer ticks;
    ticks.start();
    BuildConditions();
    DataSet& counted = m_module->set(TDM_CustManageForm::queryCountName());
    openQuerySet(counted, QStringLiteral("将要返回的数量"));
    const qint64 count = counted.value(u"QueryCount").toLongLong();
    const Q::CountAnswer answer = Q::queryCountAnswer(count);
    if (answer == Q::CountAnswer::Inform)
        ClientDialogs::ShowInfo(Q::countMessage(answer, count));
    if (answer == Q::CountAnswer::Ask &&
        ClientDialogs::QuestionDialog(Q::countMessage(answer, count))) {
        ShowStatus();
        return;
    }
    removeScroll();
    openQuerySet(*m_customers, customerCaption());
    for (int tab = 0; tab < R::kTabCount; ++tab) {
        if (tab != R::kExpenseTab && tab != R::kCalendarTab)
            openQuerySet(*m_tabs->tabData(tab), m_tabs->tabCaption(tab));
    }
    QueryProgress(QStringLiteral("正在查询'") + m_tabs->tabCaption(R::kExpenseTab) +
                  QStringLiteral("'"));
    const QString users = m_client->GetQueryRightUserList(m_client->CurrentUserID);
    for (const char* name : {"pmx_Cust_ExpensesQuery", "pmx_Cust_Expenses_DetailQuery"})
        m_client->OpenNamedQuery(m_module->set(key(name)), key(name),
                                 QStringLiteral("Cust_Expenses.User_Sale_Man_IDin"), {users});
    m_customers->first();
    installScroll();
    FilterTabsByCustomer(*m_customers);
    if (!m_customers->isEmpty())
        GridHelpers::SortGridByField(m_grid, key("Cust_LastTime"));
    m_tabs->applyTitlesAndSorts();
    QueryTicks = ticks.elapsed();
    UpdateMenuRights();
    HookFieldDisplay();
    ShowStatus();
}

void TCustQueryForm::installScroll()
{
    m_scroll = connect(m_customers, &DataSet::currentChanged, this,
                       [this] { FilterTabsByCustomer(*m_customers); });
}

void TCustQueryForm::removeScroll()
{
    disconnect(m_scroll);
    m_scroll = {};
}

void TCustQueryForm::FilterTabsByCustomer(const DataSet& customers)
{
    const bool has = customers.isActive() && !customers.isEmpty();
    m_tabs->FilterTabsByCustomer(has ? customers.text(u"Cust_ID") : QString(),
                                 has ? customers.text(u"Cust_Name") : QString());
}

// --- deletes ------------------------------------------------------------------------------

QList<int> TCustQueryForm::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& index : m_grid->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

QStringList TCustQueryForm::selectedIds() const
{
    QStringList ids;
    if (!m_customers->isActive())
        return ids;
    const int cust = m_customers->indexOf(u"Cust_ID");
    for (const int row : selectedRows())
        ids << m_customers->textAt(row, cust);
    return ids;
}

template <typename Work>
void TCustQueryForm::deleteRun(Work work)
{
    if (listEmpty())
        return;
    showStatusText(QStringLiteral("正在建立删除列表"));
    removeScroll();
    m_customers->disableControls();
    struct Resume
    {
        TCustQueryForm* window;
        ~Resume()
        {
            window->installScroll();
            window->m_customers->enableControls();
            window->FilterTabsByCustomer(*window->m_customers);
            window->ShowStatus();
        }
    } resume{this};
    work();
}

bool TCustQueryForm::deleteCurrent(int number, int total)
{
    showStatusText(QStringLiteral("共要删除") + QString::number(total) +
                   QStringLiteral("条记录，正在删除第") + QString::number(number) +
                   QStringLiteral("条"));
    return m_module->DeleteCustomer(*m_customers, false);
}

void TCustQueryForm::DeleteSelected()
{
    deleteRun([this] {
        const QStringList ids = selectedIds();
        for (int i = 0; i < ids.size(); ++i) {
            // A refused delete keeps its customer and ends the run with its error.
            if (m_customers->locate(u"Cust_ID", ids[i]) && !deleteCurrent(i + 1, int(ids.size())))
                break;
        }
    });
}

void TCustQueryForm::DeleteAll()
{
    deleteRun([this] {
        const int total = m_customers->recordCount();
        m_customers->first();
        // Each delete takes its customer out of the result; a refused one stays, and the
        // run ends there instead of trying it again.
        for (int number = 1; !m_customers->isEmpty(); ++number) {
            if (!deleteCurrent(number, total))
                break;
        }
    });
}

// --- export -------------------------------------------------------------------------------

bool TCustQueryForm::ExportResult(kestrel::GridExportPrompts& prompts)
{
    if (!m_customers->isActive())
        return exportModel(nullptr, prompts);
    DataSet persons;
    persons.copyFrom(Contacts(), false);
    const QStringList head{m_client->fieldCaption(key("Cust_Name")),
                           m_client->fieldCaption(key("Cust_Bond_Man_Name")),
                           m_client->fieldCaption(key("Cust_Bond_Man_Mobile")),
                           m_client->fieldCaption(key("Cust_Bond_Man_PhoneWork"))};
    const auto model =
        CustQueryExport::resultModel(*m_customers, exportColumns(m_grid), head, head.first(),
                                     CustQueryExport::mainContacts(persons));
    return exportModel(model.get(), prompts);
}

bool TCustQueryForm::ExportToExcel(TLQDBGrid* tabGrid, kestrel::GridExportPrompts& prompts)
{
    DataSet* records = tabGrid ? tabGrid->dataSet() : nullptr;
    if (!records || !records->isActive())
        return exportModel(nullptr, prompts);
    const auto model = CustQueryExport::tabModel(
        *records, exportColumns(tabGrid), m_client->fieldCaption(key("Cust_Name")),
        listEmpty() ? QString() : m_customers->text(u"Cust_Name"));
    return exportModel(model.get(), prompts);
}

// --- status and rights --------------------------------------------------------------------

void TCustQueryForm::ShowStatus()
{
    if (!m_customers->isActive()) {
        ClearStatus();
        return;
    }
    showStatusText(QStringLiteral("共计") + QString::number(m_customers->recordCount()) +
                   QStringLiteral("个") + customerCaption() + QStringLiteral(",本次查询耗时") +
                   QString::number(double(QueryTicks) / 1000.0, 'f', 2) + QStringLiteral("秒"));
}

bool TCustQueryForm::listEmpty() const
{
    return !m_customers->isActive() || m_customers->isEmpty();
}

R::RightCheck TCustQueryForm::rights() const
{
    return TCustomerTabMenu::rightsOf(*m_client);
}

void TCustQueryForm::UpdateMenuRights()
{
    TT_MDIForm::UpdateMenuRights();
    const bool owns =
        !listEmpty() && m_customers->text(u"User_Sale_Man_ID") == m_client->CurrentUserID;
    const R::CustomerMenuGuards g = R::customerMenuGuards(rights(), listEmpty(), owns);
    const bool editor = bool(CustomerEditors::customer);
    action(key("actNew"))->setEnabled(g.newCustomer && editor);
    action(key("actEdit"))->setEnabled(g.editCustomer && editor);
    action(key("mnuDeleteAction"))->setEnabled(g.deleteCustomer);
    action(key("mnuShareAction"))->setEnabled(g.share && CustomerEditors::share);
    action(key("actMemo"))->setEnabled(g.memo && AreaOpeners::newCustomerMemo);
    action(key("actExport"))
        ->setEnabled(!listEmpty() && rights()(QStringLiteral("rotDataOut"), R::kSystem, 0));
    action(key("mnuMailAction"))->setEnabled(g.mail && AreaOpeners::sendMail);
    action(key("mnuSmsAction"))->setEnabled(g.sms && AreaOpeners::sendSms);
    action(key("mnuFaxAction"))->setEnabled(g.fax && AreaOpeners::sendFax);
    action(key("actFields"))->setEnabled(g.fields && CustomerEditors::chooseColumns);
}

void TCustQueryForm::ApplyHiddenColumns()
{
    TCustomerTabs::applyHiddenColumns(m_grid, *m_client);
}

// --- show and close -----------------------------------------------------------------------

void TCustQueryForm::FormShow()
{
    TT_MDIForm::FormShow();
    m_tabs->setCurrentIndex(R::kRecordTab);
    m_grid->applyCustomCaptions();
    GridHelpers::SetGridColumnTitle(m_grid, key("User_Sale_Man_Name"), QStringLiteral("所属人员"));
    m_tabs->applyTitlesAndSorts();
    UpdateMenuRights();
    if (FindDialog) {
        FindDialog->Grid = m_grid;
        FindDialog->FieldName = key("Cust_Name");
    }
    removeScroll();
    installScroll();
    if (m_customers->isActive())
        FilterTabsByCustomer(*m_customers);
    m_tabs->applyTabRights(rights());
    ApplyHiddenColumns();
    ShowStatus();
}

void TCustQueryForm::ClearFilters()
{
    removeScroll();
    if (!m_module)
        return;
    m_customers->clearRecordFilter();
    m_customers->setFiltered(false);
    if (m_tabs)
        m_tabs->ClearFilters();
    DataSet& lines = m_module->set(QStringLiteral("pmx_Cust_Expenses_DetailQuery"));
    lines.setFiltered(false);
}

void TCustQueryForm::FormClose()
{
    ClearFilters();
    TT_MDIForm::FormClose();
}

// --- opened by other areas ----------------------------------------------------------------

QList<TCustQueryForm*> TCustQueryForm::openWindows()
{
    QList<TCustQueryForm*> open;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<TCustQueryForm*>(top))
            open << window;
        open << top->findChildren<TCustQueryForm*>();
    }
    return open;
}

void TCustQueryForm::RefreshExpenses()
{
    if (!m_customers->isActive())
        return;
    for (const char* name : {"pmx_Cust_ExpensesQuery", "pmx_Cust_Expenses_DetailQuery"})
        m_client->ReopenDataSet(m_module->set(key(name)));
    FilterTabsByCustomer(*m_customers);
}

TCustQueryForm* TCustQueryForm::QueryByCustomerName(const QString& custName)
{
    TDM_CustManageForm* module = TDM_CustManageForm::current();
    if (!module)
        return nullptr;
    // One query window at a time: an open one goes (and is freed) first.
    for (TCustQueryForm* open : openWindows())
        open->close();
    QPointer<TCustQueryForm> window = new TCustQueryForm(&module->client());
    ShowInMainWindow(window);
    window->conditionRows()->valueBox(0)->setEditText(custName);
    KestrelApplication::guard([&] { window->QueryClick(); });
    return window;
}
