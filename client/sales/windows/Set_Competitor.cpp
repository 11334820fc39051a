/*
 * Builds and runs the editor for one row of the competitor list. The constructor lays out three
 * pages and records the combo boxes and date boxes with their field names; the first FormShow then
 * appends or edits a row, loads the text and region boxes from it and binds the others to it.
 * CheckData takes the name and e-mail from the boxes but the choices from the row, because text
 * reaches the row only in SaveData. Opening, saving and undoing the row go through CompetitorData.
 */
#include "Set_Competitor.h"

#include "ClientDialogs.h"
#include "CompetitorData.h"
#include "CompetitorRules.h"
#include "CustomCaptions.h"
#include "DM_Client.h"
#include "DM_Goods.h"
#include "LQComboBox.h"
#include "LQDateEdit.h"

#include <DataSet.h>
#include <HomePageLink.h>

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using kestrel::DataSet;

namespace {
const QString kHomePage = QStringLiteral("Competitor_HomePage");
// The position decides the field: entry 0 belongs to Competitor_Force1 and entry 6 to
// Competitor_Force7. Reordering the names would put other captions on flags already stored.
const char* const kRegions[7] = {"华中", "华南", "华北", "华东", "西南", "西北", "东北"};
} // namespace

TSet_CompetitorForm::TSet_CompetitorForm(CompetitorData& data, QWidget* parent)
    : TT_SetForm(parent), m_data(data), m_access(data.competitors())
{
    setObjectName(QStringLiteral("Set_CompetitorForm"));
    setWindowTitle(QStringLiteral("设置竞争对手"));
    auto* layout = new QVBoxLayout(contentPanel());
    // The page builders use m_pages as parent, so the tab widget has to exist before the first of
    // them runs.
    m_pages = new QTabWidget(contentPanel());
    layout->addWidget(m_pages);
    m_pages->addTab(basicPage(), QStringLiteral("基本信息"));
    m_pages->addTab(detailPage(), QStringLiteral("详细信息"));
    m_pages->addTab(customPage(), QStringLiteral("自定义信息"));
}

QString TSet_CompetitorForm::tableCaption(const QString& table) const
{
    return CustomCaptions::caption(m_data.client().CustomTableName(), table, table);
}

TLQComboBox* TSet_CompetitorForm::addChoice(QFormLayout* form, const QString& table,
                                            const QString& field, const QString& lookupName,
                                            const QString& display)
{
    auto* combo = new TLQComboBox(form->parentWidget());
    combo->setMinimumWidth(180);
    form->addRow(tableCaption(table) + QStringLiteral("："), combo);
    // The box is only recorded here. Binding needs an open row, which does not exist before
    // FormShow.
    m_lookups.append({combo, field, lookupName, display});
    return combo;
}

TLQDateEdit* TSet_CompetitorForm::addDate(QFormLayout* form, const QString& field)
{
    auto* edit = new TLQDateEdit(form->parentWidget());
    form->addRow(m_data.client().fieldCaption(field) + QStringLiteral("："), edit);
    // Kept for FormShow, which binds the box to this field after the row has been opened.
    m_dates.append({field, edit});
    return edit;
}

QWidget* TSet_CompetitorForm::basicPage()
{
    auto* page = new QWidget(m_pages);
    auto* form = new QFormLayout(page);
    form->setHorizontalSpacing(LabelGap);
    TDM_ClientForm& client = m_data.client();
    auto label = [&client](const QString& f) {
        return client.fieldCaption(f) + QStringLiteral("：");
    };
    // The name box with the similar-name search below it.
    Fields.add(form, QStringLiteral("Competitor_Name"), label(QStringLiteral("Competitor_Name")))
        ->setMinimumWidth(260);
    auto* similar = new QToolButton(page);
    similar->setObjectName(QStringLiteral("SpeedButton1"));
    similar->setText(QStringLiteral("..."));
    similar->setToolTip(QStringLiteral("查询相似") + tableCaption(QStringLiteral("Competitor")));
    form->addRow(QString(), similar);
    // The click handler works on the text typed so far, so a similar name can be looked up before
    // anything is stored.
    connect(similar, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    addChoice(form, QStringLiteral("Competitor_Level"), QStringLiteral("Competitor_Level_ID"),
              QStringLiteral("pmx_Competitor_Level"), QStringLiteral("Competitor_Level_Name"));
    addChoice(form, QStringLiteral("Competitor_Kind"), QStringLiteral("Competitor_Kind_ID"),
              QStringLiteral("pmx_Competitor_Kind"), QStringLiteral("Competitor_Kind_Name"));
    addChoice(form, QStringLiteral("Competitor_Celebrity"),
              QStringLiteral("Competitor_Celebrity_ID"), QStringLiteral("pmx_Competitor_Celebrity"),
              QStringLiteral("Competitor_Celebrity_Name"));
    for (const char* field : {"Competitor_MainProduct", "Competitor_Phone", "Competitor_Fax",
                              "Competitor_Email", "Competitor_HomePage", "Competitor_Address",
                              "Competitor_PostCode", "Competitor_Corporation"})
        Fields.add(form, QString::fromLatin1(field), label(QString::fromLatin1(field)));
    // The loop above must already have added the home page field, because this line and
    // homePageBox both look its editor up in Fields.
    QWidget* home = Fields.editor(kHomePage);
    home->setObjectName(QStringLiteral("suiDBEdit6"));
    HomePageLink::attach(homePageBox());
    return page;
}

QWidget* TSet_CompetitorForm::detailPage()
{
    auto* page = new QWidget(m_pages);
    auto* form = new QFormLayout(page);
    form->setHorizontalSpacing(LabelGap);
    TDM_ClientForm& client = m_data.client();
    addChoice(form, QStringLiteral("Base_Cust_Region"), QStringLiteral("Base_Cust_Region_ID"),
              QStringLiteral("pmx_Cust_Region"), QStringLiteral("Base_Cust_Region_Name"));
    // Both are plain text boxes on the page; SaveData turns their text into a number or null.
    for (const char* field : {"Competitor_RegisterFund", "Competitor_Number"})
        Fields.add(form, QString::fromLatin1(field),
                   client.fieldCaption(QString::fromLatin1(field)) + QStringLiteral("："));
    addDate(form, QStringLiteral("Competitor_RegisterDate"));
    auto* group = new QGroupBox(QStringLiteral("主要势力范围"), page);
    auto* grid = new QGridLayout(group);
    for (int i = 0; i < 7; ++i) {
        auto* box = new QCheckBox(QString::fromUtf8(kRegions[i]), group);
        // Four boxes to a row: i = 3 ends the first row at column 3, and i = 5 lands in row 1,
        // column 1.
        grid->addWidget(box, i / 4, i % 4);
        // Appending in the order of kRegions makes the list index the field number less one, which
        // FormShow and SaveData count on.
        m_force.append(box);
    }
    form->addRow(group);
    Fields.add(form, QStringLiteral("Competitor_Memo"),
               client.fieldCaption(QStringLiteral("Competitor_Memo")) + QStringLiteral("："), true);
    return page;
}

QWidget* TSet_CompetitorForm::customPage()
{
    auto* page = new QWidget(m_pages);
    auto* form = new QFormLayout(page);
    form->setHorizontalSpacing(LabelGap);
    TDM_ClientForm& client = m_data.client();
    for (const char* field : {"Competitor_TextCustom1", "Competitor_TextCustom2"})
        Fields.add(form, QString::fromLatin1(field),
                   client.fieldCaption(QString::fromLatin1(field)) + QStringLiteral("："));
    addDate(form, QStringLiteral("Competitor_DateCustom1"));
    addDate(form, QStringLiteral("Competitor_DateCustom2"));
    addChoice(form, QStringLiteral("Competitor_SelectCustom1"),
              QStringLiteral("Competitor_SelectCustom1_ID"),
              QStringLiteral("pmx_Competitor_SelectCustom1"),
              QStringLiteral("Competitor_SelectCustom1_Name"));
    addChoice(form, QStringLiteral("Competitor_SelectCustom2"),
              QStringLiteral("Competitor_SelectCustom2_ID"),
              QStringLiteral("pmx_Competitor_SelectCustom2"),
              QStringLiteral("Competitor_SelectCustom2_Name"));
    return page;
}

QLineEdit* TSet_CompetitorForm::homePageBox() const
{
    // The cast gives null if the editor kept for this field is not a QLineEdit.
    return qobject_cast<QLineEdit*>(Fields.editor(kHomePage));
}

// Finds a combo box by the row field it was added with, such as Competitor_Level_ID, not by the
// table name. A field without a combo box gives null, so callers have to expect that.
TLQComboBox* TSet_CompetitorForm::choice(const QString& field) const
{
    for (const Lookup& lookup : m_lookups) {
        if (lookup.field == field)
            return lookup.choice;
    }
    return nullptr;
}

// Searches the boxes recorded by addDate and gives null for a field that has none.
TLQDateEdit* TSet_CompetitorForm::dateEdit(const QString& field) const
{
    for (const auto& [name, edit] : m_dates) {
        if (name == field)
            return edit;
    }
    return nullptr;
}

void TSet_CompetitorForm::FormShow()
{
    TT_SetForm::FormShow();
    // A repeated show stops here. Without the guard it would append a second row or load stored
    // values over text the user has typed.
    if (m_started)
        return;
    m_started = true;
    m_pages->setCurrentIndex(0);
    DataSet* list = m_data.competitors();
    const QString caption = tableCaption(QStringLiteral("Competitor"));
    // The row is opened before anything is loaded or bound, since all the steps below work on the
    // current row of the list. Any action code other than ActionNew counts as an edit.
    if (ActionCode == SetFormProtocol::ActionNew) {
        m_data.appendCompetitor();
        setWindowTitle(QStringLiteral("新增") + caption);
    } else {
        m_data.editCompetitor();
        setWindowTitle(QStringLiteral("编辑") + caption);
    }
    Fields.load(*list);
    // Box 0 reads Competitor_Force1 and box 6 reads Competitor_Force7; any value other than 0
    // ticks the box.
    for (int i = 0; i < m_force.size(); ++i)
        m_force[i]->setChecked(
            list->value(QStringLiteral("Competitor_Force%1").arg(i + 1)).toInt() != 0);
    for (const auto& [field, edit] : m_dates)
        edit->BindField(&m_access, field, true);
    // The combo boxes are bound to the same row that CheckData later reads, which is how a choice
    // made on the page becomes visible to the check.
    for (const Lookup& lookup : m_lookups)
        lookup.choice->BindLookup(list, m_data.lookup(lookup.lookupName), lookup.field,
                                  lookup.field, lookup.display);
}

// Shows the report of the name search and changes nothing in the row or the boxes, so it can be
// used at any point while editing.
void TSet_CompetitorForm::SpeedButton1Click()
{
    const QString report = m_data.client().FindSimilarNames(
        Fields.text(QStringLiteral("Competitor_Name")), QStringLiteral("Competitor"),
        QStringLiteral("Competitor_Name"));
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("查询结果"), report, QMessageBox::Ok, this);
    box.exec();
}

bool TSet_CompetitorForm::CheckData()
{
    const DataSet* list = m_data.competitors();
    CompetitorRules::CompetitorInput input;
    input.name = Fields.text(QStringLiteral("Competitor_Name"));
    // The three choices are judged by the ID in the row: an empty ID means nothing was chosen. The
    // name and e-mail must come from the boxes instead, as the row still holds their old text at
    // this point.
    input.levelChosen = !list->text(u"Competitor_Level_ID").isEmpty();
    input.kindChosen = !list->text(u"Competitor_Kind_ID").isEmpty();
    input.celebrityChosen = !list->text(u"Competitor_Celebrity_ID").isEmpty();
    input.email = Fields.text(QStringLiteral("Competitor_Email")).trimmed();
    // The rules get captions and the search for equal names as callbacks, so they need no access
    // to the form or the data themselves.
    const QString problem = CompetitorRules::checkCompetitor(
        input, [this](const QString& f) { return m_data.client().fieldCaption(f); },
        [this](const QString& t) { return tableCaption(t); },
        [this](const QString& n) { return m_data.sameCompetitorNames(n); });
    // An empty text means that no rule was broken; otherwise the text is the message for the user.
    if (problem.isEmpty())
        return true;
    ClientDialogs::MessageDialog(problem);
    return false;
}

void TSet_CompetitorForm::SaveData()
{
    DataSet* list = m_data.competitors();
    // Has to come before the first write to the row, because everything below sets values in it.
    TDM_GoodsForm::editAgain(list);
    // Runs before the two loops, so that the number fields end with the converted values set below
    // and not with raw text.
    Fields.store(*list);
    for (const char* field : {"Competitor_RegisterFund", "Competitor_Number"}) {
        const QString text = Fields.text(QString::fromLatin1(field)).trimmed();
        // A blank box is stored as null and not as 0, which keeps an unknown amount apart from a
        // real zero. Typing " 12.5 " stores 12.5.
        if (text.isEmpty())
            list->setNull(QString::fromLatin1(field));
        else
            list->setValue(QString::fromLatin1(field), text.toDouble());
    }
    for (int i = 0; i < m_force.size(); ++i)
        list->setValue(QStringLiteral("Competitor_Force%1").arg(i + 1),
                       m_force[i]->isChecked() ? 1 : 0);
    // The row is posted first, so that saveCompetitor works on a finished record. The flag passed
    // to it tells a new competitor from an edited one.
    list->post();
    m_data.saveCompetitor(ActionCode == SetFormProtocol::ActionNew);
    // Set last, so it stays false if the dialog is cancelled or the steps above do not finish.
    Saved = true;
}

// An appended row, or values from bound editors, may already be in the data set when the user
// gives up. The undo therefore goes to CompetitorData, which also opened the row.
void TSet_CompetitorForm::CancelData()
{
    m_data.cancelCompetitor();
}
