#pragma once

#include <QString>

class FaxTiffWriter;

// Converts TIFF files and pictures into fax pages and merges fax TIFF files.
class CTiffProcessor
{
public:
    static constexpr int MaxTiffPages = 10000;

    // Every page of a TIFF file (at most MaxTiffPages), pages in landscape
    // turned upright, scaled to the fax width. The source is only read.
    bool ConvertTif(const QString& source, const QString& swap);
    // A JPG, BMP or GIF picture as one fax page.
    bool ConvertImage(const QString& source, const QString& swap);
    // Appends the pages of the fax TIFF from to the writer, numbering them on
    // up to pageTotal.
    bool AppendPages(const QString& from, FaxTiffWriter& to, int pageTotal);
    // Pages of a TIFF file; 0 when it cannot be read.
    int PageCount(const QString& file) const;

    QString errorString() const { return m_error; }

private:
    bool fail(const QString& message);

    QString m_error;
};
