/*
 * Loads, filters, edits and saves competitors with their tab lists, sharing rows and agent brands.
 * The sets belong to the customer module, and this class works mostly through views of them.
 * LoadData() opens the lists and FilterChildLists() narrows the tabs to the current competitor. An
 * edit begins with an append or edit method, changes rows locally, and ends in the matching save,
 * which sends them, or cancel, which discards them. The constructor has to register the sets
 * first, because the views are made from them by name.
 */
#include "CompetitorData.h"

#include "CompetitorRules.h"
#include "DM_Client.h"
#include "DM_Goods.h"
#include "DM_User.h"

#include <DataSet.h>

using kestrel::DataSet;
using kestrel::RecordRef;

namespace {
const QString kCompetitorKey = QStringLiteral("Competitor_ID");
const QString kShareKey = QStringLiteral("Competitor_Sale_Man_List_ID");
const QString kUserKey = QStringLiteral("User_Sale_Man_ID");
const QString kAgentKey = QStringLiteral("Competitor_Agent_ID");
const QString kProductIsMain = QStringLiteral("Competitor_Product_IsMain");

// Fields the agent's brand row copies from the chosen competitor product.
const QStringList kBrandCopies{
    QStringLiteral("Competitor_Product_ID"),    QStringLiteral("Product_Type_Name"),
    QStringLiteral("Competitor_Product_Name"),  QStringLiteral("Competitor_Product_Unit"),
    QStringLiteral("Competitor_Product_Quote"), QStringLiteral("Competitor_Product_IsMain"),
    QStringLiteral("Competitor_Product_Pred"),  QStringLiteral("Competitor_Product_Inferior")};
} // namespace

CompetitorData::CompetitorData(TDM_ClientForm& client) : m_client(client)
{
    // The module's pointer is used at once, so the client must be able to supply DM_CustManageForm
    // when this object is built.
    TDM_UserForm* module = customers();
    DataSet* list = module->addDataSet(QStringLiteral("pmx_Competitor"));
    for (int i = 1; i <= 7; ++i)
        list->setFlagField(QStringLiteral("Competitor_Force%1").arg(i));
    // Must come before the tabList() calls below: view() looks the set up by name and makes the
    // view from what it finds.
    for (int tab = 0; tab < CompetitorRules::TabCount; ++tab)
        module->addDataSet(CompetitorRules::tabDataSet(tab));
    tabList(0)->setFlagField(kProductIsMain);
    tabList(2)->setFlagField(u"Competitor_Agent_Ismain");
    module->addDataSet(QStringLiteral("pmx_Competitor_Sale_Man_List"));
    module->addDataSet(QStringLiteral("pmx_Competitor_Agent_Product"))->setFlagField(kProductIsMain);
    module->addDataSet(QStringLiteral("pmx_Competitor_Product_Unit"));
}

TDM_UserForm* CompetitorData::customers() const
{
    return m_client.module(QStringLiteral("DM_CustManageForm"));
}

// Makes the view on the first request and reuses it afterwards, so repeated calls with one name
// return the same object. made is a reference into m_views; assigning it stores the new view
// there.
DataSet* CompetitorData::view(const QString& name) const
{
    DataSet*& made = m_views[name];
    if (!made)
        made = customers()->dataSet(name)->createView(&m_viewOwner);
    return made;
}

DataSet* CompetitorData::competitors() const
{
    return view(QStringLiteral("pmx_Competitor"));
}

DataSet* CompetitorData::tabList(int tab) const
{
    return view(CompetitorRules::tabDataSet(tab));
}

DataSet* CompetitorData::shareList() const
{
    return view(QStringLiteral("pmx_Competitor_Sale_Man_List"));
}

DataSet* CompetitorData::agentBrands() const
{
    return view(QStringLiteral("pmx_Competitor_Agent_Product"));
}

// Returns the module's own set, not a view as the accessors above do, so whoever else uses that
// set shares it directly.
DataSet* CompetitorData::productUnits() const
{
    return customers()->dataSet(QStringLiteral("pmx_Competitor_Product_Unit"));
}

// Opens a lookup list on first use and returns it as it stands on later calls, so the query is not
// repeated while the set stays open.
DataSet* CompetitorData::lookup(const QString& name)
{
    // The product types are the goods module's.
    TDM_UserForm* owner = name == QLatin1String("pmx_Product_Type")
                              ? m_client.module(QStringLiteral("DM_GoodsForm"))
                              : m_client.baseData();
    DataSet* dataSet = owner->addDataSet(name);
    if (!dataSet->isActive())
        m_client.OpenNamedQuery(*dataSet, name);
    return dataSet;
}

DataSet* CompetitorData::customerList(const QString& name, const QString& condField,
                                      const QVariant& condValue)
{
    DataSet* dataSet = customers()->addDataSet(name);
    // With a condition the set is closed and queried each time, because the rows it holds may
    // belong to another value. Without one, an open set is returned unchanged.
    if (!condField.isEmpty()) {
        dataSet->close();
        m_client.OpenNamedQuery(*dataSet, name, condField, {condValue});
    } else if (!dataSet->isActive()) {
        m_client.OpenNamedQuery(*dataSet, name);
    }
    return dataSet;
}

// Gives an empty string when the list is closed or has no rows. deleteCurrentCompetitor() takes
// that as nothing to delete, and FilterChildLists() passes it on to childFilter().
QString CompetitorData::currentCompetitorId() const
{
    const DataSet* list = competitors();
    return list->isActive() && !list->isEmpty() ? list->text(kCompetitorKey) : QString();
}

// Opens the competitor list for the current user if it is still closed, then the tab lists. It
// sets no child filter, so FilterChildLists() is needed before the tabs show a single competitor's
// rows.
void CompetitorData::LoadData()
{
    DataSet* list = competitors();
    if (!list->isActive())
        m_client.OpenNamedQueryWithParams(*list, QStringLiteral("pmx_Competitor"),
                                          QStringLiteral("@User_Sale_Man_ID"),
                                          {m_client.CurrentUserID});
    for (int tab = 0; tab < CompetitorRules::TabCount; ++tab)
        m_client.OpenDataSetForUser(*tabList(tab), true);
}

void CompetitorData::RefreshData()
{
    m_client.ReopenDataSet(*competitors());
    for (int tab = 0; tab < CompetitorRules::TabCount; ++tab)
        m_client.ReopenDataSet(*tabList(tab));
    // Comes last because the current competitor is settled only once the list has been reopened.
    FilterChildLists();
}

void CompetitorData::FilterChildLists()
{
    const QString filter = CompetitorRules::childFilter(currentCompetitorId());
    for (int tab = 0; tab < CompetitorRules::TabCount; ++tab) {
        DataSet* list = tabList(tab);
        // Controls are off while the filter text and the switch change, so bound grids need not
        // react to each step.
        list->disableControls();
        list->setFilter(filter);
        list->setFiltered(true);
        list->enableControls();
    }
}

void CompetitorData::clearFilters()
{
    for (int tab = 0; tab < CompetitorRules::TabCount; ++tab) {
        DataSet* list = tabList(tab);
        list->setFiltered(false);
        list->setFilter(QString());
    }
}

// Starts a competitor under a new ID with its seven force fields at 0, and prepares one sharing
// row for each user in the lookup list: 3 users give 3 rows. The sharing rows are posted locally,
// while the competitor row is left in edit for the caller to fill. Nothing is sent before
// saveCompetitor(true).
void CompetitorData::appendCompetitor()
{
    DataSet* list = competitors();
    const QString id = TDM_ClientForm::NewGuid();
    list->append();
    list->setValue(kCompetitorKey, id);
    for (int i = 1; i <= 7; ++i)
        list->setValue(QStringLiteral("Competitor_Force%1").arg(i), 0);
    DataSet* shares = shareList();
    // Querying by the fresh ID leaves an open set without the rows of the competitor handled
    // before, ready for the appends below.
    shares->close();
    m_client.OpenNamedQuery(*shares, QStringLiteral("pmx_Competitor_Sale_Man_List"), kCompetitorKey,
                            {id});
    DataSet* users = lookup(QStringLiteral("pmx_User_Sale_Man"));
    const int userColumn = users->indexOf(kUserKey);
    for (int row = 0; row < users->recordCount(); ++row) {
        shares->append();
        shares->setValue(kShareKey, TDM_ClientForm::NewGuid());
        shares->setValue(kCompetitorKey, id);
        shares->setValue(kUserKey, users->valueAt(row, userColumn));
        shares->post();
    }
}

void CompetitorData::editCompetitor()
{
    competitors()->edit();
}

int CompetitorData::sameCompetitorNames(const QString& name)
{
    return m_client.CheckExists(kCompetitorKey, competitors()->text(kCompetitorKey),
                                QStringLiteral("Competitor"), QStringLiteral("Competitor_Name"),
                                {name});
}

// A new competitor goes out together with the sharing rows that appendCompetitor() made; an edited
// one goes alone, since editing leaves the sharing rows untouched. Tables, keys and data sets are
// parallel lists, so their order has to stay the same.
void CompetitorData::saveCompetitor(bool isNew)
{
    if (isNew)
        m_client.SaveUpdates(QStringLiteral("Competitor,Competitor_Sale_Man_List"),
                             QStringLiteral("Competitor_ID,Competitor_Sale_Man_List_ID"),
                             {competitors(), shareList()});
    else
        m_client.SaveUpdates(QStringLiteral("Competitor"), kCompetitorKey, {competitors()});
}

// Drops both sets, because appendCompetitor() changes both.
void CompetitorData::cancelCompetitor()
{
    TDM_GoodsForm::discard(competitors());
    TDM_GoodsForm::discard(shareList());
}

bool CompetitorData::deleteCurrentCompetitor()
{
    DataSet* list = competitors();
    const QString id = currentCompetitorId();
    if (id.isEmpty())
        return false;
    // The server deletes first, in the cascade tables as well as by the same key. If it refuses,
    // the local list has not been touched and needs no undo.
    if (!m_client.DeleteRowsByKey({CompetitorRules::cascadeTables().join(QLatin1Char(','))},
                                  {kCompetitorKey}, {id}))
        return false;
    list->deleteRecord();
    // Merges the local deletion into the base data, so it is not left as a pending change for the
    // next save to send again.
    list->mergeChangeLog();
    // Another competitor, or none, is current now, and the tabs must follow it.
    FilterChildLists();
    return true;
}

QStringList CompetitorData::sharedUserIds(const QString& competitorId)
{
    DataSet* shares = shareList();
    shares->close();
    m_client.OpenNamedQuery(*shares, QStringLiteral("pmx_Competitor_Sale_Man_List"), kCompetitorKey,
                            {competitorId});
    QStringList ids;
    // If the query left the set closed, the column is -1, the loop does not run and the result is
    // empty.
    const int column = shares->isActive() ? shares->indexOf(kUserKey) : -1;
    for (int row = 0; column >= 0 && row < shares->recordCount(); ++row)
        ids.append(shares->textAt(row, column));
    return ids;
}

// Replaces the whole sharing list instead of comparing old and new. With A and B stored and B and
// C wanted, both old rows are deleted and two rows with new IDs are added, so B's row changes its
// ID too. An empty userIds leaves the competitor shared with no one. Deletions and additions go
// out in one SaveUpdates() call.
void CompetitorData::saveShares(const QString& competitorId, const QStringList& userIds)
{
    DataSet* shares = shareList();
    // Loaded anew, so a try after a refused one replaces the stored rows again.
    sharedUserIds(competitorId);
    // Deleting moves the current row, so each round goes back to the first one until the set is
    // empty.
    while (!shares->isEmpty()) {
        shares->first();
        shares->deleteRecord();
    }
    for (const QString& user : userIds) {
        shares->append();
        shares->setValue(kShareKey, TDM_ClientForm::NewGuid());
        shares->setValue(kCompetitorKey, competitorId);
        shares->setValue(kUserKey, user);
        shares->post();
    }
    m_client.SaveUpdates(QStringLiteral("Competitor_Sale_Man_List"), kShareKey, {shares});
}

void CompetitorData::cancelShares()
{
    TDM_GoodsForm::discard(shareList());
}

// Puts a row of the tab into edit. A new row gets its own key and the competitor's ID, which ties
// it to its parent; for an existing row competitorId is not used. The row is not posted here, so
// the caller can still fill in its fields.
void CompetitorData::beginRow(int tab, bool isNew, const QString& competitorId)
{
    DataSet* list = tabList(tab);
    if (!isNew) {
        list->edit();
        return;
    }
    list->append();
    list->setValue(CompetitorRules::tabKey(tab), TDM_ClientForm::NewGuid());
    list->setValue(kCompetitorKey, competitorId);
}

int CompetitorData::sameNamesInCompetitor(int tab, const QString& nameField, const QString& name)
{
    const DataSet* list = tabList(tab);
    const QString key = CompetitorRules::tabKey(tab);
    // lookup: Competitor_*.Competitor_*_ID Competitor_*.Competitor_ID
    //   Competitor_*.Competitor_*_Name
    return m_client.CheckExists(key, list->text(key), CompetitorRules::tabTable(tab),
                                kCompetitorKey + QLatin1Char(',') + nameField,
                                {list->text(kCompetitorKey), name});
}

// Reports success as a bool, which deleteCurrentRow() needs to decide whether to undo;
// saveEditedRow() sends the same set but returns nothing.
bool CompetitorData::saveRow(int tab)
{
    return m_client.ApplyUpdates(CompetitorRules::tabTable(tab), CompetitorRules::tabKey(tab),
                                 {tabList(tab)});
}

void CompetitorData::saveEditedRow(int tab)
{
    m_client.SaveUpdates(CompetitorRules::tabTable(tab), CompetitorRules::tabKey(tab),
                         {tabList(tab)});
}

void CompetitorData::cancelRow(int tab)
{
    TDM_GoodsForm::discard(tabList(tab));
}

// Deletes locally first and then sends the change, the reverse of deleteCurrentCompetitor(). When
// the save fails, cancelRow() discards the pending deletion. An empty list gives false without a
// call to the server.
bool CompetitorData::deleteCurrentRow(int tab)
{
    DataSet* list = tabList(tab);
    if (list->isEmpty())
        return false;
    list->deleteRecord();
    if (saveRow(tab))
        return true;
    cancelRow(tab);
    return false;
}

// Replaces the brand rows with those of one agent. addAgentBrand() searches these rows for
// duplicates, so this has to run first for the same agent.
void CompetitorData::openAgentBrands(const QString& agentId)
{
    DataSet* brands = agentBrands();
    brands->close();
    m_client.OpenNamedQuery(*brands, QStringLiteral("pmx_Competitor_Agent_Product"), kAgentKey,
                            {agentId});
}

bool CompetitorData::addAgentBrand(const QString& agentId, const RecordRef& product)
{
    DataSet* brands = agentBrands();
    const QVariant productId = product.value(u"Competitor_Product_ID");
    // A product the agent already has is refused by its ID before anything is appended, so false
    // means the set is unchanged.
    if (brands->findRow({QStringLiteral("Competitor_Product_ID")}, {productId}) >= 0)
        return false;
    brands->append();
    brands->setValue(u"Competitor_Agent_Product_ID", TDM_ClientForm::NewGuid());
    brands->setValue(kAgentKey, agentId);
    for (const QString& field : kBrandCopies) {
        // Copies a field only if both sets have it, so a column lacking on either side is skipped.
        if (brands->hasField(field) && product.dataSet()->hasField(field))
            brands->setValue(field, product.value(field));
    }
    // Posts to the local set only; saveAgent() sends the row.
    brands->post();
    return true;
}

// Sends the agent and the brand rows in one call, with tables, keys and sets in the same order.
// Tab 2 is the agent list.
void CompetitorData::saveAgent()
{
    m_client.SaveUpdates(QStringLiteral("Competitor_Agent,Competitor_Agent_Product"),
                         QStringLiteral("Competitor_Agent_ID,Competitor_Agent_Product_ID"),
                         {tabList(2), agentBrands()});
}

// Undoes both sets that saveAgent() would send, so no brand rows stay pending after a cancelled
// agent.
void CompetitorData::cancelAgent()
{
    cancelRow(2);
    TDM_GoodsForm::discard(agentBrands());
}
