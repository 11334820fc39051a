#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The mail store's plain rules: how a POP3 unique-id line is read, which messages of a
// mailbox are new, the key a received mail is stored under, the folder of a tree label,
// file names taken from a mail, and the sender and recipient texts.
namespace MailRules {

// Mail folder codes of Mail_ReceiveInfo_Type.
enum Folder
{
    NoFolder = 0,
    Inbox = 1,
    Outbox = 2,
    Sent = 3,
    Trash = 4
};

// One line of a UIDL answer: "<number> <unique id>".
struct UidlLine
{
    int number = 0;
    QString uid;
    bool valid() const { return number > 0 && !uid.isEmpty(); }
};

// The number is the text before the first blank, the id everything after it (a trailing
// CR dropped); a line without a number or an id is not valid.
UidlLine parseUidlLine(const QString& line);
// Every valid line of a UIDL answer, in server order.
QList<UidlLine> parseUidlAnswer(const QByteArray& answer);

// The key a received mail is stored under: a name-based UUID of the account key and the
// unique id, since unique ids are unique per mailbox only and may be longer than a key.
QString receivedMailKey(const QString& accountId, const QString& uid);

// A key made by receivedMailKey (a composed mail's key is a random one).
bool isReceivedMailKey(const QString& key);

// The lines of all whose mail is not stored yet (stored: the keys of all the user's mails,
// in whatever account and folder they now lie, and of the mails deleted for good), in
// server order.
QList<UidlLine> newMessages(const QList<UidlLine>& all, const QString& accountId,
                            const QSet<QString>& storedKeys);

// The folder of a tree label: the first of 收件箱, 发件箱, 已发送邮箱, 垃圾箱 it contains.
int folderOfLabel(const QString& label);
// The folder of a plain folder name (the move dialog's tree): exact names only.
int folderOfName(const QString& name);
QString folderName(int folder);
// "收件箱(未读:3,总共:10)".
QString folderLabel(int folder, int unread, int total);

// A file name that came with a mail, as a bare name: its last path component, no "..",
// never empty ("默认附件名").
QString bareFileName(const QString& name);
QString defaultAttachmentName();

// The text between the first "<" and the first ">", or the whole text without "<".
QString extractMailAddress(const QString& text);
// The text before the first "<", or the whole text without "<".
QString extractMailName(const QString& text);

// Plain text as an HTML body: escaped, every line break kept as one.
QString plainTextAsHtml(const QString& text);

// "1899-12-30" stands for a date that could not be read.
QString unknownDate();

} // namespace MailRules
