/*
 * Drives a two-page window over two datasets of the shared module: the user's own reports, and the
 * reports up for review. On each page a tree of report classes filters the dataset through
 * WorkReportBook, and the text boxes, buttons and menu items follow the current row, either
 * through the currentChanged hooks or through direct calls after an action. Changes to the data go
 * through WorkReportBook or a modal dialog, after which the handlers refresh the view. The
 * constructor builds both pages before it fills the trees, since filling a tree already updates
 * the widgets of its page.
 */
#include "MyOfficeReport.h"

#include "DM_MyOffice.h"
#include "Set_Plan_WorkReport.h"
#include "Set_Report_UserList.h"
#include "TreeClicks.h"
#include "WorkReportBook.h"
#include "WorkReportRules.h"

#include <ClientDialogs.h>
#include <DM_Client.h>
#include <DataSet.h>
#include <Filter.h>
#include <LQDBGrid.h>

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

using kestrel::DataSet;

namespace {

const QString kWriteRight = QStringLiteral("rotPlan_WorkReport");
const QString kReviewRight = QStringLiteral("rotReviewPlan_WorkReport");
const QString kContent = QStringLiteral("Plan_WorkReport_Content");
const QString kReview = QStringLiteral("Plan_WorkReport_ReView");
// Item data role that holds the class id of a tree node. The root node is given none.
constexpr int kClassIdRole = Qt::UserRole + 1;

// The submitter column comes first and only for the review grid; the grid of the user's own
// reports goes without it.
QList<GridColumn> reportColumns(bool withWriter)
{
    QList<GridColumn> columns;
    if (withWriter)
        columns << GridColumn{QStringLiteral("User_Sale_Man_Name"), QStringLiteral("提交者"), 80};
    columns << GridColumn{QStringLiteral("Plan_WorkReport_Time"), QStringLiteral("提交日期"), 90}
            << GridColumn{kContent, QStringLiteral("报告内容"), 260}
            << GridColumn{QStringLiteral("Plan_WorkReport_ReViewed"), QStringLiteral("已审核"), 60}
            << GridColumn{kReview, QStringLiteral("审核内容"), 160}
            << GridColumn{QStringLiteral("Plan_WorkReport_ReView_Man"), QStringLiteral("审核者"),
                          70}
            << GridColumn{QStringLiteral("Plan_WorkReport_Memo"), QStringLiteral("备注"), 100};
    return columns;
}

QPlainTextEdit* textBox(QWidget* parent, bool readOnly)
{
    auto* box = new QPlainTextEdit(parent);
    // The height limit leaves the spare space to the grid, which is the one widget added with a
    // stretch factor.
    box->setReadOnly(readOnly);
    box->setMaximumHeight(90);
    return box;
}

} // namespace

TMyOfficeReportForm::TMyOfficeReportForm(TDM_ClientForm* client, QWidget* parent)
    : TT_MDIForm(parent), m_client(client),
      m_module(client->findAreaModule<TDM_MyOfficeForm>(QStringLiteral("DM_MyOfficeForm")))
{
    setObjectName(QStringLiteral("MyOfficeReportForm"));
    setWindowTitle(QStringLiteral("工作报告"));
    m_module->workReports().LoadReportLists();
    m_pages = new QTabWidget(this);
    m_pages->addTab(writePage(), QStringLiteral("写报告"));
    m_pages->addTab(reviewPage(), QStringLiteral("审核报告"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);
    resize(960, 600);
    // Filling the trees also applies the filters, so this comes before the hooks below are
    // connected and does not trigger them.
    BuildClassTrees();
    ShowReaders();
    // Both connections are kept so that FormClose can cut them; the datasets are reached through
    // the module and are not tied to this window.
    m_readerHook = connect(m_module->pmx_Plan_WorkReport, &DataSet::currentChanged, this,
                           [this] { ShowReaders(); });
    m_reviewHook = connect(m_module->pmx_Plan_WorkReportReview, &DataSet::currentChanged, this,
                           [this] { UpdateReviewButtons(); });
    // The record count in the status text belongs to the visible page, so it is worked out again
    // on each page switch.
    connect(m_pages, &QTabWidget::currentChanged, this, [this] {
        ShowStatus();
        UpdateMenuRights();
    });
}

QWidget* TMyOfficeReportForm::writePage()
{
    auto* splitter = new QSplitter(Qt::Horizontal);
    m_writeTree = new QTreeWidget(splitter);
    m_writeTree->setHeaderHidden(true);
    auto* right = new QWidget(splitter);
    auto* layout = new QVBoxLayout(right);
    m_writeGrid = new TLQDBGrid(right);
    m_writeGrid->setObjectName(QStringLiteral("DBGrid1"));
    m_writeGrid->setDataSet(m_module->pmx_Plan_WorkReport);
    m_writeGrid->setColumns(reportColumns(false));
    layout->addWidget(m_writeGrid, 1);
    m_writeText = textBox(right, true);
    m_writeReview = textBox(right, true);
    m_readers = textBox(right, true);
    layout->addWidget(new QLabel(QStringLiteral("报告内容："), right));
    layout->addWidget(m_writeText);
    layout->addWidget(new QLabel(QStringLiteral("审核内容："), right));
    layout->addWidget(m_writeReview);
    layout->addWidget(new QLabel(QStringLiteral("查阅人："), right));
    layout->addWidget(m_readers);
    splitter->setSizes({180, 780});
    new TreeClicks(m_writeTree, [this] { TreeClick(m_writeTree); });
    m_writeGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The caption also serves as the object name by which action() finds the item. A caption
    // changed here has to change in UpdateMenuRights and in the click handlers too, since they use
    // the result of action() directly.
    auto add = [this](const QString& text, void (TMyOfficeReportForm::*slot)()) {
        auto* item = new QAction(text, m_writeGrid);
        item->setObjectName(text);
        connect(item, &QAction::triggered, this, slot);
        m_writeGrid->addAction(item);
    };
    add(QStringLiteral("新增"), &TMyOfficeReportForm::NewClick);
    add(QStringLiteral("编辑"), &TMyOfficeReportForm::EditClick);
    add(QStringLiteral("删除"), &TMyOfficeReportForm::DeleteClick);
    add(QStringLiteral("提交"), &TMyOfficeReportForm::SubmitClick);
    // A double click does not pass through the menu item, so EditClick itself tests whether
    // editing is enabled.
    connect(m_writeGrid, &QTableView::doubleClicked, this, &TMyOfficeReportForm::EditClick);
    return splitter;
}

QWidget* TMyOfficeReportForm::reviewPage()
{
    auto* splitter = new QSplitter(Qt::Horizontal);
    m_reviewTree = new QTreeWidget(splitter);
    m_reviewTree->setHeaderHidden(true);
    auto* right = new QWidget(splitter);
    auto* layout = new QVBoxLayout(right);
    m_reviewGrid = new TLQDBGrid(right);
    m_reviewGrid->setObjectName(QStringLiteral("DBGrid2"));
    m_reviewGrid->setDataSet(m_module->pmx_Plan_WorkReportReview);
    m_reviewGrid->setColumns(reportColumns(true));
    layout->addWidget(m_reviewGrid, 1);
    // Unlike the boxes on the write page these two can be edited, and ReviewClick passes on what
    // they hold at that moment.
    m_reviewText = textBox(right, false);
    m_reviewReview = textBox(right, false);
    layout->addWidget(new QLabel(QStringLiteral("报告内容："), right));
    layout->addWidget(m_reviewText);
    layout->addWidget(new QLabel(QStringLiteral("审核内容："), right));
    layout->addWidget(m_reviewReview);
    auto* buttons = new QHBoxLayout;
    m_review = new QPushButton(QStringLiteral("审 核"), right);
    m_drop = new QPushButton(QStringLiteral("删 除"), right);
    m_unreview = new QPushButton(QStringLiteral("取消审核"), right);
    buttons->addStretch();
    for (QPushButton* b : {m_review, m_drop, m_unreview})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    splitter->setSizes({180, 780});
    new TreeClicks(m_reviewTree, [this] { TreeClick(m_reviewTree); });
    connect(m_review, &QPushButton::clicked, this, &TMyOfficeReportForm::ReviewClick);
    connect(m_unreview, &QPushButton::clicked, this, &TMyOfficeReportForm::UnreviewClick);
    connect(m_drop, &QPushButton::clicked, this, &TMyOfficeReportForm::DropClick);
    return splitter;
}

void TMyOfficeReportForm::FormShow()
{
    TT_MDIForm::FormShow();
    // Returning to the first page before the tab below may be hidden means the hidden page is not
    // the current one.
    m_pages->setCurrentIndex(0);
    const bool reviewer = m_client->UserHasRight(m_client->CurrentUserID, kReviewRight, 1, 0);
    m_pages->setTabVisible(1, reviewer);
    // The review list is opened just for users with the review right. TreeClick then applies the
    // class selected in the tree to the opened list and brings the boxes and buttons in line with
    // it.
    if (reviewer) {
        m_module->workReports().OpenReviewList();
        TreeClick(m_reviewTree);
    }
    UpdateMenuRights();
    ShowStatus();
}

void TMyOfficeReportForm::FormClose()
{
    // Cut before the base class closes the window, so that later row changes in the datasets no
    // longer update its widgets.
    disconnect(m_readerHook);
    disconnect(m_reviewHook);
    TT_MDIForm::FormClose();
}

// Searches the actions of the write grid by object name and returns null if none matches. The
// review page has buttons instead and is not covered.
QAction* TMyOfficeReportForm::action(const QString& text) const
{
    const auto items = m_writeGrid->actions();
    for (QAction* item : items) {
        if (item->objectName() == text)
            return item;
    }
    return nullptr;
}

bool TMyOfficeReportForm::reviewPageActive() const
{
    // Index 1 is the page added second in the constructor, so the order of the addTab calls
    // matters here and in FormShow.
    return m_pages->currentIndex() == 1;
}

// Empties and refills both trees from the same class list. The earlier selection is lost: each
// tree ends on its root, and TreeClick then filters its list without a class id.
void TMyOfficeReportForm::BuildClassTrees()
{
    const QStyle* look = style();
    for (QTreeWidget* tree : {m_writeTree, m_reviewTree}) {
        tree->clear();
        auto* root = new QTreeWidgetItem(tree, {QStringLiteral("报告类型")});
        root->setIcon(0, look->standardIcon(QStyle::SP_DirHomeIcon));
        for (const auto& [id, name] : m_module->workReports().Classes()) {
            auto* node = new QTreeWidgetItem(root, {name});
            node->setData(0, kClassIdRole, id);
            node->setIcon(0, look->standardIcon(QStyle::SP_DirIcon));
        }
        tree->expandAll();
        tree->setCurrentItem(root);
        TreeClick(tree);
    }
}

QString TMyOfficeReportForm::selectedClassId(QTreeWidget* tree) const
{
    const QTreeWidgetItem* node = tree->currentItem();
    // Only nodes below the root stand for a class. With the root selected, or nothing at all, the
    // result is an empty string, which TreeClick hands on as the class id.
    return node && node->parent() ? node->data(0, kClassIdRole).toString() : QString();
}

// Serves both trees: the pointer tells which dataset to filter and which set of boxes to refresh.
// The status text and the menu follow last, because the filter may have changed the number of rows
// and the current one.
void TMyOfficeReportForm::TreeClick(QTreeWidget* tree)
{
    const bool review = tree == m_reviewTree;
    m_module->workReports().FilterByClass(review, selectedClassId(tree));
    if (review)
        UpdateReviewButtons();
    else
        ShowReaders();
    ShowStatus();
    UpdateMenuRights();
}

void TMyOfficeReportForm::ShowReaders()
{
    const DataSet& reports = *m_module->pmx_Plan_WorkReport;
    // A closed or empty dataset has no current row to read, so the boxes are cleared and do not
    // keep the text of the row shown before.
    const bool has = reports.isActive() && !reports.isEmpty();
    m_writeText->setPlainText(has ? reports.text(kContent) : QString());
    m_writeReview->setPlainText(has ? reports.text(kReview) : QString());
    m_readers->setPlainText(m_module->workReports().ReaderNames().join(QLatin1Char('\n')));
}

void TMyOfficeReportForm::UpdateReviewButtons()
{
    const DataSet& review = *m_module->pmx_Plan_WorkReportReview;
    const bool has = review.isActive() && !review.isEmpty();
    m_reviewText->setPlainText(has ? review.text(kContent) : QString());
    m_reviewReview->setPlainText(has ? review.text(kReview) : QString());
    // Which buttons are enabled is decided in WorkReportBook, not here. Because this also refills
    // both boxes from the row, text typed there but not yet passed to Review is replaced.
    const WorkReportRules::ReviewButtons buttons = m_module->workReports().ReviewButtons();
    m_review->setEnabled(buttons.reviewEnabled);
    m_unreview->setEnabled(buttons.unreviewEnabled);
    m_drop->setEnabled(buttons.dropEnabled);
}

void TMyOfficeReportForm::UpdateMenuRights()
{
    const DataSet& reports = *m_module->pmx_Plan_WorkReport;
    const QString& me = m_client->CurrentUserID;
    const WorkReportRules::ReportMenus menus = WorkReportRules::UpdateMenuRights(
        !reports.isActive() || reports.isEmpty(), {m_client->UserHasRight(me, kWriteRight, 0, 0),
                                                   m_client->UserHasRight(me, kWriteRight, 0, 1),
                                                   m_client->UserHasRight(me, kWriteRight, 0, 2)});
    action(QStringLiteral("新增"))->setEnabled(menus.newEnabled);
    action(QStringLiteral("编辑"))->setEnabled(menus.editEnabled);
    action(QStringLiteral("删除"))->setEnabled(menus.deleteEnabled);
    action(QStringLiteral("提交"))->setEnabled(menus.submitEnabled);
}

void TMyOfficeReportForm::ShowStatus()
{
    const DataSet& list =
        reviewPageActive() ? *m_module->pmx_Plan_WorkReportReview : *m_module->pmx_Plan_WorkReport;
    // A closed dataset is reported as 0 records.
    showStatusText(WorkReportRules::StatusText(list.isActive() ? list.recordCount() : 0));
}

void TMyOfficeReportForm::RefreshData()
{
    m_module->workReports().RefreshReportLists(reviewPageActive());
    // The trees are rebuilt after the lists are refreshed, so they show the refreshed classes,
    // with the root selected again.
    BuildClassTrees();
}

void TMyOfficeReportForm::Find()
{
    // Grid and field are set before the base class starts the search, so it runs over the visible
    // page and the report content. Without a dialog this step is skipped.
    if (FindDialog) {
        FindDialog->Grid = reviewPageActive() ? m_reviewGrid : m_writeGrid;
        FindDialog->FieldName = kContent;
    }
    TT_MDIForm::Find();
}

// A new report takes the class name of the selected tree node, or an empty name if the root is
// selected. An existing report takes it from its own row, because the tree may stand on the root
// while the row has a class. The view is refreshed even if the editor was cancelled, as the
// current row may have changed in between.
void TMyOfficeReportForm::openEditor(int action)
{
    QString className;
    if (action == SetFormProtocol::ActionNew) {
        if (const QTreeWidgetItem* node = m_writeTree->currentItem(); node && node->parent())
            className = node->text(0);
    } else {
        className = m_module->workReports().ClassName(
            m_module->pmx_Plan_WorkReport->text(u"Plan_WorkReport_Class_ID"));
    }
    TSet_Plan_WorkReportForm::Run(*m_module, action, className, this);
    ShowReaders();
    UpdateMenuRights();
    ShowStatus();
}

void TMyOfficeReportForm::NewClick()
{
    // The menu state is worked out again just before it is tested, so the decision rests on the
    // present row and rights and not on the last refresh. The edit, delete and submit handlers do
    // the same.
    UpdateMenuRights();
    if (action(QStringLiteral("新增"))->isEnabled())
        openEditor(SetFormProtocol::ActionNew);
}

void TMyOfficeReportForm::EditClick()
{
    UpdateMenuRights();
    if (action(QStringLiteral("编辑"))->isEnabled())
        openEditor(SetFormProtocol::ActionEdit);
}

void TMyOfficeReportForm::DeleteClick()
{
    UpdateMenuRights();
    if (!action(QStringLiteral("删除"))->isEnabled())
        return;
    if (!ClientDialogs::QuestionDialog(QStringLiteral("确实要删除删除该记录吗？")))
        return;
    m_module->workReports().DeleteReport();
    // Applies the selected class again, which also refreshes the boxes, the status text and the
    // menu after the row is gone.
    TreeClick(m_writeTree);
}

void TMyOfficeReportForm::SubmitClick()
{
    UpdateMenuRights();
    if (!action(QStringLiteral("提交"))->isEnabled())
        return;
    // The dialog saves the chosen readers itself, so all that is left here is to show the new
    // names.
    TSet_Report_UserListForm::Run(*m_module, this);
    ShowReaders();
}

void TMyOfficeReportForm::ReviewClick()
{
    const DataSet& review = *m_module->pmx_Plan_WorkReportReview;
    // The question comes last in the condition, so the user is not asked when there is no row to
    // review. UnreviewClick and DropClick use the same order.
    if (!review.isActive() || review.isEmpty() ||
        !ClientDialogs::QuestionDialog(QStringLiteral("确实要审核该记录吗？")))
        return;
    // Both texts are passed, so changes the reviewer made to the report text go along with the
    // review.
    m_module->workReports().Review(m_reviewText->toPlainText(), m_reviewReview->toPlainText());
    UpdateReviewButtons();
}

void TMyOfficeReportForm::UnreviewClick()
{
    const DataSet& review = *m_module->pmx_Plan_WorkReportReview;
    if (!review.isActive() || review.isEmpty() ||
        !ClientDialogs::QuestionDialog(QStringLiteral("确实要取消审核该记录吗？")))
        return;
    // Only the report text is passed here; the content of the review box is not.
    m_module->workReports().Unreview(m_reviewText->toPlainText());
    UpdateReviewButtons();
}

void TMyOfficeReportForm::DropClick()
{
    const DataSet& review = *m_module->pmx_Plan_WorkReportReview;
    if (!review.isActive() || review.isEmpty() ||
        !ClientDialogs::QuestionDialog(QStringLiteral("确实要删除该记录吗？")))
        return;
    m_module->workReports().DropFromReview();
    UpdateReviewButtons();
    // Dropping a report can change the record count, so the status text is renewed here, unlike
    // after Review and Unreview.
    ShowStatus();
}
