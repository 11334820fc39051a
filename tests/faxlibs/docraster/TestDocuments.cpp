/*
 * Writes small source documents whose content makes a conversion easy to judge. Pages and pictures
 * carry a black band over the left eighth of their width, so a reader of the result can tell from
 * the dark side whether the page was turned. Text, workbook and presentation grow with a count
 * given by the caller, which sets how much there is to convert. Each function works alone, writes
 * straight to the given path and returns false if the file can't be opened or finished.
 */
#include "TestDocuments.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <xlsxwriter.h>

namespace TestDocuments {

bool writePdf(const QString& path, int pages, QPageLayout::Orientation orientation,
              QPageSize::PageSizeId size)
{
    QPdfWriter writer(path);
    // At 72 dpi one painter unit is one point, so an A4 page in portrait is about 595 units wide
    // and its band 595 / 8 = 74.
    writer.setResolution(72);
    // Without margins the band touches the edge of the paper; a margin would shift it and change
    // the share of black in the left quarter.
    writer.setPageLayout(QPageLayout(QPageSize(size), orientation, QMarginsF(0, 0, 0, 0)));
    QPainter painter(&writer);
    if (!painter.isActive())
        return false;
    for (int page = 1; page <= pages; ++page) {
        // The writer starts with its first page in place, so a new one is asked for from the
        // second page on.
        if (page > 1 && !writer.newPage())
            return false;
        const QRect area = painter.viewport();
        painter.fillRect(QRect(0, 0, area.width() / 8, area.height()), Qt::black);
        painter.setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 14));
        // A quarter of the width in, the text starts clear of the band, which ends at an eighth.
        painter.drawText(area.width() / 4, 100, QStringLiteral("传真测试 fax page %1").arg(page));
    }
    return painter.end();
}

// For 800 x 600 the band is 100 pixels wide and the grey block is 200 x 150 with its corner at
// (400, 300). The block gives the picture a tone that is neither black nor white.
bool writePicture(const QString& path, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 8, height, Qt::black);
    painter.fillRect(width / 2, height / 2, width / 4, height / 4, QColor(128, 128, 128));
    painter.end();
    return image.save(path);
}

bool writeText(const QString& path, int lines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (int line = 1; line <= lines; ++line)
        file.write(QStringLiteral("第%1行：客户传真测试 Kestrel fax line %1\n").arg(line).toUtf8());
    return file.error() == QFile::NoError;
}

// Row 0 holds the headings, so the data starts at row 1 and the sheet has rows + 1 rows. The
// number in row 2, for example, is 6.
bool writeWorkbook(const QString& path, int rows)
{
    lxw_workbook* workbook = workbook_new(QFile::encodeName(path).constData());
    if (!workbook)
        return false;
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "报价");
    worksheet_write_string(sheet, 0, 0, "产品", nullptr);
    worksheet_write_string(sheet, 0, 1, "数量", nullptr);
    for (int row = 1; row <= rows; ++row) {
        worksheet_write_string(sheet, lxw_row_t(row), 0, "传真机", nullptr);
        worksheet_write_number(sheet, lxw_row_t(row), 1, row * 3, nullptr);
    }
    // libxlsxwriter writes the file and frees the workbook here, so this is where a bad path or a
    // full disk shows up.
    return workbook_close(workbook) == LXW_NO_ERROR;
}

bool writePresentation(const QString& path, int slides)
{
    QByteArray pages;
    for (int slide = 1; slide <= slides; ++slide) {
        pages +=
            QStringLiteral(
                "<draw:page draw:name=\"s%1\" draw:master-page-name=\"Default\">"
                "<draw:frame svg:x=\"2cm\" svg:y=\"2cm\" svg:width=\"20cm\" svg:height=\"3cm\">"
                "<draw:text-box><text:p>幻灯片 %1</text:p></draw:text-box></draw:frame>"
                "</draw:page>")
                .arg(slide)
                .toUtf8();
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The XML declaration must be the very first bytes of the file, so the raw string opens right
    // before it.
    file.write(
        R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.presentation">
<office:master-styles><style:master-page style:name="Default"/></office:master-styles>
<office:body><office:presentation>)");
    file.write(pages);
    file.write("</office:presentation></office:body></office:document>\n");
    return file.error() == QFile::NoError;
}

} // namespace TestDocuments
