#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One received message read into what the mail store keeps of it. Every text comes out
// as UTF-8 once, whatever character sets and transfer encodings the message used.
struct ReceivedMail
{
    struct Part
    {
        QString name;               // a bare file name
        QByteArray bytes;           // decoded
        bool inlinePicture = false; // the body referred to its Content-ID; now to its name
    };

    QString subject;
    QString from;     // "name <address>", or the address alone
    QString to;       // the recipient entries joined by ", "
    QString date;     // "yyyy-MM-dd", "1899-12-30" when the message has none that reads
    int priority = 3; // 1 highest .. 5 lowest
    QString body;     // HTML; a plain-text body escaped, its line breaks kept
    QList<Part> parts;
};

namespace MimeMailReader {

// Reads a whole message (as RETR gives it, dot-stuffing removed). The body is the first
// text part of the top level, or of the first container holding one (of alternatives the
// HTML one, of related parts the root); a later text part, such as a list's footer, would
// otherwise replace the letter, so it is kept as an attachment. Every other leaf part is
// an attachment; a part whose Content-ID the body refers to is an inline picture with a
// name of its own in the mail, and the body refers to it by that name. An attached message
// is kept whole as an .eml file, followed by its own parts. Raw 8-bit header text is read
// as UTF-8, else GB 18030, else Latin-1. A message that is no MIME at all still gives its
// headers and its text as the body.
ReceivedMail read(const QByteArray& message);

// The priority of the header values: "X-Priority" (its first digit) when it has one,
// else "Importance" (high 2, low 4), else 3.
int priorityOf(const QString& xPriority, const QString& importance);

} // namespace MimeMailReader
