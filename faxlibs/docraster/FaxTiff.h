#pragma once

#include <QImage>
#include <QString>

struct tiff;

// One page read from a TIFF file.
struct FaxTiffPage
{
    QImage image;    // Format_Mono (index 1 black) for bilevel pages, else Format_Grayscale8
    double xres = 0; // dots per inch; 0 when the file gives none
    double yres = 0;
    bool bilevel = false;
};

// Reads the pages of any TIFF file libtiff understands, refusing pages too
// large to hold in memory.
class FaxTiffReader
{
public:
    static constexpr qint64 MaxPixels = 60'000'000;

    explicit FaxTiffReader(const QString& path);
    ~FaxTiffReader();
    FaxTiffReader(const FaxTiffReader&) = delete;
    FaxTiffReader& operator=(const FaxTiffReader&) = delete;

    bool isOpen() const { return m_tiff != nullptr; }
    int pageCount() const;
    bool readPage(int index, FaxTiffPage* page);
    QString errorString() const { return m_error; }

private:
    bool readBilevel(int width, int height, bool minIsWhite, FaxTiffPage* page);
    bool readAnyKind(int width, int height, FaxTiffPage* page);

    tiff* m_tiff = nullptr;
    QString m_error;
};

// Writes a multi-page fax TIFF: 1 bit per pixel, min-is-white, CCITT Group 4
// (T.6) compression, 204 x 196 dpi, one strip per page.
class FaxTiffWriter
{
public:
    explicit FaxTiffWriter(const QString& path);
    ~FaxTiffWriter();
    FaxTiffWriter(const FaxTiffWriter&) = delete;
    FaxTiffWriter& operator=(const FaxTiffWriter&) = delete;

    bool isOpen() const { return m_tiff != nullptr; }
    // pageNumber counts from 1; pageTotal 0 when not known yet.
    bool addPage(const QImage& page, int pageNumber, int pageTotal);
    bool close();
    int pagesWritten() const { return m_pages; }
    QString errorString() const { return m_error; }

private:
    tiff* m_tiff = nullptr;
    QString m_error;
    int m_pages = 0;
};

// Number of pages of a TIFF file; 0 when it cannot be read.
int faxTiffPageCount(const QString& path);
