/*
 * Opens the call list and its statistics on one condition list, then changes the list one call at
 * a time against the server. Marking and deleting share a walk that finds each call by key and
 * stops at the first refusal. Linking a contact record works on the list's current row and needs
 * three data sets of the customer module open first. The calls view is the state they share: each
 * change either reaches the server or is taken back, so the list does not show a value the server
 * refused.
 */
#include "TelRecordData.h"

#include "CommLog.h"
#include "Set_Tel_Record.h"
#include "TelRecordConditions.h"

#include <AreaOpeners.h>
#include <ClientDialogs.h>
#include <DM_Client.h>
#include <DM_User.h>
#include <DataSet.h>

using kestrel::DataSet;

namespace {

const QString kTable = QStringLiteral("Cust_Tel_Record");
const QString kKey = QStringLiteral("Cust_Tel_Record_ID");
const QString kKeepKey = QStringLiteral("Cust_Keep_ID");
const QString kCustomers = QStringLiteral("pmx_CustManage");
const QString kContactRecords = QStringLiteral("pmx_Cust_Keep");
const QString kContacts = QStringLiteral("pmx_Cust_Bond_Man");

// The list's views stay still while a walk edits or drops its rows.
class QuietControls
{
public:
    // Bound to a scope, so the controls come back on every way out of a walk, also after a break
    // or an exception.
    explicit QuietControls(DataSet& dataSet) : m_dataSet(dataSet) { m_dataSet.disableControls(); }
    ~QuietControls() { m_dataSet.enableControls(); }
    // A copy would enable the controls a second time for one disabling.
    QuietControls(const QuietControls&) = delete;
    QuietControls& operator=(const QuietControls&) = delete;

private:
    DataSet& m_dataSet;
};

// Total "共要删除", count 3, current "条记录，正在删除第" and number 2 give "共要删除3条记录，正在删除第2条".
QString walkText(const char* total, qsizetype count, const char* current, int number)
{
    return QString::fromUtf8(total) + QString::number(count) + QString::fromUtf8(current) +
           QString::number(number) + QStringLiteral("条");
}

} // namespace

// Both views are created with m_views as owner, so m_views must stay declared before the two
// pointers: members are built in that order, and it has to exist when createView takes its
// address.
TelRecordData::TelRecordData(TDM_ClientForm& client)
    : m_client(client),
      m_calls(TSet_Tel_RecordForm::callRecords(client).createView(&m_views)),
      m_groups(client.module(QStringLiteral("DM_ToolsForm"))
                   ->addDataSet(QStringLiteral("wkt_Cust_Tel_RecordGroup"))
                   ->createView(&m_views))
{
}

void TelRecordData::Open(const TelRecordConditions& list, const QString& groupField)
{
    // Names and values pair by position: the login list must keep the order user, then module.
    const QString params = QStringLiteral("@User_Sale_Man_ID,@Right_Module_ID");
    const QVariantList login{m_client.CurrentUserID, m_client.RightModuleID()};
    m_client.OpenNamedQueryEx(*m_calls, QStringLiteral("wkt_Cust_Tel_Record"), list.fields,
                              list.values, params, login);
    // The read mark is a small integer; it reads as "是"/"否".
    m_calls->setFlagField(u"Cust_Tel_Record_Readed");
    // The statistics take the same conditions plus one more parameter, so the name and groupField
    // are both appended last to stay paired.
    m_client.OpenNamedQueryEx(*m_groups, QStringLiteral("wkt_Cust_Tel_RecordGroup"), list.fields,
                              list.values, params + QStringLiteral(",&FieldName"),
                              QVariantList(login) << groupField);
}

// The keys come in the order of rows, and a row number outside the list is skipped. An empty rows
// or a closed list gives no keys; AllKeys is the call for the whole list.
QStringList TelRecordData::KeysOfRows(const QList<int>& rows) const
{
    QStringList keys;
    if (!m_calls->isActive())
        return keys;
    const int key = m_calls->indexOf(kKey);
    for (int row : rows)
        if (row >= 0 && row < m_calls->recordCount())
            keys << m_calls->textAt(row, key);
    return keys;
}

QStringList TelRecordData::AllKeys() const
{
    QList<int> rows;
    for (int row = 0; m_calls->isActive() && row < m_calls->recordCount(); ++row)
        rows << row;
    return KeysOfRows(rows);
}

// Keys are used instead of row numbers because a deletion shifts the rows behind it. A key no
// longer in the list is skipped: it still counts in the progress text but not in the result. With
// keys A, B, C and B gone, the texts run 1, 2, 3 and the result is 2; if C is then refused, it is
// 1.
int TelRecordData::Walk(const QStringList& keys, const Progress& progress, const char* total,
                        const char* current, const std::function<bool()>& onRow)
{
    if (!m_calls->isActive())
        return 0;
    QuietControls quiet(*m_calls);
    int done = 0;
    for (int i = 0; i < keys.size(); ++i) {
        if (progress)
            progress(walkText(total, keys.size(), current, i + 1));
        // Makes the call the current row, which is the row onRow works on.
        if (!m_calls->locate(kKey, keys[i]))
            continue;
        // The rest is not tried after a refusal.
        if (!onRow())
            break;
        ++done;
    }
    return done;
}

int TelRecordData::MarkRead(const QStringList& keys, const Progress& progress)
{
    return Walk(keys, progress, "共要修改", "条记录，正在修改第", [this] {
        // Posting changes the local row; ApplyUpdates then sends it. Sending after each row means
        // a refusal leaves just this one change to cancel, while earlier marks are already stored.
        m_calls->edit();
        m_calls->setValue(u"Cust_Tel_Record_Readed", 1);
        m_calls->post();
        if (m_client.ApplyUpdates(kTable, kKey, {m_calls}))
            return true;
        // The refused mark is not shown as written.
        m_calls->cancelUpdates();
        return false;
    });
}

int TelRecordData::DeleteCalls(const QStringList& keys, const Progress& progress)
{
    return Walk(keys, progress, "共要删除", "条记录，正在删除第", [this] {
        // The server goes first: a refused deletion leaves the row in the list, with nothing to
        // undo.
        if (!m_client.DeleteRowsByKey({kTable}, {kKey}, {m_calls->text(kKey)}))
            return false;
        // Gone on the server: dropped here without leaving a change to send.
        const bool logging = m_calls->logChanges();
        m_calls->setLogChanges(false);
        m_calls->deleteRecord();
        // Puts back the setting found before, whatever it was, so later edits are logged as they
        // were.
        m_calls->setLogChanges(logging);
        return true;
    });
}

// Null when the customer module is not there; callers must test for it.
DataSet* TelRecordData::customerSet(const QString& name) const
{
    TDM_UserForm* customers = m_client.module(QStringLiteral("DM_CustManageForm"));
    return customers ? customers->addDataSet(name) : nullptr;
}

// All three sets must be open, as the callers locate in them without testing again. The first one
// that is missing or stays closed ends the loop with false.
bool TelRecordData::openCustomerSets() const
{
    // Opened for the user when closed, before anything is looked up in them.
    for (const QString& name : {kCustomers, kContactRecords, kContacts}) {
        DataSet* set = customerSet(name);
        if (!set)
            return false;
        m_client.OpenDataSetForUser(*set, true);
        if (!set->isActive())
            return false;
    }
    return true;
}

// Works on the current call, so the caller must not move the list before it. An empty QVariant
// clears the link. A refused write is cancelled locally and gives false.
bool TelRecordData::writeKeepId(const QVariant& keepId)
{
    m_calls->edit();
    m_calls->setValue(kKeepKey, keepId);
    m_calls->post();
    if (m_client.ApplyUpdates(kTable, kKey, {m_calls}))
        return true;
    m_calls->cancelUpdates();
    return false;
}

bool TelRecordData::AddContactRecord(QWidget* parent)
{
    if (!m_calls->isActive() || m_calls->isEmpty() || !openCustomerSets())
        return false;
    const QString custId = m_calls->text(u"Cust_ID");
    // Besides checking that the user has this customer, locate leaves the customer set on its row
    // before the editor opens; the editor's arguments do not name the customer.
    if (custId.isEmpty() || !customerSet(kCustomers)->locate(u"Cust_ID", custId)) {
        ClientDialogs::ShowInfo(QStringLiteral("没有关联客户资料不能添加联系记录"));
        return false;
    }
    if (!AreaOpeners::contactRecordEditor)
        return false;
    const QString keepId = AreaOpeners::contactRecordEditor(
        parent, 0, m_calls->text(u"Cust_Tel_Record_Date"), m_calls->text(u"Cust_Bond_Man_Name"));
    // An empty key means that nothing was saved, so the call is left unlinked.
    return !keepId.isEmpty() && writeKeepId(keepId);
}

// True means that the linked record was found, not that the user changed it. Both the customer and
// the contact record must be located, which also makes them the current rows before the editor
// opens.
bool TelRecordData::EditContactRecord(QWidget* parent)
{
    if (!m_calls->isActive() || m_calls->isEmpty())
        return false;
    const QString keepId = m_calls->text(kKeepKey);
    if (keepId.isEmpty()) {
        ClientDialogs::ShowInfo(QStringLiteral("没有关联联系记录,请先添加联系记录!"));
        return false;
    }
    if (!openCustomerSets())
        return false;
    const QString custId = m_calls->text(u"Cust_ID");
    if (!custId.isEmpty() && customerSet(kCustomers)->locate(u"Cust_ID", custId) &&
        customerSet(kContactRecords)->locate(kKeepKey, keepId)) {
        if (AreaOpeners::contactRecordEditor)
            AreaOpeners::contactRecordEditor(parent, 1, QString(), QString());
        return true;
    }
    ClientDialogs::ShowInfo(QStringLiteral("关联的联系记录不存在,可能被删除!"));
    // A contact record this user cannot see here may still exist: only one gone on the
    // server loses its link.
    if (m_client.CheckExists(kKeepKey, QString(), QStringLiteral("Cust_Keep"), kKeepKey,
                             {keepId}) == 0) {
        // Any count but 0 keeps the link. The key is logged before it is cleared, since afterwards
        // the call no longer holds it.
        qCInfo(lcComm) << "call" << m_calls->text(kKey) << "loses its link to contact record"
                       << keepId;
        writeKeepId(QVariant());
    }
    return false;
}
