#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// What the composer hands over for one message. The HTML already refers to its pictures
// by Content-ID (inline files numbered from 1 in the order given).
struct OutgoingMail
{
    struct Attachment
    {
        QString name;     // the name the part carries
        QString path;     // where its bytes are read from, when not given
        QByteArray bytes; // the bytes, when the path is empty
    };

    QString subject;
    QString from;
    QString replyTo;
    QString cc; // put in the message only when built with copies
    int priority = 2;
    QString plainText;
    QString html;
    QStringList inlineFiles;
    QString contentIdDomain;
    QList<Attachment> attachments;
};

// The message as sent, built once and given a "To" line per recipient line.
struct BuiltMail
{
    QByteArray message; // without "To"; lines end in CR LF
    QString error;      // the file that could not be read, for the user
    bool ok() const { return error.isEmpty(); }
};

namespace MailMessageBuilder {

// Parts in this order: the plain text (quoted-printable), one base64 part per inline
// picture with its Content-ID, the HTML (UTF-8, quoted-printable), one part per attachment.
// A file that cannot be read stops the build, its name in the error.
BuiltMail build(const OutgoingMail& mail, bool withCopies);

// The message with its "To" header set to the line (encoded words where needed).
QByteArray addressed(const QByteArray& message, const QString& toLine);

// The bare addresses of an address list text, as the envelope takes them.
QStringList envelopeAddresses(const QString& list);

} // namespace MailMessageBuilder
