/*
 * Turns a composed draft into what the sending dialog needs. Inline pictures are rewritten first,
 * since the message takes both the changed HTML and the picture files from that step; then the
 * attachments are gathered, the message is built and the envelope is filled in. A caller has to
 * look at built.error before using the rest.
 */
#include "MailDispatch.h"

#include "MailComposeRules.h"
#include "MailRules.h"

#include <QRegularExpression>

QString MailDispatch::defaultDomain()
{
    return QStringLiteral("mail.kestrel.local");
}

MailDispatch MailDispatch::prepare(const MailDraft& draft, const QString& plainText, bool mass,
                                   const QString& domain, MailDraftStore& store)
{
    MailDispatch out;
    const MailComposeRules::PictureRewrite pictures =
        MailComposeRules::attachInlineImages(draft.html, draft.pictureFolder, domain);
    OutgoingMail mail;
    mail.subject = draft.subject;
    mail.from = draft.from;
    mail.replyTo = draft.reply;
    mail.cc = draft.cc;
    mail.priority = draft.priority;
    mail.plainText = plainText;
    mail.html = pictures.html;
    mail.inlineFiles = pictures.files;
    mail.contentIdDomain = domain;
    for (const MailDraft::Attachment& a : draft.attachments) {
        OutgoingMail::Attachment part{MailRules::bareFileName(a.name), a.path, {}};
        // An attachment with a path passes on only that path; one without is read from the store
        // now. If that fails, its name becomes the error and no recipient lines are filled in.
        if (a.path.isEmpty() && !store.storedContent(a.storedId, &part.bytes)) {
            out.built.error = a.name;
            return out;
        }
        mail.attachments.append(part);
    }
    out.built = MailMessageBuilder::build(mail, !mass);
    out.envelopeFrom = MailRules::extractMailAddress(draft.from).trimmed();
    if (mass) {
        static const QRegularExpression kLineBreak(QStringLiteral("\r\n|\r|\n"));
        // Blank lines are dropped: "a@x", an empty line and " b@y " give two recipient lines.
        for (const QString& line : draft.massList.split(kLineBreak)) {
            if (!line.trimmed().isEmpty())
                out.lines.append(line.trimmed());
        }
    } else {
        if (!draft.to.trimmed().isEmpty())
            out.lines.append(draft.to.trimmed());
        out.copies = MailMessageBuilder::envelopeAddresses(draft.cc) +
                     MailMessageBuilder::envelopeAddresses(draft.bcc);
    }
    return out;
}
