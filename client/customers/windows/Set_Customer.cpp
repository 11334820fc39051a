/*
 * Edits or creates one customer in a paged form, working on a record view that is filtered to that
 * customer's key. FormShow prepares the view, the choice lists and the tabs, then runs InitRecord
 * before loadRecord, because a new row needs its defaults before they can be copied into the
 * controls. On the way back CheckData validates and, with KeepOpenOnRefusal set, also saves;
 * otherwise SaveData does. The area travels apart from the other controls, in m_area, which the
 * country, province and city handlers maintain and writeRecord stores.
 */
#include "Set_Customer.h"

#include "CustManage.h"
#include "CustomerTabMenu.h"
#include "CustomerTabs.h"
#include "DM_CustManage.h"
#include "Set_RepetitiveCust.h"

#include <AreaOpeners.h>
#include <ClientDialogs.h>
#include <ClientError.h>
#include <CustomCaptions.h>
#include <CustomerRules.h>
#include <DM_Client.h>
#include <DataSet.h>
#include <EditorView.h>
#include <HomePageLink.h>
#include <LQDBGrid.h>
#include <LQDateEdit.h>
#include <OpenerBinding.h>

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

using kestrel::DataSet;
namespace R = CustomerRules;

namespace {

// The order here is the order of the rows on the page. Cust_Name and Cust_Phone are absent because
// buildBasic lays out their rows itself.
const QStringList& basicTexts()
{
    static const QStringList fields{"Cust_Fax",   "Cust_Mail",     "Cust_PostCode",
                                    "Cust_Back",  "Cust_HomePage", "Cust_TaxNo",
                                    "Cust_Back_Open", "Cust_Address"};
    return fields;
}

// Table names without the _ID suffix, which addLookup appends to form the key field.
const QStringList& detailLookups()
{
    static const QStringList tables{"Base_Cust_Rate",   "Base_Cust_Habit",  "Base_Cust_Type",
                                    "Base_Cust_Source", "Base_Cust_Trade",  "Base_Cust_Region",
                                    "Base_Cust_Credit"};
    return tables;
}

// The order is binding: m_area keeps its values at the same positions, and InitRecord reads
// country, province and city from it as 1, 2 and 3.
const QStringList& areaFields()
{
    static const QStringList fields{"Base_Cust_Area_ID", "Base_Cust_Area_Country",
                                    "Base_Cust_Area_Province", "Base_Cust_Area_City"};
    return fields;
}

// Compared with the display texts of lookups and countries when a new customer gets its defaults,
// so it must match the stored name exactly.
QString unsettledName()
{
    return QStringLiteral("未确定");
}

// Empty text does not count as a number, and one character other than a digit is enough to fail:
// 010-1234 is refused at its hyphen.
bool isNumber(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (!c.isDigit())
            return false;
    }
    return true;
}

// Signals are blocked because clearing and refilling would otherwise fire currentTextChanged and
// start the area handlers halfway through a change. Callers must therefore run the follow-up
// handler themselves. After a refill with at least one item, Qt makes the first item current.
void fillCombo(QComboBox* combo, const QStringList& items)
{
    const QSignalBlocker block(combo);
    combo->clear();
    combo->addItems(items);
}

// A closed data set or a missing field gives an empty list, so a combo filled from it just ends up
// empty. Values come in row order, duplicates included.
QStringList columnValues(const DataSet& dataSet, const QString& field)
{
    QStringList values;
    if (!dataSet.isActive() || !dataSet.hasField(field))
        return values;
    const int column = dataSet.indexOf(field);
    for (int row = 0; row < dataSet.recordCount(); ++row)
        values << dataSet.textAt(row, column);
    return values;
}

} // namespace

// Only builds the controls. CustomerData is still null at this point, so the record, the lookup
// entries and the tab contents have to wait for FormShow.
TSet_CustomerForm::TSet_CustomerForm(TDM_CustManageForm& module, QWidget* parent)
    : TT_SetForm(parent), m_module(module), m_client(module.client())
{
    setObjectName(QStringLiteral("Set_CustomerForm"));
    setWindowTitle(QStringLiteral("设置客户信息"));
    // A copy private to this form, so the country and province filter that fillLookups puts on it
    // leaves the base module's area set alone.
    m_areaData = new DataSet(this);
    auto* split = new QSplitter(Qt::Vertical, contentPanel());
    split->setChildrenCollapsible(false);
    m_pages = new QTabWidget(split);
    const QStringList pageTitles{QStringLiteral("基本信息"), QStringLiteral("详细信息"),
                                 QStringLiteral("客户需求"), QStringLiteral("自定义信息")};
    for (const QString& title : pageTitles)
        m_pages->addTab(new QWidget(m_pages), title);
    // The indexes follow the order of pageTitles; moving a title means moving its build call as
    // well.
    buildBasic(m_pages->widget(0));
    buildDetails(m_pages->widget(1));
    buildDemands(m_pages->widget(2));
    buildCustom(m_pages->widget(3));
    m_tabs = new TCustomerTabs(m_client, m_module, split);
    m_tabs->setMinimumHeight(60);
    m_pages->setMinimumHeight(60);
    auto* layout = new QVBoxLayout(contentPanel());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);
    resize(760, 620);
}

QString TSet_CustomerForm::caption(const QString& field) const
{
    return m_client.fieldCaption(field);
}

// A field added here is loaded and saved with no further code, because loadRecord and writeRecord
// walk m_texts and use its keys as field names.
QLineEdit* TSet_CustomerForm::addText(QFormLayout* form, const QString& field)
{
    auto* edit = new QLineEdit(form->parentWidget());
    edit->setObjectName(field);
    form->addRow(caption(field), edit);
    m_texts.insert(field, edit);
    return edit;
}

// For table Base_Cust_Rate the combo is named Base_Cust_Rate_ID, and that object name is the field
// through which the record is read and written. The list stays empty until fillLookups runs.
QComboBox* TSet_CustomerForm::addLookup(QFormLayout* form, const QString& table)
{
    auto* combo = new QComboBox(form->parentWidget());
    const QString keyField = table + QStringLiteral("_ID");
    combo->setObjectName(keyField);
    form->addRow(CustomCaptions::caption(m_client.CustomTableName(), table, table), combo);
    m_lookups.insert(keyField, combo);
    return combo;
}

void TSet_CustomerForm::buildBasic(QWidget* page)
{
    auto* form = new QFormLayout(page);
    auto* name = new QLineEdit(page);
    name->setObjectName(QStringLiteral("Cust_Name"));
    // No blanks can be typed into the name.
    name->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^ ]*")), name));
    // Registered by hand, since the name shares its row with a button and cannot go through
    // addText.
    m_texts.insert(QStringLiteral("Cust_Name"), name);
    auto* similar = new QPushButton(QStringLiteral("..."), page);
    similar->setToolTip(QStringLiteral("查询相似客户"));
    connect(similar, &QPushButton::clicked, this, [this, name] {
        ClientDialogs::MessageDialog(m_client.FindSimilarNames(
            name->text(), QStringLiteral("Customers"), QStringLiteral("Cust_Name")));
    });
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(name, 1);
    nameRow->addWidget(similar);
    form->addRow(caption(QStringLiteral("Cust_Name")), nameRow);

    m_phones = new QComboBox(page);
    m_phones->setObjectName(QStringLiteral("PhoneList"));
    m_phones->setEditable(true);
    // Keeps the combo from adding the typed text by itself on Enter; phoneEnter does that after
    // its duplicate test.
    m_phones->setInsertPolicy(QComboBox::NoInsert);
    m_phones->setToolTip(QStringLiteral("回车添加一个电话,双击删除选中的电话"));
    // Enter belongs to the list here: it adds the typed number.
    m_phones->lineEdit()->setProperty("wantsReturn", true);
    // The filter sits on the inner line edit because an editable combo receives its typing and
    // clicks there. eventFilter compares against the same widget.
    m_phones->lineEdit()->installEventFilter(this);
    m_dialPhone = new QPushButton(QStringLiteral("拔号"), page);
    m_dialPhone->setToolTip(QStringLiteral("拔打客户电话"));
    auto* phoneRow = new QHBoxLayout;
    phoneRow->addWidget(m_phones, 1);
    phoneRow->addWidget(m_dialPhone);
    form->addRow(caption(QStringLiteral("Cust_Phone")), phoneRow);
    OpenerBinding::bind(m_dialPhone, AreaOpeners::dialNumber,
                        [this] { dial(m_phones->currentText().trimmed(), QStringLiteral("Cust_Phone")); });

    for (const QString& field : basicTexts()) {
        // Cust_Back needs a dial button beside it, so its row is built here, yet it joins m_texts
        // and is loaded and saved like the rest.
        if (field != QLatin1String("Cust_Back")) {
            addText(form, field);
            continue;
        }
        auto* edit = new QLineEdit(page);
        edit->setObjectName(field);
        m_texts.insert(field, edit);
        m_dialBack = new QPushButton(QStringLiteral("拔号"), page);
        m_dialBack->setToolTip(QStringLiteral("拔打客户电话"));
        auto* row = new QHBoxLayout;
        row->addWidget(edit, 1);
        row->addWidget(m_dialBack);
        form->addRow(caption(field), row);
        OpenerBinding::bind(m_dialBack, AreaOpeners::dialNumber, [this, edit] {
            dial(edit->text().trimmed(), QStringLiteral("Cust_Back"));
        });
    }
    QLineEdit* homePage = m_texts.value(QStringLiteral("Cust_HomePage"));
    homePage->setToolTip(QStringLiteral("双击打开客户公司主页"));
    HomePageLink::attach(homePage);
    m_regTime = new TLQDateEdit(page);
    m_regTime->setObjectName(QStringLiteral("Cust_RegTime"));
    form->addRow(caption(QStringLiteral("Cust_RegTime")), m_regTime);
    m_nextTime = new TLQDateEdit(page);
    m_nextTime->setObjectName(QStringLiteral("Cust_NextTime"));
    form->addRow(caption(QStringLiteral("Cust_NextTime")), m_nextTime);
    m_prompt = new QLineEdit(page);
    m_prompt->setObjectName(QStringLiteral("Cust_Prompt"));
    // Limits typing to whole numbers, but an empty field is still possible, which is why CheckData
    // tests for it.
    m_prompt->setValidator(new QIntValidator(m_prompt));
    form->addRow(caption(QStringLiteral("Cust_Prompt")), m_prompt);
    m_black = new QCheckBox(QStringLiteral("黑名单客户"), page);
    m_fastDial = new QPushButton(QStringLiteral("速拔下单"), page);
    m_fastDial->setToolTip(QStringLiteral("快速下单给服务、技术人员"));
    OpenerBinding::bind(m_fastDial, AreaOpeners::quickDial, [this] { AreaOpeners::quickDial(this); });
    auto* last = new QHBoxLayout;
    last->addWidget(m_black);
    last->addStretch();
    last->addWidget(m_fastDial);
    form->addRow(last);
}

void TSet_CustomerForm::buildDetails(QWidget* page)
{
    auto* form = new QFormLayout(page);
    for (const QString& table : detailLookups())
        addLookup(form, table);
    m_country = new QComboBox(page);
    m_province = new QComboBox(page);
    m_city = new QComboBox(page);
    m_country->setObjectName(QStringLiteral("Country"));
    m_province->setObjectName(QStringLiteral("Province"));
    m_city->setObjectName(QStringLiteral("City"));
    form->addRow(caption(QStringLiteral("Base_Cust_Area_Country")), m_country);
    form->addRow(caption(QStringLiteral("Base_Cust_Area_Province")), m_province);
    form->addRow(caption(QStringLiteral("Base_Cust_Area_City")), m_city);
    // The three combos form a chain: a new country refills the provinces, a new province refills
    // the cities, and a chosen city settles m_area.
    connect(m_country, &QComboBox::currentTextChanged, this, [this] { countryChanged(); });
    connect(m_province, &QComboBox::currentTextChanged, this, [this] { provinceChanged(); });
    connect(m_city, &QComboBox::currentTextChanged, this, [this] { cityChanged(); });
    m_memo = new QPlainTextEdit(page);
    m_memo->setObjectName(QStringLiteral("Cust_Memo"));
    form->addRow(caption(QStringLiteral("Cust_Memo")), m_memo);
}

void TSet_CustomerForm::buildDemands(QWidget* page)
{
    auto* grid = new QGridLayout(page);
    // Three boxes to a row: i = 4 becomes Cust_Demand5 in row 1, column 1, both counted from 0.
    // The object name is the field name used for loading and saving.
    for (int i = 0; i < int(m_demands.size()); ++i) {
        const QString field = QStringLiteral("Cust_Demand%1").arg(i + 1);
        m_demands[size_t(i)] = new QCheckBox(caption(field), page);
        m_demands[size_t(i)]->setObjectName(field);
        grid->addWidget(m_demands[size_t(i)], i / 3, i % 3);
    }
}

void TSet_CustomerForm::buildCustom(QWidget* page)
{
    auto* form = new QFormLayout(page);
    for (int i = 1; i <= 6; ++i)
        addLookup(form, QStringLiteral("Base_Cust_Select%1").arg(i));
    for (int i = 1; i <= 6; ++i)
        addText(form, QStringLiteral("Cust_TextCustom%1").arg(i));
    // The two dates are in neither map, so loadRecord and writeRecord have to name them one by
    // one.
    m_date1 = new TLQDateEdit(page);
    m_date2 = new TLQDateEdit(page);
    form->addRow(caption(QStringLiteral("Cust_DateCustom1")), m_date1);
    form->addRow(caption(QStringLiteral("Cust_DateCustom2")), m_date2);
}

// --- show ---------------------------------------------------------------------------------

void TSet_CustomerForm::fillLookups()
{
    TDM_UserForm* base = m_client.baseData();
    for (auto it = m_lookups.cbegin(); it != m_lookups.cend(); ++it) {
        // chopped(3) removes the _ID again: Base_Cust_Rate_ID is looked up as Base_Cust_Rate. A
        // combo whose table has no dimension is passed over and stays empty.
        const auto dimension = R::dimensionFor(it.key().chopped(3));
        if (!dimension || !base)
            continue;
        DataSet* lookup = base->addDataSet(dimension->dataSet);
        m_client.OpenDataSetForUser(*lookup, false);
        QComboBox* combo = it.value();
        const QSignalBlocker block(combo);
        combo->clear();
        if (!lookup->isActive())
            continue;
        const int id = lookup->indexOf(dimension->idField);
        const int name = lookup->indexOf(dimension->nameField);
        // The name is what the user sees; the id goes in as item data, which loadRecord searches
        // and writeRecord stores.
        for (int row = 0; row < lookup->recordCount(); ++row)
            combo->addItem(lookup->textAt(row, name), lookup->textAt(row, id));
    }
    TDM_UserForm* baseModule = m_client.baseData();
    if (baseModule) {
        DataSet* areas = baseModule->addDataSet(QStringLiteral("pmx_Cust_Area"));
        m_client.OpenDataSetForUser(*areas, false);
        m_areaData->copyFrom(*areas, false);
        // The lambda reads both combos at the moment a row is tested, so the set must be
        // refiltered after each change, as provinceChanged does. An empty combo text is contained
        // in every string and so excludes no row.
        m_areaData->setRecordFilter([this](const kestrel::RecordRef& r) {
            return r.text(u"Base_Cust_Area_Country").contains(m_country->currentText()) &&
                   r.text(u"Base_Cust_Area_Province").contains(m_province->currentText());
        });
    }
    DataSet& countries = m_module.set(QStringLiteral("pmx_SelectCountry"));
    // The country list is queried only while its set is closed and is reused after that, unlike
    // the provinces, which depend on the chosen country and are queried anew each time.
    if (!countries.isActive())
        m_client.OpenNamedQuery(countries, countries.objectName());
}

// The order of the steps matters. The view must exist before bindTabs, which may hand it to the
// tab menu, and the lists must be filled before InitRecord, which can only select entries that are
// present. Without CustomerData the method stops early and m_record stays null, a case CancelData
// allows for.
void TSet_CustomerForm::FormShow()
{
    TT_SetForm::FormShow();
    m_pages->setCurrentIndex(0);
    if (!CustomerData)
        return;
    if (ActionCode == 1) {
        m_record = EditorView::ofKey(*CustomerData, QStringLiteral("Cust_ID"), this);
    } else {
        // The new customer's key is known before its row exists, so the view holds it alone.
        m_record = CustomerData->createView(this);
        // InitRecord reads this key back through keyFilterValue() and gives it to the new row, so
        // that the row falls inside the view's own filter.
        m_record->setKeyFilter(u"Cust_ID", TDM_ClientForm::NewGuid());
    }
    // The view is empty for a new customer, whose row is appended later, and for an edited one
    // whose row is gone; both start with four null values.
    for (int i = 0; i < areaFields().size(); ++i)
        m_area << (m_record->isEmpty() ? QVariant() : m_record->value(areaFields()[i]));
    fillLookups();
    // fillCombo sends no signal, so no province query starts here; InitRecord sets off the chain
    // itself.
    fillCombo(m_country, columnValues(m_module.set(QStringLiteral("pmx_SelectCountry")),
                                      QStringLiteral("Base_Cust_Area_Country")));
    bindTabs();
    InitRecord();
    loadRecord();
    m_tabs->FilterTabsByCustomer(m_record->text(u"Cust_ID"), m_record->text(u"Cust_Name"));
    m_tabs->applyTitlesAndSorts();
    const bool telephony = m_client.TelephonyOn;
    m_dialPhone->setVisible(telephony);
    m_dialBack->setVisible(telephony);
    m_fastDial->setVisible(telephony);
    // Even when hidden, the box is loaded and saved with the record, so an existing mark survives
    // an edit made without telephony.
    m_black->setVisible(telephony);
    m_tabs->applyTabRights([this](const QString& cls, int kind, int action) {
        return m_client.UserHasRight(m_client.CurrentUserID, cls, kind, action);
    });
    m_texts.value(QStringLiteral("Cust_Name"))->setFocus();
}

// Chooses where the tabs get their records, first match wins: the opening window's views, if an
// existing customer is edited outside a call; then TabSources; then the query window's sets. An
// opener of another class gives a null window and falls through to the later cases.
void TSet_CustomerForm::bindTabs()
{
    auto* window = qobject_cast<TCustManageForm*>(CustManageForm);
    const bool windowTabs = window && !OpenedByCall && ActionCode == 1;
    if (windowTabs) {
        // The window's tabs follow the very customer edited here: shown as they are.
        m_tabs->showViewsOf(*window->tabs());
    } else if (!TabSources.isEmpty()) {
        m_tabs->setTabSources(TabSources);
    } else if (CustQueryForm) {
        m_tabs->setTabSetNames(TDM_CustManageForm::queryTabSetNames());
    }
    m_tabs->bindDataSets();
    for (QWidget* opener : {CustManageForm, CustQueryForm}) {
        // The opener's tabs and the editor's keep the same page, both ways.
        TCustomerTabs* theirs = opener ? opener->findChild<TCustomerTabs*>() : nullptr;
        if (!theirs)
            continue;
        // The opener's page is taken over before the connection is made, so this first switch is
        // not sent back to that opener. The unique connection prevents a second link if the method
        // runs again.
        m_tabs->setCurrentIndex(theirs->currentIndex());
        connect(m_tabs, &QTabWidget::currentChanged, theirs, &QTabWidget::setCurrentIndex,
                Qt::UniqueConnection);
    }
    if (windowTabs)
        offerWindowTabMenu(window);
    else
        offerOwnTabMenu();
}

// Defined here because the conversion to QMenu* needs the complete TCustomerTabMenu, which the
// header only declares.
QMenu* TSet_CustomerForm::ownTabMenu() const
{
    return m_tabMenu;
}

void TSet_CustomerForm::offerWindowTabMenu(TCustManageForm* window)
{
    // The window's tab menu acts on the same records: its actions apply here as well.
    for (int tab = 0; tab < R::kTabCount; ++tab) {
        // The expense tab gets no context menu but still answers a double click below; the move
        // tab has neither.
        if (tab == R::kMoveTab || tab == R::kExpenseTab)
            continue;
        TLQDBGrid* grid = m_tabs->grid(tab);
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, this, [window, grid](const QPoint& at) {
            window->prepareTabMenu();
            // The position arrives in viewport coordinates, as usual for Qt scroll areas, so it is
            // mapped through the viewport and not through the grid.
            window->tabMenu()->popup(grid->viewport()->mapToGlobal(at));
        });
    }
    connect(m_tabs, &TCustomerTabs::tabGridDoubleClicked, this, [window](int tab) {
        if (tab == R::kMoveTab)
            return;
        window->prepareTabMenu();
        // A double click runs a menu entry instead of code of its own: open on the document tab,
        // edit elsewhere. Testing isEnabled() keeps it from doing what the menu would not offer at
        // that moment.
        QAction* a = window->tabMenu()->findChild<QAction*>(
            tab == R::kDocumentTab ? QStringLiteral("tabOpen") : QStringLiteral("tabEdit"));
        if (a && a->isEnabled())
            a->trigger();
    });
}

void TSet_CustomerForm::offerOwnTabMenu()
{
    // The editor's own records: new, edit, delete and open act on its tabs and customer.
    m_tabMenu = new TCustomerTabMenu(m_client, m_module, *m_tabs, *m_record, this);
    // Shared by the popup and the double click. The hiding comes after prepare() so that it has
    // the last word on the visibility of these entries.
    auto prepare = [this] {
        m_tabMenu->prepare();
        for (const char* name :
             {"tabSmsSeparator", "tabSms", "tabCallView", "tabCallLink", "tabPlayRecording"})
            m_tabMenu->entry(name)->setVisible(false);
    };
    for (int tab = 0; tab < R::kTabCount; ++tab) {
        if (tab == R::kMoveTab || tab == R::kExpenseTab)
            continue;
        TLQDBGrid* grid = m_tabs->grid(tab);
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, this,
                [this, grid, prepare](const QPoint& at) {
                    prepare();
                    m_tabMenu->popup(grid->viewport()->mapToGlobal(at));
                });
    }
    connect(m_tabs, &TCustomerTabs::tabGridDoubleClicked, this, [this, prepare](int tab) {
        if (tab == R::kMoveTab)
            return;
        prepare();
        QAction* a = m_tabMenu->entry(tab == R::kDocumentTab ? "tabOpen" : "tabEdit");
        if (a && a->isEnabled())
            a->trigger();
    });
}

void TSet_CustomerForm::InitRecord()
{
    DataSet& c = *m_record;
    const QString table = CustomCaptions::caption(m_client.CustomTableName(),
                                                  QStringLiteral("Customers"), QStringLiteral("客户"));
    if (ActionCode == 1) {
        setWindowTitle(QStringLiteral("编辑") + table);
        // The copy is needed because the handlers called below rewrite m_area: provinceChanged()
        // blanks its ID and city, and the stored city would be lost before it could be selected.
        const QVariantList area = m_area;
        m_country->setCurrentText(area.value(1).toString());
        // setCurrentText() signals only if the selection really changes. A country that already
        // stands first in the list would send nothing and leave the provinces unfilled, so each
        // handler is also called directly.
        countryChanged();
        m_province->setCurrentText(area.value(2).toString());
        provinceChanged();
        m_city->setCurrentText(area.value(3).toString());
        cityChanged();
        return;
    }
    setWindowTitle(QStringLiteral("新增") + table);
    c.append();
    // The defaults go into the record and not into the controls; loadRecord copies them across
    // afterwards.
    c.setValue(u"Cust_ID", c.keyFilterValue());
    c.setValue(u"User_Sale_Man_ID", m_client.CurrentUserID);
    // Based on the server's clock, so a wrong clock on this computer does not affect the date.
    c.setValue(u"Cust_RegTime", R::registrationDate(m_client.GetServerTime()));
    c.setValue(u"Cust_Prompt", 0);
    for (int i = 1; i <= 18; ++i)
        c.setValue(QStringLiteral("Cust_Demand%1").arg(i), 0);
    c.setValue(u"Cust_IsBlack", 0);
    c.setValue(u"Cust_Phone", CallerNumber);
    // Preselects the undecided entry where a lookup has one; the other lookups get no default.
    for (QComboBox* combo : std::as_const(m_lookups)) {
        const int unsettled = combo->findText(unsettledName());
        if (unsettled >= 0)
            c.setValue(combo->objectName(), combo->itemData(unsettled));
    }
    m_country->setCurrentText(unsettledName());
    countryChanged();
    // countryChanged() ends with no city selected, so the first one is picked and cityChanged()
    // fills m_area from its row. With no cities listed, m_area keeps a null ID.
    if (m_city->count() > 0) {
        m_city->setCurrentIndex(0);
        cityChanged();
    }
    // The related records belong to a saved customer, and this one is not stored yet.
    m_tabs->setEnabled(false);
}

void TSet_CustomerForm::loadRecord()
{
    const DataSet& c = *m_record;
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it)
        it.value()->setText(c.text(it.key()));
    setPhones(R::splitPhones(c.text(u"Cust_Phone")));
    // Ten characters are the length of yyyy-MM-dd. A time behind the date is cut off, because
    // QDate::fromString would otherwise return an invalid date.
    m_regTime->setDateValue(QDate::fromString(c.text(u"Cust_RegTime").left(10), QStringLiteral("yyyy-MM-dd")));
    m_nextTime->setDateValue(QDate::fromString(c.text(u"Cust_NextTime"), QStringLiteral("yyyy-MM-dd")));
    m_date1->setDateValue(QDate::fromString(c.text(u"Cust_DateCustom1"), QStringLiteral("yyyy-MM-dd")));
    m_date2->setDateValue(QDate::fromString(c.text(u"Cust_DateCustom2"), QStringLiteral("yyyy-MM-dd")));
    m_prompt->setText(c.text(u"Cust_Prompt"));
    m_black->setChecked(c.value(u"Cust_IsBlack").toInt() != 0);
    m_memo->setPlainText(c.text(u"Cust_Memo"));
    for (QCheckBox* box : m_demands)
        box->setChecked(c.value(box->objectName()).toInt() != 0);
    // The search compares text with text, since fillLookups stored the ids through textAt(). A key
    // that is not in the list gives -1 and leaves the combo without a selection.
    for (QComboBox* combo : std::as_const(m_lookups))
        combo->setCurrentIndex(combo->findData(c.text(combo->objectName())));
}

namespace {

// Writes the same yyyy-MM-dd form that loadRecord parses; a date that is not valid becomes a null
// value.
QVariant dateValue(const TLQDateEdit* edit)
{
    const QDate d = edit->dateValue();
    return d.isValid() ? QVariant(d.toString(QStringLiteral("yyyy-MM-dd"))) : QVariant();
}

} // namespace

void TSet_CustomerForm::writeRecord()
{
    DataSet& c = *m_record;
    if (c.isEmpty()) // edit() would start a new row in its place
        throw ClientError(QStringLiteral("要保存的客户资料已不存在，可能已被删除！"));
    // A row just appended by InitRecord is already open for writing, so only a record in Browse
    // state is switched to editing.
    if (c.state() == DataSet::State::Browse)
        c.edit();
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it)
        c.setValue(it.key(), it.value()->text());
    // phoneNumbers() leaves out the placeholder, so that text is not stored as a number.
    c.setValue(u"Cust_Phone", R::joinPhones(phoneNumbers()));
    // Cleared, the registration date is an empty text; the other dates are null.
    const QVariant reg = dateValue(m_regTime);
    c.setValue(u"Cust_RegTime", reg.isNull() ? QVariant(QString()) : reg);
    c.setValue(u"Cust_NextTime", dateValue(m_nextTime));
    c.setValue(u"Cust_DateCustom1", dateValue(m_date1));
    c.setValue(u"Cust_DateCustom2", dateValue(m_date2));
    c.setValue(u"Cust_Prompt", m_prompt->text().toInt());
    c.setValue(u"Cust_IsBlack", m_black->isChecked() ? 1 : 0);
    c.setValue(u"Cust_Memo", m_memo->toPlainText());
    for (QCheckBox* box : m_demands)
        c.setValue(box->objectName(), box->isChecked() ? 1 : 0);
    for (QComboBox* combo : std::as_const(m_lookups)) {
        // Index -1 means the stored key was not in the list, or the list did not load. Writing
        // currentData() then would replace the key with a null, so the field is left as it is.
        if (combo->currentIndex() >= 0)
            c.setValue(combo->objectName(), combo->currentData());
    }
    // Taken from m_area and not from the combo texts, so that a chosen city stores its ID together
    // with the names from the same area row.
    for (int i = 0; i < areaFields().size(); ++i)
        c.setValue(areaFields()[i], m_area.value(i));
}

// --- telephone list -----------------------------------------------------------------------

QStringList TSet_CustomerForm::phoneNumbers() const
{
    // Only list items count. Text still standing in the edit field is not among them until
    // phoneEnter adds it.
    QStringList numbers;
    for (int i = 0; i < m_phones->count(); ++i) {
        if (m_phones->itemText(i) != R::phonePlaceholder())
            numbers << m_phones->itemText(i);
    }
    return numbers;
}

// The placeholder is added as the last item, so two numbers give three items with the first one
// current. With no numbers the selection is cleared, since the placeholder would otherwise show up
// as if it were the current number.
void TSet_CustomerForm::setPhones(const QStringList& numbers)
{
    QStringList items = numbers;
    items << R::phonePlaceholder();
    fillCombo(m_phones, items);
    m_phones->setCurrentIndex(numbers.isEmpty() ? -1 : 0);
    if (numbers.isEmpty())
        m_phones->setEditText(QString());
}

void TSet_CustomerForm::phoneEnter()
{
    QStringList items = phoneNumbers();
    items << R::phonePlaceholder();
    const int added = R::addPhone(items, m_phones->currentText());
    // The second test reads the combo, which still holds the old list, because addPhone has
    // already worked on items. A refused or known number leaves both the list and the typed text
    // untouched.
    if (added < 0 || phoneNumbers().contains(m_phones->currentText().trimmed()))
        return;
    fillCombo(m_phones, items);
    // addPhone returned the position of the new number, so the combo shows it right away.
    m_phones->setCurrentIndex(added);
}

// Removes the number from a copy without the placeholder, which setPhones puts back. If nothing
// was removed the list stays as it is; otherwise the first remaining number becomes current.
void TSet_CustomerForm::phoneDoubleClick()
{
    QStringList items = phoneNumbers();
    if (!R::removePhone(items, m_phones->currentText()))
        return;
    setPhones(items);
}

// Returning true consumes the event: Enter does not travel on to the dialog, where it could press
// a default button, and a double click does not select a word in the edit field. Other events go
// to the base class.
bool TSet_CustomerForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_phones->lineEdit()) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                phoneEnter();
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            phoneDoubleClick();
            return true;
        }
    }
    return TT_SetForm::eventFilter(watched, event);
}

void TSet_CustomerForm::dial(const QString& number, const QString& field)
{
    // Tested before isNumber(), which would also refuse empty text but lead to the message about
    // digits. The field name serves only for the caption in these messages.
    if (number.isEmpty()) {
        ClientDialogs::MessageDialog(QStringLiteral("请输入") + caption(field));
        return;
    }
    if (!isNumber(number)) {
        ClientDialogs::MessageDialog(caption(field) + QStringLiteral("只能为数字"));
        return;
    }
    AreaOpeners::dialNumber(this, number);
}

// --- area ---------------------------------------------------------------------------------

void TSet_CustomerForm::countryChanged()
{
    // Both lower lists are emptied before the query runs, so no entries of the previous country
    // remain if it does not complete.
    fillCombo(m_province, {});
    fillCombo(m_city, {});
    DataSet& provinces = m_module.set(QStringLiteral("pmx_SelectProvince"));
    m_client.OpenNamedQuery(provinces, provinces.objectName(),
                            QStringLiteral("Base_Cust_Area_Country"), {m_country->currentText()});
    fillCombo(m_province, columnValues(provinces, QStringLiteral("Base_Cust_Area_Province")));
    // Filling the provinces sent no signal although the first one is now current, so the cities
    // are brought into line by hand.
    provinceChanged();
}

void TSet_CustomerForm::provinceChanged()
{
    fillCombo(m_city, {});
    if (m_areaData->isActive()) {
        m_areaData->setFiltered(true);
        m_areaData->refilter();
        fillCombo(m_city, columnValues(*m_areaData, QStringLiteral("Base_Cust_Area_City")));
    }
    // Filling the list made its first city current; -1 takes that back so that a city has to be
    // chosen. The signal reaches cityChanged(), which returns at once on the empty text.
    m_city->setCurrentIndex(-1);
    m_area = {QVariant(), m_area.value(1), m_area.value(2), QVariant()};
}

// Leaves m_area untouched when the area set is closed, no city is selected or no row matches.
// Otherwise all four values are replaced from one row, in areaFields() order, so ID and names
// belong together.
void TSet_CustomerForm::cityChanged()
{
    if (!m_areaData->isActive() || m_city->currentText().isEmpty())
        return;
    const int row = m_areaData->findRow({QStringLiteral("Base_Cust_Area_City")}, {m_city->currentText()});
    if (row < 0)
        return;
    m_area.clear();
    for (const QString& field : areaFields())
        m_area << m_areaData->valueAt(row, m_areaData->indexOf(field));
}

// --- check and save -----------------------------------------------------------------------

bool TSet_CustomerForm::runModal(TT_SetForm& dialog)
{
    // With a hook set the dialog is not executed. The result is true either way, so a caller must
    // read the outcome from the dialog itself, as CheckData does with Confirmed.
    if (dialogHook) {
        dialogHook(&dialog);
        return true;
    }
    dialog.exec();
    return true;
}

// Does more than check: a number still being typed is moved into the list, and with
// KeepOpenOnRefusal the customer is saved as well. The save has to stay the last step, reached
// only when no check has refused.
bool TSet_CustomerForm::CheckData()
{
    const QString name = m_texts.value(QStringLiteral("Cust_Name"))->text();
    if (name.trimmed().isEmpty()) {
        ClientDialogs::MessageDialog(R::requiredText(caption(QStringLiteral("Cust_Name"))));
        return false;
    }
    if (m_regTime->isCleared()) {
        ClientDialogs::MessageDialog(R::requiredText(caption(QStringLiteral("Cust_RegTime"))));
        return false;
    }
    if (m_prompt->text().isEmpty()) {
        ClientDialogs::MessageDialog(R::requiredText(caption(QStringLiteral("Cust_Prompt"))));
        return false;
    }
    // A number typed without Enter is kept.
    const QString typed = m_phones->currentText().trimmed();
    if (!typed.isEmpty() && !phoneNumbers().contains(typed))
        phoneEnter();
    // Built after phoneEnter(), so a number typed without Enter takes part in the duplicate
    // search.
    const QString joined = R::joinPhones(phoneNumbers());
    const QString custId = m_record->text(u"Cust_ID");
    // The client type selects a single rule. A phone already in use can be confirmed by the user,
    // a name already in use ends the check, and None asks nothing.
    switch (R::duplicateCheck(m_client.ClientType)) {
    case R::DuplicateCheck::Phones:
        if (!joined.isEmpty() && m_module.PhoneDuplicates(custId, joined) > 0) {
            // The customer found is read into a data set of its own: the edited one stays put.
            DataSet existing;
            m_module.OpenPhoneDuplicate(existing, joined);
            // The dialog works on existing, which is declared before it: locals are destroyed in
            // reverse order, so the data outlives the dialog.
            TSet_RepetitiveCustForm ask(existing, joined, this);
            runModal(ask);
            if (!ask.Confirmed)
                return false;
        }
        break;
    case R::DuplicateCheck::Name:
        if (m_module.NameDuplicates(custId, name) > 0) {
            ClientDialogs::MessageDialog(
                R::nameExistsText(caption(QStringLiteral("Cust_Name")), name));
            return false;
        }
        break;
    case R::DuplicateCheck::None:
        break;
    }
    // Without KeepOpenOnRefusal the left side is already true and nothing is saved here. With it
    // the result is that of saveRecord(), and false keeps the dialog open.
    return !KeepOpenOnRefusal || saveRecord();
}

// writeRecord() throws if the row has vanished, while a refusal by SaveCustomer comes back as
// false. SavedCustID is set only after success, so a filled value tells the opener that the
// customer was stored.
bool TSet_CustomerForm::saveRecord()
{
    writeRecord();
    if (!m_module.SaveCustomer(*m_record))
        return false;
    SavedCustID = m_record->text(u"Cust_ID");
    return true;
}

// With KeepOpenOnRefusal the customer was already saved in CheckData, and a second save is avoided
// here. Otherwise this is the actual save, and as the method returns nothing, a refusal is
// reported by an exception.
void TSet_CustomerForm::SaveData()
{
    if (!KeepOpenOnRefusal && !saveRecord())
        throw ClientError(QStringLiteral("保存客户资料失败"));
}

// The view is missing if FormShow stopped for lack of CustomerData, and then there is nothing to
// undo. The edit in progress is dropped before the pending updates.
void TSet_CustomerForm::CancelData()
{
    if (!m_record || !m_record->isActive())
        return;
    m_record->cancel();
    m_record->cancelUpdates();
}
