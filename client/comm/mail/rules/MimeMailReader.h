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
        bool inlinePicture = false; // it had a Content-ID; the body refers to it by name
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

// Reads a whole message (as RETR gives it, dot-stuffing removed). The last text part is
// the body; every other leaf part is an attachment, an inline picture when it carries a
// Content-ID, and every "cid:" reference to it in the body becomes its file name. A
// message that is no MIME at all still gives its headers and its text as the body.
ReceivedMail read(const QByteArray& message);

// The priority of the header values: "X-Priority" (its first digit) when it has one,
// else "Importance" (high 2, low 4), else 3.
int priorityOf(const QString& xPriority, const QString& importance);

} // namespace MimeMailReader
