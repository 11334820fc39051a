/*
 * Manages a tree of categories and the rules filed under them, both held in data sets of the tools
 * module. Callers open the sets, place the category cursor with locateType, narrow the rules with
 * filterRules, then append, save or delete. Deleting and the duplicate check act on whichever row
 * is current, so the cursor must be placed first. A refused save raises an error and keeps the
 * edit, while a refused delete is undone here and reported as false.
 */
#include "NodeSetData.h"

#include "ClientError.h"
#include "CustomCaptions.h"
#include "DM_Client.h"
#include "DM_Tools.h"
#include "NodeSetRules.h"
#include "SmsDataHelpers.h"

#include <DataSet.h>
#include <EditorView.h>

using kestrel::DataSet;

namespace {
const QString kTypeTable = QStringLiteral("NodeSet_Type");
const QString kTypeKey = QStringLiteral("NodeSet_Type_ID");
const QString kRuleTable = QStringLiteral("NodeSet_Detail");
const QString kRuleKey = QStringLiteral("NodeSet_Detail_ID");
const QString kParent = QStringLiteral("NodeSet_Type_ParentID");

// Walks the rows by index instead of moving the cursor, so counting leaves the current record
// alone. The comparison is exact text, and a closed set counts 0.
int countWhere(const DataSet* set, const QString& field, const QString& value)
{
    if (!set->isActive())
        return 0;
    const int column = set->indexOf(field);
    int count = 0;
    for (int row = 0; row < set->recordCount(); ++row)
        count += set->textAt(row, column) == value ? 1 : 0;
    return count;
}
} // namespace

NodeSetData::NodeSetData(TDM_ClientForm& client)
    : m_client(client),
      m_tools(client.findAreaModule<TDM_ToolsForm>(QStringLiteral("DM_ToolsForm")))
{
    if (!m_tools)
        throw ClientError(QStringLiteral("工具数据模块不存在！"));
}

DataSet* NodeSetData::shared(const QString& name) const
{
    return m_tools->dataSet(name);
}

DataSet* NodeSetData::types() const
{
    return EditorView::windowView(shared(QStringLiteral("wkt_NodeSet_Type")), &m_views);
}

DataSet* NodeSetData::rules() const
{
    return EditorView::windowView(shared(QStringLiteral("wkt_NodeSet_Detail")), &m_views);
}

void NodeSetData::openIfClosed()
{
    // The object name of each set doubles as the name of its query, so renaming a set breaks its
    // loading. A set that is already open is left as it is; reload() is the way to refresh it.
    for (DataSet* set : {types(), rules()})
        if (!set->isActive())
            m_client.OpenNamedQuery(*set, set->objectName());
}

void NodeSetData::reload()
{
    m_client.ReopenDataSet(*types());
    m_client.ReopenDataSet(*rules());
}

QList<TreeRow> NodeSetData::typeRows() const
{
    QList<TreeRow> rows;
    const DataSet* set = types();
    if (!set->isActive())
        return rows;
    const int key = set->indexOf(kTypeKey);
    const int parent = set->indexOf(kParent);
    const int name = set->indexOf(u"NodeSet_Type_Name");
    // Each row becomes key, parent key, name, in that order; the tree is built from the parent
    // keys.
    for (int row = 0; row < set->recordCount(); ++row)
        rows.append({set->textAt(row, key), set->textAt(row, parent), set->textAt(row, name)});
    return rows;
}

QString NodeSetData::typeCaption() const
{
    return CustomCaptions::caption(m_client.CustomTableName(), kTypeTable,
                                   QStringLiteral("智能短信类别"));
}

QString NodeSetData::ruleCaption() const
{
    return CustomCaptions::caption(m_client.CustomTableName(), kRuleTable,
                                   QStringLiteral("智能短信"));
}

bool NodeSetData::locateType(const QString& typeId)
{
    // The tests run left to right, so an empty key or a closed set never reaches locate and the
    // cursor stays put.
    return !typeId.isEmpty() && types()->isActive() && types()->locate(kTypeKey, typeId);
}

void NodeSetData::filterRules(const QString& typeId)
{
    DataSet* set = rules();
    // Controls are held off while the filter text and its switch change, so the bound list does
    // not follow the steps in between. The enabling call below must stay paired with this one.
    set->disableControls();
    if (typeId.isEmpty()) {
        set->setFiltered(false);
    } else {
        set->setFilter(NodeSetRules::categoryFilter(typeId));
        set->setFiltered(true);
    }
    set->enableControls();
}

int NodeSetData::childCount(const QString& typeId) const
{
    // Only direct children count, not deeper levels. A closed set also gives 0, so the sets must
    // be open before this number decides a delete.
    return countWhere(types(), kParent, typeId);
}

int NodeSetData::ruleCount(const QString& typeId) const
{
    // Counted over all rows, whatever the list's filter shows.
    return countWhere(shared(QStringLiteral("wkt_NodeSet_Detail")), kTypeKey, typeId);
}

void NodeSetData::appendType(const QString& parentId)
{
    DataSet* set = types();
    set->append();
    // The key is made on the client, so the row has its identity before it is saved; sameTypeNames
    // relies on that to tell a new row from the others.
    set->setValue(kTypeKey, TDM_ClientForm::NewGuid());
    set->setValue(kParent, parentId);
}

int NodeSetData::sameTypeNames(const QString& name)
{
    return m_client.CheckExists(kTypeKey, types()->text(kTypeKey), kTypeTable,
                                QStringLiteral("NodeSet_Type_Name"), {name});
}

void NodeSetData::saveType()
{
    m_client.SaveUpdates(kTypeTable, kTypeKey, {types()});
}

bool NodeSetData::deleteCurrentType()
{
    DataSet* set = types();
    // The row goes from the local set first, and that change is then sent. If the server refuses,
    // discard() takes back every unapplied change of the set, which brings the row back.
    set->deleteRecord();
    if (m_client.ApplyUpdates(kTypeTable, kTypeKey, {set}))
        return true;
    discard(set);
    return false;
}

void NodeSetData::appendRule(const QString& typeId, const QDateTime& serverNow)
{
    DataSet* set = rules();
    set->append();
    set->setValue(kRuleKey, TDM_ClientForm::NewGuid());
    set->setValue(kTypeKey, typeId);
    // Name, date type and text stay unset here for the editor to fill; only the key, category,
    // count and time get starting values.
    set->setValue(u"NodeSet_Detail_DateNum", 0);
    set->setValue(u"NodeSet_Detail_Time", NodeSetRules::newRuleTime(serverNow));
}

void NodeSetData::saveRule()
{
    m_client.SaveUpdates(kRuleTable, kRuleKey, {rules()});
}

bool NodeSetData::deleteCurrentRule()
{
    DataSet* set = rules();
    set->deleteRecord();
    if (m_client.ApplyUpdates(kRuleTable, kRuleKey, {set}))
        return true;
    discard(set);
    return false;
}

void NodeSetData::discard(DataSet* dataSet)
{
    SmsDataHelpers::discard(dataSet);
}
