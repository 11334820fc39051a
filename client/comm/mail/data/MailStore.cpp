/*
 * Moves received mails into the database and reports which ones are already there. knownKeys()
 * gathers the keys that let a receive leave out known messages, and storeReceived() turns one
 * parsed mail into insert deltas and applies them. Only after the data side has accepted them are
 * the open list sets given the same rows. Exceptions from the data layer end here as a false
 * result with a text.
 */
#include "MailStore.h"

#include "CommLog.h"
#include "MailRules.h"

#include <ClientError.h>
#include <DM_Client.h>
#include <DM_User.h>
#include <DataDelta.h>
#include <DataSet.h>

using kestrel::DataDelta;
using kestrel::DataField;
using kestrel::DataSet;
using kestrel::FieldKind;

namespace {
const QString kMailList = QStringLiteral("pmx_Mail_ReceiveInfo");
const QString kAttachments = QStringLiteral("pmx_Mail_AttachmentInfo");
const QString kPictures = QStringLiteral("pmx_Mail_AttachmentInfoEx");
const QString kMailKey = QStringLiteral("Mail_ReceiveInfo_ID");

// The order of these fields is a contract: storeReceived() lists its values in the same order, and
// appendStored() pairs field i with value i. A field added here needs its value at the same place
// there.
QList<DataField> mailFields()
{
    return {DataField(kMailKey, FieldKind::Text, 50),
            DataField(QStringLiteral("Mail_Config_ID"), FieldKind::Text, 50),
            DataField(QStringLiteral("Mail_ReceiveInfo_Type"), FieldKind::Integer),
            DataField(QStringLiteral("Mail_ReceiveInfo_Subject"), FieldKind::Memo),
            DataField(QStringLiteral("Mail_ReceiveInfo_Form"), FieldKind::Memo),
            DataField(QStringLiteral("Mail_ReceiveInfo_To"), FieldKind::Memo),
            DataField(QStringLiteral("Mail_ReceiveInfo_Date"), FieldKind::Text, 10),
            DataField(QStringLiteral("Mail_ReceiveInfo_SaveDate"), FieldKind::Text, 10),
            DataField(QStringLiteral("Mail_ReceiveInfo_Size"), FieldKind::Integer),
            DataField(QStringLiteral("Mail_ReceiveInfo_Priority"), FieldKind::Integer),
            DataField(QStringLiteral("Mail_ReceiveInfo_Format"), FieldKind::Text, 10),
            DataField(QStringLiteral("Mail_ReceiveInfo_Readed"), FieldKind::Integer),
            DataField(QStringLiteral("Mail_ReceiveInfo_RSsymbol"), FieldKind::Text, 10),
            DataField(QStringLiteral("Cust_Bond_Man_ID"), FieldKind::Text, 50),
            DataField(QStringLiteral("Mail_ReceiveInfo_Content"), FieldKind::Blob)};
}

// The type stays last, because storeReceived() reads it back with row.last() to choose the list
// set for the row.
QList<DataField> attachmentFields()
{
    return {DataField(QStringLiteral("Mail_AttachmentInfo_ID"), FieldKind::Text, 50),
            DataField(kMailKey, FieldKind::Text, 50),
            DataField(QStringLiteral("Mail_AttachmentInfo_Name"), FieldKind::Text, 255),
            DataField(QStringLiteral("Mail_AttachmentInfo_Content"), FieldKind::Blob),
            DataField(QStringLiteral("Mail_AttachmentInfo_Size"), FieldKind::Integer),
            DataField(QStringLiteral("Mail_AttachmentInfo_Type"), FieldKind::Integer)};
}

// A blank address, also one of spaces only, becomes a visible placeholder; other text is returned
// untrimmed.
QString orEmptyAddress(const QString& text)
{
    return text.trimmed().isEmpty() ? QStringLiteral("空地址") : text;
}

// Appends a row of already stored values to an open list set, leaving its change log as
// it was.
void appendStored(DataSet* set, const QList<DataField>& fields, const QVariantList& values)
{
    if (!set || !set->isActive())
        return;
    // With logging off the new row does not count as a pending change, which a later save of the
    // set would send as a second insert.
    const bool logging = set->logChanges();
    set->setLogChanges(false);
    set->append();
    for (int i = 0; i < fields.size(); ++i) {
        // Contents are left out of the list rows, and so are fields that the open set does not
        // have.
        if (set->hasField(fields[i].name) && fields[i].kind != FieldKind::Blob)
            set->setValue(fields[i].name, values[i]);
    }
    set->post();
    set->setLogChanges(logging);
}
} // namespace

MailStore::MailStore(TDM_ClientForm& client, TDM_UserForm& tools) : m_client(client), m_tools(tools)
{
}

QByteArray MailStore::emptyBody()
{
    return QByteArray(" ");
}

bool MailStore::knownKeys(QSet<QString>* keys, QString* error)
{
    try {
        DataSet* mails = m_tools.addDataSet(kMailList);
        if (!mails->isActive()) {
            // An open list is used as it is; otherwise it is opened for the current user and stays
            // open in the tools module.
            m_client.OpenNamedQuery(*mails, kMailList, QStringLiteral("User_Sale_Man_ID"),
                                    {m_client.CurrentUserID});
        }
        DataSet deleted;
        m_client.OpenNamedQuery(deleted, QStringLiteral("pmx_Mail_DeletedUidl"));
        const bool filtered = mails->isFiltered();
        // A filter would hide rows, and a hidden mail would pass for new and be fetched again. The
        // filter state found here is put back after the loop.
        mails->setFiltered(false);
        const int field = mails->indexOf(kMailKey);
        // Both queries have run by now, so a query that fails leaves keys untouched.
        keys->reserve(mails->recordCount() + deleted.recordCount());
        for (int row = 0; row < mails->recordCount(); ++row)
            keys->insert(mails->textAt(row, field));
        mails->setFiltered(filtered);
        const int deletedKey = deleted.indexOf(u"Mail_DeletedUidl_ID");
        for (int row = 0; row < deleted.recordCount(); ++row)
            keys->insert(deleted.textAt(row, deletedKey));
        return true;
    } catch (...) {
        *error = ClientError::textOf(std::current_exception());
        return false;
    }
}

bool MailStore::storeReceived(const Incoming& incoming, QString* error)
{
    const ReceivedMail& mail = incoming.mail;
    QByteArray body = mail.body.toUtf8();
    // An empty body is replaced by the single space of emptyBody(), so the content column gets at
    // least one byte.
    if (body.isEmpty())
        body = emptyBody();
    const QVariantList mailValues{
        incoming.key,        incoming.accountId,        int(MailRules::Inbox),
        mail.subject,        orEmptyAddress(mail.from), orEmptyAddress(mail.to),
        mail.date,           incoming.saveDate,         incoming.serverSize,
        mail.priority,       QStringLiteral("html"),    0,
        QStringLiteral("0"), QStringLiteral("0"),       body};
    QList<QVariantList> attachmentRows;
    QStringList attachmentIds;
    for (const ReceivedMail::Part& part : mail.parts) {
        const QString id = TDM_ClientForm::NewGuid();
        attachmentIds.append(id);
        // The attachment row carries the mail's key as its link to the mail. Type 1 is a picture
        // shown inside the text, 2 an ordinary attachment.
        attachmentRows.append({id, incoming.key, part.name, part.bytes, part.bytes.size(),
                               part.inlinePicture ? 1 : 2});
    }
    try {
        DataDelta mails(mailFields());
        mails.addInserted(mailValues);
        // tables, keys and deltas run in parallel: the nth table name belongs to the nth key name
        // and the nth delta. A mail without parts sends just the first of each, since the
        // attachment entries are added only when there are rows.
        QList<std::optional<DataDelta>> deltas{mails};
        QString tables = QStringLiteral("Mail_ReceiveInfo");
        QString keys = kMailKey;
        if (!attachmentRows.isEmpty()) {
            DataDelta attachments(attachmentFields());
            for (const QVariantList& row : std::as_const(attachmentRows))
                attachments.addInserted(row);
            deltas.append(attachments);
            tables += QStringLiteral(",Mail_AttachmentInfo");
            keys += QStringLiteral(",Mail_AttachmentInfo_ID");
        }
        // Thrown inside the try, so a missing connection takes the same way out as a failed
        // update: logged, with its text in error.
        if (!m_client.dataService())
            throw ClientError(QStringLiteral("没有数据连接"));
        m_client.dataService()->applyDeltas(tables, keys, deltas);
    } catch (...) {
        *error = ClientError::textOf(std::current_exception());
        qCWarning(lcComm) << "a received mail was not stored:" << *error;
        return false;
    }
    // Reached only after the update succeeded, so the lists do not show a mail that was refused. A
    // list that is not open is passed over.
    appendStored(m_tools.dataSet(kMailList), mailFields(), mailValues);
    for (const QVariantList& row : std::as_const(attachmentRows)) {
        // Inline pictures and ordinary attachments share one table but are shown from two list
        // sets.
        const bool picture = row.last().toInt() == 1;
        appendStored(m_tools.dataSet(picture ? kPictures : kAttachments), attachmentFields(), row);
    }
    return true;
}
