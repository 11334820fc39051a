/*
 * Builds the HTML page a new mail starts from, turns composer input into values for sending, and
 * rewrites picture references in a page. Both rewriting entry points share one routine that finds
 * attribute values by text search rather than by parsing HTML, resolves each to a local file and
 * splices in what the caller's function returns. The src values are handled before the background,
 * and that order also fixes the file list and the Content-ID numbers.
 */
#include "MailComposeRules.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <functional>

namespace MailComposeRules {

namespace {
const QChar kCr(13);
const QChar kIdeographicSpace(0x3000);

QString indent(int count)
{
    return QString(count, kIdeographicSpace);
}

// A value found in the page: where it starts and ends (quotes excluded) and whether the
// attribute was written with quotes.
struct Value
{
    qsizetype attribute = -1; // start of the attribute name, -1: none found
    qsizetype begin = 0;
    qsizetype end = 0;
    bool quoted = false;
};

// Requires white space, or the start of the text, before the name, so the "src=" inside
// "data-src=" is not taken for a src attribute.
bool startsAttribute(const QString& html, qsizetype at)
{
    return at == 0 || html.at(at - 1).isSpace();
}

// The next quoted src value from position from; values without a closing quote within
// the cap are skipped.
Value nextSource(const QString& html, qsizetype from)
{
    static const QString kSrc = QStringLiteral("src=\"");
    for (qsizetype at = html.indexOf(kSrc, from, Qt::CaseInsensitive); at >= 0;
         at = html.indexOf(kSrc, at + 1, Qt::CaseInsensitive)) {
        if (!startsAttribute(html, at))
            continue;
        const qsizetype begin = at + kSrc.size();
        const qsizetype close = html.indexOf(QLatin1Char('"'), begin);
        // A value of exactly 1001 characters is still read and one of 1002 is passed over. The
        // search then goes on just behind this attribute's start, so later pictures are still
        // found.
        if (close < 0 || close - begin > kMaxSourceLength)
            continue;
        return {at, begin, close, true};
    }
    return {};
}

// The value of the first background attribute, quoted or not.
Value firstBackground(const QString& html)
{
    static const QString kBackground = QStringLiteral("background=");
    for (qsizetype at = html.indexOf(kBackground, 0, Qt::CaseInsensitive); at >= 0;
         at = html.indexOf(kBackground, at + 1, Qt::CaseInsensitive)) {
        if (!startsAttribute(html, at))
            continue;
        qsizetype begin = at + kBackground.size();
        const bool quoted = begin < html.size() && html.at(begin) == QLatin1Char('"');
        qsizetype end = begin;
        if (quoted) {
            ++begin;
            end = html.indexOf(QLatin1Char('"'), begin);
            if (end < 0)
                return {};
        } else {
            // An unquoted value ends at white space, at ">" or at the end of the text:
            // "background=a.png>" gives "a.png".
            while (end < html.size() && !html.at(end).isSpace() && html.at(end) != QLatin1Char('>'))
                ++end;
        }
        // Unlike the src search, an empty or overlong value ends the search here; a later
        // background attribute is not tried instead.
        if (end - begin > kMaxSourceLength || end == begin)
            return {};
        return {at, begin, end, quoted};
    }
    return {};
}

using Replacement = std::function<QString(const QString& file, const Value& value)>;

// Every src, then the first background, each naming a local file, rewritten by the
// functions given.
PictureRewrite rewritePictures(const QString& html, const QString& folder,
                               const Replacement& source, const Replacement& background)
{
    // The search runs on the page being changed, so every position has to be taken after the
    // previous replacement.
    PictureRewrite out;
    out.html = html;
    qsizetype from = 0;
    for (Value v = nextSource(out.html, from); v.attribute >= 0; v = nextSource(out.html, from)) {
        const QString file = pictureFile(out.html.mid(v.begin, v.end - v.begin), folder);
        // Default for a value that stays as it is: go on behind its closing quote. Without this
        // step the loop would find the same value again.
        from = v.end + 1;
        if (file.isEmpty())
            continue;
        out.files.append(file);
        const QString text = source(file, v);
        out.html.replace(v.begin, v.end - v.begin, text);
        // The replacement may differ in length, so the old end no longer holds. With begin at 10
        // and the new text "a.png", the closing quote is at 15 and the search resumes at 16.
        from = v.begin + text.size() + 1;
    }
    const Value b = firstBackground(out.html);
    if (b.attribute < 0)
        return out;
    const QString file = pictureFile(out.html.mid(b.begin, b.end - b.begin), folder);
    if (file.isEmpty())
        return out;
    out.files.append(file);
    const qsizetype quote = b.quoted ? 1 : 0;
    // The quotes are replaced along with the value, so the background function decides whether the
    // new value has any. For a quoted value the range starts one character earlier and is two
    // longer.
    out.html.replace(b.begin - quote, b.end - b.begin + 2 * quote, background(file, b));
    return out;
}
} // namespace

QString headTemplate()
{
    return QStringList{
        QStringLiteral("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html;charset=utf-8\">"),
        QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">"),
        QStringLiteral("<HTML><HEAD>"),
        QStringLiteral("<META http-equiv=Content-Type content=\"text/html; charset=utf-8\">"),
        QStringLiteral("<META content=\"MSHTML 6.00.3790.218\" name=GENERATOR></HEAD>"),
        QStringLiteral("<BODY><FONT face=宋体 size=2>"),
    }
        .join(kCr);
}

QString tailTemplate()
{
    return QStringLiteral("</FONT></BODY></HTML>");
}

QStringList greetingLines(const QString& accountName, const QString& address, const QDate& date)
{
    return {
        QStringLiteral("，您好！"),
        QStringLiteral("&nbsp;"),
        QString(),
        QStringLiteral("&nbsp;"),
        indent(8) + QStringLiteral("致"),
        QStringLiteral("礼！"),
        QStringLiteral(" "),
        QStringLiteral("&nbsp;"),
        indent(8) + accountName,
        indent(8) + address,
        indent(10) + date.toString(QStringLiteral("yyyy-MM-dd")),
    };
}

QStringList newBodyLines(const QString& signature, const QString& accountName,
                         const QString& address, const QDate& date)
{
    if (signature.trimmed().isEmpty())
        return greetingLines(accountName, address, date);
    // "\r\n" has to come first in the pattern: a Windows line break then splits once, where "\r"
    // first would leave an empty line between every two.
    static const QRegularExpression kLineBreak(QStringLiteral("\r\n|\r|\n"));
    return signature.split(kLineBreak);
}

QString newMailPage(const QStringList& lines)
{
    QString body;
    for (const QString& line : lines)
        body += kCr + QStringLiteral("<DIV>") + line + QStringLiteral("</DIV>");
    return headTemplate() + kCr + body + kCr + tailTemplate();
}

Recipients splitRecipients(const QString& text)
{
    const QStringList pieces = text.split(QLatin1Char(','));
    // Empty pieces count too: "a," splits into "a" and an empty text and is therefore a mass list.
    // The pieces are not trimmed.
    if (pieces.size() > 1)
        return {true, QString(), pieces};
    return {false, text, {}};
}

QString xPriority(int priority)
{
    // Values outside 0 to 4 are treated like normal priority and give no header value. Otherwise
    // the scale shifts by one: 0 becomes "1" and 4 becomes "5".
    if (priority < 0 || priority > 4 || priority == kNormalPriority)
        return {};
    return QString::number(priority + 1);
}

QString sendSummary(int tried, int failed)
{
    return QStringLiteral("发送成功数：%1,发送失败数：%2").arg(tried - failed).arg(failed);
}

QString pictureFile(const QString& value, const QString& folder)
{
    const QString text = value.trimmed();
    if (text.isEmpty())
        return {};
    const QUrl url(text);
    if (url.isLocalFile())
        return url.toLocalFile();
    // One letter before ":" is a drive, not a scheme.
    if (url.scheme().size() > 1)
        return {};
    // An absolute path that does not exist falls through, and just its file name is looked for in
    // folder.
    if (QFileInfo(text).isAbsolute() && QFileInfo::exists(text))
        return text;
    // Backslashes become slashes first, so that "pics\a.png" yields "a.png" on every platform. A
    // value ending in a slash has no file name and gives an empty result.
    const QString name =
        QFileInfo(QString(text).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    if (name.isEmpty())
        return {};
    // The file's existence is not checked here, so callers can get a path to nothing.
    return QDir(folder).filePath(name);
}

PictureRewrite storeInlineImages(const QString& html, const QString& folder)
{
    return rewritePictures(
        html, folder, [](const QString& file, const Value&) { return QFileInfo(file).fileName(); },
        [](const QString& file, const Value& v) {
            const QString path = QFileInfo(file).absoluteFilePath();
            return v.quoted ? QLatin1Char('"') + path + QLatin1Char('"') : path;
        });
}

PictureRewrite attachInlineImages(const QString& html, const QString& folder, const QString& domain)
{
    // The counter is shared by the src and background calls and rises only for values that name a
    // local file. The file at position n - 1 of the result's list therefore belongs to
    // contentId(n); attaching the files in another order would mix up the pictures.
    int number = 0;
    const Replacement cid = [&](const QString&, const Value&) {
        return QStringLiteral("cid:") + contentId(++number, domain);
    };
    return rewritePictures(html, folder, cid, cid);
}

QString contentId(int number, const QString& domain)
{
    return QString::number(number) + QLatin1Char('@') + domain;
}

} // namespace MailComposeRules
