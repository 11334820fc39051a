/*
 * Reads TIFF pages into plain numbers and writes simple grey pages to convert, both with libtiff.
 * The reader walks the directories of a file, copies the tags of each and measures how much of the
 * page and of its top and left parts is black. The writer puts a black band on the left eighth of
 * each page. Together they let a test see a turn: a band on the left fills half of the left
 * quarter, and after a clockwise turn it fills half of the top quarter.
 */
#include "TestTiff.h"

#include <QFile>
#include <tiffio.h>
#include <vector>

// Returns an empty list if the file can't be opened. A tag that a page lacks leaves its variable
// as it was, so the number fields stay 0 and pageNumber and pageTotal stay -1.
QList<TestTiffPage> readTestTiff(const QString& path)
{
    QList<TestTiffPage> pages;
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tif)
        return pages;
    do {
        TestTiffPage page;
        uint32_t width = 0, height = 0;
        // TIFFGetField() writes through untyped pointers, so these must have the exact width
        // libtiff uses for the tag; the int fields of the page are filled from them afterwards.
        uint16_t unit = 0, compression = 0, bits = 0, photometric = 0, number = 0, total = 0;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
        TIFFGetField(tif, TIFFTAG_XRESOLUTION, &page.xres);
        TIFFGetField(tif, TIFFTAG_YRESOLUTION, &page.yres);
        TIFFGetField(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
        TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
        TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
        if (TIFFGetField(tif, TIFFTAG_PAGENUMBER, &number, &total)) {
            page.pageNumber = number;
            page.pageTotal = total;
        }
        page.width = int(width);
        page.height = int(height);
        page.resolutionUnit = unit;
        page.compression = compression;
        page.bitsPerSample = bits;
        page.photometric = photometric;

        std::vector<uint32_t> raster(size_t(width) * height);
        // libtiff turns any photometric into RGBA here, so black is dark whether the file stores
        // it as 0 or 1. If the page can't be decoded, the shares stay 0.
        if (TIFFReadRGBAImageOriented(tif, width, height, raster.data(), ORIENTATION_TOPLEFT, 0)) {
            qint64 black = 0, blackTop = 0, blackLeft = 0, blackEdge = 0;
            for (uint32_t y = 0; y < height; ++y) {
                for (uint32_t x = 0; x < width; ++x) {
                    // The pages are grey or bilevel, so the red channel alone tells dark from
                    // light.
                    if (TIFFGetR(raster[size_t(y) * width + x]) >= 128)
                        continue;
                    ++black;
                    if (y < height / 4)
                        ++blackTop;
                    if (x < width / 4)
                        ++blackLeft;
                    if (x < 8)
                        ++blackEdge;
                }
            }
            const double all = double(width) * height;
            // Each share is taken of its own area. A page 1728 wide with a band of 216 gives 216 /
            // 1728 = 0.125 for the whole page and 0.5 for the left quarter.
            page.blackShare = black / all;
            page.blackShareTopQuarter = blackTop / (all / 4);
            page.blackShareLeftQuarter = blackLeft / (all / 4);
            page.blackShareLeftEdge = blackEdge / (8.0 * height);
        }
        pages << page;
    } while (TIFFReadDirectory(tif));
    TIFFClose(tif);
    return pages;
}

bool writeTestTiff(const QString& path, const QList<TestTiffSource>& pages)
{
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tif)
        return false;
    bool ok = true;
    for (const TestTiffSource& source : pages) {
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(source.width));
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(source.height));
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(64));
        // An xres of 0 leaves out all three resolution tags, which makes a page without a known
        // resolution.
        if (source.xres > 0) {
            TIFFSetField(tif, TIFFTAG_XRESOLUTION, source.xres);
            TIFFSetField(tif, TIFFTAG_YRESOLUTION, source.yres);
            TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        }
        TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        // One row serves the whole page, since all its lines are alike. In min-is-black grey 255
        // is white and 0 is black.
        std::vector<uint8_t> row(size_t(source.width));
        std::fill(row.begin(), row.end(), 255);
        std::fill(row.begin(), row.begin() + source.width / 8, 0);
        for (int y = 0; y < source.height && ok; ++y) {
            ok = TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) >= 0;
        }
        // Ends this page and begins an empty directory, which is why the tags are set again for
        // each page. After a failure ok stays false and no further page is written.
        ok = ok && TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
    return ok;
}
