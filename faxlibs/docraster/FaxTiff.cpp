/*
 * Reads and writes TIFF pages through libtiff, with one open handle per reader or writer object.
 * openTiff ties libtiff's error messages to the object's own m_error. The reader selects a
 * directory, checks its size and takes either a bilevel or a general grey path; the writer sets
 * the tags, writes the rows and finishes one directory per page. Bilevel images on both sides have
 * colour index 1 as black, so their bits match min-is-white data. Call the writer's close to learn
 * whether the file is whole, because the destructor drops that result.
 */
#include "FaxTiff.h"

#include "DocRasterLog.h"
#include "FaxPage.h"

#include <QFile>
#include <cstdarg>
#include <memory>
#include <tiffio.h>
#include <vector>

namespace {

int keepError(TIFF*, void* userData, const char* module, const char* format, va_list args)
{
    char text[512];
    // Longer messages are cut to fit the buffer, and a later error replaces an earlier one.
    std::vsnprintf(text, sizeof text, format, args);
    auto* error = static_cast<QString*>(userData);
    *error = QString::fromUtf8(text);
    qCDebug(lcDocRaster) << "libtiff:" << (module ? module : "") << text;
    // A non-zero result tells libtiff that the message is dealt with, so its global handler stays
    // out of it.
    return 1;
}

// Warnings are only logged: if they reached the error text, FaxTiffWriter::close would report
// failure for them.
int logWarning(TIFF*, void*, const char* module, const char* format, va_list args)
{
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    qCDebug(lcDocRaster) << "libtiff warning:" << (module ? module : "") << text;
    return 1;
}

TIFF* openTiff(const QString& path, const char* mode, QString* error)
{
    struct OptionsDeleter
    {
        void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
    };
    std::unique_ptr<TIFFOpenOptions, OptionsDeleter> options(TIFFOpenOptionsAlloc());
    // The handle keeps this pointer while it is open, so the QString must live as long and stay in
    // place. Both are members of one object whose copying is deleted.
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), keepError, error);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), logWarning, nullptr);
    TIFF* tif = TIFFOpenExt(QFile::encodeName(path).constData(), mode, options.get());
    if (!tif && error->isEmpty())
        *error = QStringLiteral("cannot open %1").arg(path);
    return tif;
}

double dotsPerInch(TIFF* tif, ttag_t tag)
{
    float value = 0;
    // Written as a negated comparison so that a NaN is turned away too.
    if (!TIFFGetField(tif, tag, &value) || !(value > 0))
        return 0;
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    // 80 dots per centimetre become 203.2 per inch.
    if (unit == RESUNIT_CENTIMETER)
        return value * 2.54;
    // Without a unit the two values give only the pixel's proportions, not a density.
    if (unit == RESUNIT_NONE)
        return 0;
    return value;
}

} // namespace

FaxTiffReader::FaxTiffReader(const QString& path)
{
    m_tiff = openTiff(path, "r", &m_error);
}

FaxTiffReader::~FaxTiffReader()
{
    if (m_tiff)
        TIFFClose(m_tiff);
}

int FaxTiffReader::pageCount() const
{
    return m_tiff ? int(TIFFNumberOfDirectories(m_tiff)) : 0;
}

bool FaxTiffReader::readPage(int index, FaxTiffPage* page)
{
    // Directories count from 0, the pages in messages from 1.
    if (!m_tiff || index < 0 || !TIFFSetDirectory(m_tiff, tdir_t(index))) {
        m_error = QStringLiteral("no page %1").arg(index + 1);
        return false;
    }
    // TIFFGetField leaves its target alone when the tag is absent, so the zeros mark a missing
    // size.
    uint32_t width = 0;
    uint32_t height = 0;
    TIFFGetField(m_tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(m_tiff, TIFFTAG_IMAGELENGTH, &height);
    // Checked before any pixel memory is asked for. The 64-bit product cannot wrap round; 10000 x
    // 6000 is just accepted, one more line is not.
    if (width == 0 || height == 0 || qint64(width) * height > MaxPixels || width > 65535 ||
        height > 65535) {
        m_error = QStringLiteral("page %1 has an unusable size %2 x %3")
                      .arg(index + 1)
                      .arg(width)
                      .arg(height);
        return false;
    }
    page->xres = dotsPerInch(m_tiff, TIFFTAG_XRESOLUTION);
    page->yres = dotsPerInch(m_tiff, TIFFTAG_YRESOLUTION);

    uint16_t bits = 1;
    uint16_t samples = 1;
    uint16_t photometric = PHOTOMETRIC_MINISWHITE;
    TIFFGetFieldDefaulted(m_tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(m_tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    // This tag has no libtiff default, so the value set above stands when the file lacks it.
    TIFFGetField(m_tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    // Tiled files take the general path even with one bit per pixel, because the scanline calls
    // read strips only.
    const bool bilevel =
        bits == 1 && samples == 1 && !TIFFIsTiled(m_tiff) &&
        (photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK);
    page->bilevel = bilevel;
    if (bilevel)
        return readBilevel(int(width), int(height), photometric == PHOTOMETRIC_MINISWHITE, page);
    return readAnyKind(int(width), int(height), page);
}

bool FaxTiffReader::readBilevel(int width, int height, bool minIsWhite, FaxTiffPage* page)
{
    QImage image(width, height, QImage::Format_Mono);
    if (image.isNull()) {
        m_error = QStringLiteral("out of memory");
        return false;
    }
    std::vector<uchar> row(size_t(TIFFScanlineSize(m_tiff)) + 1);
    // Whole bytes per row: 1728 pixels take 216.
    const int bytes = (width + 7) / 8;
    for (int y = 0; y < height; ++y) {
        // Rows are read in rising order, as compressed data cannot be entered at an arbitrary
        // line. On failure libtiff's own message comes through keepError.
        if (TIFFReadScanline(m_tiff, row.data(), uint32_t(y), 0) < 0)
            return false;
        uchar* out = image.scanLine(y);
        // Min-is-black data is inverted so that a set bit means black in either case.
        for (int i = 0; i < bytes; ++i)
            out[i] = minIsWhite ? row[size_t(i)] : uchar(~row[size_t(i)]);
    }
    image.setColorTable({0xffffffff, 0xff000000});
    page->image = image;
    return true;
}

bool FaxTiffReader::readAnyKind(int width, int height, FaxTiffPage* page)
{
    std::vector<uint32_t> raster;
    try {
        raster.resize(size_t(width) * size_t(height));
    } catch (const std::bad_alloc&) {
        m_error = QStringLiteral("out of memory");
        return false;
    }
    // Top-left orientation puts the first raster row at the top of the page, where libtiff's
    // default starts at the bottom. The final 0 lets decoding go on past damaged data where it
    // can.
    if (!TIFFReadRGBAImageOriented(m_tiff, uint32_t(width), uint32_t(height), raster.data(),
                                   ORIENTATION_TOPLEFT, 0))
        return false;
    QImage gray(width, height, QImage::Format_Grayscale8);
    if (gray.isNull()) {
        m_error = QStringLiteral("out of memory");
        return false;
    }
    for (int y = 0; y < height; ++y) {
        uchar* out = gray.scanLine(y);
        const uint32_t* in = raster.data() + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            const uint32_t pixel = in[x];
            const int alpha = int(TIFFGetA(pixel));
            // The weights add up to 256, so the shift by 8 brings white back to exactly 255.
            const int luma = (int(TIFFGetR(pixel)) * 77 + int(TIFFGetG(pixel)) * 150 +
                              int(TIFFGetB(pixel)) * 29) >>
                             8;
            out[x] = uchar((luma * alpha + 255 * (255 - alpha)) / 255); // over white paper
        }
    }
    page->image = gray;
    return true;
}

FaxTiffWriter::FaxTiffWriter(const QString& path)
{
    m_tiff = openTiff(path, "w", &m_error);
}

FaxTiffWriter::~FaxTiffWriter()
{
    close();
}

bool FaxTiffWriter::addPage(const QImage& page, int pageNumber, int pageTotal)
{
    if (!m_tiff || page.isNull())
        return false;
    QImage mono = page;
    if (mono.format() != QImage::Format_Mono)
        mono = FaxPage::toBilevel(page, false);
    else if (qGray(mono.color(1)) > qGray(mono.color(0)))
        mono.invertPixels(); // index 1 must be black

    const auto width = uint32_t(mono.width());
    const auto height = uint32_t(mono.height());
    // All tags are set again for each page, since TIFFWriteDirectory starts the next one with an
    // empty directory.
    TIFFSetField(m_tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(m_tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(m_tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(m_tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(1));
    TIFFSetField(m_tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(m_tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    // Must agree with the inversion above: set bits are black, so the rows can be written as they
    // are.
    TIFFSetField(m_tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(m_tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(m_tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(m_tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(m_tiff, TIFFTAG_XRESOLUTION, float(FaxPage::XResolution));
    TIFFSetField(m_tiff, TIFFTAG_YRESOLUTION, float(FaxPage::YResolution));
    TIFFSetField(m_tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(m_tiff, TIFFTAG_ROWSPERSTRIP, height);
    // Stored from 0 in 16 bits: page 1 is written as 0, and larger numbers are held at 65535.
    TIFFSetField(m_tiff, TIFFTAG_PAGENUMBER, uint16_t(qBound(0, pageNumber - 1, 65535)),
                 uint16_t(qBound(0, pageTotal, 65535)));
    TIFFSetField(m_tiff, TIFFTAG_SOFTWARE, "Kestrel DocRaster");

    const int bytes = (mono.width() + 7) / 8;
    std::vector<uchar> row(static_cast<size_t>(bytes));
    for (uint32_t y = 0; y < height; ++y) {
        // TIFFWriteScanline wants a writable buffer and may change it, so the image's row is
        // copied first.
        std::copy_n(mono.constScanLine(int(y)), bytes, row.begin());
        if (TIFFWriteScanline(m_tiff, row.data(), y, 0) < 0)
            return false;
    }
    if (!TIFFWriteDirectory(m_tiff))
        return false;
    // Counted only once the directory is written, so a failed page does not show in pagesWritten.
    ++m_pages;
    return true;
}

bool FaxTiffWriter::close()
{
    // Makes a second call harmless, such as the destructor's after an explicit close; it repeats
    // whether an error was kept.
    if (!m_tiff)
        return m_error.isEmpty();
    // TIFFClose returns nothing, so the flush is what shows a failed last write. An error kept
    // from any earlier page also makes the result false.
    const bool flushed = TIFFFlush(m_tiff) == 1;
    TIFFClose(m_tiff);
    m_tiff = nullptr;
    return flushed && m_error.isEmpty();
}

// Counts directories without decoding an image; the reader closes the file on return.
int faxTiffPageCount(const QString& path)
{
    const FaxTiffReader reader(path);
    return reader.pageCount();
}
