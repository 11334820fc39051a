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

// A multipart/mixed message: the letter as a multipart/alternative of the plain text and
// the HTML (UTF-8, quoted-printable), inside a multipart/related with one base64 part per
// inline picture and its Content-ID when it has pictures; then one part per attachment. A
// subject that is not plain ASCII goes as encoded words of at most 75 characters, folded
// into lines of at most 76. A file that cannot be read stops the build, its name in the
// error.
BuiltMail build(const OutgoingMail& mail, bool withCopies);

// The "Subject" header line(s), CR LF at the end.
QByteArray foldedSubject(const QString& subject);

// One message as sent to one recipient line: its "To" header set to the line (encoded
// words where needed) and a Message-ID of its own in domain.
QByteArray addressed(const QByteArray& message, const QString& toLine, const QString& domain);

// The bare addresses of an address list text, as the envelope takes them.
QStringList envelopeAddresses(const QString& list);

} // namespace MailMessageBuilder
