/*
 * Reads the settings of a conversion job out of plain text: it cuts the source list into paths,
 * sorts a path into a kind by its suffix, caps the pages per kind and lifts narrow margins in flat
 * ODF text. Nothing is kept between calls but constant tables and compiled patterns, so the order
 * of calls is free. The margin work edits text and builds no XML tree: raiseNarrowMargins finds
 * the properties tag of a page layout, raiseInProperties rewrites that one tag, and lengthInPoints
 * makes its lengths comparable.
 */
#include "DocRastRules.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <optional>

namespace DocRastRules {

QStringList splitSources(const QString& text)
{
    QStringList paths;
    qsizetype start = 0;
    while (paths.size() < MaxSources) {
        const qsizetype separator = text.indexOf(u';', start);
        if (separator < 0) {
            // For "a;" start is 2, the size of the text, so no empty last path is added, while
            // "a;;b" gives "a", "" and "b". An empty text gives an empty list.
            if (start < text.size())
                paths << text.mid(start);
            break;
        }
        paths << text.mid(start, separator - start);
        start = separator + 1;
    }
    return paths;
}

SourceKind sourceKind(const QString& path)
{
    struct Entry
    {
        const char* suffix;
        SourceKind kind;
    };
    // In this order: the first suffix that starts the file's own suffix wins.
    static const Entry table[] = {
        {"PDF", SourceKind::Pdf},         {"DOC", SourceKind::Document},
        {"XLS", SourceKind::Spreadsheet}, {"TXT", SourceKind::PlainText},
        {"RTF", SourceKind::RichText},    {"PPT", SourceKind::Presentation},
        {"TIF", SourceKind::Tiff},        {"JPG", SourceKind::Picture},
        {"BMP", SourceKind::Picture},     {"GIF", SourceKind::Picture},
    };
    // suffix() is the text after the last dot, so "a.b.pdf" gives "PDF"; upper case matches the
    // spelling in the table.
    const QString suffix = QFileInfo(path).suffix().toUpper();
    if (suffix.isEmpty())
        return SourceKind::None;
    for (const Entry& entry : table) {
        // A prefix is enough, which puts "DOCX" and "DOCM" under "DOC".
        if (suffix.startsWith(QLatin1String(entry.suffix)))
            return entry.kind;
    }
    return SourceKind::None;
}

int pageLimit(SourceKind kind)
{
    switch (kind) {
    case SourceKind::Pdf:
        return 31;
    case SourceKind::Spreadsheet:
        return 30;
    case SourceKind::Presentation:
        return 99;
    case SourceKind::Tiff:
        return 10000;
    case SourceKind::Picture:
        return 1;
    case SourceKind::Document:
    case SourceKind::PlainText:
    case SourceKind::RichText:
    case SourceKind::None:
        break;
    }
    // None ends here too, so 0 alone does not tell an unknown kind from an unlimited one.
    return 0;
}

bool isTiffTarget(const QString& path)
{
    return QFileInfo(path).suffix().toUpper().startsWith(QLatin1String("TIF"));
}

namespace {

// Points of an ODF length such as "0.0209in" or "1mm"; nullopt when it is not one.
std::optional<double> lengthInPoints(const QString& length)
{
    // The unit is required and lower case: "5%" or a bare "12" is no length here.
    static const QRegularExpression form(
        QStringLiteral(R"(^\s*([-+]?(?:\d+\.?\d*|\.\d+))(in|cm|mm|pt|pc|px)\s*$)"));
    const QRegularExpressionMatch match = form.match(length);
    if (!match.hasMatch())
        return std::nullopt;
    // The keys must cover each unit the pattern lets through, because value() gives 0.0 for a
    // missing key and the length would then count as zero. "1mm" comes to about 2.835 points, just
    // under the minimum.
    static const QHash<QString, double> pointsPer{
        {QStringLiteral("in"), 72.0},        {QStringLiteral("cm"), 72.0 / 2.54},
        {QStringLiteral("mm"), 72.0 / 25.4}, {QStringLiteral("pt"), 1.0},
        {QStringLiteral("pc"), 12.0},        {QStringLiteral("px"), 0.75}};
    return match.captured(1).toDouble() * pointsPer.value(match.captured(2));
}

// The page-layout properties element with its narrow margins raised; the same text when
// none is narrow.
QString raiseInProperties(const QString& element)
{
    // The leading white space keeps the match from starting inside a longer attribute name.
    static const QRegularExpression attribute(
        QStringLiteral(R"#(\s(fo:margin(?:-top|-bottom|-left|-right)?)="([^"]*)")#"));
    QHash<QString, QString> values;
    for (const QRegularExpressionMatch& match : attribute.globalMatch(element))
        values.insert(match.captured(1), match.captured(2));
    const QString shorthand = values.value(QStringLiteral("fo:margin"));

    QString result = element;
    const QString raised = QString::number(MinimumMarginPt) + QStringLiteral("pt");
    for (const char* side : {"top", "bottom", "left", "right"}) {
        const QString name = QStringLiteral("fo:margin-") + QLatin1String(side);
        const bool given = values.contains(name);
        const QString value = given ? values.value(name) : shorthand;
        // A side given neither by itself nor through the shorthand counts as 0 and is raised.
        const std::optional<double> points =
            value.isEmpty() ? std::optional<double>(0.0) : lengthInPoints(value);
        if (!points || *points >= MinimumMarginPt)
            continue; // a length we cannot read is left as the document has it
        const QString assignment = QStringLiteral(" %1=\"%2\"").arg(name, raised);
        if (given) {
            // Replaced where it stands, since a tag with the same attribute twice is not
            // well-formed XML.
            result.replace(QRegularExpression(QStringLiteral(R"#(\s%1="[^"]*")#").arg(name)),
                           assignment);
        } else {
            // The new attribute goes before the closing "/>" or ">". With only fo:margin="1mm"
            // given, the shorthand stays and four side attributes of 2.85pt join it.
            const qsizetype end =
                result.endsWith(QLatin1String("/>")) ? result.size() - 2 : result.size() - 1;
            result.insert(end, assignment);
        }
    }
    return result;
}

} // namespace

QByteArray raiseNarrowMargins(const QByteArray& flatDocument)
{
    // The page styles' own layouts only: the default layout is no page of the document.
    static const QRegularExpression layout(QStringLiteral(
        R"((<style:page-layout\s[^>]*>\s*)(<style:page-layout-properties(?:\s[^>]*)?/?>))"));
    const QString text = QString::fromUtf8(flatDocument);
    QString result;
    qsizetype copied = 0;
    bool changed = false;
    for (const QRegularExpressionMatch& match : layout.globalMatch(text)) {
        const QString properties = match.captured(2);
        const QString raised = raiseInProperties(properties);
        // An unchanged tag does not move copied, so it goes out with the next stretch of plain
        // text.
        if (raised == properties)
            continue;
        result += QStringView(text).mid(copied, match.capturedStart(2) - copied);
        result += raised;
        copied = match.capturedEnd(2);
        changed = true;
    }
    if (!changed)
        return {};
    result += QStringView(text).mid(copied);
    return result.toUtf8();
}

} // namespace DocRastRules
