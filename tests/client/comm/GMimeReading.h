#pragma once

// A message as GMime itself reads it, for comparing with what the mail code made of it or
// sent: header texts, the MIME structure, and the decoded contents of every leaf part
// (attached messages included). Raw 8-bit header text is read as UTF-8, else GB 18030.

#include <QByteArray>
#include <QList>
#include <QString>

namespace gmimereading {

struct Leaf
{
    QString type;     // "image/png"
    QString fileName; // empty when it has none
    QString contentId;
    QByteArray bytes; // decoded
};

struct Reading
{
    bool parsed = false;
    QString subject;
    QString fromName;
    QString fromAddress;
    QString date; // "yyyy-MM-dd", local time
    QString messageId;
    // "multipart/mixed(multipart/alternative(text/plain,text/html),application/pdf)"
    QString structure;
    QList<Leaf> leaves;
};

Reading read(const QByteArray& message);

} // namespace gmimereading
