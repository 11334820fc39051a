#pragma once

#include <QColor>
#include <QList>
#include <QString>

// The composer's editing commands as the scripts the editor runs on its page (in the
// program's own script world; the page's own scripts stay off), and the HTML the table
// dialog and the source of a page give.
namespace MailEditCommands {

// document.execCommand(name, false, argument), the argument given as a string literal.
QString command(const QString& name, const QString& argument = {});
// The size command's argument for the size list's index: HTML sizes 1 to 7.
QString fontSizeArgument(int index);
// "#rrggbb" for the colour commands.
QString colourArgument(const QColor& colour);
// Six hexadecimal digits, red first, no "#": the form bgColor attributes take.
QString colourDigits(const QColor& colour);

// Sets (or, with an empty value, removes) an attribute of the page's body.
QString bodyAttribute(const QString& name, const QString& value);
// The first BGSOUND of the page gets src and loop; without one a BGSOUND with them is
// put at the end of the body.
QString backgroundSound(const QString& src, const QString& loop);
// Inserts HTML at the caret (at the end of the body when the page has no selection).
QString insertHtml(const QString& html);
// The block formats the paragraph list offers: the name shown and the tag the command takes.
struct BlockFormat
{
    QString name;
    QString tag;
};
QList<BlockFormat> blockFormats();

// The script whose result is the body as the page now holds it: the opening BODY tag
// with its attributes, a NUL character, then the body's inner HTML.
QString bodySource();
// The page's source from the text it was loaded from and the body the script gave: the
// loaded head up to "<BODY" (its DOCTYPE and META lines as written), the live body tag and
// content, the loaded tail. A page without a BODY tag keeps the loaded text around it.
QString pageSource(const QString& loaded, const QString& bodyResult);

// The table dialog's values and the table they make.
struct Table
{
    int rows = 4;
    int columns = 5;
    int width = 100; // percent
    int border = 1;
    int padding = 1;
    int spacing = 1;
    QString caption;
    bool transparent = true;
    QColor colour;
    bool noWrap = true;
};
QString tableHtml(const Table& table);

} // namespace MailEditCommands
