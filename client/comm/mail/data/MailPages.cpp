/*
 * Writes stored mails as HTML pages into a private temporary folder, so that they can be shown
 * from disk. The constructor only chooses the root's name; folders come into being with the first
 * page, and the destructor removes the whole tree. pageOf fills a mail's folder once and then
 * answers from disk, freshPageOf empties it first, and writePage puts other pages beside it.
 */
#include "MailPages.h"

#include "CommLog.h"
#include "MailHtml.h"
#include "MailRules.h"

#include <DM_Client.h>
#include <DataSet.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QUuid>

using kestrel::DataSet;

MailPages::MailPages(TDM_ClientForm& client) : m_client(client)
{
    const QString base = client.TempDir.isEmpty() ? QDir::tempPath() : client.TempDir;
    m_root = QDir(base).filePath(QStringLiteral("mail-") +
                                 QUuid::createUuid().toString(QUuid::WithoutBraces));
}

MailPages::~MailPages()
{
    QDir(m_root).removeRecursively();
}

QString MailPages::folderOf(const QString& mailId) const
{
    // A key from a mail server may hold anything: the folder is named by its hash.
    const QByteArray hash = QCryptographicHash::hash(mailId.toUtf8(), QCryptographicHash::Sha1);
    return QDir(m_root).filePath(QString::fromLatin1(hash.toHex()));
}

QString MailPages::pageOf(const QString& mailId)
{
    const QString folder = folderOf(mailId);
    const QString page = QDir(folder).filePath(QStringLiteral("page.html"));
    // An existing page is returned without asking the store, so a mail changed since then needs
    // freshPageOf. A page that writePage put here under the name page.html would be taken for the
    // mail's own.
    if (QFile::exists(page))
        return page;
    DataSet mail;
    m_client.OpenNamedQuery(mail, QStringLiteral("pmx_GetMail_ReceiveInfo"),
                            QStringLiteral("Mail_ReceiveInfo_ID"), {mailId});
    if (!mail.isActive() || mail.isEmpty())
        return QString();
    if (!QDir().mkpath(folder)) {
        qCWarning(lcComm) << "cannot make" << folder;
        return QString();
    }
    DataSet pictures;
    m_client.OpenNamedQuery(pictures, QStringLiteral("pmx_Mail_AttachmentInfoEx"),
                            QStringLiteral("Mail_ReceiveInfo_ID,Mail_AttachmentInfo_Type"),
                            {mailId, 1});
    for (int row = 0; pictures.isActive() && row < pictures.recordCount(); ++row) {
        const QString id = pictures.textAt(row, pictures.indexOf(u"Mail_AttachmentInfo_ID"));
        const QString name = MailRules::bareFileName(
            pictures.textAt(row, pictures.indexOf(u"Mail_AttachmentInfo_Name")));
        DataSet picture;
        m_client.OpenNamedQuery(picture, QStringLiteral("pmx_GetMail_AttachmentInfo"),
                                QStringLiteral("Mail_AttachmentInfo_ID"), {id});
        QFile file(QDir(folder).filePath(name));
        // The first picture of a name wins. One that is missing or cannot be opened is left out,
        // and the page is still made.
        if (picture.isActive() && !picture.isEmpty() && !file.exists() &&
            file.open(QIODevice::WriteOnly)) {
            file.write(picture.value(u"Mail_AttachmentInfo_Content").toByteArray());
        }
    }
    const QString html = QString::fromUtf8(mail.value(u"Mail_ReceiveInfo_Content").toByteArray());
    // The page comes last because its presence marks the folder as done for later calls.
    QFile file(page);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(MailHtml::page(html).toUtf8());
    return page;
}

QString MailPages::freshPageOf(const QString& mailId)
{
    // This also removes pages that writePage made under the same key.
    QDir(folderOf(mailId)).removeRecursively();
    return pageOf(mailId);
}

QString MailPages::writePage(const QString& key, const QString& name, const QString& html)
{
    const QString folder = folderOf(key);
    const QString page = QDir(folder).filePath(MailRules::bareFileName(name));
    QFile file(page);
    // The folder has to be made before the file is opened, so the order of the two conditions
    // matters. An earlier page of that name is overwritten.
    if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write(html.toUtf8());
    return page;
}
