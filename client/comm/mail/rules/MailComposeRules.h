#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// The composer's plain rules: the page a new mail starts from, the greeting a new mail
// gets when its account has no signature, the recipient modes, the priority header and
// the rewriting of picture sources for storing (bare names) and for sending (Content-IDs).
namespace MailComposeRules {

// Normal priority; 0 is the highest, 4 the lowest.
constexpr int kNormalPriority = 2;
// Longest attribute value read as a picture source; longer values are left alone.
constexpr int kMaxSourceLength = 1001;

// The six head lines joined by CR; the charset lines say utf-8, as bodies are stored.
QString headTemplate();
QString tailTemplate();

// The eleven greeting lines: salutation, closing, the account's name and address and the
// date, indented with ideographic spaces.
QStringList greetingLines(const QString& accountName, const QString& address, const QDate& date);
// The body lines of a new mail: the signature's lines, or the greeting when the signature
// is blank after trimming.
QStringList newBodyLines(const QString& signature, const QString& accountName,
                         const QString& address, const QDate& date);
// The whole page: head, CR, every line as CR + "<DIV>" + line + "</DIV>", CR, tail.
QString newMailPage(const QStringList& lines);

// Recipients as the composer takes them: more than one piece split on "," is a mass list
// (one address a line), otherwise the text stays the single recipient line.
struct Recipients
{
    bool mass = false;
    QString recipientLine;
    QStringList massList;
};
Recipients splitRecipients(const QString& text);

// The "X-Priority" value of a priority (1 highest .. 5 lowest); empty for normal.
QString xPriority(int priority);

// The summary after sending: the lines tried less the failed ones, and the failed ones.
QString sendSummary(int tried, int failed);

// One picture source rewritten: the file it names and the page with the new value.
struct PictureRewrite
{
    QString html;
    // The files named, in document order: every src picture, then the background.
    QStringList files;
};

// The file a source value names: a file URL is read as its path, an existing path as is,
// anything else as a bare name in folder (where a stored mail's pictures are unpacked).
// Empty for values that are no local file: web addresses, data, cid and about URLs.
QString pictureFile(const QString& value, const QString& folder);

// For storing: every quoted src value becomes its bare file name, the first background
// value becomes its full path (quotes kept as written).
PictureRewrite storeInlineImages(const QString& html, const QString& folder);
// For sending: every quoted src value, then the first background value, becomes
// "cid:" + n + "@" + domain, n counting from 1 in that order.
PictureRewrite attachInlineImages(const QString& html, const QString& folder,
                                  const QString& domain);
// The Content-ID a numbered picture part carries, without angle brackets.
QString contentId(int number, const QString& domain);

} // namespace MailComposeRules
