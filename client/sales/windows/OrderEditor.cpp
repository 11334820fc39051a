/*
 * Runs the dialog in which one sales or purchase order is entered, changed or reviewed. The
 * constructor only builds widgets; the first show loads the order row into them, opens its lines,
 * payments and files through m_store, and attaches the line rules. From then on line edits go
 * through m_store, which works on the same OrderData row, and the total is read back from that
 * row. Number, date and memo stay in their widgets until storeHead copies them, so storeHead must
 * run before anything reads the row for a check, a payment or a file command. Calling beginReview
 * before the show changes the path: check and save then go through m_approval instead of the
 * normal store calls.
 */
#include "OrderEditor.h"

#include "AreaOpeners.h"
#include "ClientDialogs.h"
#include "ClientError.h"
#include "DM_Client.h"
#include "DM_User.h"
#include "KestrelApplication.h"
#include "LQDBGrid.h"
#include "LQDateEdit.h"
#include "OpenerBinding.h"
#include "OrderApproval.h"
#include "OrderLineDelegate.h"
#include "ReviewRules.h"
#include "Set_Sale_Gathering.h"
#include "Set_Stock_Gathering.h"

#include <DataSet.h>
#include <EditorView.h>
#include <DataSetModel.h>
#include <ui/GridExportDialog.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using kestrel::DataSet;
using OrderRules::LineField;

namespace {

QList<GridColumn> lineColumns(const OrderKind& k)
{
    if (k.purchase)
        return {{"Product_Name", "产品名称", 160}, {"Product_Unit", "计量单位", 70},
                {"Product_Price", "单价", 80},     {k.of("_Detail_Agio"), "折扣(%)", 60},
                {k.of("_Detail_Num"), "数量", 70}, {k.of("_Detail_Money"), "金额", 90}};
    return {{"Product_Name", "产品名称", 140},
            {"Product_Unit", "计量单位", 60},
            {"Product_Price", "单价", 70},
            {k.of("_Detail_Agio"), "折扣(%)", 55},
            {k.of("_Detail_Num"), "数量", 55},
            {k.of("_Detail_Money"), "金额", 80},
            {k.of("_Detail_fee"), "支出", 70},
            {k.of("_Detail_profit"), "毛利", 70},
            {k.of("_Detail_rate"), "毛利率", 65},
            {k.of("_Detail_Number"), "销售批次", 80},
            {k.of("_Detail_StartDate"), "开始日期", 85},
            {k.of("_Detail_EndDate"), "结束日期", 85},
            {k.of("_Detail_AllDate"), "耗时", 45}};
}

// Names the line cells that take input. Keep it in step with attachLineRules: each of these fields
// except _Detail_Number has a rule there that reworks the order when it changes, so a new editable
// amount without a rule would leave the shown total behind.
QStringList editableLineFields(const OrderKind& k)
{
    QStringList fields{QStringLiteral("Product_Price"), k.of("_Detail_Agio"), k.of("_Detail_Num")};
    // For a purchase the money column is shown but takes no input; for a sale the user may type
    // the amount itself, and LineField::Money tells the store that this was the side he changed.
    if (!k.purchase)
        fields << k.of("_Detail_Money") << k.of("_Detail_fee") << k.of("_Detail_Number")
               << k.of("_Detail_StartDate") << k.of("_Detail_EndDate");
    return fields;
}

// Both kinds share the same nine columns in the same order; the kind changes the field names
// through k.pay and the wording of four captions, for example 付款时间 for a purchase and 收款时间 for a
// sale.
QList<GridColumn> paymentColumns(const OrderKind& k)
{
    const bool p = k.purchase;
    return {{k.pay("_Date"), p ? "付款时间" : "收款时间", 85},
            {k.pay("_Money"), p ? "付款金额" : "收款金额", 80},
            {k.pay("_Mode_Name"), p ? "付款方式" : "收款方式", 80},
            {k.pay("_BillNO"), "票据号", 90},
            {"User_Sale_Man_Name", p ? "付款人" : "收款人", 70},
            {k.pay("_Build_Man"), "开单人", 70},
            {k.pay("_Balance"), "付款后余额", 80},
            {k.pay("_Checked"), "已审核", 55},
            {k.pay("_Memo"), "备注", 160}};
}

QList<GridColumn> fileColumns()
{
    return {{"Document_Name", "文件名", 220},
            {"Document_Size", "大小", 70},
            {"Document_CreateTime", "最后修改时间", 130},
            {"User_Sale_Man_Name", "最后保存者", 80}};
}

} // namespace

// The build order matters: buildHead makes m_lines and adds page 0, buildPages connects m_lines
// and adds pages 1 and 2, and buildMenus connects all three grids. The menu commands test these
// page numbers, so a page inserted earlier would send them to the wrong data.
TOrderEditorForm::TOrderEditorForm(TDM_ClientForm& client, OrderKind kind, QWidget* parent)
    : TT_SetForm(parent), m_store(client, std::move(kind))
{
    resize(860, 600);
    auto* layout = new QVBoxLayout(contentPanel());
    m_pages = new QTabWidget(contentPanel());
    m_pages->setObjectName(QStringLiteral("suiPageControl1"));
    layout->addWidget(m_pages);
    buildHead();
    buildPages();
    buildButtons();
    layout->addWidget(m_buttonRow);
    buildMenus();
}

// Defined here and not in the header because unique_ptr needs the complete OrderApproval type to
// destroy it, and the header only declares that class.
TOrderEditorForm::~TOrderEditorForm() = default;

QString TOrderEditorForm::label(const QString& field) const
{
    return m_store.fieldCaption(field) + QStringLiteral("：");
}

// False while there is no order row, so it can be asked before load has run. A null mark converts
// to 0 and counts as not approved.
bool TOrderEditorForm::approved() const
{
    return OrderData && OrderData->isActive() && !OrderData->isEmpty() &&
           OrderData->value(m_store.kind().checked()).toInt() != 0;
}

void TOrderEditorForm::buildHead()
{
    const OrderKind& k = m_store.kind();
    auto* page = new QWidget(m_pages);
    auto* pageLayout = new QVBoxLayout(page);
    // The grid is shared with derived editors through headLayout(). The fields placed here use
    // columns 0 to 3 of rows 0 to 2, then rows 4 and 5; row 3 and the columns from 4 on in the
    // upper rows stay free for extra fields.
    m_head = new QGridLayout;
    m_head->setHorizontalSpacing(LabelGap);
    pageLayout->addLayout(m_head);
    m_number = new QLineEdit(page);
    m_number->setObjectName(QStringLiteral("suiDBEdit1"));
    m_head->addWidget(new QLabel(label(k.key()), page), 0, 0);
    m_head->addWidget(m_number, 0, 1);
    m_customer = new QLineEdit(page);
    m_customer->setReadOnly(true);
    m_pickCustomer = new QToolButton(page);
    m_pickCustomer->setObjectName(QStringLiteral("SpeedButton1"));
    m_pickCustomer->setText(QStringLiteral("..."));
    auto* customerRow = new QHBoxLayout;
    customerRow->addWidget(m_customer);
    customerRow->addWidget(m_pickCustomer);
    m_head->addWidget(new QLabel(label(QStringLiteral("Cust_Name")), page), 0, 2);
    m_head->addLayout(customerRow, 0, 3);
    m_date = new TLQDateEdit(page);
    m_date->setObjectName(QStringLiteral("LQDateEdit1"));
    m_head->addWidget(new QLabel(label(k.of("_Date")), page), 1, 0);
    m_head->addWidget(m_date, 1, 1);
    m_agio = new QSpinBox(page);
    m_agio->setObjectName(QStringLiteral("SuiSpinEdit1"));
    // The box takes any number so that the rule, not the box, brings it within 0..100.
    m_agio->setRange(-1000, 1000);
    m_agio->setSuffix(QStringLiteral(" %"));
    m_head->addWidget(new QLabel(label(k.of("_Agio")), page), 1, 2);
    m_head->addWidget(m_agio, 1, 3);
    m_limit = new QSpinBox(page);
    m_limit->setObjectName(QStringLiteral("SuiSpinEdit2"));
    m_limit->setRange(-100000, 100000);
    m_head->addWidget(new QLabel(label(k.of("_Time_Limit")), page), 2, 0);
    m_head->addWidget(m_limit, 2, 1);
    m_total = new QLineEdit(page);
    m_total->setObjectName(QStringLiteral("suiDBEdit5"));
    m_head->addWidget(new QLabel(label(k.of("_Sum_Money")), page), 2, 2);
    m_head->addWidget(m_total, 2, 3);
    m_memo = new QPlainTextEdit(page);
    m_memo->setFixedHeight(44);
    m_head->addWidget(new QLabel(label(k.of("_Memo")), page), 4, 0);
    // Spans columns 1 to 5, so the memo also reaches under any fields a derived editor puts in
    // columns 4 and 5.
    m_head->addWidget(m_memo, 4, 1, 1, 5);
    m_maker = new QLabel(page);
    m_auditMan = new QLabel(page);
    m_auditDate = new QLabel(page);
    auto* people = new QHBoxLayout;
    people->addWidget(m_maker);
    people->addSpacing(GroupGap);
    people->addWidget(m_auditMan);
    people->addSpacing(GroupGap);
    people->addWidget(m_auditDate);
    people->addStretch();
    m_head->addLayout(people, 5, 0, 1, 6);
    m_lines = new TLQDBGrid(page);
    m_lines->setObjectName(QStringLiteral("LQDBGrid1"));
    m_lines->setContextMenuPolicy(Qt::CustomContextMenu);
    m_lines->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    pageLayout->addWidget(m_lines, 1);
    m_pages->addTab(page, k.purchase ? QStringLiteral("采购记录") : QStringLiteral("销售记录"));

    connect(m_agio, &QSpinBox::valueChanged, this, [this] { SuiSpinEdit1Change(); });
    connect(m_limit, &QSpinBox::valueChanged, this, [this] { SuiSpinEdit2Change(); });
    connect(m_pickCustomer, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
}

// Adds page 1 for payments and page 2 for files, and gives each of the three grids its
// double-click. The handlers ask reviewing() when they run, since beginReview is called only after
// construction.
void TOrderEditorForm::buildPages()
{
    const OrderKind& k = m_store.kind();
    m_payments = new TLQDBGrid(m_pages);
    m_payments->setObjectName(QStringLiteral("LQDBGrid2"));
    m_payments->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_payments->setContextMenuPolicy(Qt::CustomContextMenu);
    m_pages->addTab(m_payments,
                    k.purchase ? QStringLiteral("付款记录") : QStringLiteral("收款记录"));
    m_files = new TLQDBGrid(m_pages);
    m_files->setObjectName(QStringLiteral("LQDBGrid3"));
    m_files->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_files->setContextMenuPolicy(Qt::CustomContextMenu);
    m_pages->addTab(m_files, k.purchase ? QStringLiteral("相关文件") : QStringLiteral("相关文档"));
    connect(m_lines, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (reviewing())
            return;
        // A double-click on a cell that takes input edits it; elsewhere it adds a line.
        auto* d = qobject_cast<OrderLineDelegate*>(m_lines->itemDelegate());
        // In an approved order this reaches N1Click even for an editable cell, and N1Click then
        // adds nothing on page 0. In an open order a double-click on the product name, which is
        // not in editableLineFields, adds a line, while one on the quantity starts editing.
        if (!d || !d->isEditable(index) || approved())
            N1Click();
    });
    connect(m_payments, &QAbstractItemView::doubleClicked, this, [this] {
        if (!reviewing())
            N2Click();
    });
    connect(m_files, &QAbstractItemView::doubleClicked, this, [this] {
        if (!reviewing())
            fileCommand(0);
    });
}

void TOrderEditorForm::buildButtons()
{
    m_buttonRow = new QWidget(contentPanel());
    auto* row = new QHBoxLayout(m_buttonRow);
    row->setContentsMargins(0, 0, 0, 0);
    m_submit = new QPushButton(QStringLiteral("提交审核"), m_buttonRow);
    m_submit->setObjectName(QStringLiteral("suiButton3"));
    m_contract = new QPushButton(QStringLiteral("新建合同"), m_buttonRow);
    m_contract->setObjectName(QStringLiteral("suiButton4"));
    m_memoButton = new QPushButton(QStringLiteral("添加到日程备忘"), m_buttonRow);
    m_memoButton->setObjectName(QStringLiteral("suiButton7"));
    row->addWidget(m_submit);
    row->addWidget(m_contract);
    row->addWidget(m_memoButton);
    row->addStretch();
    // The mode is tested at each click and not when connecting, because the button is built before
    // beginReview can have been called. In review the click writes the withdrawal at once;
    // otherwise it only changes the order row, which is saved with the rest.
    connect(m_submit, &QPushButton::clicked, this, [this] {
        if (reviewing())
            withdrawClick();
        else
            suiButton3Click();
    });
    OpenerBinding::bind(m_contract, AreaOpeners::newContract, [this] { suiButton4Click(); });
    // A purchase is noted in no calendar.
    if (m_store.kind().purchase)
        m_memoButton->hide();
    else
        OpenerBinding::bind(m_memoButton, AreaOpeners::newCustomerMemo,
                            [this] { suiButton7Click(); });
}

void TOrderEditorForm::buildMenus()
{
    // Lines and payments share this one menu. Its texts and enabled states are set by
    // suiPopupMenu1Popup for the current page, so that call has to come before each popup.
    m_gridMenu = new QMenu(this);
    m_add = m_gridMenu->addAction(QStringLiteral("添加"), this, [this] { N1Click(); });
    m_edit = m_gridMenu->addAction(QStringLiteral("编辑"), this, [this] { N2Click(); });
    m_delete = m_gridMenu->addAction(QStringLiteral("删除"), this, [this] { N3Click(); });
    // The export entry always takes the lines grid, and it exists only for sales.
    if (!m_store.kind().purchase)
        m_gridMenu->addAction(QStringLiteral("导出"), this, [this] { N6Click(); });
    m_fileMenu = new QMenu(this);
    // The document store belongs to another area: without it the file commands rest.
    m_fileMenu->addAction(QStringLiteral("打开"), this, [this] { fileCommand(0); })
        ->setEnabled(AreaOpeners::linkDocument && AreaOpeners::openStoredDocument);
    m_fileMenu->addSeparator();
    // Tested once, while the menu is built: openers registered after the editor was constructed do
    // not enable these entries. The add entry of the grid menu differs, as it is tested at each
    // popup.
    const bool documents = AreaOpeners::linkDocument && AreaOpeners::pickDocument;
    m_fileMenu->addAction(QStringLiteral("添加"), this, [this] { fileCommand(1); })
        ->setEnabled(documents);
    m_fileMenu->addAction(QStringLiteral("修改"), this, [this] { fileCommand(2); })
        ->setEnabled(documents);
    m_fileMenu->addAction(QStringLiteral("删除"), this, [this] { fileCommand(3); });
    for (TLQDBGrid* grid : {m_lines, m_payments}) {
        connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint& at) {
            suiPopupMenu1Popup();
            // The requested position is in viewport coordinates for a scroll area, so it is mapped
            // from the viewport; mapping from the grid itself would shift the menu by the header's
            // size.
            m_gridMenu->popup(grid->viewport()->mapToGlobal(at));
        });
    }
    connect(m_files, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_fileMenu->popup(m_files->viewport()->mapToGlobal(at)); });
}

// --- load ------------------------------------------------------------------------------

void TOrderEditorForm::FormShow()
{
    TT_SetForm::FormShow();
    // A dialog can be shown more than once. Loading again would append a second new order row and
    // connect the line rules twice, so that each change would run them two times.
    if (m_started)
        return;
    m_started = true;
    load();
}

// Fills the editor from the order row. The row must exist and be in an edit state before the
// widgets are filled, the details must be open before rules and grids are attached to them, and
// the locks come last because they override what was set up earlier.
void TOrderEditorForm::load()
{
    if (!OrderData)
        throw ClientError(QStringLiteral("没有指定单据数据"));
    // The order's number may be changed by the user: the row is held, not its key.
    OrderData = EditorView::held(OrderData,
                                 ActionCode == SetFormProtocol::ActionNew ? 0 : 1, QString(), this);
    const OrderKind& k = m_store.kind();
    // For a new order LoadedOrderID stays empty, which is how the later check and save calls can
    // tell it from an order that already has a stored number. The number is read after this
    // branch, so openDetails gets the one the new row carries.
    if (ActionCode == SetFormProtocol::ActionNew) {
        m_store.appendOrder(*OrderData, CustomerData, IsQuote);
    } else {
        OrderData->edit();
        LoadedOrderID = OrderData->text(k.key());
    }
    const QString number = OrderData->text(k.key());
    m_store.openDetails(number);
    attachLineRules();
    m_number->setText(number);
    m_customer->setText(OrderData->text(u"Cust_Name"));
    m_date->setDateValue(TLQDateEdit::dateFromField(OrderData->value(k.of("_Date"))));
    {
        // Filling the boxes must not count as user input. The time limit rule has no Loaded test,
        // so without the blocker it would clamp the stored value and write it back to the row just
        // by opening the order.
        const QSignalBlocker a(m_agio), b(m_limit);
        m_agio->setValue(OrderData->value(k.of("_Agio")).toInt());
        m_limit->setValue(OrderData->value(k.of("_Time_Limit")).toInt());
    }
    m_memo->setPlainText(OrderData->text(k.of("_Memo")));
    const QString maker = k.purchase ? OrderData->text(u"User_Sale_Man_Name")
                                     : OrderData->text(u"Sale_Order_MadeMan");
    m_maker->setText(QStringLiteral("制单人：") + maker);
    m_auditMan->setText(label(k.of("_Audit_Man")) + OrderData->text(k.of("_Audit_Man")));
    m_auditDate->setText(label(k.of("_Audit_Date")) + OrderData->text(k.of("_Audit_Date")));
    m_auditMan->setVisible(k.purchase);
    m_auditDate->setVisible(k.purchase);
    // This caption is more than a text: suiButton3Click reads it to decide which way to toggle, so
    // it has to match the stored mark from the start.
    m_submit->setText(OrderData->value(k.of("_Refered")).toInt() != 0 ? QStringLiteral("取消提交")
                                                                      : QStringLiteral("提交审核"));
    loadExtras();
    layoutColumns();
    showTotals();
    // The review lock runs second on purpose. An approved order opened to cancel its approval is
    // first locked completely, OK button included, and lockForReview then gives back OK and the
    // memo.
    if (approved())
        lockApproved();
    if (reviewing())
        lockForReview();
    m_pages->setCurrentIndex(0);
    // Set last, so that the discount rule ignores everything that happens during loading.
    Loaded = true;
}

// Connects the line fields to the store's rules. Each rule gets the field that was changed,
// because the same amounts are worked out differently depending on which one the user typed. The
// connections are collected so that FormClose can cut them.
void TOrderEditorForm::attachLineRules()
{
    const OrderKind& k = m_store.kind();
    DataSet& lines = Lines();
    auto watch = [this, &lines](const QString& field, LineField which) {
        m_ruleConnections << lines.onFieldChanged(field, this, [this, which] {
            m_store.lineChanged(*OrderData, which);
            showTotals();
        });
    };
    watch(QStringLiteral("Product_Price"), LineField::Price);
    watch(k.of("_Detail_Agio"), LineField::Agio);
    watch(k.of("_Detail_Num"), LineField::Num);
    if (k.purchase)
        return;
    watch(k.of("_Detail_Money"), LineField::Money);
    watch(k.of("_Detail_fee"), LineField::Fee);
    // Both ends of the date span share one rule, since either change gives a new span. The totals
    // are shown again even after an error message, so the display follows the row in both cases.
    for (const char* end : {"_Detail_StartDate", "_Detail_EndDate"}) {
        m_ruleConnections << lines.onFieldChanged(k.of(end), this, [this] {
            const QString error = m_store.spanChanged(*OrderData);
            if (!error.isEmpty())
                ClientDialogs::MessageDialog(error);
            showTotals();
        });
    }
}

void TOrderEditorForm::layoutColumns()
{
    const OrderKind& k = m_store.kind();
    m_lines->setColumns(lineColumns(k));
    m_lines->setDataSet(&Lines());
    // The new delegate is given the grid's present one and so has to be made after the columns and
    // data set are in place. Its field list is the one that the double-click handler later queries
    // through isEditable.
    m_lines->setItemDelegate(new OrderLineDelegate(m_lines->itemDelegate(), editableLineFields(k),
                                                   k.of("_Detail_profit"), m_lines));
    const QString rate = k.of("_Detail_rate");
    m_lines->dataSetModel()->setDisplayFormatter([rate](const kestrel::DataField& field,
                                                        const QVariant& value) {
        // Only the rate column gets its own text; all other fields keep the model's default. A
        // null rate is passed on as an empty Number and not as 0, so that the rule can tell a
        // missing rate from a rate of zero.
        if (field.name.compare(rate, Qt::CaseInsensitive) == 0)
            return OrderRules::lineRateText(value.isNull() ? OrderRules::Number()
                                                           : OrderRules::Number(value.toDouble()));
        return kestrel::DataSetModel::defaultDisplayText(field, value);
    });
    for (const char* f : {"Product_Name", "Product_Unit", "Product_Price"}) {
        const QString field = QString::fromLatin1(f);
        const int column = m_lines->findColumn(field);
        const QString caption = m_store.fieldCaption(field);
        // A caption equal to the field name means that there is no readable one, so the title from
        // lineColumns is kept rather than showing a raw name such as Product_Unit.
        if (column >= 0 && !caption.isEmpty() && caption != field)
            m_lines->setColumnTitle(column, caption);
    }
    Collections().setFlagField(k.pay("_Checked"));
    m_payments->setColumns(paymentColumns(k));
    m_payments->setDataSet(&Collections());
    m_files->setColumns(fileColumns());
    m_files->setDataSet(&Files());
}

// Closes the order itself but leaves the payments and files pages usable. The matching guard for
// the data is in storeHead, which writes nothing to an approved order even when a payment or file
// command calls it.
void TOrderEditorForm::lockApproved()
{
    m_number->setReadOnly(true);
    m_pickCustomer->setEnabled(false);
    m_lines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_agio->setEnabled(false);
    m_limit->setEnabled(false);
    m_total->setReadOnly(true);
    m_memo->setReadOnly(true);
    m_submit->setEnabled(false);
    m_contract->setEnabled(false);
    lockExtras();
    okButton()->setEnabled(false);
    setWindowTitle(QStringLiteral("编辑") +
                   m_store.tableCaption(m_store.kind().order, windowTitle()));
}

// --- review ----------------------------------------------------------------------------

void TOrderEditorForm::beginReview()
{
    m_approval = std::make_unique<OrderApproval>(m_store.client(), m_store.kind());
    okButton()->setText(QStringLiteral("审 核"));
    m_contract->hide();
    m_pickCustomer->hide();
    for (TLQDBGrid* grid : {m_lines, m_payments, m_files}) {
        grid->setContextMenuPolicy(Qt::NoContextMenu);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
}

void TOrderEditorForm::lockForReview()
{
    m_number->setReadOnly(true);
    m_date->setEnabled(false);
    m_agio->setReadOnly(true);
    m_limit->setReadOnly(true);
    m_total->setReadOnly(true);
    lockExtras();
    m_submit->setText(QStringLiteral("取消提交"));
    const auto kind =
        m_store.kind().purchase ? ReviewRules::OrderKind::Purchase : ReviewRules::OrderKind::Sale;
    setWindowTitle(ReviewRules::caption(kind, ActionCode));
    // Only a cancelled approval takes a note, the reason for it.
    const bool cancelling = ActionCode == ReviewRules::CancelApproval;
    m_memo->setReadOnly(!cancelling);
    if (cancelling) {
        okButton()->setText(QStringLiteral("取消审核"));
        okButton()->setEnabled(true);
    }
}

// The question comes before Confirm, so a reviewer who answers no leaves the order unchecked and
// unsaved.
void TOrderEditorForm::okClick()
{
    KestrelApplication::guard([this] {
        if (OkWanted())
            Confirm();
    });
}

bool TOrderEditorForm::OkWanted()
{
    if (!reviewing())
        return true;
    const auto kind =
        m_store.kind().purchase ? ReviewRules::OrderKind::Purchase : ReviewRules::OrderKind::Sale;
    return ClientDialogs::QuestionDialog(ReviewRules::question(kind, ActionCode));
}

void TOrderEditorForm::withdrawClick()
{
    if (!reviewing())
        return;
    // The toggle reads the caption that lockForReview has set to 取消提交, so it writes 0 to the
    // submission mark. The row must carry that value before withdraw is called.
    suiButton3Click();
    if (m_approval->withdraw(*OrderData))
        reject();
}

// Returns false with a message when the approval rules refuse. On success it leaves WriteStock for
// saveApproval, so a save must always follow a successful check of the same action.
bool TOrderEditorForm::checkApproval()
{
    const ReviewRules::Approval result = m_approval->check(ActionCode, Lines(), LoadedOrderID);
    if (!result.error.isEmpty()) {
        ClientDialogs::MessageDialog(result.error);
        return false;
    }
    WriteStock = result.writeStock;
    return true;
}

void TOrderEditorForm::saveApproval()
{
    if (ActionCode == ReviewRules::CancelApproval) {
        const QString memo = m_memo->toPlainText();
        editAgain();
        // An empty note is stored as null and not as an empty string, the same way as in
        // storeHead, which does not run in review mode.
        OrderData->setValue(m_store.kind().of("_Memo"),
                            memo.isEmpty() ? QVariant() : QVariant(memo));
    }
    m_approval->save(ActionCode, *OrderData, LoadedOrderID, WriteStock);
    Saved = true;
}

// Copies the sum from the order row and calculates nothing itself, so it has to be called after
// the store has reworked the row.
void TOrderEditorForm::showTotals()
{
    if (!OrderData || OrderData->isEmpty())
        return;
    m_total->setText(OrderData->text(m_store.kind().of("_Sum_Money")));
    showTotalsExtras();
}

void TOrderEditorForm::FormClose()
{
    // A closed dialog still exists until it is destroyed. Without this step, later changes to the
    // lines would go on running rules against the order.
    for (const QMetaObject::Connection& c : std::as_const(m_ruleConnections))
        disconnect(c);
    m_ruleConnections.clear();
    TT_SetForm::FormClose();
}

// --- head rules ------------------------------------------------------------------------

void TOrderEditorForm::SuiSpinEdit1Change()
{
    if (!Loaded)
        return;
    const int value = m_agio->value();
    const int kept = OrderRules::clampPercent(value);
    if (kept != value) {
        m_agio->setValue(kept); // runs this rule again
        return;
    }
    m_store.setAgio(*OrderData, value);
    showTotals();
}

// Works like the discount rule in two passes, but touches a single field and leaves the totals
// alone. It relies on load blocking the signal instead of testing Loaded.
void TOrderEditorForm::SuiSpinEdit2Change()
{
    const int value = m_limit->value();
    const int kept = OrderRules::clampTimeLimit(value);
    if (kept != value) {
        m_limit->setValue(kept);
        return;
    }
    if (OrderData && OrderData->state() != DataSet::State::Browse)
        OrderData->setValue(m_store.kind().of("_Time_Limit"), value);
}

void TOrderEditorForm::SpeedButton1Click()
{
    // Nothing in the row changes until the user has picked someone, so a cancelled pick does not
    // put the row into editing.
    if (!AreaOpeners::pickCustomer)
        return;
    QString id, name;
    if (!AreaOpeners::pickCustomer(this, id, name))
        return;
    editAgain();
    OrderData->setValue(u"Cust_ID", id);
    if (OrderData->hasField(u"Cust_Name"))
        OrderData->setValue(u"Cust_Name", name);
    // The edit is not bound to the row, so the name has to be written to both places.
    m_customer->setText(name);
}

void TOrderEditorForm::editAgain()
{
    // A refused save leaves its row posted; the user's next change edits it again.
    if (OrderData->state() == DataSet::State::Browse)
        OrderData->edit();
}

void TOrderEditorForm::suiButton3Click()
{
    const QString field = m_store.kind().of("_Refered");
    // The caption is the toggle's state. Whoever changes one of the two texts must change it here,
    // in load and in lockForReview together, or the toggle will write the wrong mark.
    const bool submit = m_submit->text() == QStringLiteral("提交审核");
    editAgain();
    OrderData->setValue(field, submit ? 1 : 0);
    m_submit->setText(submit ? QStringLiteral("取消提交") : QStringLiteral("提交审核"));
}

// Finds the customer by the order's Cust_ID and not by the row the opener stood on. The view is
// made once and kept, but the search runs at each call because another customer may have been
// picked in between.
DataSet* TOrderEditorForm::orderCustomer()
{
    if (!CustomerData)
        return nullptr;
    // The sales and purchase lists open the editor on the customer list whether or not the
    // customer window ever loaded it.
    if (!CustomerData->isActive())
        m_store.client().OpenDataSetForUser(*CustomerData, true);
    if (!m_customerView)
        m_customerView = CustomerData->createView(this);
    const QString custId = OrderData ? OrderData->text(u"Cust_ID") : QString();
    if (custId.isEmpty() || !m_customerView->locate(u"Cust_ID", custId))
        return nullptr;
    return m_customerView;
}

void TOrderEditorForm::suiButton4Click()
{
    if (!AreaOpeners::newContract)
        return;
    if (DataSet* customer = orderCustomer())
        AreaOpeners::newContract(this, *customer);
    else
        ClientDialogs::ShowInfo(QStringLiteral("请选择") + label(QStringLiteral("Cust_Name")));
}

void TOrderEditorForm::suiButton7Click()
{
    if (!AreaOpeners::newCustomerMemo)
        return;
    DataSet* customer = orderCustomer();
    if (!customer) {
        ClientDialogs::ShowInfo(QStringLiteral("请选择") + label(QStringLiteral("Cust_Name")));
        return;
    }
    AreaOpeners::newCustomerMemo(customer->text(u"Cust_ID"), customer->text(u"Cust_Name"),
                                 m_store.client().ClockTime());
}

// --- the grids' menu -------------------------------------------------------------------

QString TOrderEditorForm::pageCaption() const
{
    return m_pages->tabText(m_pages->currentIndex());
}

bool TOrderEditorForm::ask() const
{
    return ClientDialogs::QuestionDialog(QStringLiteral("确实要删除该 ") + pageCaption() +
                                         QStringLiteral(" 吗？"));
}

// Prepares the shared menu for the current page. Lines have no edit entry, as their cells are
// edited in the grid and N2Click ignores page 0. An approved payment can still be opened, with 查看
// in place of 编辑, but not deleted.
void TOrderEditorForm::suiPopupMenu1Popup()
{
    const bool onLines = m_pages->currentIndex() == 0;
    if (onLines) {
        const QString product =
            m_store.tableCaption(QStringLiteral("Product"), QStringLiteral("商品"));
        m_edit->setVisible(false);
        m_edit->setEnabled(false);
        m_add->setText(QStringLiteral("新增") + product);
        m_edit->setText(QStringLiteral("编辑") + product);
        m_delete->setText(QStringLiteral("删除") + product);
        m_add->setEnabled(!approved() && bool(AreaOpeners::pickGoods));
        m_delete->setEnabled(!approved());
        return;
    }
    const QString page = pageCaption();
    const DataSet& pays = Collections();
    const bool payApproved = pays.isActive() && !pays.isEmpty() &&
                             pays.value(m_store.kind().pay("_Checked")).toInt() != 0;
    m_edit->setVisible(true);
    m_add->setEnabled(true);
    m_edit->setEnabled(true);
    m_delete->setEnabled(!payApproved);
    m_add->setText(QStringLiteral("新增") + page);
    m_edit->setText((payApproved ? QStringLiteral("查看") : QStringLiteral("编辑")) + page);
    m_delete->setText(QStringLiteral("删除") + page);
}

// Payments can be added even when the order is approved; a line only while it is not. On the files
// page this does nothing, as that page has its own menu.
void TOrderEditorForm::N1Click()
{
    if (m_pages->currentIndex() == 1) {
        editPayment(SetFormProtocol::ActionNew);
        return;
    }
    if (m_pages->currentIndex() == 0 && !approved())
        addLine();
}

void TOrderEditorForm::N2Click()
{
    if (m_pages->currentIndex() == 1 && Collections().isActive() && !Collections().isEmpty())
        editPayment(SetFormProtocol::ActionEdit);
}

void TOrderEditorForm::N3Click()
{
    if (m_pages->currentIndex() == 0) {
        // The question is the last condition, so the user is asked only when there is a row that
        // may be deleted.
        if (approved() || !Lines().isActive() || Lines().isEmpty() || !ask())
            return;
        m_store.deleteLine(*OrderData);
        showTotals();
    } else if (m_pages->currentIndex() == 1) {
        if (!Collections().isActive() || Collections().isEmpty() || !ask())
            return;
        // The order's approval is passed on because payments of an approved order cannot wait for
        // the order's own save, which is then locked.
        m_store.deletePayment(approved());
    }
}

void TOrderEditorForm::N6Click()
{
    kestrel::ExportGridToExcel(m_lines);
}

// Lets the user pick a product and appends it as a line under the order's number. The product list
// is opened only if nobody has loaded it yet.
void TOrderEditorForm::addLine()
{
    if (!AreaOpeners::pickGoods)
        return;
    TDM_UserForm* goods = m_store.client().module(QStringLiteral("DM_GoodsForm"));
    if (!goods)
        return;
    DataSet* products = goods->addDataSet(QStringLiteral("pmx_Product"));
    if (!products->isActive())
        m_store.client().OpenNamedQuery(*products, products->objectName());
    DataSet copy;
    // The picker works on a copy, so its moves do not shift the current row of the shared product
    // list. The row it stands on afterwards becomes the new line.
    copy.copyFrom(*products, false);
    if (!AreaOpeners::pickGoods(this, copy, 0))
        return;
    m_store.appendLine(copy.currentRecord(), OrderData->text(m_store.kind().key()));
    showTotals();
}

void TOrderEditorForm::editPayment(int actionCode)
{
    // Puts a number just typed in the head into the row first; otherwise the payment would be
    // opened under the previous order number.
    storeHead();
    std::unique_ptr<TSet_Sale_GatheringForm> dialog;
    if (m_store.kind().purchase)
        dialog = std::make_unique<TSet_Stock_GatheringForm>(m_store, this);
    else
        dialog = std::make_unique<TSet_Sale_GatheringForm>(m_store, this);
    dialog->ActionCode = actionCode;
    dialog->OrderID = OrderData->text(m_store.kind().key());
    dialog->OrderTotal = OrderData->value(m_store.kind().of("_Sum_Money")).toDouble();
    dialog->exec();
}

void TOrderEditorForm::fileCommand(int command)
{
    // As with payments, the files are tied to the order number, so the typed one is stored before
    // it is read back. For an approved order the stored number is used unchanged.
    storeHead();
    const QString number = OrderData->text(m_store.kind().key());
    switch (command) {
    case 0:
        m_store.openFile();
        break;
    case 1:
        m_store.addFile(number);
        break;
    case 2:
        m_store.changeFile(number);
        break;
    case 3:
        if (Files().isActive() && !Files().isEmpty())
            m_store.deleteFile(number);
        break;
    default:
        break;
    }
}

// --- check, save, cancel ---------------------------------------------------------------

void TOrderEditorForm::storeHead()
{
    if (!OrderData || approved())
        return;
    const OrderKind& k = m_store.kind();
    editAgain();
    OrderData->setValue(k.key(), m_number->text().trimmed());
    const QDate date = m_date->dateValue();
    OrderData->setValue(k.of("_Date"),
                        date.isValid() ? QVariant(date.toString(Qt::ISODate)) : QVariant());
    const QString memo = m_memo->toPlainText();
    OrderData->setValue(k.of("_Memo"), memo.isEmpty() ? QVariant() : QVariant(memo));
    storeExtras();
}

bool TOrderEditorForm::CheckData()
{
    if (reviewing())
        return checkApproval();
    // The check reads the row and not the widgets, so they are copied first. The first problem
    // text found is shown and stops the save; an empty text means that the order passed.
    storeHead();
    const OrderRules::OrderCheck input =
        m_store.checkInput(*OrderData, LoadedOrderID, responsible());
    const QString problem =
        OrderRules::checkOrder(input, [this](const QString& f) { return m_store.fieldCaption(f); });
    if (problem.isEmpty())
        return true;
    ClientDialogs::MessageDialog(problem);
    return false;
}

void TOrderEditorForm::SaveData()
{
    if (reviewing()) {
        saveApproval();
        return;
    }
    // The number may have been changed, so the one from loading is passed along with the row. If
    // A1 was opened and renamed to A2, the save gets A1, and LoadedOrderID becomes A2 afterwards
    // so that a later save looks for the right order.
    m_store.save(*OrderData, LoadedOrderID);
    LoadedOrderID = OrderData->text(m_store.kind().key());
    Saved = true;
}

void TOrderEditorForm::CancelData()
{
    // There is nothing to undo when the editor was opened without order data, the case in which
    // load throws.
    if (OrderData)
        m_store.cancel(*OrderData);
}
