#pragma once

#include <QPageLayout>
#include <QPageSize>
#include <QString>

// Source files for the conversion tests, made on the spot.
namespace TestDocuments {

// pages pages of text, each with a black band along its left edge.
bool writePdf(const QString& path, int pages,
              QPageLayout::Orientation orientation = QPageLayout::Portrait,
              QPageSize::PageSizeId size = QPageSize::A4);
// A picture of width x height in the format the suffix names (jpg, bmp).
bool writePicture(const QString& path, int width, int height);
// UTF-8 text with Chinese and Latin lines.
bool writeText(const QString& path, int lines);
// A workbook with rows rows of figures.
bool writeWorkbook(const QString& path, int rows);
// A flat OpenDocument presentation of slides slides.
bool writePresentation(const QString& path, int slides);

} // namespace TestDocuments
