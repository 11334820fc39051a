/*
 * Works on the user's mail list held in memory and sends changes to the server through the
 * client's update calls. Queries walk or search the list with its filter switched off for the
 * moment, so results do not depend on what a view has filtered. Changes locate a row by key, edit
 * or delete it, and then pass the set's change log to apply() or applyQuiet(). Attachments sit in
 * two further sets that are brought into line after mails have been deleted for good. open() fills
 * all three sets and comes first.
 */
#include "MailBox.h"

#include "MailRules.h"

#include <DM_Client.h>
#include <DM_User.h>
#include <DataField.h>
#include <DataSet.h>

#include <QSet>

using kestrel::DataSet;

namespace {
const QString kMailKey = QStringLiteral("Mail_ReceiveInfo_ID");
const QString kConfigKey = QStringLiteral("Mail_Config_ID");
const QString kType = QStringLiteral("Mail_ReceiveInfo_Type");

// The columns of the mail list, looked up once per walk over it.
struct Columns
{
    // The indexes belong to the set passed in, so build a new object for each walk and do not use
    // it with another set.
    explicit Columns(const DataSet& set)
        : key(set.indexOf(u"Mail_ReceiveInfo_ID")), account(set.indexOf(u"Mail_Config_ID")),
          folder(set.indexOf(u"Mail_ReceiveInfo_Type")),
          from(set.indexOf(u"Mail_ReceiveInfo_Form")), to(set.indexOf(u"Mail_ReceiveInfo_To")),
          subject(set.indexOf(u"Mail_ReceiveInfo_Subject")),
          date(set.indexOf(u"Mail_ReceiveInfo_Date")), size(set.indexOf(u"Mail_ReceiveInfo_Size")),
          read(set.indexOf(u"Mail_ReceiveInfo_Readed"))
    {
    }
    int key, account, folder, from, to, subject, date, size, read;
};

// A missing number reads as 0, so a row without a read mark counts as unread.
MailBox::Row rowAt(const DataSet& set, const Columns& c, int r)
{
    MailBox::Row row;
    row.key = set.textAt(r, c.key);
    row.accountId = set.textAt(r, c.account);
    row.folder = set.valueAt(r, c.folder).toInt();
    row.from = set.textAt(r, c.from);
    row.to = set.textAt(r, c.to);
    row.subject = set.textAt(r, c.subject);
    row.date = set.textAt(r, c.date);
    row.size = set.valueAt(r, c.size).toLongLong();
    row.read = set.valueAt(r, c.read).toInt() != 0;
    return row;
}

// Runs work over the unfiltered set and puts its filter back.
template <typename Work>
auto unfiltered(DataSet& set, Work work)
{
    // The work must return a value, because its result is held while the filter is put back.
    // Lambdas with nothing to report therefore return true.
    const bool filtered = set.isFiltered();
    set.setFiltered(false);
    auto result = work();
    set.setFiltered(filtered);
    return result;
}
} // namespace

MailBox::MailBox(TDM_ClientForm& client, TDM_UserForm& tools) : m_client(client), m_tools(tools) {}

DataSet& MailBox::set(const QString& name) const
{
    return *m_tools.addDataSet(name);
}

DataSet& MailBox::mails() const
{
    return set(QStringLiteral("pmx_Mail_ReceiveInfo"));
}

// Attachments are split by type over two sets with the same query fields: type 2 goes to the list
// that attachments() reads, type 1 to the second set. Sets already open are not loaded again.
void MailBox::open()
{
    const QString user = m_client.CurrentUserID;
    if (!mails().isActive())
        m_client.OpenNamedQuery(mails(), mails().objectName(), QStringLiteral("User_Sale_Man_ID"),
                                {user});
    const QString fields = QStringLiteral("User_Sale_Man_ID,Mail_AttachmentInfo_Type");
    DataSet& attachments = set(QStringLiteral("pmx_Mail_AttachmentInfo"));
    if (!attachments.isActive())
        m_client.OpenNamedQuery(attachments, attachments.objectName(), fields, {user, 2});
    DataSet& pictures = set(QStringLiteral("pmx_Mail_AttachmentInfoEx"));
    if (!pictures.isActive())
        m_client.OpenNamedQuery(pictures, pictures.objectName(), fields, {user, 1});
}

// Rows come in the order of the set, without sorting. A list that is not open gives an empty
// result, not an error.
QList<MailBox::Row> MailBox::rows(const QString& accountId, int folder) const
{
    DataSet& set = mails();
    QList<Row> list;
    if (!set.isActive())
        return list;
    return unfiltered(set, [&] {
        const Columns c(set);
        for (int r = 0; r < set.recordCount(); ++r) {
            if (set.valueAt(r, c.folder).toInt() == folder && set.textAt(r, c.account) == accountId)
                list.append(rowAt(set, c, r));
        }
        return list;
    });
}

std::optional<MailBox::Row> MailBox::row(const QString& key) const
{
    DataSet& set = mails();
    if (!set.isActive())
        return std::nullopt;
    return unfiltered(set, [&]() -> std::optional<Row> {
        // Searches by row index and gives no value when the key is unknown, for instance after the
        // mail was deleted.
        const int r = set.findRow({kMailKey}, {key});
        return r < 0 ? std::nullopt : std::optional<Row>(rowAt(set, Columns(set), r));
    });
}

// Counts in a single walk. Three mails of the folder with read marks 1, 0 and 0 give total 3 and
// unread 2.
MailBox::Count MailBox::count(const QString& accountId, int folder) const
{
    Count count;
    DataSet& set = mails();
    if (!set.isActive())
        return count;
    return unfiltered(set, [&] {
        const Columns c(set);
        for (int r = 0; r < set.recordCount(); ++r) {
            if (set.valueAt(r, c.folder).toInt() != folder || set.textAt(r, c.account) != accountId)
                continue;
            ++count.total;
            if (set.valueAt(r, c.read).toInt() == 0)
                ++count.unread;
        }
        return count;
    });
}

// The mail set appears twice in the call with attachments: its deletions, matched by
// Mail_ReceiveInfo_ID, remove first the attachment rows and then the mails. remembered is used
// only on that path and must be a real set there; the other path takes null.
bool MailBox::apply(bool withAttachments, DataSet* remembered)
{
    DataSet& set = mails();
    if (withAttachments) {
        // Attachments first: the server finds whose they are through their mail.
        return m_client.ApplyUpdates(
            QStringLiteral("Mail_AttachmentInfo,Mail_ReceiveInfo,Mail_DeletedUidl"),
            QStringLiteral("Mail_ReceiveInfo_ID,Mail_ReceiveInfo_ID,Mail_DeletedUidl_ID"),
            {&set, &set, remembered});
    }
    return m_client.ApplyUpdates(QStringLiteral("Mail_ReceiveInfo"), kMailKey, {&set});
}

// Same update as apply(false, ...), but the failure comes back as text for the caller to show.
QString MailBox::applyQuiet()
{
    DataSet& set = mails();
    return m_client.ApplyUpdatesQuiet(QStringLiteral("Mail_ReceiveInfo"), kMailKey, {&set});
}

// An unknown key or a mail already read counts as success and costs no update call.
bool MailBox::markRead(const QString& key)
{
    DataSet& set = mails();
    return unfiltered(set, [&] {
        if (!set.locate(kMailKey, key) || set.value(u"Mail_ReceiveInfo_Readed").toInt() != 0)
            return true;
        set.edit();
        set.setValue(u"Mail_ReceiveInfo_Readed", 1);
        return apply(false, nullptr);
    });
}

// One call handles mixed keys in two passes. With A in the inbox and B in the Trash, the first
// pass moves A to the Trash and sends that; the second deletes B and sends the deletion. A is
// deleted only when remove() is called for it again.
bool MailBox::remove(const QStringList& keys)
{
    DataSet& set = mails();
    QStringList removedForGood;
    QSet<QString> movedNow;
    // A received mail deleted for good is remembered, so that its copy on the server is not
    // fetched again.
    DataSet remembered;
    remembered.setFields(
        {kestrel::DataField(QStringLiteral("Mail_DeletedUidl_ID"), kestrel::FieldKind::Text, 50),
         kestrel::DataField(kConfigKey, kestrel::FieldKind::Text, 50)});
    remembered.open();
    // Two update calls: a change log applied to the attachments as well may hold
    // deletions only (a moved row has fields that table does not have).
    const bool applied = unfiltered(set, [&] {
        for (const QString& key : keys) {
            if (set.locate(kMailKey, key) && set.value(kType).toInt() != MailRules::Trash) {
                set.edit();
                set.setValue(kType, int(MailRules::Trash));
                set.post();
                // Without this note the second pass would find the mail in the Trash and delete it
                // at once.
                movedNow.insert(key);
            }
        }
        // Rows moved just now stay; only those that were in the Trash before go.
        const bool moved = !set.hasChanges() || apply(false, nullptr);
        // If the move failed, the second pass is skipped and nothing is deleted for good.
        if (!moved)
            return false;
        for (const QString& key : keys) {
            if (set.locate(kMailKey, key) && set.value(kType).toInt() == MailRules::Trash &&
                !movedNow.contains(key)) {
                // Only a received mail can have a copy on the mail server. Other mails are deleted
                // without leaving an entry.
                if (MailRules::isReceivedMailKey(key)) {
                    // Read before deleteRecord(), after which the set no longer stands on this
                    // mail.
                    const QString accountId = set.text(kConfigKey);
                    remembered.append();
                    remembered.setValue(u"Mail_DeletedUidl_ID", key);
                    remembered.setValue(kConfigKey, accountId);
                    remembered.post();
                }
                set.deleteRecord();
                removedForGood.append(key);
            }
        }
        // Without deletions the second call is skipped. It relies on the first call having left no
        // changes in the log, since moved rows must not reach the attachment table.
        return !set.hasChanges() || apply(true, &remembered);
    });
    // The attachment lists change only after the server has accepted the deletions, so on failure
    // they still match what is stored.
    if (!applied)
        return false;
    // The attachment lists lose the rows that went with their mails (already deleted).
    for (const QString& name :
         {QStringLiteral("pmx_Mail_AttachmentInfo"), QStringLiteral("pmx_Mail_AttachmentInfoEx")}) {
        DataSet& list = this->set(name);
        if (!list.isActive())
            continue;
        const bool logging = list.logChanges();
        // These rows are already gone on the server. Logged deletions would be sent once more with
        // the next update of this set, for instance by removeAttachment().
        list.setLogChanges(false);
        unfiltered(list, [&] {
            for (const QString& key : std::as_const(removedForGood)) {
                // A mail can have several attachments, so the search repeats until no row with its
                // key is left.
                while (list.locate(kMailKey, key))
                    list.deleteRecord();
            }
            return true;
        });
        list.setLogChanges(logging);
    }
    return true;
}

// Sets account and folder together, so a mail can also change to another account. Keys not found
// are skipped, and all moved mails go out in one update call.
QString MailBox::move(const QStringList& keys, const QString& accountId, int folder)
{
    DataSet& set = mails();
    return unfiltered(set, [&]() -> QString {
        for (const QString& key : keys) {
            // Works only with the filter off: a filter on account or folder could hide the mails
            // still to be moved.
            if (!set.locate(kMailKey, key))
                continue;
            set.edit();
            set.setValue(kConfigKey, accountId);
            set.setValue(kType, folder);
            set.post();
        }
        // No keys or no changes gives the empty text that stands for success, without a call.
        return keys.isEmpty() || !set.hasChanges() ? QString() : applyQuiet();
    });
}

QList<MailBox::Attachment> MailBox::attachments(const QString& mailId) const
{
    QList<Attachment> list;
    // this-> is needed because the local variable has the same name as the method.
    DataSet& set = this->set(QStringLiteral("pmx_Mail_AttachmentInfo"));
    if (!set.isActive())
        return list;
    return unfiltered(set, [&] {
        for (int r = 0; r < set.recordCount(); ++r) {
            if (set.textAt(r, set.indexOf(kMailKey)) != mailId)
                continue;
            Attachment a;
            a.id = set.textAt(r, set.indexOf(u"Mail_AttachmentInfo_ID"));
            // Cuts the stored name down to its last part, so that callers do not get a folder path
            // along with it.
            a.name =
                MailRules::bareFileName(set.textAt(r, set.indexOf(u"Mail_AttachmentInfo_Name")));
            a.size = set.textAt(r, set.indexOf(u"Mail_AttachmentInfo_Size")).toLongLong();
            list.append(a);
        }
        return list;
    });
}

// Fetches the content of one attachment from the server when it is asked for. An unknown id and an
// attachment without content both give an empty array.
QByteArray MailBox::attachmentContent(const QString& attachmentId) const
{
    DataSet one;
    m_client.OpenNamedQuery(one, QStringLiteral("pmx_GetMail_AttachmentInfo"),
                            QStringLiteral("Mail_AttachmentInfo_ID"), {attachmentId});
    if (!one.isActive() || one.isEmpty())
        return QByteArray();
    return one.value(u"Mail_AttachmentInfo_Content").toByteArray();
}

bool MailBox::removeAttachment(const QString& attachmentId)
{
    DataSet& set = this->set(QStringLiteral("pmx_Mail_AttachmentInfo"));
    return unfiltered(set, [&] {
        // An attachment that is no longer in the list counts as removed.
        if (!set.locate(u"Mail_AttachmentInfo_ID", attachmentId))
            return true;
        set.deleteRecord();
        return m_client.ApplyUpdates(QStringLiteral("Mail_AttachmentInfo"),
                                     QStringLiteral("Mail_AttachmentInfo_ID"), {&set});
    });
}
