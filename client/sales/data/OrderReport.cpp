/*
 * Turns a template, its variables and the lines of one order into printed pages, files and a table
 * model. Stored values come from cellValue() and totalValue(), and cellText() and totalText() make
 * the printed texts from them. html() is built on the texts and serves the printer, the PDF, the
 * image and the HTML file; the text files join the same texts directly, while the spreadsheet
 * takes stored values where it can. The methods are const and work on what the constructor
 * received, so they need no order of calls.
 */
#include "OrderReport.h"

#include "PrintFont.h"

#include <XlsxExport.h>

#include <QAbstractTextDocumentLayout>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QStandardItemModel>
#include <QTextDocument>

#include <memory>

namespace {

QString number(double value)
{
    return QString::number(value, 'f', 2);
}

QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

} // namespace

OrderReport::OrderReport(OrderTemplate layout, QMap<QString, QString> variables,
                         QList<QVariantMap> lines)
    : m_layout(std::move(layout)), m_lines(std::move(lines))
{
    // Names are lowered once here and again on each lookup. Names that differ only in case become
    // one entry, and the last in the map's order wins: of "NAME" and "name" the value of "name"
    // stays.
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        m_variables.insert(it.key().toLower(), it.value());
}

QString OrderReport::variable(const QString& name) const
{
    return m_variables.value(name.toLower());
}

QVariant OrderReport::cellValue(int row, int column) const
{
    const OrderTemplate::Column& c = m_layout.columns.value(column);
    if (c.field.isEmpty() || row < 0 || row >= m_lines.size())
        return {};
    // A template made before lines carried the product's code names the product key; the
    // key means nothing on paper, the code does.
    const QString field = c.field.compare(QLatin1String("Product_ID"), Qt::CaseInsensitive) == 0
                              ? QStringLiteral("Product_BarCode")
                              : c.field;
    QVariant value;
    // The map's own lookup is case-sensitive, so the keys are compared one by one. A field the
    // line doesn't have leaves the value invalid, which prints as an empty cell.
    for (auto it = m_lines[row].cbegin(); it != m_lines[row].cend(); ++it) {
        if (it.key().compare(field, Qt::CaseInsensitive) == 0)
            value = it.value();
    }
    return value;
}

QString OrderReport::cellText(int row, int column) const
{
    const OrderTemplate::Column& c = m_layout.columns.value(column);
    const QVariant value = cellValue(row, column);
    if (value.isNull())
        return {};
    // Keeps the first ten characters: "0123456789AB" prints as "0123456789", and a shorter text
    // stays whole.
    if (c.format == QLatin1String("left10"))
        return value.toString().left(10);
    // Two decimals with the sign behind them: 12.5 prints as "12.50￥".
    if (c.format == QLatin1String("money"))
        return number(value.toDouble()) + QStringLiteral("￥");
    return value.toString();
}

QVariant OrderReport::totalValue(int column) const
{
    const OrderTemplate::Column& c = m_layout.columns.value(column);
    if (c.total.isEmpty() || c.field.isEmpty())
        return {};
    double sum = 0;
    // Empty cells and texts that are no number add 0, yet their rows still count for an average:
    // 10, empty and 20 sum to 30 and average 10.
    for (int row = 0; row < rowCount(); ++row)
        sum += cellValue(row, column).toDouble();
    // Any total other than "avg" is a sum. An order without lines averages 0, which avoids a
    // division by zero.
    return c.total == QLatin1String("avg") ? (m_lines.isEmpty() ? 0 : sum / m_lines.size()) : sum;
}

QString OrderReport::totalText(int column) const
{
    const OrderTemplate::Column& c = m_layout.columns.value(column);
    const QVariant value = totalValue(column);
    // The label stands in the first column when that column has no total of its own; otherwise its
    // number is printed there.
    if (!value.isValid())
        return column == 0 ? QStringLiteral("合计") : QString();
    return number(value.toDouble()) +
           (c.format == QLatin1String("money") ? QStringLiteral("￥") : QString());
}

QString OrderReport::pageLine(int page, int pages) const
{
    QString text = m_layout.pageLine;
    // The placeholders are matched exactly, with their case: "[Page#]/[TOTALPAGES]" becomes "2/5"
    // on the second of five pages. A page line without them is printed unchanged.
    text.replace(QStringLiteral("[Page#]"), QString::number(page));
    text.replace(QStringLiteral("[TOTALPAGES]"), QString::number(pages));
    return text;
}

QString OrderReport::html() const
{
    auto items = [this](const QList<OrderTemplate::Item>& list) {
        QString out = QStringLiteral("<table width='100%' cellspacing='2'><tr>");
        // Both texts go into one arg() call, so a "%2" inside a caption is kept as text and not
        // filled with the variable.
        for (const OrderTemplate::Item& item : list)
            out += QStringLiteral("<td>%1：%2</td>")
                       .arg(escaped(item.caption), escaped(variable(item.variable)));
        return out + QStringLiteral("</tr></table>");
    };
    QString out = QStringLiteral("<html><body><p align='center' style='font-size:%1pt; "
                                 "font-weight:bold'>%2</p>")
                      .arg(kTitlePoints)
                      .arg(escaped(m_layout.title));
    out += items(m_layout.head);
    out += QStringLiteral("<table width='100%' border='1' cellspacing='0' cellpadding='3'><tr>");
    for (const OrderTemplate::Column& c : m_layout.columns)
        out += QStringLiteral("<th width='%1'>%2</th>").arg(c.width).arg(escaped(c.caption));
    out += QStringLiteral("</tr>");
    for (int row = 0; row < rowCount(); ++row) {
        // Rows count from 0, so the second, fourth and sixth lines are shaded.
        const bool shaded = m_layout.shadeAlternateRows && row % 2 == 1;
        out += shaded ? QStringLiteral("<tr bgcolor='#e8e8e8'>") : QStringLiteral("<tr>");
        for (int col = 0; col < m_layout.columns.size(); ++col)
            out += QStringLiteral("<td>%1</td>").arg(escaped(cellText(row, col)));
        out += QStringLiteral("</tr>");
    }
    out += QStringLiteral("<tr>");
    for (int col = 0; col < m_layout.columns.size(); ++col)
        out += QStringLiteral("<td><b>%1</b></td>").arg(escaped(totalText(col)));
    out += QStringLiteral("</tr></table>");
    out += items(m_layout.foot);
    return out + QStringLiteral("</body></html>");
}

// The model has no parent, so the caller owns it and must delete it. It has one row more than the
// order has lines: three lines fill rows 0 to 2 and the totals go to row 3.
QStandardItemModel* OrderReport::tableModel() const
{
    // Values, not their printed texts: the spreadsheet gets numbers it can add up, and
    // the money columns say so for the currency format.
    auto item = [](const QVariant& value) {
        auto* cell = new QStandardItem;
        if (!value.isNull() && value.isValid())
            cell->setData(value, Qt::EditRole);
        return cell;
    };
    auto* model = new QStandardItemModel(rowCount() + 1, int(m_layout.columns.size()));
    for (int col = 0; col < m_layout.columns.size(); ++col) {
        const OrderTemplate::Column& c = m_layout.columns[col];
        model->setHorizontalHeaderItem(col, new QStandardItem(c.caption));
        const bool money = c.format == QLatin1String("money");
        if (money)
            model->setHeaderData(col, Qt::Horizontal, int(kestrel::XlsxExport::ColumnKind::Money),
                                 kestrel::XlsxExport::ColumnKindRole);
        for (int row = 0; row < rowCount(); ++row) {
            const QVariant value = cellValue(row, col);
            // Money and unformatted columns hand over the stored value; any other format, such as
            // "left10", hands over the text as it is printed.
            model->setItem(
                row, col, item(money || c.format.isEmpty() ? value : QVariant(cellText(row, col))));
        }
        const QVariant total = totalValue(col);
        // A column without a total falls back to its text, which brings the "合计" label into the
        // first column.
        model->setItem(rowCount(), col, item(total.isValid() ? total : QVariant(totalText(col))));
    }
    return model;
}

void OrderReport::layOut(QTextDocument& doc) const
{
    // html() gives a size to the title alone, so the rest of the text takes its size from this
    // font.
    doc.setDefaultFont(PrintFont::chinese(kBodyPoints));
    doc.setHtml(html());
}

int OrderReport::print(QPagedPaintDevice& device) const
{
    // The document is laid out at a fixed resolution, whatever the screen's, and the
    // painter scaled from it to the device's: laid out at the device's own 1200 dpi the
    // table's widths would be dots, and painted unscaled the order would be a smudge.
    QImage layoutDevice(1, 1, QImage::Format_RGB32);
    // An inch is 0.0254 m, so 96 dpi gives 3779.5, rounded to 3780 dots per metre.
    const int dotsPerMeter = qRound(kLayoutDpi / 0.0254);
    layoutDevice.setDotsPerMeterX(dotsPerMeter);
    layoutDevice.setDotsPerMeterY(dotsPerMeter);
    QTextDocument doc;
    // Set before the text is laid out, so that it is measured at this resolution. The layout keeps
    // a pointer to the image, which is therefore declared before the document and outlives it.
    doc.documentLayout()->setPaintDevice(&layoutDevice);
    layOut(doc);

    QPainter painter(&device);
    const QRect page = painter.viewport();
    // On a 1200 dpi device the scale is 12.5.
    const double scaleX = device.logicalDpiX() / kLayoutDpi;
    const double scaleY = device.logicalDpiY() / kLayoutDpi;
    // The page line is Latin: its digits set in the CJK face would not copy from the PDF.
    const QFont footFont = PrintFont::latinFirst(QStringLiteral("Liberation Sans"), kBodyPoints);
    painter.setFont(footFont);
    // The strip for the page line is measured in device dots and taken off before the body is
    // converted to layout units. With a scale of 12.5, a page of 9600 by 13200 dots and a strip of
    // 400, the body is 768 by 1024.
    const int footer = painter.fontMetrics().height() * 2;
    const QSizeF body(page.width() / scaleX, (page.height() - footer) / scaleY);
    doc.setPageSize(body);
    const int pages = std::max(1, doc.pageCount());
    for (int p = 0; p < pages; ++p) {
        // The painter already stands on the first page, so a new one is started just before each
        // later page.
        if (p > 0)
            device.newPage();
        painter.save();
        painter.scale(scaleX, scaleY);
        // Moves the document up by the pages already printed; the rectangle below clips it to this
        // page's slice. With a body height of 1024 the second page shows 1024 to 2048.
        painter.translate(0, -p * body.height());
        doc.drawContents(&painter, QRectF(0, p * body.height(), body.width(), body.height()));
        // The page line is placed in device dots, so the scale and the shift must be gone before
        // it is drawn.
        painter.restore();
        painter.drawText(QRect(0, page.height() - footer, page.width(), footer), Qt::AlignCenter,
                         pageLine(p + 1, pages));
    }
    return pages;
}

bool OrderReport::writeText(const QString& path, QChar separator, QString* error) const
{
    QStringList lines;
    QStringList titles;
    for (const OrderTemplate::Column& c : m_layout.columns)
        titles << c.caption;
    lines << m_layout.title << titles.join(separator);
    // Runs one step past the last line, and that extra row holds the totals.
    for (int row = 0; row <= rowCount(); ++row) {
        QStringList cells;
        for (int col = 0; col < m_layout.columns.size(); ++col)
            cells << (row < rowCount() ? cellText(row, col) : totalText(col));
        lines << cells.join(separator);
    }
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed export
    // leaves an earlier file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(lines.join("\r\n").toUtf8()) < 0 ||
        !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool OrderReport::writeImage(const QString& path, QString* error) const
{
    QTextDocument doc;
    layOut(doc);
    // The width is fixed first because the height read below follows from it. The whole order
    // becomes one tall picture, without pages or a page line.
    doc.setTextWidth(800);
    QImage image(doc.size().toSize().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    doc.drawContents(&painter);
    // The painter must let go of the image before it is saved.
    painter.end();
    if (image.save(path))
        return true;
    if (error)
        *error = QStringLiteral("无法写入文件：") + path;
    return false;
}

bool OrderReport::exportTo(const QString& path, QString* error) const
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("pdf")) {
        QPdfWriter writer(path);
        // Page size and margins are set before print(), which takes its page area from them.
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        writer.setTitle(m_layout.title);
        print(writer);
        return QFileInfo::exists(path);
    }
    if (suffix == QLatin1String("txt"))
        return writeText(path, QLatin1Char('\t'), error);
    if (suffix == QLatin1String("csv"))
        return writeText(path, QLatin1Char(';'), error);
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm")) {
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly) && file.write(html().toUtf8()) >= 0 && file.commit())
            return true;
        if (error)
            *error = file.errorString();
        return false;
    }
    if (suffix == QLatin1String("bmp") || suffix == QLatin1String("jpg") ||
        suffix == QLatin1String("jpeg"))
        return writeImage(path, error);
    if (suffix == QLatin1String("xlsx")) {
        std::unique_ptr<QStandardItemModel> model(tableModel());
        return kestrel::XlsxExport::exportModel(*model, kestrel::XlsxExport::allColumns(*model),
                                                path, {}, error);
    }
    if (error)
        *error = QStringLiteral("不支持的文件类型：") + suffix;
    return false;
}
