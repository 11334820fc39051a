/*
 * Builds script texts that edit or read the page in a mail editor, and the HTML of a new table;
 * nothing is executed here. Texts from the caller enter a script as escaped string literals, so
 * quotes and line breaks in them cannot end the string early. Reading the page back takes two
 * steps: the script from bodySource is run first, and its result goes to pageSource together with
 * the page as loaded.
 */
#include "MailEditCommands.h"

#include "MailHtml.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

namespace MailEditCommands {

namespace {
// A string literal of the script language (JSON's string form is one).
QString literal(const QString& text)
{
    // The text is wrapped in a one-element array and the brackets are cut off again: a"b becomes
    // ["a\"b"] and then "a\"b", with its quotes kept.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}
} // namespace

QString command(const QString& name, const QString& argument)
{
    // Both values go into one arg call, which fills the places in a single pass. With chained
    // calls, a "%2" inside the name would be replaced as well.
    return QStringLiteral("document.execCommand(%1, false, %2);")
        .arg(literal(name), literal(argument));
}

QString fontSizeArgument(int index)
{
    // Maps a zero-based index to the HTML font sizes 1 to 7: 0 gives 1 and 6 gives 7, while -1 and
    // 9 are held at 1 and 7.
    return QString::number(qBound(1, index + 1, 7));
}

QString colourArgument(const QColor& colour)
{
    return colour.name(QColor::HexRgb);
}

QString colourDigits(const QColor& colour)
{
    return colour.name(QColor::HexRgb).mid(1).toUpper();
}

QString bodyAttribute(const QString& name, const QString& value)
{
    // An empty value is false in the script, so passing one removes the attribute instead of
    // setting it to nothing.
    return QStringLiteral("(function(){var b=document.body;if(!b)return;"
                          "if(%2)b.setAttribute(%1,%2);else b.removeAttribute(%1);})();")
        .arg(literal(name), literal(value));
}

QString backgroundSound(const QString& src, const QString& loop)
{
    // The first bgsound element is reused and one is created only when there is none, so repeated
    // calls change the sound rather than add another.
    return QStringLiteral("(function(){var s=document.getElementsByTagName('bgsound')[0];"
                          "if(!s){if(!document.body)return;s=document.createElement('bgsound');"
                          "document.body.appendChild(s);}"
                          "s.setAttribute('src',%1);s.setAttribute('loop',%2);})();")
        .arg(literal(src), literal(loop));
}

QString insertHtml(const QString& html)
{
    // The HTML replaces the selection only when that lies inside the body; otherwise it goes to
    // the end of the body, so the insertion is not lost when the page has no cursor.
    return QStringLiteral("(function(){var h=%1;var s=window.getSelection();"
                          "if(s&&s.rangeCount&&document.body&&"
                          "document.body.contains(s.anchorNode))"
                          "document.execCommand('insertHTML',false,h);"
                          "else if(document.body)document.body.insertAdjacentHTML('beforeend',h);"
                          "})();")
        .arg(literal(html));
}

QList<BlockFormat> blockFormats()
{
    QList<BlockFormat> formats{{QStringLiteral("普通"), QStringLiteral("p")}};
    for (int level = 1; level <= 6; ++level)
        formats.append({QStringLiteral("标题 %1").arg(level), QStringLiteral("h%1").arg(level)});
    formats.append({QStringLiteral("已编排格式"), QStringLiteral("pre")});
    formats.append({QStringLiteral("地址"), QStringLiteral("address")});
    formats.append({QStringLiteral("段落"), QStringLiteral("div")});
    return formats;
}

QString bodySource()
{
    // The NUL character separates the opening body tag from the content, and pageSource relies on
    // it. Quotes in attribute values become &quot; because each value is written between double
    // quotes.
    return QStringLiteral("(function(){var b=document.body;if(!b)return '';var t='<BODY';"
                          "for(var i=0;i<b.attributes.length;++i){var a=b.attributes[i];"
                          "t+=' '+a.name+'=\"'+a.value.replace(/\"/g,'&quot;')+'\"';}"
                          "return t+'>'+String.fromCharCode(0)+b.innerHTML;})()");
}

QString pageSource(const QString& loaded, const QString& bodyResult)
{
    // The first NUL is the separator. A result without one, such as the empty text for a page with
    // no body, leaves the loaded page unchanged.
    const qsizetype split = bodyResult.indexOf(QChar(0));
    if (split < 0)
        return loaded;
    const QString bodyTag = bodyResult.left(split);
    const QString inner = bodyResult.mid(split + 1);
    const qsizetype open = loaded.indexOf(QStringLiteral("<BODY"), 0, Qt::CaseInsensitive);
    // With no body tag in the loaded page there is no place to put the new one, so its attributes
    // are dropped and only the content is replaced.
    if (open < 0)
        return MailHtml::head(loaded) + inner + MailHtml::tail(loaded);
    return loaded.left(open) + bodyTag + inner + MailHtml::tail(loaded);
}

QString tableHtml(const Table& table)
{
    QString html = QStringLiteral("<TABLE cellSpacing=%1 cellPadding=%2 width=\"%3%\" border=%4 ")
                       .arg(table.spacing)
                       .arg(table.padding)
                       .arg(table.width)
                       .arg(table.border);
    // The colour is written as six digits without "#": QColor(232, 232, 232) gives
    // "bgColor=E8E8E8".
    if (!table.transparent)
        html += QStringLiteral("bgColor=") + colourDigits(table.colour) + QLatin1Char(' ');
    html += QLatin1Char('>');
    if (!table.caption.isEmpty())
        html += QStringLiteral("<CAPTION>") + table.caption.toHtmlEscaped() +
                QStringLiteral("</CAPTION>");
    const QString cell =
        table.noWrap ? QStringLiteral("<TD noWrap>&nbsp;</TD>") : QStringLiteral("<TD>&nbsp;</TD>");
    html += QStringLiteral("<TBODY>");
    // Zero rows leave an empty table body. Each cell holds a non-breaking space rather than being
    // empty.
    for (int row = 0; row < table.rows; ++row)
        html += QStringLiteral("<TR>") + cell.repeated(table.columns) + QStringLiteral("</TR>");
    return html + QStringLiteral("</TBODY></TABLE>");
}

} // namespace MailEditCommands
