/*
 * Runs the editor for one agent of a competitor, including its area and the brands it carries. The
 * area boxes form a cascade: the country refills the provinces, the province refills the cities
 * from the filtered m_areas, and the city copies the matching area into the row. rowLoaded plays
 * this cascade once for the default or stored area and then binds the lookups. Brands are added
 * and deleted in their data set straight away, while text boxes reach the row only in SaveData.
 * CompetitorData does the final saving or undoing.
 */
#include "Set_Competitor_Agent.h"

#include "ClientDialogs.h"
#include "CompetitorData.h"
#include "CompetitorRules.h"
#include "DM_Client.h"
#include "DM_Goods.h"
#include "LQComboBox.h"
#include "LQDBGrid.h"
#include "SelectGoods.h"

#include <ComboFill.h>
#include <ComboHelpers.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QMenu>
#include <QTabWidget>
#include <QVBoxLayout>

using kestrel::DataSet;
using kestrel::RecordRef;

namespace {
// Compared with the entries of the country box and of five lookups to preselect a value for a new
// agent, so it has to match the text in those lists.
const QString kUndecided = QStringLiteral("未确定");
const QString kCountry = QStringLiteral("Base_Cust_Area_Country");
const QString kProvince = QStringLiteral("Base_Cust_Area_Province");
const QString kCity = QStringLiteral("Base_Cust_Area_City");

void fillFrom(QComboBox* box, const DataSet& dataSet, const QString& field)
{
    kestrel::FillComboFromDataSet(&dataSet, box, field, {}, -1);
}
} // namespace

TSet_Competitor_AgentForm::TSet_Competitor_AgentForm(CompetitorData& data, QWidget* parent)
    : TCompetitorDetailForm(data, 2, parent)
{
    setObjectName(QStringLiteral("Set_Competitor_AgentForm"));
    setWindowTitle(QStringLiteral("设置代理"));
    auto* layout = new QVBoxLayout(contentPanel());
    m_pages = new QTabWidget(contentPanel());
    layout->addWidget(m_pages);
    m_pages->addTab(basicPage(), QStringLiteral("基本信息"));
    m_pages->addTab(detailPage(), QStringLiteral("详细信息"));
    m_pages->addTab(brandPage(), QStringLiteral("代理品牌"));
    m_general =
        new QCheckBox(fieldCaption(QStringLiteral("Competitor_Agent_Ismain")), contentPanel());
    layout->addWidget(m_general);
    // The area boxes are created in detailPage, so these connections have to follow the building
    // of the pages.
    connect(m_country, &QComboBox::currentTextChanged, this, [this] { suiComboBox1Change(); });
    connect(m_province, &QComboBox::currentTextChanged, this, [this] { suiComboBox2Change(); });
    connect(m_city, &QComboBox::currentTextChanged, this, [this] { suiComboBox3Change(); });
}

QWidget* TSet_Competitor_AgentForm::basicPage()
{
    auto* page = new QWidget(m_pages);
    auto* form = new QFormLayout(page);
    form->setHorizontalSpacing(LabelGap);
    for (const char* field :
         {"Competitor_Agent_Name", "Competitor_Agent_PostCode", "Competitor_Agent_Phone",
          "Competitor_Agent_Fax", "Competitor_Agent_EMail", "Competitor_Agent_Address",
          "Competitor_Agent_Corporation", "Competitor_Agent_HomePage",
          "Competitor_Agent_RegisterFund"})
        Fields.add(form, QString::fromLatin1(field), label(QString::fromLatin1(field)))
            ->setMinimumWidth(260);
    return page;
}

QWidget* TSet_Competitor_AgentForm::detailPage()
{
    auto* page = new QWidget(m_pages);
    auto* form = new QFormLayout(page);
    form->setHorizontalSpacing(LabelGap);
    for (const char* field :
         {"Competitor_Agent_Number", "Competitor_Agent_SalesNumber", "Competitor_Agent_Saleroom"})
        Fields.add(form, QString::fromLatin1(field), label(QString::fromLatin1(field)));
    addLookup(form, QStringLiteral("Competitor_Kind"), QStringLiteral("Competitor_Kind_ID"),
              QStringLiteral("pmx_Competitor_Kind"), QStringLiteral("Competitor_Kind_Name"));
    addLookup(form, QStringLiteral("Competitor_Agent_Ability"),
              QStringLiteral("Competitor_Agent_Ability_ID"),
              QStringLiteral("pmx_Competitor_Agent_Ability"),
              QStringLiteral("Competitor_Agent_Ability_Name"));
    // These two field names have no underscore before ID and Name, unlike their neighbours.
    // rowLoaded and CheckData rely on the same spelling.
    addLookup(form, QStringLiteral("Competitor_Agent_Experience"),
              QStringLiteral("Competitor_Agent_ExperienceID"),
              QStringLiteral("pmx_Competitor_Agent_Experience"),
              QStringLiteral("Competitor_Agent_ExperienceName"));
    addLookup(form, QStringLiteral("Base_Cust_Region"), QStringLiteral("Base_Cust_Region_ID"),
              QStringLiteral("pmx_Cust_Region"), QStringLiteral("Base_Cust_Region_Name"));
    addLookup(form, QStringLiteral("Competitor_Force"), QStringLiteral("Competitor_Force_ID"),
              QStringLiteral("pmx_Competitor_Force"), QStringLiteral("Competitor_Force_Name"));
    // These boxes are not bound to the row as the lookups are; the three suiComboBox handlers
    // carry the area into ListData.
    m_country = new QComboBox(page);
    m_province = new QComboBox(page);
    m_city = new QComboBox(page);
    for (auto [box, field] : {std::pair{m_country, kCountry}, std::pair{m_province, kProvince},
                              std::pair{m_city, kCity}}) {
        box->setMinimumWidth(160);
        form->addRow(label(field), box);
    }
    Fields.add(form, QStringLiteral("Competitor_Agent_Memo"),
               label(QStringLiteral("Competitor_Agent_Memo")), true);
    return page;
}

QWidget* TSet_Competitor_AgentForm::brandPage()
{
    auto* page = new QWidget(m_pages);
    auto* layout = new QVBoxLayout(page);
    m_brands = new TLQDBGrid(page);
    // The grid only displays brands; changes to the list go through the context menu.
    m_brands->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_brands->setColumns({{"Competitor_Product_Name", "产品名称", 120},
                          {"Product_Type_Name", "产品类别", 90},
                          {"Competitor_Product_Quote", "产品报价", 70},
                          {"Competitor_Product_Unit", "计量单位", 60},
                          {"Competitor_Product_IsMain", "是否为主要竞争产品", 110},
                          {"Competitor_Product_Pred", "优势", 120},
                          {"Competitor_Product_Inferior", "劣势", 120}});
    m_brands->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_brands);
    m_brandMenu = new QMenu(this);
    m_brandMenu->addAction(QStringLiteral("添加"), this, [this] { N1Click(); });
    m_brandMenu->addAction(QStringLiteral("删除"), this, [this] { N2Click(); });
    connect(m_brands, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // An item view reports the click in viewport coordinates, so the viewport and not the grid
        // has to map it to the screen.
        m_brandMenu->popup(m_brands->viewport()->mapToGlobal(at));
    });
    return page;
}

QString TSet_Competitor_AgentForm::agentId() const
{
    return ListData->text(u"Competitor_Agent_ID");
}

void TSet_Competitor_AgentForm::selectText(QComboBox* box, const QString& text)
{
    kestrel::SelectComboItem(text, box);
}

void TSet_Competitor_AgentForm::rowLoaded()
{
    m_pages->setCurrentIndex(0);
    const bool isNew = ActionCode == SetFormProtocol::ActionNew;
    // The stored area is read before the cascade starts, because suiComboBox2Change sets the city
    // and the area ID in the row to null. Read later, there would be no city left to select.
    const QString country = ListData->text(kCountry);
    const QString province = ListData->text(kProvince);
    const QString city = ListData->text(kCity);
    const DataSet* countries = m_data.customerList(QStringLiteral("pmx_SelectCountry"));
    // The dialog filters its own copy, so narrowing the cities does not disturb the lookup list it
    // came from.
    m_areas.copyFrom(*m_data.lookup(QStringLiteral("pmx_Cust_Area")), false);
    // The filter reads the boxes at the moment it runs, so a changed box takes effect with the
    // next refilter. An empty box matches all rows, since a text always contains the empty text.
    m_areas.setRecordFilter([this](const RecordRef& row) {
        return row.text(kCountry).contains(m_country->currentText()) &&
               row.text(kProvince).contains(m_province->currentText());
    });
    m_areas.setFiltered(true);
    fillFrom(m_country, *countries, kCountry);
    if (isNew) {
        ListData->setValue(u"Competitor_Agent_Ismain", 0);
        selectText(m_country, kUndecided);
        // Called directly because selecting an entry that is already current emits no signal, and
        // the boxes below would then not be filled.
        suiComboBox1Change();
        // The signal is held back while the first city is selected, as the handler is called
        // explicitly on the next step. An empty list gets index -1.
        const QSignalBlocker block(m_city);
        m_city->setCurrentIndex(m_city->count() > 0 ? 0 : -1);
        suiComboBox3Change();
    } else {
        // The order must run from country to city: each handler fills the box below and the
        // country handler picks the first province, so a stored province or city selected earlier
        // would be lost. The last call writes back the area that the province handler cleared.
        selectText(m_country, country);
        suiComboBox1Change();
        selectText(m_province, province);
        suiComboBox2Change();
        selectText(m_city, city);
        suiComboBox3Change();
    }
    m_general->setChecked(ListData->value(u"Competitor_Agent_Ismain").toInt() != 0);
    m_data.openAgentBrands(agentId());
    m_brands->setDataSet(m_data.agentBrands());
    // Comes before the defaults below, so that the combo boxes already have their lists and row
    // when an entry is searched and selected.
    bindLookups();
    if (isNew) {
        for (const char* field :
             {"Competitor_Kind_ID", "Competitor_Agent_Ability_ID", "Competitor_Agent_ExperienceID",
              "Base_Cust_Region_ID", "Competitor_Force_ID"}) {
            // The field names above must be among those given to addLookup in detailPage, since
            // the result is used directly.
            TLQComboBox* choice = lookupChoice(QString::fromLatin1(field));
            const int index = choice->findText(kUndecided);
            // A list without the undecided entry keeps its present selection.
            if (index >= 0)
                choice->setCurrentIndex(index);
        }
    }
}

void TSet_Competitor_AgentForm::suiComboBox1Change()
{
    {
        // Clearing a box changes its text and would start the handlers of the lower boxes while
        // the lists are half emptied.
        const QSignalBlocker province(m_province);
        const QSignalBlocker city(m_city);
        m_province->clear();
        m_city->clear();
    }
    const DataSet* provinces = m_data.customerList(QStringLiteral("pmx_SelectProvince"), kCountry,
                                                   m_country->currentText());
    fillFrom(m_province, *provinces, kProvince);
    {
        // Selects the first province, or none if the country has no provinces, without a signal;
        // the call after this block continues the cascade.
        const QSignalBlocker block(m_province);
        m_province->setCurrentIndex(m_province->count() > 0 ? 0 : -1);
    }
    suiComboBox2Change();
}

void TSet_Competitor_AgentForm::suiComboBox2Change()
{
    // The refilter must precede the fill, since the cities are taken from the rows of m_areas that
    // match the current country and province.
    m_areas.refilter();
    fillFrom(m_city, m_areas, kCity);
    // The old city no longer belongs to the new province, so it and its area ID are removed from
    // the row until suiComboBox3Change finds a match. The state test lets the handler run while no
    // row is open.
    if (ListData->state() != DataSet::State::Inactive) {
        ListData->setNull(u"Base_Cust_Area_ID");
        ListData->setNull(kCity);
    }
}

void TSet_Competitor_AgentForm::suiComboBox3Change()
{
    const QString city = m_city->currentText();
    // An empty or unknown city leaves the row untouched. A successful locate also moves m_areas to
    // the area whose values are copied next.
    if (city.isEmpty() || !m_areas.locate(kCity, city))
        return;
    // All four values come from one area row, which keeps the ID and the three names in agreement.
    for (const QString& field : {QStringLiteral("Base_Cust_Area_ID"), kCountry, kProvince, kCity})
        ListData->setValue(field, m_areas.value(field));
}

void TSet_Competitor_AgentForm::N1Click()
{
    DataSet* products = m_data.tabList(0);
    m_data.client().OpenDataSetForUser(*products, true);
    // This competitor's products only.
    DataSet copy;
    // Rows are deleted below, so this works on a copy and leaves the product list itself whole.
    copy.copyFrom(*products, false);
    // Filtering is switched off so that the loop sees all rows, including those a filter would
    // hide from it.
    copy.setFiltered(false);
    copy.setFilter(QString());
    const QString competitor = ListData->text(u"Competitor_ID");
    copy.first();
    // The cursor moves on only after a row that is kept, since a deletion already brings up
    // another row. With competitor IDs 5, 7, 5 and competitor 5, the first row stays, 7 is
    // deleted, the last row stays, and next() then fails and ends the loop.
    while (!copy.isEmpty() && !copy.eof()) {
        if (copy.text(u"Competitor_ID") != competitor)
            copy.deleteRecord();
        else if (!copy.next())
            break;
    }
    TSelectGoodsForm picker(&m_data.client(), this);
    // The picker works on the address of copy, so copy has to live longer than the picker. Its
    // cursor position afterwards tells which product was chosen.
    picker.SourceData = &copy;
    picker.ItemKind = 1;
    picker.ActionCode = 0;
    picker.exec();
    if (picker.Picked)
        m_data.addAgentBrand(agentId(), copy.currentRecord());
}

void TSet_Competitor_AgentForm::N2Click()
{
    DataSet* brands = m_data.agentBrands();
    // With no open list or no brands there is no current row to delete, and the menu entry does
    // nothing.
    if (brands->isActive() && !brands->isEmpty())
        brands->deleteRecord();
}

bool TSet_Competitor_AgentForm::CheckData()
{
    CompetitorRules::AgentInput input;
    input.name = Fields.text(QStringLiteral("Competitor_Agent_Name"));
    input.kindChosen = !ListData->text(u"Competitor_Kind_ID").isEmpty();
    input.abilityChosen = !ListData->text(u"Competitor_Agent_Ability_ID").isEmpty();
    input.experienceChosen = !ListData->text(u"Competitor_Agent_ExperienceID").isEmpty();
    input.regionChosen = !ListData->text(u"Base_Cust_Region_ID").isEmpty();
    // Text in the city box is not enough: the row has a city only after suiComboBox3Change found
    // it in m_areas.
    input.cityChosen = !ListData->text(kCity).isEmpty();
    input.email = Fields.text(QStringLiteral("Competitor_Agent_EMail")).trimmed();
    const QString problem = CompetitorRules::checkAgent(
        input, [this](const QString& f) { return fieldCaption(f); },
        [this](const QString& t) { return tableCaption(t); },
        [this](const QString& n) {
            // The 2 is the same number the constructor passes to the base class, so both must
            // change together.
            return m_data.sameNamesInCompetitor(2, QStringLiteral("Competitor_Agent_Name"), n);
        });
    if (problem.isEmpty())
        return true;
    ClientDialogs::MessageDialog(problem);
    return false;
}

// Runs after Fields.store, so the values set here are the ones that remain. A blank number box
// becomes null and not 0, while " 500 " becomes 500.
void TSet_Competitor_AgentForm::beforeStore()
{
    for (const char* field : {"Competitor_Agent_RegisterFund", "Competitor_Agent_Number",
                              "Competitor_Agent_SalesNumber", "Competitor_Agent_Saleroom"}) {
        const QString text = Fields.text(QString::fromLatin1(field)).trimmed();
        if (text.isEmpty())
            ListData->setNull(QString::fromLatin1(field));
        else
            ListData->setValue(QString::fromLatin1(field), text.toDouble());
    }
    ListData->setValue(u"Competitor_Agent_Ismain", m_general->isChecked() ? 1 : 0);
}

void TSet_Competitor_AgentForm::SaveData()
{
    TDM_GoodsForm::editAgain(ListData);
    Fields.store(*ListData);
    beforeStore();
    // Posting comes after beforeStore, so that the record is complete when saveAgent takes over.
    ListData->post();
    m_data.saveAgent();
    Saved = true;
}

// By now the row may hold new area or lookup values and the brand list may have changed, so the
// undo is handed to CompetitorData and not done box by box.
void TSet_Competitor_AgentForm::CancelData()
{
    m_data.cancelAgent();
}
