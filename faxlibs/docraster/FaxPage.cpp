/*
 * Turns a rendered page or a picture into a one-bit image of fax width. fromDocumentPage and
 * fromPicture both work out a target size, bring the image to it as grey through resampledGray and
 * finish in toBilevel; a document page is first turned upright, a picture is laid centred on
 * white. The cut to one bit comes last because averaging needs the grey levels. No state is
 * shared, and the size functions answer unusable input with an empty size.
 */
#include "FaxPage.h"

#include <QPainter>
#include <QTransform>
#include <cmath>
#include <vector>

namespace FaxPage {

namespace {

constexpr QRgb White = 0xffffffff;
constexpr QRgb Black = 0xff000000;

int atLeastOne(double value)
{
    // The floor of 1 keeps a very flat image from rounding to height 0, which resampledGray would
    // answer with a null image.
    return qMax(1, int(std::lround(value)));
}

QImage onWhite(const QImage& image)
{
    // Dropping the alpha channel without this would bring out whatever colour lies under
    // transparent pixels.
    if (!image.hasAlphaChannel())
        return image;
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    return flat;
}

// The source pixels that make up one target pixel along one axis.
struct Taps
{
    std::vector<int> first;     // first source pixel of each target pixel
    std::vector<int> count;     // how many source pixels it takes
    std::vector<float> weights; // count weights per target pixel, in a row of maxCount
    int maxCount = 1;
};

// Works out, for one axis, which source pixels feed each target pixel and how strongly. From 5 to
// 2 the scale is 2.5: target 0 takes pixels 0, 1, 2 with weights 0.4, 0.4, 0.2, and target 1 takes
// pixels 2, 3, 4 with 0.2, 0.4, 0.4.
Taps makeTaps(int from, int to)
{
    Taps taps;
    const double scale = double(from) / to;
    // A span that starts inside a pixel can touch one more than its rounded-up length: from 19 to
    // 10, target 1 covers 1.9 to 3.8 and so pixels 1, 2 and 3, though 1.9 rounds up to 2.
    taps.maxCount = scale > 1 ? int(std::ceil(scale)) + 1 : 2;
    taps.first.resize(size_t(to));
    taps.count.resize(size_t(to));
    taps.weights.assign(size_t(to) * size_t(taps.maxCount), 0.0f);
    for (int i = 0; i < to; ++i) {
        float* weights = taps.weights.data() + size_t(i) * size_t(taps.maxCount);
        if (scale > 1) {
            const double start = i * scale;
            const double end = qMin(double(from), start + scale);
            const int first = int(start);
            int n = 0;
            for (int s = first; s < end && n < taps.maxCount; ++s, ++n)
                weights[n] = float((qMin(end, s + 1.0) - qMax(start, double(s))) / scale);
            taps.first[size_t(i)] = first;
            taps.count[size_t(i)] = n;
        } else {
            // Lines up pixel centres rather than edges. From 2 to 4, target 1 lies at 0.25 and
            // mixes pixels 0 and 1 by 0.75 and 0.25; target 0 would lie at -0.25 and is held at 0.
            const double centre = qBound(0.0, (i + 0.5) * scale - 0.5, double(from - 1));
            const int first = qMin(int(centre), from - 1);
            const float fraction = float(centre - first);
            weights[0] = 1.0f - fraction;
            weights[1] = fraction;
            taps.first[size_t(i)] = first;
            // The last source pixel has no right neighbour, so a count of 1 keeps the summing
            // loops inside the row.
            taps.count[size_t(i)] = first + 1 < from ? 2 : 1;
        }
    }
    return taps;
}

} // namespace

QImage resampledGray(const QImage& image, QSize size)
{
    const QImage gray = onWhite(image).convertToFormat(QImage::Format_Grayscale8);
    if (gray.isNull() || size.isEmpty())
        return {};
    if (gray.size() == size)
        return gray;
    const int srcWidth = gray.width();
    const int srcHeight = gray.height();
    const int width = size.width();
    const int height = size.height();
    const Taps across = makeTaps(srcWidth, width);
    const Taps down = makeTaps(srcHeight, height);

    // Across first, into floats; then down, into the grey target.
    std::vector<float> rows(size_t(width) * size_t(srcHeight));
    // rows holds every source line already at the target width. Floats keep the fractions, so
    // rounding happens just once, after the second pass.
    for (int y = 0; y < srcHeight; ++y) {
        const uchar* in = gray.constScanLine(y);
        float* out = rows.data() + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            const float* weights = across.weights.data() + size_t(x) * size_t(across.maxCount);
            const uchar* source = in + across.first[size_t(x)];
            float sum = 0;
            for (int k = 0; k < across.count[size_t(x)]; ++k)
                sum += weights[k] * source[k];
            out[x] = sum;
        }
    }
    QImage result(size, QImage::Format_Grayscale8);
    std::vector<float> line(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        std::fill(line.begin(), line.end(), 0.0f);
        const float* weights = down.weights.data() + size_t(y) * size_t(down.maxCount);
        for (int k = 0; k < down.count[size_t(y)]; ++k) {
            const float* source = rows.data() + size_t(down.first[size_t(y)] + k) * size_t(width);
            for (int x = 0; x < width; ++x)
                line[size_t(x)] += weights[k] * source[x];
        }
        // Adding 0.5 rounds to the nearest grey, and the clamp catches float sums that drift past
        // 255.
        uchar* out = result.scanLine(y);
        for (int x = 0; x < width; ++x)
            out[x] = uchar(qBound(0, int(line[size_t(x)] + 0.5f), 255));
    }
    return result;
}

bool isLandscape(int widthPx, int heightPx, double xres, double yres)
{
    const int xdpi = int(xres);
    const int ydpi = int(yres);
    if (xdpi <= 0 || ydpi <= 0)
        return false;
    // Whole-number division on purpose of the rule: 1815 x 1672 pixels at 204 dpi is 8 by 8 inches
    // and stays as it is, although it is slightly wider than high.
    return heightPx / ydpi < widthPx / xdpi;
}

QSize scaledPageSize(int widthPx, int heightPx, double xres, double yres)
{
    if (widthPx <= 0 || heightPx <= 0)
        return {};
    // Both values are replaced even if just one is missing, which makes the pixels square.
    if (xres <= 0 || yres <= 0)
        xres = yres = XResolution;
    // The factor compares the fax width in inches with the page's. For 1734 x 2244 at 204 dpi it
    // is 8.47 / 8.5, and 11 inches become 2149 lines at 196 dpi.
    const double factor = (double(Width) / XResolution) / (widthPx / xres);
    return {Width, atLeastOne(heightPx / yres * factor * YResolution)};
}

QSize scaledPictureSize(int widthPx, int heightPx)
{
    if (widthPx <= 0 || heightPx <= 0)
        return {};
    const double aspect = double(YResolution) / XResolution; // fax pixels are taller than wide
    // The tighter of the two limits decides, and small pictures are enlarged. 1000 x 1000 gives a
    // scale of 1.728 and a size of 1728 x 1660.
    const double scale = qMin(double(Width) / widthPx, PictureMaxHeight / (heightPx * aspect));
    return {qMin(Width, atLeastOne(widthPx * scale)),
            qMin(PictureMaxHeight, atLeastOne(heightPx * scale * aspect))};
}

QImage toBilevel(const QImage& image, bool dither)
{
    QImage mono;
    if (dither) {
        mono =
            onWhite(image).convertToFormat(QImage::Format_Mono, Qt::MonoOnly | Qt::DiffuseDither);
        // Makes the set bits the dark ones whichever way round the conversion ordered its colours;
        // the table set below relies on it.
        if (qGray(mono.color(0)) < qGray(mono.color(1)))
            mono.invertPixels();
    } else {
        const QImage gray = onWhite(image).convertToFormat(QImage::Format_Grayscale8);
        mono = QImage(gray.size(), QImage::Format_Mono);
        // The loop only sets bits, so the image must start all white.
        mono.fill(0);
        for (int y = 0; y < gray.height(); ++y) {
            const uchar* in = gray.constScanLine(y);
            uchar* out = mono.scanLine(y);
            for (int x = 0; x < gray.width(); ++x) {
                // Grey 127 turns black and 128 stays white. The leftmost pixel is the highest bit:
                // x = 10 is bit 0x20 of byte 1.
                if (in[x] < 128)
                    out[x >> 3] |= uchar(0x80 >> (x & 7));
            }
        }
    }
    mono.setColorTable({White, Black});
    return mono;
}

QImage fromDocumentPage(const QImage& page, double xres, double yres, bool dither)
{
    if (page.isNull())
        return {};
    QImage upright = page;
    if (isLandscape(page.width(), page.height(), xres, yres)) {
        upright = page.transformed(QTransform().rotate(90));
        // After the quarter turn the former horizontal resolution runs down the page.
        std::swap(xres, yres);
    }
    const QSize size = scaledPageSize(upright.width(), upright.height(), xres, yres);
    if (upright.size() == size)
        return toBilevel(upright, dither);
    return toBilevel(resampledGray(upright, size), dither);
}

QImage fromPicture(const QImage& picture)
{
    if (picture.isNull())
        return {};
    const QSize size = scaledPictureSize(picture.width(), picture.height());
    const QImage scaled = resampledGray(picture, size);
    // The page is only as high as the scaled picture. One of 500 x 1000 becomes 1272 x 2444 and
    // gets a white strip of 228 pixels on either side.
    QImage page(Width, size.height(), QImage::Format_Grayscale8);
    page.fill(255);
    const int left = (Width - size.width()) / 2;
    for (int y = 0; y < size.height(); ++y)
        std::copy_n(scaled.constScanLine(y), size.width(), page.scanLine(y) + left);
    return toBilevel(page, true);
}

} // namespace FaxPage
