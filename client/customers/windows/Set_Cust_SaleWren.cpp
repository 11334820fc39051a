/*
 * Edits one sales opportunity: its own fields in the upper tabs, and its quotes, documents,
 * follow-ups and competitor quotes in the lower ones. FormShow prepares and shows the record
 * first, then opens the quote and document lists by its key. Spin boxes and the description
 * checklist write into the record at once, while the other inputs wait for writeRecord on save.
 * Row commands act on CurrentPageData, which follows the lower tab. The lower tabs stay disabled
 * for a new opportunity until Apply has saved it and switched the form to editing.
 */
#include "Set_Cust_SaleWren.h"

#include "DM_CustManage.h"
#include "FileListPanel.h"
#include "LookupChoice.h"
#include "Set_Cust_Keep.h"
#include "Set_Cust_SaleWren_QuoteMe.h"
#include "Set_Cust_SaleWren_QuoteOther.h"

#include <ClientDialogs.h>
#include <ClientError.h>
#include <CustomCaptions.h>
#include <CustomerRules.h>
#include <DM_Client.h>
#include <DataSet.h>
#include <EditorView.h>
#include <GridHelpers.h>
#include <LQDBGrid.h>
#include <LQDateEdit.h>
#include <SetFormProtocol.h>

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include <climits>

using kestrel::DataSet;
namespace R = CustomerRules;

namespace {

// Tab positions in m_lower. They must match the addTab order in buildLower and the table list in
// applyCaptions. They are not indexes into m_grids, which leaves out the documents page:
// follow-ups are page 2 but grid 1.
constexpr int kQuoteMePage = 0;
constexpr int kFilesPage = 1;
constexpr int kFollowUpPage = 2;
constexpr int kQuoteOtherPage = 3;

TLQDBGrid* lowerGrid(QWidget* parent, const QString& name, const QList<GridColumn>& columns)
{
    auto* grid = new TLQDBGrid(parent);
    grid->setObjectName(name);
    grid->setColumns(columns);
    // This policy makes the grid emit customContextMenuRequested, which buildLower needs to open
    // the row menu.
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    return grid;
}

} // namespace

TSet_Cust_SaleWrenForm::TSet_Cust_SaleWrenForm(TDM_CustManageForm& module, QWidget* parent)
    : TT_SetForm(parent), m_module(module), m_client(module.client())
{
    setObjectName(QStringLiteral("Set_Cust_SaleWrenForm"));
    setWindowTitle(QStringLiteral("项目管理"));
    m_upper = new QTabWidget(contentPanel());
    auto* basic = new QWidget(m_upper);
    buildBasic(basic);
    m_upper->addTab(basic, QStringLiteral("基本信息"));
    auto* description = new QWidget(m_upper);
    buildDescription(description);
    m_upper->addTab(description, QStringLiteral("描述"));
    m_memo = new QPlainTextEdit(m_upper);
    m_memo->setObjectName(QStringLiteral("Cust_SaleWren_Memo"));
    m_upper->addTab(m_memo, QStringLiteral("备注"));
    auto* layout = new QVBoxLayout(contentPanel());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_upper);
    buildLower();
    // The stretch of 1 gives the lower pages the spare height when the dialog grows.
    layout->addWidget(m_lower, 1);
    buildBottom();
    resize(680, 640);
}

TSet_Cust_SaleWrenForm::~TSet_Cust_SaleWrenForm() = default;

void TSet_Cust_SaleWrenForm::buildBasic(QWidget* page)
{
    const auto caption = [this](const char* key) {
        return LookupChoice::captionOf(m_client, QLatin1String(key));
    };
    auto* form = new QFormLayout(page);
    m_name = new QLineEdit(page);
    m_name->setObjectName(QStringLiteral("Cust_SaleWren_Name"));
    form->addRow(caption("Cust_SaleWren_Name"), m_name);
    m_rate = new QComboBox(page);
    m_rate->setObjectName(QStringLiteral("Cust_SaleWren_Rate_Name"));
    form->addRow(caption("Cust_SaleWren_Rate"), m_rate);
    m_state = new QComboBox(page);
    m_state->setObjectName(QStringLiteral("Cust_SaleWren_State_Name"));
    form->addRow(caption("Cust_SaleWren_State"), m_state);
    m_date = new TLQDateEdit(page);
    m_date->setObjectName(QStringLiteral("Cust_SaleWren_Date"));
    form->addRow(caption("Cust_SaleWren_Date"), m_date);
    m_bargainDate = new TLQDateEdit(page);
    m_bargainDate->setObjectName(QStringLiteral("Cust_SaleWren_BargainDate"));
    form->addRow(caption("Cust_SaleWren_BargainDate"), m_bargainDate);
    m_odds = new QSpinBox(page);
    m_odds->setObjectName(QStringLiteral("Cust_SaleWren_Odds"));
    // The full int range leaves the bounds to the clamp handler below. With the default range of 0
    // to 99 the spin box itself would cut off larger values before the handler saw them.
    m_odds->setRange(INT_MIN, INT_MAX);
    form->addRow(caption("Cust_SaleWren_Odds"), m_odds);
    m_bargainMoney = new QSpinBox(page);
    m_bargainMoney->setObjectName(QStringLiteral("Cust_SaleWren_BargainMoney"));
    m_bargainMoney->setRange(INT_MIN, INT_MAX);
    form->addRow(caption("Cust_SaleWren_BargainMoney"), m_bargainMoney);
    m_money = new QLineEdit(page);
    m_money->setObjectName(QStringLiteral("Cust_SaleWren_Money"));
    m_money->setValidator(new QDoubleValidator(m_money));
    form->addRow(caption("Cust_SaleWren_Money"), m_money);
    m_complete = new QCheckBox(page);
    m_complete->setObjectName(QStringLiteral("Cust_SaleWren_Complete"));
    form->addRow(QString(), m_complete);
    // Each change goes into the record at once, kept within its bounds.
    const auto clampInto = [this](QSpinBox* spin, const char* field, int (*clamp)(int)) {
        connect(spin, &QSpinBox::valueChanged, this, [this, spin, field, clamp](int value) {
            // Setting a corrected value emits valueChanged again, so the outer call returns and
            // the inner one does the storing. If clamp turns 150 into 100, the outer call sets 100
            // and the inner call writes 100. This needs a clamp that leaves its own results
            // unchanged, or the calls would not end.
            const int kept = clamp(value);
            if (kept != value) {
                spin->setValue(kept);
                return;
            }
            // While FormShow loads the record, values are clamped on screen but not stored from
            // here, so showing a record does not write to it through this handler. The same test
            // covers a missing or closed dataset.
            if (m_showing || !OpportunityData || !OpportunityData->isActive())
                return;
            ensureEditing();
            OpportunityData->setValue(QString::fromLatin1(field), kept);
        });
    };
    clampInto(m_odds, "Cust_SaleWren_Odds", &R::clampOdds);
    clampInto(m_bargainMoney, "Cust_SaleWren_BargainMoney", &R::clampMoney);
}

void TSet_Cust_SaleWrenForm::buildDescription(QWidget* page)
{
    auto* row = new QHBoxLayout(page);
    auto* checks = new QVBoxLayout;
    checks->addWidget(new QLabel(QStringLiteral("描述选项"), page));
    m_checks = LookupChoice::checkList(page);
    checks->addWidget(m_checks, 1);
    auto* text = new QVBoxLayout;
    text->addWidget(new QLabel(QStringLiteral("描述内容"), page));
    m_bewrite = new QPlainTextEdit(page);
    m_bewrite->setObjectName(QStringLiteral("Cust_SaleWren_Bewrite"));
    text->addWidget(m_bewrite, 1);
    row->addLayout(checks);
    row->addLayout(text, 1);
    // A tick edits the description through the record. The typed text is stored first, the tick is
    // then applied to that field, and the result goes back into the editor. Without the first
    // step, text typed since the last store would be lost when setPlainText replaces the contents.
    connect(m_checks, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!OpportunityData || !OpportunityData->isActive())
            return;
        ensureEditing();
        OpportunityData->setValue(u"Cust_SaleWren_Bewrite", m_bewrite->toPlainText());
        GridHelpers::CheckListToField(item, OpportunityData, QStringLiteral("Cust_SaleWren_Bewrite"));
        m_bewrite->setPlainText(OpportunityData->text(u"Cust_SaleWren_Bewrite"));
    });
}

void TSet_Cust_SaleWrenForm::buildLower()
{
    m_lower = new QTabWidget(contentPanel());
    m_lower->setObjectName(QStringLiteral("LowerPages"));
    const QString dated = QStringLiteral("报价日期");
    auto* quoteMe = lowerGrid(m_lower, QStringLiteral("QuoteMe"),
                              {{QStringLiteral("Cust_SaleWren_QuoteMe_Name"), QStringLiteral("标题"), 200},
                               {QStringLiteral("Cust_SaleWren_QuoteMe_Date"), dated, 90},
                               {QStringLiteral("Cust_SaleWren_QuoteMe_Memo"), QStringLiteral("备注"), 200},
                               {QStringLiteral("User_Sale_Man_Name"), QStringLiteral("报价人"), 80}});
    m_files = new TFileListPanel(m_module, QStringLiteral("Cust_SaleWren_Files_ID"),
                                 QStringLiteral("Cust_SaleWren_ID"), m_lower);
    // Both callbacks read the members when they run: OpportunityData and FilesData are still null
    // here and get their values in FormShow.
    m_files->RecordKey = [this] {
        return OpportunityData ? OpportunityData->text(u"Cust_SaleWren_ID") : QString();
    };
    // Each document change is sent at once; a refused one is undone.
    m_files->Commit = [this] {
        return m_client.ApplyUpdates(QStringLiteral("Cust_SaleWren_Files"),
                                     QStringLiteral("Cust_SaleWren_Files_ID"), {FilesData});
    };
    auto* followUps = lowerGrid(m_lower, QStringLiteral("FollowUps"),
                                {{QStringLiteral("Cust_Keep_TrackDate"), QStringLiteral("联系日期"), 90},
                                 {QStringLiteral("Cust_Bond_Man_Name"), QStringLiteral("对方联系人"), 80},
                                 {QStringLiteral("Cust_Keep_Content"), QStringLiteral("联系内容"), 220},
                                 {QStringLiteral("User_Sale_Man_Name"), QStringLiteral("跟进人"), 80}});
    auto* quoteOther = lowerGrid(m_lower, QStringLiteral("QuoteOther"),
                                 {{QStringLiteral("Cust_SaleWren_QuoteOther_Name"), QStringLiteral("标题"), 200},
                                  {QStringLiteral("Cust_SaleWren_QuoteOther_Date"), dated, 90},
                                  {QStringLiteral("Cust_SaleWren_QuoteOther_Memo"), QStringLiteral("备注"), 200},
                               {QStringLiteral("User_Sale_Man_Name"), QStringLiteral("报价人"), 80}});
    m_lower->addTab(quoteMe, QStringLiteral("我方报价"));
    m_lower->addTab(m_files, QStringLiteral("相关文档"));
    m_lower->addTab(followUps, QStringLiteral("机会跟进"));
    m_lower->addTab(quoteOther, QStringLiteral("竞争对手报价"));
    // Order matters: FormShow attaches the datasets and applyCaptions sets the titles by these
    // positions, 0 for own quotes, 1 for follow-ups and 2 for competitor quotes.
    m_grids = {quoteMe, followUps, quoteOther};
    // One menu serves the three grids. Its actions start without text because the tab captions can
    // change in applyCaptions; the text is put together each time the menu opens. The slots work
    // on the current tab, so the menu need not pass on which grid was clicked.
    auto* menu = new QMenu(this);
    QAction* add = menu->addAction(QString(), this, &TSet_Cust_SaleWrenForm::newRow);
    QAction* edit = menu->addAction(QString(), this, &TSet_Cust_SaleWrenForm::editRow);
    QAction* remove = menu->addAction(QString(), this, &TSet_Cust_SaleWrenForm::deleteRow);
    for (TLQDBGrid* grid : std::as_const(m_grids)) {
        connect(grid, &QAbstractItemView::doubleClicked, this, &TSet_Cust_SaleWrenForm::editRow);
        connect(grid, &QWidget::customContextMenuRequested, this,
                [this, grid, menu, add, edit, remove](const QPoint& at) {
                    const QString caption = pageCaption(m_lower->currentIndex());
                    add->setText(QStringLiteral("新增") + caption);
                    edit->setText(QStringLiteral("编辑") + caption);
                    remove->setText(QStringLiteral("删除") + caption);
                    // For scroll areas such as this grid, Qt reports the position in viewport
                    // coordinates, so the viewport has to map it. Mapping through the grid would
                    // shift the menu by the size of the headers.
                    menu->popup(grid->viewport()->mapToGlobal(at));
                });
    }
    // Connected after the tabs are added, so building the pages does not run pageChanged. Showing
    // the form on a tab that is already current emits nothing either, which is why FormShow sets
    // CurrentPageData itself.
    connect(m_lower, &QTabWidget::currentChanged, this, &TSet_Cust_SaleWrenForm::pageChanged);
}

void TSet_Cust_SaleWrenForm::buildBottom()
{
    m_apply = new QPushButton(QStringLiteral("应 用"), bottomPanel());
    connect(m_apply, &QPushButton::clicked, this, &TSet_Cust_SaleWrenForm::Apply);
    if (auto* bottom = qobject_cast<QBoxLayout*>(bottomPanel()->layout()))
        bottom->insertWidget(0, m_apply);
}

// Reads the tab itself, so the menu texts and the delete question use the caption the user sees.
QString TSet_Cust_SaleWrenForm::pageCaption(int page) const
{
    return m_lower->tabText(page);
}

// Runs in FormShow and again after a successful Apply, when the title has to change from "新增" to
// "编辑". Any action code other than 1 gives the title for a new record.
void TSet_Cust_SaleWrenForm::applyCaptions()
{
    const auto tableCaption = [this](const QString& table, const QString& design) {
        return CustomCaptions::caption(m_client.CustomTableName(), table, design);
    };
    m_complete->setText(m_client.fieldCaption(QStringLiteral("Cust_SaleWren_Complete")));
    const QString table = tableCaption(QStringLiteral("Cust_SaleWren"), QStringLiteral("项目管理"));
    setWindowTitle((ActionCode == 1 ? QStringLiteral("编辑") : QStringLiteral("新增")) + table);
    const QStringList tables{QStringLiteral("Cust_SaleWren_QuoteMe"), QStringLiteral("Cust_SaleWren_Files"),
                             QStringLiteral("Cust_Keep"), QStringLiteral("Cust_SaleWren_QuoteOther")};
    // The tables are listed in tab order. The present tab text is passed along as the design
    // caption, so a second run starts from what the first one left.
    for (int page = 0; page < tables.size(); ++page)
        m_lower->setTabText(page, tableCaption(tables[page], m_lower->tabText(page)));
    // The lists share the field User_Sale_Man_Name, but the person plays a different part in each:
    // the quoter, the last one to change a document, or the one who followed up. Each grid
    // therefore gets its own title for it.
    GridHelpers::SetGridColumnTitle(m_grids[0], QStringLiteral("User_Sale_Man_Name"), QStringLiteral("报价人"));
    GridHelpers::SetGridColumnTitle(m_files->grid(), QStringLiteral("User_Sale_Man_Name"),
                                    QStringLiteral("最后修改者"));
    GridHelpers::SetGridColumnTitle(m_grids[1], QStringLiteral("User_Sale_Man_Name"), QStringLiteral("跟进人"));
    GridHelpers::SetGridColumnTitle(m_grids[2], QStringLiteral("User_Sale_Man_Name"), QStringLiteral("报价人"));
}

void TSet_Cust_SaleWrenForm::FormShow()
{
    TT_SetForm::FormShow();
    OpportunityData =
        EditorView::held(OpportunityData, ActionCode, QStringLiteral("Cust_SaleWren_ID"), this);
    CustomerData = EditorView::held(CustomerData, 1, QStringLiteral("Cust_ID"), this);
    QuoteMeData = EditorView::shown(QuoteMeData, this);
    QuoteOtherData = EditorView::shown(QuoteOtherData, this);
    // The opportunity, the customer and both quote lists are required. KeepData is not tested
    // because filterFollowUps accepts null.
    if (!OpportunityData || !CustomerData || !QuoteMeData || !QuoteOtherData)
        return;
    FilesData = EditorView::shown(m_module.addDataSet(QStringLiteral("pmx_Cust_SaleWren_Files")), this);
    // Stays set until the end of this method and keeps the spin box handlers from writing into the
    // record while it is loaded. The early return has to come before it, or the flag would stay
    // on.
    m_showing = true;
    applyCaptions();
    // Quotes and documents hang on the opportunity's key, and a new opportunity has not been saved
    // yet. Apply enables the pages once it has.
    m_lower->setEnabled(ActionCode == 1);
    m_upper->setCurrentIndex(0);
    m_lower->setCurrentIndex(0);
    using namespace LookupChoice;
    fill(m_rate, lookupSet(m_client, QStringLiteral("pmx_Cust_SaleWren_Rate")),
         QStringLiteral("Cust_SaleWren_Rate_Name"), QStringLiteral("Cust_SaleWren_Rate_ID"));
    fill(m_state, lookupSet(m_client, QStringLiteral("pmx_Cust_SaleWren_State")),
         QStringLiteral("Cust_SaleWren_State_Name"), QStringLiteral("Cust_SaleWren_State_ID"));
    fillCheckList(m_checks, lookupSet(m_client, QStringLiteral("pmx_Cust_SaleWren_Select")),
                  QStringLiteral("Cust_SaleWren_Select_Name"));
    prepareRecord();
    showRecord();
    // Read after prepareRecord, because a new opportunity gets its key there.
    const QString key = OpportunityData->text(u"Cust_SaleWren_ID");
    m_module.OpenByKey(*QuoteMeData, QStringLiteral("Cust_SaleWren_QuoteMe.Cust_SaleWren_ID"), key);
    m_module.OpenByKey(*QuoteOtherData, QStringLiteral("Cust_SaleWren_QuoteOther.Cust_SaleWren_ID"), key);
    m_module.OpenByKey(*FilesData, QStringLiteral("Cust_SaleWren_ID"), key);
    m_grids[0]->setDataSet(QuoteMeData);
    m_files->setDataSet(FilesData);
    m_grids[2]->setDataSet(QuoteOtherData);
    // Must come before the grid is attached: it replaces KeepData with a filtered view, and the
    // grid should show that view and not the opener's dataset.
    filterFollowUps();
    m_grids[1]->setDataSet(KeepData);
    CurrentPageData = QuoteMeData;
    m_showing = false;
}

void TSet_Cust_SaleWrenForm::prepareRecord()
{
    // A record already in edit or insert state is left alone, including its owner, so the lines
    // below run once per edit.
    if (OpportunityData->state() != DataSet::State::Browse)
        return;
    if (ActionCode == 1) {
        OpportunityData->edit();
    } else {
        OpportunityData->append();
        // The key is made before anything is saved, which lets FormShow open the lists by it
        // straight away.
        OpportunityData->setValue(u"Cust_SaleWren_ID", TDM_ClientForm::NewGuid());
        OpportunityData->setValue(u"Cust_ID", CustomerData->text(u"Cust_ID"));
        OpportunityData->setValue(u"Cust_SaleWren_Complete", 0);
        OpportunityData->setValue(u"Cust_SaleWren_Odds", 0);
        OpportunityData->setValue(u"Cust_SaleWren_Date",
                                  m_client.ClockTime().toString(QStringLiteral("yyyy-MM-dd")));
        OpportunityData->setValue(u"Cust_SaleWren_BargainMoney", 0);
        OpportunityData->setValue(u"Cust_SaleWren_Money", 0);
    }
    // Whoever edits an opportunity becomes its owner.
    OpportunityData->setValue(u"User_Sale_Man_ID", m_client.CurrentUserID);
    // The name is set only where the dataset has that column; the ID above is written in either
    // case. writeRecord treats the rate and state names the same way.
    if (OpportunityData->hasField(u"User_Sale_Man_Name"))
        OpportunityData->setValue(u"User_Sale_Man_Name", m_client.CurrentUserName);
}

void TSet_Cust_SaleWrenForm::showRecord()
{
    m_name->setText(OpportunityData->text(u"Cust_SaleWren_Name"));
    LookupChoice::choose(m_rate, OpportunityData->text(u"Cust_SaleWren_Rate_Name"));
    LookupChoice::choose(m_state, OpportunityData->text(u"Cust_SaleWren_State_Name"));
    m_date->setDateText(OpportunityData->text(u"Cust_SaleWren_Date"));
    m_bargainDate->setDateText(OpportunityData->text(u"Cust_SaleWren_BargainDate"));
    // A null converts to 0. A stored value outside the bounds is clamped by the spin box handler
    // as it is set, so the screen can differ from the record until writeRecord stores the clamped
    // value.
    m_odds->setValue(OpportunityData->value(u"Cust_SaleWren_Odds").toInt());
    m_bargainMoney->setValue(OpportunityData->value(u"Cust_SaleWren_BargainMoney").toInt());
    m_money->setText(OpportunityData->text(u"Cust_SaleWren_Money"));
    m_complete->setChecked(OpportunityData->value(u"Cust_SaleWren_Complete").toInt() != 0);
    m_bewrite->setPlainText(OpportunityData->text(u"Cust_SaleWren_Bewrite"));
    m_memo->setPlainText(OpportunityData->text(u"Cust_SaleWren_Memo"));
}

// Call this before setting a field. It does nothing in edit or insert state, so the insert of a
// new opportunity carries on undisturbed.
void TSet_Cust_SaleWrenForm::ensureEditing()
{
    if (OpportunityData->state() == DataSet::State::Browse)
        OpportunityData->edit();
}

void TSet_Cust_SaleWrenForm::filterFollowUps()
{
    // A parent of this form means the view was made by an earlier showing. Without the test, each
    // showing would put another view on top of the last.
    if (!KeepData || KeepData->parent() == this)
        return;
    // The customer's contact records entered as follow-ups of opportunities, in a view of the
    // editor's own: the records the windows show keep their filters.
    KeepData = KeepData->createView(this);
    // The filter goes by customer, not by opportunity, so two opportunities of one customer list
    // the same follow-ups.
    KeepData->setKeyFilter(u"Cust_ID", CustomerData->text(u"Cust_ID"));
    KeepData->setRecordFilter([](const kestrel::RecordRef& record) {
        return record.value(u"Cust_Keep_IsQuote").toInt() != 0;
    });
    KeepData->setFiltered(true);
}

// The documents page has no branch, so CurrentPageData keeps the list of the page before: going
// from page 0 to page 1 leaves it at QuoteMeData. That is why newRow, editRow and deleteRow test
// for the documents page themselves.
void TSet_Cust_SaleWrenForm::pageChanged(int page)
{
    if (page == kQuoteMePage)
        CurrentPageData = QuoteMeData;
    else if (page == kFollowUpPage)
        CurrentPageData = KeepData;
    else if (page == kQuoteOtherPage)
        CurrentPageData = QuoteOtherData;
}

void TSet_Cust_SaleWrenForm::refreshGrids()
{
    HookFieldDisplay();
}

// Unlike editRow it does not ask for a current row, since a new entry can go into an empty list.
void TSet_Cust_SaleWrenForm::newRow()
{
    if (m_lower->isEnabled() && m_lower->currentIndex() != kFilesPage)
        openPageEditor(0);
}

// Double clicks arrive here as well as the menu command, so it checks for an open list with at
// least one row before opening an editor.
void TSet_Cust_SaleWrenForm::editRow()
{
    if (m_lower->isEnabled() && m_lower->currentIndex() != kFilesPage && CurrentPageData &&
        CurrentPageData->isActive() && !CurrentPageData->isEmpty())
        openPageEditor(1);
}

// Action code 0 makes a new row and 1 edits the current one. If keepEditor or quoteEditor is set,
// it is called in place of the built-in dialog, but the refresh afterwards still runs.
void TSet_Cust_SaleWrenForm::openPageEditor(int actionCode)
{
    const int page = m_lower->currentIndex();
    if (page == kFollowUpPage) {
        if (keepEditor) {
            keepEditor(*this, actionCode);
        } else if (KeepData && CustomerData) {
            // The editor lives on the stack and exec blocks, so it is gone before the grids are
            // refreshed. It works on KeepData, the filtered view that the follow-up grid shows.
            TSet_Cust_KeepForm editor(m_module, this);
            editor.ActionCode = actionCode;
            editor.CustomerData = CustomerData;
            editor.KeepData = KeepData;
            editor.ContactData = ContactData;
            // A record made here is a follow-up of the opportunity.
            editor.IsQuote = actionCode == 0;
            editor.exec();
        }
        refreshGrids();
        return;
    }
    const bool competitor = page == kQuoteOtherPage;
    if (quoteEditor) {
        quoteEditor(*this, competitor, actionCode);
    } else {
        // Both quote editors are handled through their common base, so one block of assignments
        // sets up either. Quotes and their lines must come from the same side, which is why both
        // choices test competitor.
        std::unique_ptr<TSet_Cust_SaleWren_QuoteForm> editor;
        if (competitor)
            editor = std::make_unique<TSet_Cust_SaleWren_QuoteOtherForm>(m_module, this);
        else
            editor = std::make_unique<TSet_Cust_SaleWren_QuoteMeForm>(m_module, this);
        editor->ActionCode = actionCode;
        editor->OpportunityData = OpportunityData;
        editor->CustomerData = CustomerData;
        editor->QuoteData = competitor ? QuoteOtherData : QuoteMeData;
        editor->LinesData = competitor ? QuoteOtherGoodsData : QuoteMeGoodsData;
        editor->exec();
    }
    // The result of exec is not looked at, so the list is read again after a cancel too.
    // Follow-ups return earlier and are not reopened.
    m_client.ReopenDataSet(competitor ? *QuoteOtherData : *QuoteMeData);
    refreshGrids();
}

void TSet_Cust_SaleWrenForm::deleteRow()
{
    const int page = m_lower->currentIndex();
    // These tests come before the question, so the user is not asked to confirm a delete that has
    // no row to act on.
    if (!m_lower->isEnabled() || page == kFilesPage || !CurrentPageData ||
        !CurrentPageData->isActive() || CurrentPageData->isEmpty())
        return;
    if (!ClientDialogs::QuestionDialog(QStringLiteral("确实要删除该  ") + pageCaption(page) +
                                       QStringLiteral("  吗？")))
        return;
    // Each leaves its list only when the server took the delete.
    if (page == kFollowUpPage)
        m_module.DeleteContactRecord(*KeepData);
    else
        m_module.DeleteQuote(*CurrentPageData, page == kQuoteOtherPage);
    refreshGrids();
}

// With no record it refuses without a message, and Apply then stops before saving. Otherwise an
// empty text from the rules means the input passed, and a refusal is shown before false is
// returned.
bool TSet_Cust_SaleWrenForm::CheckData()
{
    if (!OpportunityData)
        return false;
    const QString refusal = R::opportunityCheck(
        {m_rate->currentText(), m_state->currentText(), m_date->dateText(),
         m_bargainDate->dateText()},
        [this](const QString& key) { return LookupChoice::captionOf(m_client, key); });
    if (refusal.isEmpty())
        return true;
    ClientDialogs::MessageDialog(refusal);
    return false;
}

void TSet_Cust_SaleWrenForm::writeRecord()
{
    ensureEditing();
    OpportunityData->setValue(u"Cust_SaleWren_Name", m_name->text());
    // The IDs are written in either case, the names only if the dataset has them. showRecord
    // selects by name, so a name left behind would bring back the old choice.
    OpportunityData->setValue(u"Cust_SaleWren_Rate_ID", LookupChoice::chosenId(m_rate));
    OpportunityData->setValue(u"Cust_SaleWren_State_ID", LookupChoice::chosenId(m_state));
    if (OpportunityData->hasField(u"Cust_SaleWren_Rate_Name"))
        OpportunityData->setValue(u"Cust_SaleWren_Rate_Name", m_rate->currentText());
    if (OpportunityData->hasField(u"Cust_SaleWren_State_Name"))
        OpportunityData->setValue(u"Cust_SaleWren_State_Name", m_state->currentText());
    OpportunityData->setValue(u"Cust_SaleWren_Date", m_date->dateText());
    OpportunityData->setValue(u"Cust_SaleWren_BargainDate", m_bargainDate->dateText());
    // Clamped again at the save, so the bounds hold for the stored value without relying on the
    // change handler having run.
    OpportunityData->setValue(u"Cust_SaleWren_Odds", R::clampOdds(m_odds->value()));
    OpportunityData->setValue(u"Cust_SaleWren_BargainMoney", R::clampMoney(m_bargainMoney->value()));
    const QString money = m_money->text().trimmed();
    // An empty box is stored as null, not 0, which keeps "no amount" apart from an amount of zero:
    // "" gives null, "0" gives 0 and "12.5" gives 12.5.
    OpportunityData->setValue(u"Cust_SaleWren_Money", money.isEmpty() ? QVariant() : QVariant(money.toDouble()));
    OpportunityData->setValue(u"Cust_SaleWren_Complete", m_complete->isChecked() ? 1 : 0);
    OpportunityData->setValue(u"Cust_SaleWren_Bewrite", m_bewrite->toPlainText());
    OpportunityData->setValue(u"Cust_SaleWren_Memo", m_memo->toPlainText());
}

// writeRecord has to run first, because most inputs reach the record only there. An exception from
// the save is not caught here; Apply relies on that to tell failure from success.
void TSet_Cust_SaleWrenForm::SaveData()
{
    if (!OpportunityData)
        return;
    writeRecord();
    m_module.SaveSubRecords(QStringLiteral("Cust_SaleWren"), QStringLiteral("Cust_SaleWren_ID"),
                            {OpportunityData});
}

void TSet_Cust_SaleWrenForm::CancelData()
{
    if (OpportunityData && OpportunityData->isActive())
        OpportunityData->cancelUpdates();
}

// Saves without closing. The steps depend on their order: an action must be set, the check must
// pass and the save must return without throwing before the form changes its state.
void TSet_Cust_SaleWrenForm::Apply()
{
    if (ActionCode == SetFormProtocol::ActionNotSet) {
        ClientDialogs::ErrorDialog(SetFormProtocol::updateErrorText(SetFormProtocol::noActionText()));
        return;
    }
    if (!CheckData())
        return;
    try {
        // On a failure ActionCode keeps its value and the lower pages keep their state, so the
        // user can correct the input and apply again.
        SaveData();
    } catch (...) {
        // Unlike OK's close on a failure, the dialog stays with what was typed.
        ClientDialogs::ErrorDialog(
            SetFormProtocol::updateErrorText(ClientError::textOf(std::current_exception())));
        return;
    }
    // From here on the form edits the saved record: a new opportunity goes from 0 to 1, its quote
    // and document pages open up, and the title is set again to match. For one that was already
    // being edited these lines change nothing.
    ActionCode = 1;
    m_lower->setEnabled(true);
    applyCaptions();
    // The saved record stays the one being edited.
    OpportunityData->edit();
}
