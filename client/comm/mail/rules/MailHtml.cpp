#include "MailHtml.h"

#include <QRegularExpression>

namespace MailHtml {

namespace {
// Every charset a stored body declares for itself: a meta tag naming one (either form) and
// an XML declaration, which browsers also read. Stored bodies are UTF-8 whatever they said
// when they came, so any of these left in a page garbles it.
QString withoutCharsets(const QString& html)
{
    static const QRegularExpression declaration(
        QStringLiteral("<meta\\b[^>]*\\bcharset\\b[^>]*>|<\\?xml\\b[^>]*\\?>"),
        QRegularExpression::CaseInsensitiveOption);
    QString clean = html;
    return clean.remove(declaration);
}

struct Opening
{
    qsizetype at = -1;    // where the tag starts
    qsizetype after = -1; // just behind its closing ">", -1 when it is not closed
    QString closingTag;
};

Opening findOpening(const QString& html)
{
    Opening open;
    for (const auto& [tag, closing] :
         {std::pair{QStringLiteral("<BODY"), QStringLiteral("</BODY>")},
          std::pair{QStringLiteral("<html"), QStringLiteral("</html>")}}) {
        open.at = html.indexOf(tag, 0, Qt::CaseInsensitive);
        if (open.at < 0)
            continue;
        const qsizetype close = html.indexOf(QLatin1Char('>'), open.at + tag.size());
        open.after = close < 0 ? -1 : close + 1;
        open.closingTag = closing;
        return open;
    }
    return open;
}
} // namespace

QString charsetMeta()
{
    return QStringLiteral("<meta http-equiv=Content-Type content=\"text/html; charset=utf-8\">");
}

QString head(const QString& source)
{
    const QString html = withoutCharsets(source);
    const Opening open = findOpening(html);
    if (open.at < 0)
        return charsetMeta();
    const qsizetype end = open.after < 0 ? html.size() : open.after;
    return html.left(open.at) + charsetMeta() + html.mid(open.at, end - open.at);
}

QString tail(const QString& source)
{
    const QString html = withoutCharsets(source);
    for (const QString& closing : {QStringLiteral("</BODY>"), QStringLiteral("</html>")}) {
        const qsizetype at = html.indexOf(closing, 0, Qt::CaseInsensitive);
        if (at >= 0)
            return html.mid(at);
    }
    return QString();
}

QString body(const QString& source)
{
    const QString html = withoutCharsets(source);
    const Opening open = findOpening(html);
    if (open.at < 0)
        return html;
    if (open.after < 0)
        return QString();
    const qsizetype close = html.indexOf(open.closingTag, open.after, Qt::CaseInsensitive);
    if (close < 0)
        return QString();
    return html.mid(open.after, close - open.after);
}

QString page(const QString& source)
{
    const QString html = withoutCharsets(source);
    return head(html) + body(html) + tail(html);
}

} // namespace MailHtml
