#pragma once

#include <QDate>
#include <QString>

// The pages an answer and a forward start from: the stored mail's body between a greeting
// and the closing lines, in the stored page's own head and tail. Lines end in CR LF.
namespace MailQuotes {

// What the quote pages take from the stored mail and the account that answers.
struct Source
{
    QString html;        // the stored body
    QString from;        // Mail_ReceiveInfo_Form
    QString to;          // Mail_ReceiveInfo_To
    QString date;        // Mail_ReceiveInfo_Date as stored
    QString accountName; // Mail_SendConfig_Name of the stored mail's account
    QString sender;      // the composer's sender address
    QDate today;         // the server's date
};

// Greeting to the stored sender's mailbox name (the address up to its "@"), the quoted
// date line, the body, the separator and the closing lines.
QString replyPage(const Source& source);
// Greeting, the forward separator, the original sender's and recipient's names and
// addresses, the body and the same closing lines.
QString forwardPage(const Source& source);

} // namespace MailQuotes
