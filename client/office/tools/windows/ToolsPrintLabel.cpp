/*
 * Runs a four-page wizard that turns search conditions into customer rows and those rows into a
 * label report for the print preview. The constructor builds all pages before it loads any list,
 * because loading writes to widgets on several of them. The condition widgets are read into a
 * plain structure for the data object, which also supplies the result grid and later the label
 * rows. Most captions and editors start at provisional positions, and one pass at the first show
 * sets them side by side.
 */
#include "ToolsPrintLabel.h"

#include "CustomCaptions.h"
#include "DM_Client.h"
#include "LQDBGrid.h"
#include "LQDateEdit.h"
#include "Prv_Dlg.h"
#include "WizardTitle.h"

#include <ComboHelpers.h>
#include <DataSet.h>
#include <EditorView.h>
#include <FormLookup.h>
#include <GridExportDialog.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using Rules = PrintLabelRules;

namespace {

// Indexed by date row: entry i captions m_dateRows[i], so the order here must match the DateRow
// values by which callers pick a row.
const char* const kDateCaptions[Rules::DateRowCount] = {"Cust_NextTime", "Cust_RegTime",
                                                       "Cust_Keep_TrackDate"};
// Pixel geometry of the hand-placed rows: row n starts at kFirstRow + n * kRowHeight, so row 2
// starts at 24 + 2 * 28 = 80.
constexpr int kEditorWidth = 130;
constexpr int kRowHeight = 28;
constexpr int kFirstRow = 24;

// The wait cursor for as long as the guard lives, whatever ends its scope.
class WaitCursor
{
public:
    // Override cursors form a stack, so this push needs exactly one pop. Copying is deleted
    // because two guards would pop twice for one push.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { restore(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    // May be called early and more than once. The flag makes the later call from the destructor do
    // nothing, so it can't pop a cursor that someone else has set.
    void restore()
    {
        if (m_on)
            QApplication::restoreOverrideCursor();
        m_on = false;
    }

private:
    bool m_on = true;
};

// Changes only the x position and keeps the control's row. The anchor must already have its final
// position and width: an anchor at 10, 80 wide, with a gap of 10 puts the control at 100.
void placeRightOf(QWidget* control, const QWidget* anchor, int gap)
{
    control->move(anchor->x() + anchor->width() + gap, control->y());
}

} // namespace

// The client is dereferenced to build the data object, so it must not be null, and it is kept as a
// plain pointer for captions and the program title.
TToolsPrintLabelForm::TToolsPrintLabelForm(TDM_ClientForm* client, QWidget* parent)
    : TT_MDIForm(parent), m_client(client), m_data(*client)
{
    setObjectName(QStringLiteral("ToolsPrintLabelForm"));
    setWindowTitle(QStringLiteral("打印信封标签"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("suiPageControl1"));
    layout->addWidget(m_pages);
    // The order of these calls gives the page indexes and must match the Page enum, whose values
    // showPage passes on as indexes.
    m_pages->addWidget(welcomePage());
    m_pages->addWidget(conditionPage());
    m_pages->addWidget(resultPage());
    m_pages->addWidget(envelopePage());
    m_pages->setCurrentIndex(WelcomePage);
    resize(790, 515);
    // Has to follow the page builders: it fills the combo boxes, the welcome title and the
    // sender's boxes that they create.
    FillConditionLists();
}

QString TToolsPrintLabelForm::fieldCaption(const QString& field) const
{
    return m_client->fieldCaption(field);
}

QString TToolsPrintLabelForm::tableCaption(const QString& table) const
{
    return CustomCaptions::caption(m_client->CustomTableName(), table, table);
}

int TToolsPrintLabelForm::currentPage() const
{
    return m_pages->currentIndex();
}

// Only switches the view. It runs no query, so going back and forth keeps the rows already found;
// a new search goes through QueryCustomers.
void TToolsPrintLabelForm::showPage(int page)
{
    m_pages->setCurrentIndex(page);
}

QWidget* TToolsPrintLabelForm::buttonRow(
    QWidget* page, const QList<QPair<QString, std::function<void()>>>& buttons)
{
    auto* row = new QWidget(page);
    auto* box = new QHBoxLayout(row);
    box->addStretch();
    for (const auto& [caption, action] : buttons) {
        auto* button = new QPushButton(caption, row);
        // With the form as context the connection ends when the form does, so an action that
        // captured this can't run afterwards. The connection holds its own copy of the action, so
        // the caller's temporary list may go.
        connect(button, &QPushButton::clicked, this, action);
        box->addWidget(button);
    }
    return row;
}

QWidget* TToolsPrintLabelForm::welcomePage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(40, 40, 20, 10);
    // Created empty because the title contains the program's name, which FillConditionLists sets.
    m_welcome = wizardTitle(QString(), page);
    layout->addWidget(m_welcome);
    layout->addSpacing(30);
    layout->addWidget(new QLabel(QStringLiteral("打印向导会帮助你打印出你想要的信封标签"), page));
    layout->addSpacing(20);
    layout->addWidget(new QLabel(QStringLiteral("请单击“下一步”"), page));
    layout->addStretch();
    layout->addWidget(buttonRow(page, {{QStringLiteral("下一步"), [this] { showPage(ConditionPage); }},
                                       {QStringLiteral("取 消"), [this] { close(); }}}));
    return page;
}

QComboBox* TToolsPrintLabelForm::newCombo(QWidget* parent, bool editable)
{
    auto* combo = new QComboBox(parent);
    combo->setEditable(editable);
    combo->setFixedWidth(kEditorWidth);
    return combo;
}

// Puts caption and editor at the same x for now; ArrangeCaptions later gives both their real x,
// while the row set here stays. The caption sits 3 pixels lower to line up with the editor's text.
TToolsPrintLabelForm::Pair TToolsPrintLabelForm::addPair(QWidget* parent, const QString& caption,
                                                         QWidget* editor, int row, int column)
{
    Pair pair{new QLabel(caption + QStringLiteral("："), parent), editor};
    const int top = kFirstRow + row * kRowHeight;
    pair.caption->move(10, top + 3);
    editor->move(10, top);
    editor->setFixedWidth(kEditorWidth);
    // Grows the outer list until the column exists, so pairs may arrive in any column order.
    // Within a column, a pair's index is the order in which it was added, not its row: the detail
    // group's pairs follow those of the basic group.
    while (m_conditionColumns.size() <= column)
        m_conditionColumns.append(QList<Pair>());
    m_conditionColumns[column].append(pair);
    return pair;
}

QWidget* TToolsPrintLabelForm::conditionPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(wizardTitle(QStringLiteral("选择查询条件"), page));

    auto* basic = new QGroupBox(QStringLiteral("基本信息"), page);
    // The children are placed by hand, without a layout that could report their size, so the box
    // must reserve the room itself: 24 + 3 * 28 + 6 = 114 pixels for three rows.
    basic->setMinimumHeight(kFirstRow + 3 * kRowHeight + 6);
    for (int i = 0; i < Rules::TextBoxCount; ++i) {
        m_texts[i] = new QLineEdit(basic);
        m_texts[i]->setObjectName(Rules::textField(Rules::TextBox(i)));
        // Fills three columns row by row: box 4 goes to row 1, column 1.
        addPair(basic, fieldCaption(Rules::textField(Rules::TextBox(i))), m_texts[i], i / 3, i % 3);
    }
    layout->addWidget(basic);

    auto* detail = new QGroupBox(QStringLiteral("详细信息"), page);
    detail->setMinimumHeight(kFirstRow + 3 * kRowHeight + 6);
    for (int i = 0; i < Rules::LookupCount; ++i) {
        m_lookups[i] = newCombo(detail);
        addPair(detail, tableCaption(Rules::lookupTable(Rules::Lookup(i))), m_lookups[i], i / 3,
                i % 3);
    }
    m_country = newCombo(detail);
    m_country->setObjectName(QStringLiteral("suiComboBox7"));
    m_province = newCombo(detail);
    m_province->setObjectName(QStringLiteral("suiComboBox8"));
    m_city = newCombo(detail);
    const QStringList areaFields{QStringLiteral("Base_Cust_Area_Country"),
                                 QStringLiteral("Base_Cust_Area_Province"),
                                 QStringLiteral("Base_Cust_Area_City")};
    const QList<QComboBox*> areaBoxes{m_country, m_province, m_city};
    // The area boxes always take row 2, which leaves rows 0 and 1, six places, for the lookups
    // above.
    for (int i = 0; i < 3; ++i)
        addPair(detail, fieldCaption(areaFields[i]), areaBoxes[i], 2, i);
    connect(m_country, &QComboBox::currentIndexChanged, this, [this] { suiComboBox7Change(); });
    connect(m_province, &QComboBox::currentIndexChanged, this, [this] { suiComboBox8Change(); });
    layout->addWidget(detail);

    auto* dates = new QGroupBox(QStringLiteral("时间信息"), page);
    dates->setMinimumHeight(kFirstRow + 3 * kRowHeight + 6);
    for (int i = 0; i < Rules::DateRowCount; ++i) {
        DateRow& row = m_dateRows[i];
        const int top = kFirstRow + i * kRowHeight;
        row.caption = new QLabel(fieldCaption(QString::fromLatin1(kDateCaptions[i])) +
                                     QStringLiteral("："),
                                 dates);
        row.from_ = new QLabel(QStringLiteral("从"), dates);
        row.from = new TLQDateEdit(dates);
        row.to_ = new QLabel(QStringLiteral("到"), dates);
        row.to = new TLQDateEdit(dates);
        row.all = new QCheckBox(QStringLiteral("查询全部"), dates);
        // Each date row starts with its "all" box ticked and both dates cleared, so a fresh page
        // carries no date text into the query.
        row.all->setChecked(true);
        for (TLQDateEdit* edit : {row.from, row.to}) {
            edit->setFixedWidth(kEditorWidth);
            edit->clearDate();
            edit->move(10, top);
        }
        // The whole row is stacked at x 10 until ArrangeCaptions spreads it out from left to
        // right.
        for (QWidget* w : {static_cast<QWidget*>(row.caption), static_cast<QWidget*>(row.from_),
                           static_cast<QWidget*>(row.to_), static_cast<QWidget*>(row.all)})
            w->move(10, top + 3);
    }
    layout->addWidget(dates);

    auto* owner = new QGroupBox(QStringLiteral("客户所属人员"), page);
    owner->setMinimumHeight(kFirstRow + kRowHeight + 4);
    auto* ownerCaption = new QLabel(QStringLiteral("选择用户："), owner);
    ownerCaption->move(10, kFirstRow + 3);
    // The only editable combo on the page, so conditions() may receive typed text that is not in
    // the list.
    m_owner = newCombo(owner, true);
    // This pair is not registered through addPair and ArrangeCaptions doesn't move it, so it gets
    // its final place here, from the width the caption's text asks for.
    m_owner->move(10 + ownerCaption->sizeHint().width() + LabelGap, kFirstRow);
    layout->addWidget(owner);
    layout->addStretch();

    layout->addWidget(buttonRow(page, {{QStringLiteral("上一步"), [this] { showPage(WelcomePage); }},
                                       {QStringLiteral("下一步"), [this] { QueryCustomers(); }},
                                       {QStringLiteral("取 消"), [this] { close(); }}}));
    return page;
}

QWidget* TToolsPrintLabelForm::resultPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(wizardTitle(QStringLiteral("浏览查询结果"), page));
    m_grid = new TLQDBGrid(page);
    m_grid->setObjectName(QStringLiteral("LQDBGrid1"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The grid is bound once, while the page is built; QueryCustomers doesn't bind it again after
    // a search.
    m_grid->setDataSet(EditorView::windowView(m_data.customers(), this));
    m_grid->setColumns({{QStringLiteral("Cust_Name"), QStringLiteral("客户名称"), 230},
                        {QStringLiteral("Cust_Address"), QStringLiteral("地址"), 341},
                        {QStringLiteral("Cust_Bond_Man_Name"), QStringLiteral("联系人"), 113},
                        {QStringLiteral("Cust_PostCode"), QStringLiteral("邮政编码"), 171}});
    auto* menu = new QMenu(this);
    menu->addAction(QStringLiteral("保存为Excel文件"), this,
                    [this] { kestrel::ExportGridToExcel(m_grid); });
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling view the signal gives the position in the viewport's coordinates, so it must
    // be mapped from the viewport; mapping from the grid would shift the menu by the header and
    // frame.
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& at) { menu->popup(m_grid->viewport()->mapToGlobal(at)); });
    layout->addWidget(m_grid);
    layout->addWidget(
        buttonRow(page, {{QStringLiteral("上一步"), [this] { showPage(ConditionPage); }},
                         {QStringLiteral("下一步"), [this] { showPage(EnvelopePage); }},
                         {QStringLiteral("取 消"), [this] { close(); }}}));
    return page;
}

QWidget* TToolsPrintLabelForm::envelopePage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(wizardTitle(QStringLiteral("信封设置"), page));

    auto* sender = new QGroupBox(QStringLiteral("发信方信息"), page);
    sender->setMinimumHeight(kFirstRow + 4 * kRowHeight + 6);
    // This order is a contract: FillConditionLists writes the company texts by the same index, and
    // labelTexts reads 0 as the name, 1 as the address and 2 as the post code.
    const QStringList fields{QStringLiteral("Company_Info_Name"),
                             QStringLiteral("Company_Info_Address"),
                             QStringLiteral("Company_Info_PostCode")};
    for (int i = 0; i < fields.size(); ++i) {
        auto* caption = new QLabel(fieldCaption(fields[i]) + QStringLiteral("："), sender);
        caption->move(10, kFirstRow + i * kRowHeight + 3);
        auto* box = new QLineEdit(sender);
        box->setObjectName(fields[i]);
        // Index 1 is the address, which gets the wider box.
        box->setFixedWidth(i == 1 ? 420 : 260);
        box->move(10, kFirstRow + i * kRowHeight);
        m_companyCaptions << caption;
        m_company << box;
    }
    m_senderCaption = new QLabel(QStringLiteral("发信人："), sender);
    m_senderCaption->move(10, kFirstRow + 3 * kRowHeight + 3);
    m_sender = newCombo(sender);
    m_sender->move(10, kFirstRow + 3 * kRowHeight);
    layout->addWidget(sender);

    auto* recipient = new QGroupBox(QStringLiteral("收信方信息"), page);
    recipient->setMinimumHeight(kFirstRow + kRowHeight + 6);
    auto* fallbackCaption = new QLabel(QStringLiteral("当没有联系人时，收信人显示为"), recipient);
    fallbackCaption->move(10, kFirstRow + 3);
    // The two trailing spaces are part of the default, and labelTexts passes them on untrimmed.
    m_fallback = new QLineEdit(QStringLiteral("负责人  "), recipient);
    m_fallback->setFixedWidth(kEditorWidth);
    m_fallback->move(10 + fallbackCaption->sizeHint().width() + LabelGap, kFirstRow);
    layout->addWidget(recipient);
    layout->addSpacing(20);
    layout->addWidget(
        new QLabel(QStringLiteral("单击“打印预览”继续打印向导，单击“取消”放弃打印"), page));
    layout->addStretch();
    layout->addWidget(
        buttonRow(page, {{QStringLiteral("上一步"), [this] { showPage(ResultPage); }},
                         {QStringLiteral("打印预览"), [this] { showPreview(); }},
                         {QStringLiteral("取 消"), [this] { close(); }}}));
    return page;
}

// Loads every list the pages offer and brings the dependent boxes in step. It runs once, from the
// constructor, so later changes to the underlying tables don't show in an open wizard.
void TToolsPrintLabelForm::FillConditionLists()
{
    m_data.openLists();
    // Kept as a copy so that suiComboBox8Change can filter the cities in memory at each change of
    // province.
    m_areaCopy = m_data.areaRows();
    const auto fill = [](QComboBox* combo, const QStringList& items, bool emptyItem) {
        // Clearing and adding items changes the current index; without the blocker the country box
        // would run its change handler in the middle of the fill.
        const QSignalBlocker block(combo);
        combo->clear();
        combo->addItems(items);
        // The blank last item lets the user take back a choice in a box that can't be edited.
        // Index -1 then starts the box with nothing chosen, which reads as empty text.
        if (emptyItem)
            combo->addItem(QString());
        combo->setCurrentIndex(-1);
    };
    for (int i = 0; i < Rules::LookupCount; ++i) {
        const QString table = Rules::lookupTable(Rules::Lookup(i));
        // Drops the first five characters of the table name and puts the new prefix in front,
        // while the field keeps the full name: a table called Base_Kind would give pmx_Kind and
        // Base_Kind_Name.
        fill(m_lookups[i], m_data.names(QStringLiteral("pmx_") + table.mid(5), table + QStringLiteral("_Name")),
             true);
    }
    fill(m_country, m_data.countries(), true);
    const QStringList users =
        m_data.names(QStringLiteral("pmx_User_Sale_Man"), QStringLiteral("User_Sale_Man_Name"));
    fill(m_sender, users, true);
    // The owner list is cleared by deleting its text.
    fill(m_owner, users, false);
    m_owner->setEditText(QString());
    // The fill above was silent, so the province and city boxes are brought in step by a direct
    // call.
    suiComboBox7Change();
    m_welcome->setText(QStringLiteral("欢迎使用") + m_client->ProgramTitle() +
                       QStringLiteral("信封标签打印"));
    const QStringList company = m_data.companyTexts();
    // value(i) yields an empty text past the end, so a shorter list leaves the remaining boxes
    // blank.
    for (int i = 0; i < m_company.size(); ++i)
        m_company[i]->setText(company.value(i));
}

// Refills the provinces for the chosen country and then the cities. The first province is selected
// at once, so choosing a country also sets a province condition; with no country the province box
// is left empty.
void TToolsPrintLabelForm::suiComboBox7Change()
{
    {
        // Adding the first item would select it and run suiComboBox8Change on a half-built list.
        // The inner block ends the silence before the one explicit call below.
        const QSignalBlocker block(m_province);
        m_province->clear();
        m_city->clear();
        const QString country = m_country->currentText();
        const QStringList provinces = country.isEmpty() ? QStringList() : m_data.provinces(country);
        m_province->addItems(provinces);
        m_province->setCurrentIndex(provinces.isEmpty() ? -1 : 0);
    }
    suiComboBox8Change();
}

// Rebuilds the cities from the copied area rows that pass the filter for the current country and
// province. Both texts may be empty, and the filter decides what that means.
void TToolsPrintLabelForm::suiComboBox8Change()
{
    m_city->clear();
    const QString country = m_country->currentText();
    const QString province = m_province->currentText();
    for (const LabelCustomers::AreaRow& row : m_areaCopy) {
        if (Rules::AreaCopyFilter(country, province, row.country, row.province))
            m_city->addItem(row.city);
    }
    // Adding to an empty box selects its first item; resetting the index keeps the city out of the
    // conditions until the user picks one.
    m_city->setCurrentIndex(-1);
}

void TToolsPrintLabelForm::FormShow()
{
    TT_MDIForm::FormShow();
    // Arranged once only, at the first show. A caller can still change LabelGap and GroupGap
    // before that and have them used here; the owner and fallback boxes were already placed with
    // the defaults.
    if (!m_arranged) {
        m_arranged = true;
        ArrangeCaptions();
    }
}

// Works strictly from left to right, since every position is derived from the control before it.
// Captions must get their text's size first, because both the alignment and the editors' positions
// depend on their widths.
void TToolsPrintLabelForm::ArrangeCaptions()
{
    for (auto& column : m_conditionColumns) {
        for (Pair& pair : column)
            pair.caption->adjustSize();
    }
    for (DateRow& row : m_dateRows) {
        for (QWidget* w : {static_cast<QWidget*>(row.caption), static_cast<QWidget*>(row.from_),
                           static_cast<QWidget*>(row.to_), static_cast<QWidget*>(row.all)})
            w->adjustSize();
    }
    // First caption column: the three groups' first captions and the date captions.
    QList<QWidget*> captions;
    // The groups are stacked in one layout and share a left edge, so captions in different boxes
    // can be aligned by their own x values. Aligning them together gives the editors of all three
    // groups a common start.
    for (const Pair& pair : m_conditionColumns.value(0))
        captions << pair.caption;
    for (const DateRow& row : m_dateRows)
        captions << row.caption;
    kestrel::AlignControlsRight(captions);
    for (int column = 0; column < m_conditionColumns.size(); ++column) {
        if (column > 0) {
            QList<QWidget*> group;
            for (int i = 0; i < m_conditionColumns[column].size(); ++i) {
                Pair& pair = m_conditionColumns[column][i];
                // Row i is measured from entry i of the column to its left, so that column must
                // hold at least as many pairs. An editor at 100, 130 wide, puts the caption at 100
                // + 130 + 20 = 250 before the alignment.
                placeRightOf(pair.caption, m_conditionColumns[column - 1][i].editor, GroupGap);
                group << pair.caption;
            }
            kestrel::AlignControlsRight(group);
        }
        // Done after the alignment, which may have moved the captions, and before the next column,
        // which starts from these editors.
        for (Pair& pair : m_conditionColumns[column])
            placeRightOf(pair.editor, pair.caption, LabelGap);
    }
    // Each control is the anchor of the next one, so these five moves can't be reordered.
    for (DateRow& row : m_dateRows) {
        placeRightOf(row.from_, row.caption, GroupGap);
        placeRightOf(row.from, row.from_, LabelGap);
        placeRightOf(row.to_, row.from, LabelGap);
        placeRightOf(row.to, row.to_, LabelGap);
        placeRightOf(row.all, row.to, GroupGap);
    }
    QList<QWidget*> senderCaptions;
    for (QLabel* caption : m_companyCaptions) {
        caption->adjustSize();
        senderCaptions << caption;
    }
    m_senderCaption->adjustSize();
    senderCaptions << m_senderCaption;
    kestrel::AlignControlsRight(senderCaptions);
    // Captions and boxes were appended in the same loop, so equal indexes belong together.
    for (int i = 0; i < m_company.size(); ++i)
        placeRightOf(m_company[i], m_companyCaptions[i], LabelGap);
    placeRightOf(m_sender, m_senderCaption, LabelGap);
}

// Finds only editors registered through addPair. The date, owner and envelope editors are not in
// these columns and give null.
QLabel* TToolsPrintLabelForm::captionOf(QWidget* editor) const
{
    for (const auto& column : m_conditionColumns) {
        for (const Pair& pair : column) {
            if (pair.editor == editor)
                return pair.caption;
        }
    }
    return nullptr;
}

Rules::Conditions TToolsPrintLabelForm::conditions() const
{
    Rules::Conditions c;
    for (int i = 0; i < Rules::TextBoxCount; ++i)
        c.texts[i] = m_texts[i]->text();
    for (int i = 0; i < Rules::LookupCount; ++i)
        c.lookups[i] = m_lookups[i]->currentText();
    c.country = m_country->currentText();
    c.province = m_province->currentText();
    c.city = m_city->currentText();
    for (int i = 0; i < Rules::DateRowCount; ++i) {
        const DateRow& row = m_dateRows[i];
        // A cleared edit becomes an empty text, and a set date is written in the edit's own
        // format. The texts are passed on even when the row's "all" box is ticked, next to that
        // flag.
        const auto text = [](const TLQDateEdit* edit) {
            return edit->isCleared() ? QString()
                                     : edit->date().toString(QLatin1String(TLQDateEdit::EditFormat));
        };
        c.dates[i] = {row.all->isChecked(), text(row.from), text(row.to)};
    }
    c.owner = m_owner->currentText();
    return c;
}

void TToolsPrintLabelForm::QueryCustomers()
{
    // A failing query leaves the page as it is; the application shows the error.
    m_data.QueryCustomers(conditions());
    // Read after the query so that the count belongs to the new rows; the page changes last.
    ShowRecordCount(m_data.customers()->recordCount());
    showPage(ResultPage);
}

// Takes the texts as they stand in the boxes, untrimmed. It relies on envelopePage having created
// all three company boxes, because value() on a shorter list would return a null pointer.
TLabelReport::Texts TToolsPrintLabelForm::labelTexts() const
{
    TLabelReport::Texts texts;
    texts.fallbackRecipient = m_fallback->text();
    texts.companyName = m_company.value(0)->text();
    texts.companyAddress = m_company.value(1)->text();
    texts.sender = m_sender->currentText();
    texts.companyPostCode = m_company.value(2)->text();
    return texts;
}

void TToolsPrintLabelForm::showPreview()
{
    if (kestrel::FormExists(QStringLiteral("PrintPreview")))
        return;
    WaitCursor wait;
    // The preview keeps only a pointer to this local report. Being declared before the preview, it
    // is destroyed after it, and exec() holds the function open while the window is in use.
    TLabelReport report;
    report.rows = m_data.labelRows();
    report.texts = labelTexts();
    // A set runner replaces the window altogether. It receives a reference that is valid only
    // during the call, so it must copy whatever it wants to keep.
    if (m_previewRunner) {
        wait.restore();
        m_previewRunner(report);
        return;
    }
    TPrintPreview::programTitle = m_client->ProgramTitle();
    TPrintPreview preview(this);
    // The report has to be set before the first page is asked for, because a page number outside
    // the report changes nothing.
    preview.setReport(&report);
    preview.FirstPage();
    // Ready: the preview draws its pages with its own busy state.
    wait.restore();
    preview.exec();
}
