/*
 * Keeps composed mails in the server's store and brings the client's open list sets in line with
 * it. Saving reads the files, fills the mail row and the new attachment rows, marks the former
 * attachment rows as deleted and sends all of it in one ApplyUpdatesQuiet call. The local lists
 * receive the new rows only after that call reports no error; on an error the local deletions are
 * undone. The list sets belong to the TDM_UserForm and are shared by name, so the helpers switch
 * their change log off while copying rows in and then restore its former state. Loading gives
 * attachments as keys without bytes, which storedContent resolves later.
 */
#include "MailDraftStore.h"

#include "CommLog.h"
#include "MailComposeRules.h"
#include "MailRules.h"
#include "ThreadMailReceive.h"

#include <DM_Client.h>
#include <DM_User.h>
#include <DataSet.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using kestrel::DataSet;

namespace {
const QString kMailList = QStringLiteral("pmx_Mail_ReceiveInfo");
const QString kAttachments = QStringLiteral("pmx_Mail_AttachmentInfo");
// This query serves both kinds of attachment: previousKeys and save use its set for the pictures
// (type 1), while load asks it for the listed attachments (type 2) of one mail.
const QString kPictures = QStringLiteral("pmx_Mail_AttachmentInfoEx");
const QString kMailKey = QStringLiteral("Mail_ReceiveInfo_ID");
const QString kAttachmentKey = QStringLiteral("Mail_AttachmentInfo_ID");

bool readFile(const QString& path, QByteArray* bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *bytes = file.readAll();
    // readAll gives no sign of a failure part way, so the file's error state decides whether the
    // bytes are complete.
    return file.error() == QFileDevice::NoError;
}

// The stored body: its lines ending in CR LF.
QByteArray storedBody(const QString& html)
{
    static const QRegularExpression kLineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = html.split(kLineBreak);
    // A final line break leaves an empty last piece, which would become an extra blank line:
    // "a\nb\n" splits into "a", "b" and "", and is stored as "a\r\nb\r\n". An empty body is stored
    // as a single CR LF.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

// The list set's row of the mail, as the body set now holds it (no change logged).
void copyToList(DataSet* list, const DataSet& one, bool isNew)
{
    if (!list || !list->isActive())
        return;
    // The row is already on the server, so a logged change here would count as one still to be
    // sent. Every way out after this point has to restore the former setting.
    const bool logging = list->logChanges();
    list->setLogChanges(false);
    if (isNew)
        list->append();
    else if (list->locate(kMailKey, one.value(kMailKey)))
        list->edit();
    else {
        // The mail is not in the list, so there is no row to bring up to date and none is added.
        list->setLogChanges(logging);
        return;
    }
    // Fields are matched by name, as the two queries may have different columns; a list column
    // that the body set lacks keeps its value.
    for (int f = 0; f < list->fieldCount(); ++f) {
        const int from = one.fieldIndex(list->field(f).name);
        if (from >= 0)
            list->setValue(f, one.value(from));
    }
    list->post();
    list->setLogChanges(logging);
}

// Adds one stored attachment to a list set without logging it. The values stand in the order of
// names, and names the set does not have are passed over.
void appendListed(DataSet* list, const QVariantList& values, const QStringList& names)
{
    if (!list || !list->isActive())
        return;
    const bool logging = list->logChanges();
    list->setLogChanges(false);
    list->append();
    for (int i = 0; i < names.size(); ++i) {
        if (list->hasField(names[i]))
            list->setValue(names[i], values[i]);
    }
    list->post();
    list->setLogChanges(logging);
}
} // namespace

MailDraftStore::MailDraftStore(TDM_ClientForm& client, TDM_UserForm& tools)
    : m_client(client), m_tools(tools)
{
}

bool MailDraftStore::storedContent(const QString& attachmentId, QByteArray* bytes)
{
    DataSet one;
    m_client.OpenNamedQuery(one, QStringLiteral("pmx_GetMail_AttachmentInfo"), kAttachmentKey,
                            {attachmentId});
    // The return value tells a missing attachment from a stored one with no content, which gives
    // true and empty bytes.
    if (!one.isActive() || one.isEmpty())
        return false;
    *bytes = one.value(u"Mail_AttachmentInfo_Content").toByteArray();
    return true;
}

// Collects everything the save will send, pictures as type 1 and listed attachments as type 2, and
// changes nothing in the store. On false the output lists may be partly filled and must not be
// used.
bool MailDraftStore::readFiles(const MailDraft& draft, QString* html, QList<File>* files,
                               QString* error)
{
    const MailComposeRules::PictureRewrite pictures =
        MailComposeRules::storeInlineImages(draft.html, draft.pictureFolder);
    *html = pictures.html;
    qint64 total = 0;
    const auto add = [&](const QString& name, const QByteArray& bytes, int type) {
        total += bytes.size();
        files->append({MailRules::bareFileName(name), bytes, type});
    };
    for (const QString& path : pictures.files) {
        QByteArray bytes;
        if (!readFile(path, &bytes)) {
            *error = QStringLiteral("无法读取图片文件“%1”，邮件没有保存。").arg(path);
            return false;
        }
        add(QFileInfo(path).fileName(), bytes, 1);
    }
    for (const MailDraft::Attachment& a : draft.attachments) {
        QByteArray bytes;
        // A stored key takes precedence over a path here, so an attachment taken over from a
        // stored mail is read from the store again.
        const bool read =
            a.storedId.isEmpty() ? readFile(a.path, &bytes) : storedContent(a.storedId, &bytes);
        if (!read) {
            *error = QStringLiteral("无法读取附件“%1”，邮件没有保存。")
                         .arg(a.path.isEmpty() ? a.name : a.path);
            return false;
        }
        add(a.name, bytes, 2);
    }
    // The sum covers pictures and attachments but not the body. A total of exactly the limit still
    // passes.
    if (total > ThreadMailReceive::kMaxMessageBytes) {
        *error = QStringLiteral("附件总共超过 %1 MB，邮件没有保存。")
                     .arg(ThreadMailReceive::kMaxMessageBytes / (1024 * 1024));
        return false;
    }
    return true;
}

// Finds the keys of the attachment rows the mail has so far, from the current user's two list
// sets. As a side effect it creates and opens those sets, which save relies on when it fetches
// them by name afterwards.
QStringList MailDraftStore::previousKeys(const QString& mailId)
{
    QStringList keys;
    for (const QString& name : {kAttachments, kPictures}) {
        DataSet* set = m_tools.addDataSet(name);
        if (!set->isActive()) {
            m_client.OpenNamedQuery(*set, name,
                                    QStringLiteral("User_Sale_Man_ID,Mail_AttachmentInfo_Type"),
                                    {m_client.CurrentUserID, name == kPictures ? 1 : 2});
        }
        const int mailField = set->indexOf(kMailKey);
        const int keyField = set->indexOf(kAttachmentKey);
        // A set that could not be opened adds no keys, so its rows are not among those replaced.
        for (int row = 0; set->isActive() && row < set->recordCount(); ++row) {
            if (set->textAt(row, mailField) == mailId)
                keys.append(set->textAt(row, keyField));
        }
    }
    return keys;
}

bool MailDraftStore::save(const MailDraft& draft, const QString& date, QString* error)
{
    QString html;
    QList<File> files;
    if (!readFiles(draft, &html, &files, error))
        return false;
    // The list is opened before the store, so that the row is added to it once.
    DataSet* mails = m_tools.addDataSet(kMailList);
    if (!mails->isActive()) {
        m_client.OpenNamedQuery(*mails, kMailList, QStringLiteral("User_Sale_Man_ID"),
                                {m_client.CurrentUserID});
    }
    DataSet mail;
    m_client.OpenNamedQuery(mail, QStringLiteral("pmx_GetMail_ReceiveInfo"), kMailKey,
                            {draft.mailId});
    // The key must agree with isNew: a mail to be changed has to be there, and a new one must not
    // be. This keeps a second save of the same new draft from adding another row.
    if (!mail.isActive() || (!draft.isNew && mail.isEmpty())) {
        *error = QStringLiteral("这封邮件已不在邮件库中，没有保存。");
        return false;
    }
    if (draft.isNew && !mail.isEmpty()) {
        *error = QStringLiteral("这封邮件已经保存过。");
        return false;
    }
    if (draft.isNew)
        mail.append();
    else
        mail.edit();
    const QByteArray body = storedBody(html);
    const QList<std::pair<QString, QVariant>> values{
        {kMailKey, draft.mailId},
        {QStringLiteral("Mail_Config_ID"), draft.configId},
        {QStringLiteral("Cust_Bond_Man_ID"), QStringLiteral("0")},
        {QStringLiteral("Mail_ReceiveInfo_Subject"), draft.subject},
        {QStringLiteral("Mail_ReceiveInfo_Date"), date},
        {QStringLiteral("Mail_ReceiveInfo_SaveDate"), date},
        {QStringLiteral("Mail_ReceiveInfo_Size"), draft.html.size()},
        {QStringLiteral("Mail_ReceiveInfo_Priority"), draft.priority},
        {QStringLiteral("Mail_ReceiveInfo_Form"), draft.from},
        {QStringLiteral("Mail_ReceiveInfo_To"),
         draft.to.isEmpty() ? QStringLiteral("群发邮件") : draft.to},
        {QStringLiteral("Mail_ReceiveInfo_Content"), body},
        {QStringLiteral("Mail_ReceiveInfo_Format"), QStringLiteral("html")},
        {QStringLiteral("Mail_ReceiveInfo_Readed"), 0},
        {QStringLiteral("Mail_ReceiveInfo_RSsymbol"), QStringLiteral("0")},
        {QStringLiteral("Mail_ReceiveInfo_Type"), draft.folder},
        {QStringLiteral("Mail_ReceiveInfo_Reply"), draft.reply},
        {QStringLiteral("Mail_ReceiveInfo_CC"), draft.cc},
        {QStringLiteral("Mail_ReceiveInfo_BCC"), draft.bcc},
        {QStringLiteral("Mail_ReceiveInfo_MailList"), draft.massList},
    };
    // Fields that the query does not return are skipped, so this list may name more than the row
    // has.
    for (const auto& [name, value] : values) {
        if (mail.hasField(name))
            mail.setValue(name, value);
    }
    mail.post();

    DataSet added;
    // A freshly made key matches no row, so the query gives an empty set that has the table's
    // columns, ready for the new rows.
    m_client.OpenNamedQuery(added, QStringLiteral("pmx_GetMail_AttachmentInfo"), kAttachmentKey,
                            {TDM_ClientForm::NewGuid()});
    // The order of the names is that of the values appended to rows below. The type has to stay
    // last, because the list update after the save reads it with row.last().
    const QStringList names{kAttachmentKey,
                            kMailKey,
                            QStringLiteral("Mail_AttachmentInfo_Name"),
                            QStringLiteral("Mail_AttachmentInfo_Content"),
                            QStringLiteral("Mail_AttachmentInfo_Size"),
                            QStringLiteral("Mail_AttachmentInfo_Type")};
    QList<QVariantList> rows;
    for (const File& f : std::as_const(files)) {
        // Each file gets a new key, even one read back from the store, so the former rows can be
        // deleted without touching the new ones.
        rows.append({TDM_ClientForm::NewGuid(), draft.mailId, f.name, f.bytes,
                     qint64(f.bytes.size()), f.type});
        added.append();
        for (int i = 0; i < names.size(); ++i)
            added.setValue(names[i], rows.last()[i]);
        added.post();
    }

    // This has to come before the two dataSet calls, since it makes sure that both sets exist.
    const QStringList previous = previousKeys(draft.mailId);
    DataSet* attachments = m_tools.dataSet(kAttachments);
    DataSet* pictures = m_tools.dataSet(kPictures);
    // The keys come from both sets together, so each is looked up in both and deleted where it is
    // found. These deletions are logged, unlike the copied rows, because they have to reach the
    // server.
    for (DataSet* set : {attachments, pictures}) {
        for (const QString& key : previous) {
            if (set->locate(kAttachmentKey, key))
                set->deleteRecord();
        }
    }
    *error = m_client.ApplyUpdatesQuiet(
        QStringLiteral(
            "Mail_ReceiveInfo,Mail_AttachmentInfo,Mail_AttachmentInfo,Mail_AttachmentInfo"),
        QStringLiteral("%1,%2,%2,%2").arg(kMailKey, kAttachmentKey),
        {&mail, &added, attachments, pictures});
    if (!error->isEmpty()) {
        qCWarning(lcComm) << "a composed mail was not stored:" << *error;
        // The list sets get their rows back: the deletions were never made.
        attachments->cancelUpdates();
        pictures->cancelUpdates();
        return false;
    }
    // From here on the store holds the mail, and the lists are only brought up to it.
    copyToList(mails, mail, draft.isNew);
    for (const QVariantList& row : std::as_const(rows))
        appendListed(row.last().toInt() == 1 ? pictures : attachments, row, names);
    return true;
}

// When the mail is not found, neither the draft nor the date is touched. Otherwise isNew becomes
// false, so a later save edits this row; pictureFolder is not set here and stays as the caller had
// it.
bool MailDraftStore::load(const QString& mailId, MailDraft* stored, QString* date)
{
    DataSet mail;
    m_client.OpenNamedQuery(mail, QStringLiteral("pmx_GetMail_ReceiveInfo"), kMailKey, {mailId});
    if (!mail.isActive() || mail.isEmpty())
        return false;
    const auto text = [&mail](QStringView field) { return mail.value(field).toString(); };
    stored->mailId = mailId;
    stored->isNew = false;
    stored->folder = mail.value(u"Mail_ReceiveInfo_Type").toInt();
    stored->configId = text(u"Mail_Config_ID");
    stored->subject = text(u"Mail_ReceiveInfo_Subject");
    stored->from = text(u"Mail_ReceiveInfo_Form");
    stored->to = text(u"Mail_ReceiveInfo_To");
    stored->cc = text(u"Mail_ReceiveInfo_CC");
    stored->bcc = text(u"Mail_ReceiveInfo_BCC");
    stored->reply = text(u"Mail_ReceiveInfo_Reply");
    stored->massList = text(u"Mail_ReceiveInfo_MailList");
    *date = text(u"Mail_ReceiveInfo_Date");
    stored->priority = mail.value(u"Mail_ReceiveInfo_Priority").toInt();
    stored->html = QString::fromUtf8(mail.value(u"Mail_ReceiveInfo_Content").toByteArray());
    stored->attachments.clear();
    DataSet listed;
    m_client.OpenNamedQuery(listed, kPictures,
                            QStringLiteral("Mail_ReceiveInfo_ID,Mail_AttachmentInfo_Type"),
                            {mailId, 2});
    for (int row = 0; listed.isActive() && row < listed.recordCount(); ++row) {
        const QString name = MailRules::bareFileName(
            listed.textAt(row, listed.indexOf(u"Mail_AttachmentInfo_Name")));
        // The path stays empty and the key is set, which is how both readFiles and
        // MailDispatch::prepare know to read the bytes from the store.
        stored->attachments.append(
            {name, QString(), listed.textAt(row, listed.indexOf(kAttachmentKey))});
    }
    return true;
}

bool MailDraftStore::setFolder(const QString& mailId, int folder, QString* error)
{
    DataSet mail;
    m_client.OpenNamedQuery(mail, QStringLiteral("pmx_GetMail_ReceiveInfo"), kMailKey, {mailId});
    if (!mail.isActive() || mail.isEmpty()) {
        *error = QStringLiteral("这封邮件已不在邮件库中。");
        return false;
    }
    mail.edit();
    mail.setValue(u"Mail_ReceiveInfo_Type", folder);
    mail.post();
    *error = m_client.ApplyUpdatesQuiet(QStringLiteral("Mail_ReceiveInfo"), kMailKey, {&mail});
    if (!error->isEmpty())
        return false;
    // The local list follows only after the server took the change. It may not exist or be open
    // yet, in which case there is nothing to update.
    DataSet* list = m_tools.dataSet(kMailList);
    if (list && list->isActive())
        copyToList(list, mail, false);
    return true;
}
