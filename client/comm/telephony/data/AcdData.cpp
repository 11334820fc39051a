/*
 * Manages ACD groups and their extensions as two data set views, with the extension view filtered
 * to the group picked by ShowGroup(). For either kind of record the path is the same: Load starts
 * an append or edit, Check returns a message or an empty string, then Save sends the row or Cancel
 * drops it. Open() must come first. The duplicate counts come from the client, while AcdRules
 * words the verdict.
 */
#include "AcdData.h"

#include "AcdRules.h"

#include <ClientError.h>
#include <CustomCaptions.h>
#include <DM_Client.h>
#include <DM_User.h>
#include <DataSet.h>

using kestrel::DataSet;

namespace {
const QString kGroupTable = QStringLiteral("ACD_Type");
const QString kGroupKey = QStringLiteral("ACD_Type_ID");
const QString kGroupName = QStringLiteral("ACD_Type_Name");
const QString kExtensionTable = QStringLiteral("ACD_Detail");
const QString kExtensionKey = QStringLiteral("ACD_Detail_ID");
const QString kPhone = QStringLiteral("ACD_Detail_Phone");
} // namespace

AcdData::AcdData(TDM_ClientForm& client)
    : m_client(client),
      m_groups(client.baseData()->addDataSet(QStringLiteral("wkt_ACD_TypeManage"))->createView(&m_views)),
      m_extensions(client.baseData()
                       ->addDataSet(QStringLiteral("wkt_ACD_DetailManage"))
                       ->createView(&m_views))
{
}

// Each view's object name serves as the name of its query. Views that are already active are
// skipped, so calling this again does not reload them.
void AcdData::Open()
{
    for (DataSet* set : {m_groups, m_extensions})
        if (!set->isActive())
            m_client.OpenNamedQuery(*set, set->objectName());
}

// Moves to the named group and limits the extensions to its key. For an unknown name, or while the
// groups are closed, the filter is lifted and false returned.
bool AcdData::ShowGroup(const QString& name)
{
    if (m_groups->isActive() && m_groups->locate(kGroupName, name)) {
        m_extensions->setKeyFilter(kGroupKey, m_groups->value(kGroupKey));
        return true;
    }
    m_extensions->clearKeyFilter();
    return false;
}

// Lists the phones of any group, whichever one is shown. An unknown group throws ClientError with
// the label; a group without extensions gives an empty list.
QStringList AcdData::ExtensionsOf(const QString& name, const QString& label) const
{
    const int row = m_groups->isActive() ? m_groups->findRow({kGroupName}, {name}) : -1;
    if (row < 0)
        throw ClientError(QStringLiteral("无法定位：") + label);
    const QString group = m_groups->textAt(row, m_groups->indexOf(kGroupKey));
    // Works on a copy so that the filter of the visible view stays in place. With group A shown
    // and B asked for, the view's own filter would hide B's rows, so the copy's filters are lifted
    // and rows matched by group key.
    DataSet copy;
    copy.copyFrom(*m_extensions, false);
    copy.setFiltered(false);
    copy.clearKeyFilter();
    const int groupColumn = copy.indexOf(kGroupKey);
    const int phoneColumn = copy.indexOf(kPhone);
    QStringList phones;
    for (int i = 0; i < copy.recordCount(); ++i)
        if (copy.textAt(i, groupColumn) == group)
            phones << copy.textAt(i, phoneColumn);
    return phones;
}

void AcdData::LoadGroup(int action)
{
    if (action == 0) {
        m_groups->append();
        // The key is made on the client at once, so CheckGroup() can pass it on before the row is
        // saved.
        m_groups->setValue(kGroupKey, TDM_ClientForm::NewGuid());
    } else {
        m_groups->edit();
    }
}

QString AcdData::CheckGroup(const QString& name, const QString& label) const
{
    int duplicates = 0;
    // A blank name is not looked up, leaving the count at 0 for AcdRules to judge. Otherwise the
    // trimmed name is sent with the row's own key.
    if (!name.trimmed().isEmpty())
        duplicates = m_client.CheckExists(kGroupKey, m_groups->text(kGroupKey), kGroupTable,
                                          kGroupName, {name.trimmed()});
    return AcdRules::CheckGroup(name, label, duplicates);
}

void AcdData::SaveGroup()
{
    m_client.SaveUpdates(kGroupTable, kGroupKey, {m_groups});
}

void AcdData::CancelGroup()
{
    cancelAll(*m_groups);
}

QString AcdData::DeleteGroup()
{
    // Tests the extensions as currently filtered, so the group to delete must be the one last
    // chosen with ShowGroup().
    if (!m_extensions->isEmpty())
        return QStringLiteral("该ACD组还有分机号，不能删除！");
    m_groups->deleteRecord();
    // If the update is not applied, the local deletion is undone and the group reappears.
    if (!m_client.ApplyUpdates(kGroupTable, kGroupKey, {m_groups}))
        m_groups->cancelUpdates();
    return {};
}

void AcdData::LoadExtension(int action)
{
    if (action == 0) {
        m_extensions->append();
        m_extensions->setValue(kExtensionKey, TDM_ClientForm::NewGuid());
    } else {
        m_extensions->edit();
    }
}

// Works like CheckGroup(), with the phone number as the value that must be unique; the lookup
// names no group, so it spans the whole table.
QString AcdData::CheckExtension(const QString& phone, const QString& groupText,
                                const QString& phoneLabel) const
{
    int duplicates = 0;
    if (!phone.trimmed().isEmpty())
        duplicates = m_client.CheckExists(kExtensionKey, m_extensions->text(kExtensionKey),
                                          kExtensionTable, kPhone, {phone.trimmed()});
    return AcdRules::CheckExtension(phone, groupText, fieldCaption(kPhone),
                                    fieldCaption(kGroupName), phoneLabel, duplicates);
}

void AcdData::SaveExtension()
{
    m_client.SaveUpdates(kExtensionTable, kExtensionKey, {m_extensions});
}

void AcdData::CancelExtension()
{
    cancelAll(*m_extensions);
}

bool AcdData::DeleteExtension()
{
    // Nothing is deleted unless the current row's key can be located in the view; an empty list
    // gives false.
    if (m_extensions->isEmpty() ||
        !m_extensions->locate(kExtensionKey, m_extensions->value(kExtensionKey)))
        return false;
    m_extensions->deleteRecord();
    if (m_client.ApplyUpdates(kExtensionTable, kExtensionKey, {m_extensions}))
        return true;
    m_extensions->cancelUpdates();
    return false;
}

QString AcdData::tableCaption(const QString& table) const
{
    return CustomCaptions::caption(m_client.CustomTableName(), table, table);
}

QString AcdData::fieldCaption(const QString& field) const
{
    return m_client.fieldCaption(field);
}

// Works in two steps: cancel() ends an edit in progress, and cancelUpdates() then drops changes
// already posted locally but not yet saved. A closed data set is left alone.
void AcdData::cancelAll(DataSet& dataSet)
{
    if (!dataSet.isActive())
        return;
    dataSet.cancel();
    if (dataSet.hasChanges())
        dataSet.cancelUpdates();
}
