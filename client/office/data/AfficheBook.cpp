/*
 * Stores board announcements and one reader row per addressed user in two data sets that live on a
 * shared client module, so the rows and the current record are common to the code using that
 * module. Publish() saves an announcement with its reader rows in one call and then sends a
 * message; Confirm() turns the current user's row to read and closes the announcement once no
 * unread row is left. Changes are made in the sets first and sent with ApplyUpdates(); when that
 * fails, cancelUpdates() takes them back.
 */
#include "AfficheBook.h"

#include "BaseSets.h"
#include "OfficeLog.h"

#include <DM_Client.h>
#include <DM_User.h>
#include <DataSet.h>
#include <QueryValue.h>
#include <RightsModel.h>
#include <TCommBlock.h>

using kestrel::DataSet;
using namespace AfficheRules;

namespace {

const QString kAffiche = QStringLiteral("pmx_Affiche");
const QString kReaderList = QStringLiteral("pmx_Affiche_ReaderList");
const QString kAfficheKey = QStringLiteral("Affiche_ID");
const QString kReaderKey = QStringLiteral("Affiche_ReaderList_ID");
const QString kUser = QStringLiteral("User_Sale_Man_ID");
const QString kReaded = QStringLiteral("Affiche_ReaderList_Readed");
// The same two values mark a single reader's row and the announcement's own Affiche_Readed, where
// kRead means that no reader is left unread.
constexpr int kUnread = 1;
constexpr int kRead = 2;
constexpr int kBoardType = 2;
constexpr int kSystemKind = 2;

QString quoted(const QString& text)
{
    return kestrel::QueryValue::sqlLiteral(text);
}

// The rows of a base set whatever filter a window left on it.
void copyUnfiltered(const DataSet& source, DataSet& copy)
{
    copy.copyFrom(source, false);
    copy.setFiltered(false);
    copy.clearKeyFilter();
}

// The row of the user's unread reader row of the announcement, -1 when none.
int unreadRow(const DataSet& readers, const QString& afficheId, const QString& userId)
{
    const int affiche = readers.indexOf(kAfficheKey);
    const int user = readers.indexOf(kUser);
    const int readed = readers.indexOf(kReaded);
    for (int row = 0; row < readers.recordCount(); ++row) {
        // A null userId drops the user test, so any reader's unread row matches; an empty but
        // non-null ID is still compared as an ID.
        if (readers.textAt(row, affiche) == afficheId &&
            (userId.isNull() || readers.textAt(row, user) == userId) &&
            readers.valueAt(row, readed).toInt() == kUnread)
            return row;
    }
    return -1;
}

} // namespace

AfficheBook::AfficheBook(TDM_ClientForm& client) : m_client(client) {}

DataSet& AfficheBook::toolsSet(const QString& name) const
{
    TDM_UserForm* tools = m_client.module(QStringLiteral("DM_ToolsForm"));
    Q_ASSERT(tools);
    // addDataSet() is counted on to hand back the set already registered under that name, since
    // each accessor call asks for it again.
    return *tools->addDataSet(name);
}

DataSet& AfficheBook::affiches() const
{
    return toolsSet(kAffiche);
}

DataSet& AfficheBook::readers() const
{
    return toolsSet(kReaderList);
}

void AfficheBook::Open()
{
    const QVariantList user{quoted(m_client.CurrentUserID)};
    for (const QString& name : {kAffiche, kReaderList}) {
        DataSet& dataSet = toolsSet(name);
        // Each set is tested by itself, so one that is closed gets its query while the other keeps
        // its rows.
        if (!dataSet.isActive())
            m_client.OpenNamedQueryWithParams(dataSet, name, QStringLiteral("&Sale_Man_ID"), user);
    }
}

void AfficheBook::Reopen()
{
    for (DataSet* dataSet : {&affiches(), &readers()}) {
        if (dataSet->isActive())
            m_client.ReopenDataSet(*dataSet);
    }
    Open();
}

QList<BoardDepartment> AfficheBook::UserTree() const
{
    DataSet* departments = OpenBaseSet(m_client, QStringLiteral("pmx_User_Department"));
    DataSet* users = OpenBaseSet(m_client, QStringLiteral("pmx_User_Sale_Man"));
    if (!departments || !users)
        return {};
    DataSet allDepartments;
    copyUnfiltered(*departments, allDepartments);
    DataSet allUsers;
    copyUnfiltered(*users, allUsers);
    QStringList departmentNames;
    const int departmentName = allDepartments.indexOf(u"User_Department_Name");
    for (int row = 0; row < allDepartments.recordCount(); ++row)
        departmentNames.append(allDepartments.textAt(row, departmentName));
    QList<BoardUser> people;
    const int id = allUsers.indexOf(kUser);
    const int name = allUsers.indexOf(u"User_Sale_Man_Name");
    const int department = allUsers.indexOf(u"User_Department_Name");
    for (int row = 0; row < allUsers.recordCount(); ++row)
        people.append(BoardUser{allUsers.textAt(row, id), allUsers.textAt(row, name),
                                allUsers.textAt(row, department)});
    // The qualifier is needed: inside this member a plain UserTree would name the member itself,
    // which takes no arguments.
    return AfficheRules::UserTree(departmentNames, people, m_client.CurrentUserID);
}

void AfficheBook::ReloadUsers()
{
    for (const QString& name :
         {QStringLiteral("pmx_User_Department"), QStringLiteral("pmx_User_Sale_Man")}) {
        DataSet* dataSet = OpenBaseSet(m_client, name);
        // OpenBaseSet() leaves the rows of an open set alone, so this reopen is what fetches
        // people added since.
        if (dataSet && dataSet->isActive())
            m_client.ReopenDataSet(*dataSet);
    }
}

bool AfficheBook::MayPublish() const
{
    return m_client.UserHasRight(m_client.CurrentUserID, QStringLiteral("rotAffiche"), kSystemKind,
                                 0);
}

// refusal must not be null, while afficheId may be. With three recipients the call writes one
// announcement and four reader rows, the fourth being the publisher's own.
bool AfficheBook::Publish(const QString& title, const QString& content,
                          const QList<BoardUser>& recipients, QString* refusal, QString* afficheId)
{
    *refusal = CheckAffiche(title, content, int(recipients.size()));
    if (!refusal->isEmpty())
        return false;
    Open();
    DataSet& list = affiches();
    DataSet& readerRows = readers();
    QStringList names;
    QStringList ids;
    for (const BoardUser& user : recipients) {
        names.append(user.name);
        ids.append(user.id);
    }
    // names stays one shorter than ids: the publisher's name reaches ReaderListText() separately,
    // while his ID gets a reader row and a place among the message's recipients.
    ids.append(m_client.CurrentUserID);
    // The key is made here, not by the database, because the reader rows must carry it before
    // anything is saved.
    const QString id = TDM_ClientForm::NewGuid();
    list.append();
    list.setValue(kAfficheKey, id);
    list.setValue(u"Affiche_Type", kBoardType);
    list.setValue(u"User_Sale_Man_Name", m_client.CurrentUserName);
    list.setValue(u"Affiche_Content", content);
    list.setValue(u"Affiche_Title", title);
    list.setValue(u"Affiche_Time",
                  m_client.GetServerTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    list.setValue(u"Affiche_Readed", kUnread);
    list.setValue(u"Affiche_ReaderList", ReaderListText(names, m_client.CurrentUserName));
    list.post();
    // Each reader row takes the key of the user chosen, not the first user of his name.
    for (const QString& userId : ids) {
        readerRows.append();
        readerRows.setValue(kReaderKey, TDM_ClientForm::NewGuid());
        readerRows.setValue(kAfficheKey, id);
        readerRows.setValue(kUser, userId);
        // The publisher's row starts as read; otherwise the announcement could not close before he
        // had confirmed his own text.
        readerRows.setValue(kReaded, userId == m_client.CurrentUserID ? kRead : kUnread);
        readerRows.post();
    }
    // Tables, keys and sets correspond by position: Affiche goes with Affiche_ID and list,
    // Affiche_ReaderList with its own key and readerRows.
    if (!m_client.ApplyUpdates(QStringLiteral("Affiche,Affiche_ReaderList"),
                               QStringLiteral("Affiche_ID,Affiche_ReaderList_ID"),
                               {&list, &readerRows})) {
        list.cancelUpdates();
        readerRows.cancelUpdates();
        return false;
    }
    // The message goes out only after the save, so that a receiver who looks the ID up can find
    // the announcement.
    m_client.SendUserMessage(QStringLiteral("79"), m_client.CurrentUserID, id,
                             kestrel::TCommBlock::joinRecipients(ids));
    list.locate(kAfficheKey, id);
    if (afficheId)
        *afficheId = id;
    return true;
}

bool AfficheBook::DeleteCurrent()
{
    DataSet& list = affiches();
    if (!list.isActive() || list.isEmpty())
        return false;
    // The key is read before the deletion, after which the current row is no longer this
    // announcement.
    const QString id = list.text(kAfficheKey);
    list.deleteRecord();
    // The same deletion twice: the reader rows by the announcement's key first, then the
    // announcement itself.
    if (!m_client.ApplyUpdates(QStringLiteral("Affiche_ReaderList,Affiche"),
                               QStringLiteral("Affiche_ID,Affiche_ID"), {&list, &list})) {
        list.cancelUpdates();
        return false;
    }
    DataSet& readerRows = readers();
    // The server has already dropped these rows. With the change log off, removing the local ones
    // leaves no pending deletions for a later ApplyUpdates() to send.
    readerRows.setLogChanges(false);
    while (readerRows.locate(kAfficheKey, id))
        readerRows.deleteRecord();
    readerRows.setLogChanges(true);
    qCInfo(lcOffice) << "announcement" << id << "deleted";
    return true;
}

bool AfficheBook::Find(const QString& afficheId, AfficheText* text)
{
    *text = {};
    Open();
    DataSet& list = affiches();
    if (afficheId.isEmpty() || !list.locate(kAfficheKey, afficheId))
        return false;
    text->title = list.text(u"Affiche_Title");
    text->publisher = list.text(u"User_Sale_Man_Name");
    text->content = list.text(u"Affiche_Content");
    return true;
}

bool AfficheBook::Confirm(const QString& afficheId)
{
    // The test for the last reader below looks at local rows, so confirmations made by other users
    // must be fetched first.
    Reopen();
    DataSet& readerRows = readers();
    const int row = unreadRow(readerRows, afficheId, m_client.CurrentUserID);
    if (row < 0)
        return false;
    readerRows.setRecNo(row);
    readerRows.edit();
    readerRows.setValue(kReaded, kRead);
    readerRows.post();
    DataSet& list = affiches();
    // Runs after the post, so the user's own row no longer counts as unread. With one reader at 2
    // and this one just changed from 1 to 2, no row at 1 is left and the announcement turns to 2
    // as well.
    const bool lastReader = unreadRow(readerRows, afficheId, QString()) < 0 &&
                            list.locate(kAfficheKey, afficheId) &&
                            list.value(u"Affiche_Readed").toInt() == kUnread;
    if (lastReader) {
        list.edit();
        list.setValue(u"Affiche_Readed", kRead);
        list.post();
    }
    // Both marks in one call: the announcement never reads as read by all while a row
    // of it stays unread.
    const bool saved =
        lastReader ? m_client.ApplyUpdates(QStringLiteral("Affiche_ReaderList,Affiche"),
                                           QStringLiteral("Affiche_ReaderList_ID,Affiche_ID"),
                                           {&readerRows, &list})
                   : m_client.ApplyUpdates(QStringLiteral("Affiche_ReaderList"),
                                           QStringLiteral("Affiche_ReaderList_ID"), {&readerRows});
    if (!saved) {
        readerRows.cancelUpdates();
        list.cancelUpdates();
    }
    return saved;
}
