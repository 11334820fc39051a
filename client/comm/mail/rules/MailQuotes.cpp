/*
 * Builds the HTML page that an answer or a forward starts from. The two page functions supply just
 * their opening lines; assemble sets these between the stored page's head and body and adds the
 * shared closing lines and the tail, so the new text sits inside the stored page's own body tag.
 * Header and account texts go through esc, while the stored HTML goes in as markup.
 */
#include "MailQuotes.h"

#include "MailHtml.h"
#include "MailRules.h"

#include <QStringList>

namespace MailQuotes {

namespace {
const QString kLineEnd = QStringLiteral("\r\n");

// Names and addresses come from a received mail: they are put in as text, never markup.
QString esc(const QString& text)
{
    return text.toHtmlEscaped();
}

// Takes finished HTML, since "&nbsp;" must stay markup; callers escape their texts first.
QString div(const QString& text)
{
    return QStringLiteral("<DIV>") + text + QStringLiteral("</DIV>");
}

// The ideographic space: HTML does not collapse a run of these as it does ordinary blanks.
QString indent(int count)
{
    return QString(count, QChar(0x3000));
}

QStringList closingLines(const Source& source)
{
    const QString blank = div(QStringLiteral("&nbsp;"));
    return {div(QStringLiteral("= = = = = = = = = = = = = = = = = = = =")),
            blank,
            div(indent(8) + QStringLiteral("致")),
            div(QStringLiteral("礼！")),
            blank,
            div(indent(8) + esc(source.accountName)),
            div(indent(8) + esc(source.sender)),
            div(indent(10) + source.today.toString(QStringLiteral("yyyy-MM-dd")))};
}

// With an empty stored body the head is the charset line and body and tail are empty, so the
// greeting and closing lines still come out.
QString assemble(const Source& source, const QStringList& opening)
{
    QStringList lines{MailHtml::head(source.html)};
    lines += opening;
    lines.append(MailHtml::body(source.html));
    lines += closingLines(source);
    lines.append(MailHtml::tail(source.html));
    return lines.join(kLineEnd);
}
} // namespace

QString replyPage(const Source& source)
{
    const QString address = MailRules::extractMailAddress(source.from);
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    const QString blank = div(QStringLiteral("&nbsp;"));
    return assemble(source,
                    {div((at < 0 ? QString() : esc(address.left(at))) + QStringLiteral("，你好！")),
                     blank, blank,
                     div(QStringLiteral("======= ") + esc(source.date) +
                         QStringLiteral(" 您在来信中写道：======="))});
}

// A sender without "<" appears whole as both name and address, because both extract functions then
// return the full text.
QString forwardPage(const Source& source)
{
    const QString blank = div(QStringLiteral("&nbsp;"));
    return assemble(
        source,
        {div(QStringLiteral("，你好！")), blank, blank,
         div(QStringLiteral("= = = = = = 下面是转发邮件 = = = = = = =")),
         div(QStringLiteral("原邮件发件人名字：") + esc(MailRules::extractMailName(source.from))),
         div(QStringLiteral("原邮件发件人地址：") +
             esc(MailRules::extractMailAddress(source.from))),
         div(QStringLiteral("原邮件收件人名字") + esc(MailRules::extractMailName(source.to))),
         div(QStringLiteral("原邮件收件人地址：") + esc(MailRules::extractMailAddress(source.to))),
         blank});
}

} // namespace MailQuotes
