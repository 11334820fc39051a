/*
 * Keeps the shared data sets of the tools area, opens them by named query through the client
 * module, and answers lookups on their rows. The constructor creates the sets closed;
 * OpenMailConfig fills the account sets that the mail lookups later search, while LoadStartupData
 * fills the announcement sets and then hands over to the unread loop. That loop reads the reader
 * list afresh after each dialog, so the dialog's change to the shared set decides what is shown
 * next. The list of users online arrives by signal from the client and is passed on.
 */
#include "DM_Tools.h"

#include "ClientDataLog.h"
#include "DM_Client.h"

#include <DataSet.h>
#include <QueryValue.h>
#include <TCommBlock.h>

#include <QTreeWidgetItem>

using kestrel::DataSet;

namespace {
// Used both as the key field of the mail account queries and as the user column looked up in the
// reader list.
const QString kUserField = QStringLiteral("User_Sale_Man_ID");
const QString kAffiche = QStringLiteral("pmx_Affiche");
const QString kReaderList = QStringLiteral("pmx_Affiche_ReaderList");
// The value of Affiche_ReaderList_Readed that marks a row as still unread, although the column
// name suggests the opposite; a null reads as 0 and so does not count as unread.
constexpr int kUnread = 1;
} // namespace

TDM_ToolsForm::TDM_ToolsForm(TDM_ClientForm& client, QObject* parent)
    : TDM_UserForm(QStringLiteral("DM_ToolsForm"), parent), m_client(client)
{
    // Creating every set up front, still closed, lets dataSet(name) find it before any query has
    // run.
    for (const QString& name : dataSetNames()) {
        addDataSet(name);
    }
    // The list the client already holds is taken over first, because the signal connected below
    // reports only later changes.
    setOnlineUsers(kestrel::TCommBlock{{}, {}, {}, client.OnlineUserList}.recipientList());
    connect(&client, &TDM_ClientForm::onlineUsersChanged, this, &TDM_ToolsForm::setOnlineUsers);
}

QStringList TDM_ToolsForm::dataSetNames()
{
    return {QStringLiteral("pmx_LoadData"),
            QStringLiteral("pmx_LoadDataComtomers"),
            QStringLiteral("pmx_LoadDataCust_Bond_Man"),
            QStringLiteral("pmx_MoveCustomers"),
            QStringLiteral("pmx_PrintCustomer"),
            QStringLiteral("pmx_ChangeCustToUser"),
            QStringLiteral("pmx_ChangeCustToUserUpdate"),
            kAffiche,
            kReaderList,
            QStringLiteral("pmx_MailConfig"),
            QStringLiteral("pmx_Mail_SendConfig"),
            QStringLiteral("pmx_Mail_ReceiveConfig"),
            QStringLiteral("pmx_Mail_ProxyConfig"),
            QStringLiteral("pmx_Mail_ReceiveInfo"),
            QStringLiteral("pmx_Mail_AttachmentInfo"),
            QStringLiteral("pmx_GetMail_AttachmentInfo"),
            QStringLiteral("pmx_Mail_AttachmentInfoEx"),
            QStringLiteral("Node_UserDataSet"),
            QStringLiteral("Node_InfoDataSet"),
            QStringLiteral("Fax_UserDataSet"),
            QStringLiteral("Fax_InfoDataSet"),
            QStringLiteral("wkt_Cust_Tel_Record"),
            QStringLiteral("wkt_Cust_Tel_RecordGroup"),
            QStringLiteral("wkt_NodeSet_Type"),
            QStringLiteral("wkt_NodeSet_Detail")};
}

QStringList TDM_ToolsForm::mailConfigDataSetNames()
{
    return {QStringLiteral("pmx_MailConfig"), QStringLiteral("pmx_Mail_SendConfig"),
            QStringLiteral("pmx_Mail_ReceiveConfig"), QStringLiteral("pmx_Mail_ProxyConfig")};
}

void TDM_ToolsForm::ShowNotice()
{
    if (NoticeWindow)
        NoticeWindow(NoticeText);
}

void TDM_ToolsForm::setOnlineUsers(const QStringList& users)
{
    // Stored before the signal goes out, so a slot that reads OnlineUsers already sees the new
    // list.
    OnlineUsers = users;
    emit onlineUsersChanged(OnlineUsers);
}

void TDM_ToolsForm::OpenMailConfig(const QString& userId)
{
    for (const QString& name : mailConfigDataSetNames()) {
        DataSet* dataSet = addDataSet(name);
        // A set that is already open keeps its rows, even when this call names another user.
        if (!dataSet->isActive()) {
            m_client.OpenNamedQuery(*dataSet, name, kUserField, {userId});
        }
    }
}

void TDM_ToolsForm::LoadStartupData()
{
    // The country set belongs to the customer module, not to this one; when that module does not
    // exist the step is skipped.
    if (TDM_UserForm* cust = m_client.module(QStringLiteral("DM_CustManageForm"))) {
        DataSet* countries = cust->addDataSet(QStringLiteral("pmx_SelectCountry"));
        if (!countries->isActive()) {
            m_client.OpenNamedQuery(*countries, QStringLiteral("pmx_SelectCountry"));
        }
    }
    if (TDM_UserForm* base = m_client.baseData()) {
        DataSet* company = base->addDataSet(QStringLiteral("pmx_Company_Info"));
        if (!company->isActive()) {
            m_client.OpenNamedQuery(*company, QStringLiteral("pmx_Company_Info"));
        }
    }
    // One literal of the user ID serves both announcement queries, which take it through the
    // &Sale_Man_ID placeholder.
    const QVariantList user{kestrel::QueryValue::sqlLiteral(m_client.CurrentUserID)};
    // Unlike the two sets above, these are opened without an isActive test, so each call loads
    // them again. Both must be loaded before showUnreadAffiches, which searches the reader list.
    m_client.OpenNamedQueryWithParams(*addDataSet(kAffiche), kAffiche,
                                      QStringLiteral("&Sale_Man_ID"), user);
    m_client.OpenNamedQueryWithParams(*addDataSet(kReaderList), kReaderList,
                                      QStringLiteral("&Sale_Man_ID"), user);
    showUnreadAffiches();
}

QString TDM_ToolsForm::firstUnreadAffiche(const DataSet& readerList, const QString& userId)
{
    if (!readerList.isActive()) {
        return {};
    }
    const int user = readerList.fieldIndex(kUserField);
    const int readed = readerList.fieldIndex(u"Affiche_ReaderList_Readed");
    const int affiche = readerList.fieldIndex(u"Affiche_ID");
    // A result without one of the three columns counts as having nothing unread, so no row is read
    // with a negative index.
    if (user < 0 || readed < 0 || affiche < 0) {
        return {};
    }
    for (int row = 0; row < readerList.recordCount(); ++row) {
        // Row order decides. With rows (U1, 0, A1), (U2, 1, A2), (U1, 1, A3) and userId U1, the
        // first two fail one test each and A3 is returned.
        if (readerList.textAt(row, user) == userId &&
            readerList.valueAt(row, readed).toInt() == kUnread) {
            return readerList.textAt(row, affiche);
        }
    }
    return {};
}

void TDM_ToolsForm::showUnreadAffiches()
{
    DataSet& readers = *addDataSet(kReaderList);
    QString afficheId = firstUnreadAffiche(readers, m_client.CurrentUserID);
    if (afficheId.isEmpty()) {
        return;
    }
    if (!ShowAffiche) {
        qCInfo(lcClientData) << "unread announcements wait: no announcement window in this build";
        return;
    }
    // A dialog closed without OK comes back; one confirmed whose row still reads unread
    // (its save failed and was reported) waits for a later start rather than returning
    // for ever.
    while (!afficheId.isEmpty()) {
        const bool confirmed = ShowAffiche(m_client, afficheId);
        // With A1 and A2 unread, confirming A1 makes this A2, and confirming A2 makes it empty,
        // which ends the loop.
        const QString next = firstUnreadAffiche(readers, m_client.CurrentUserID);
        if (confirmed && next == afficheId) {
            qCWarning(lcClientData)
                << "announcement" << afficheId << "stays unread after it was confirmed";
            return;
        }
        afficheId = next;
    }
}

QString TDM_ToolsForm::GetMailConfigIdByName(const QString& accountName) const
{
    const DataSet* configs = dataSet(QStringLiteral("pmx_MailConfig"));
    // An empty name is refused here, since it would otherwise match a row whose account name is
    // empty.
    if (!configs || !configs->isActive() || accountName.isEmpty()) {
        return {};
    }
    const int name = configs->fieldIndex(u"Mail_Config_Name");
    const int id = configs->fieldIndex(u"Mail_Config_ID");
    if (name < 0 || id < 0) {
        return {};
    }
    for (int row = 0; row < configs->recordCount(); ++row) {
        // Should two accounts share a name, the first row wins.
        if (configs->textAt(row, name) == accountName) {
            return configs->textAt(row, id);
        }
    }
    return {};
}

QString TDM_ToolsForm::GetMailConfigId(const QTreeWidgetItem* node) const
{
    if (!node) {
        return {};
    }
    // Climbs to the top-level node, whose text is the account name: from a folder two levels below
    // account "Sales", two steps lead to "Sales". An account node has no parent and is used as it
    // is.
    while (node->parent()) {
        node = node->parent();
    }
    return GetMailConfigIdByName(node->text(0));
}
