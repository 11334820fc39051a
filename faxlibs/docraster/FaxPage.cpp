#include "FaxPage.h"

#include <QPainter>
#include <QTransform>
#include <cmath>

namespace FaxPage {

namespace {

constexpr QRgb White = 0xffffffff;
constexpr QRgb Black = 0xff000000;

int atLeastOne(double value)
{
    return qMax(1, int(std::lround(value)));
}

QImage onWhite(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return image;
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    return flat;
}

} // namespace

bool isLandscape(int widthPx, int heightPx, double xres, double yres)
{
    const int xdpi = int(xres);
    const int ydpi = int(yres);
    if (xdpi <= 0 || ydpi <= 0)
        return false;
    return heightPx / ydpi < widthPx / xdpi;
}

QSize scaledPageSize(int widthPx, int heightPx, double xres, double yres)
{
    if (widthPx <= 0 || heightPx <= 0)
        return {};
    if (xres <= 0 || yres <= 0)
        xres = yres = XResolution;
    const double factor = (double(Width) / XResolution) / (widthPx / xres);
    return {Width, atLeastOne(heightPx / yres * factor * YResolution)};
}

QSize scaledPictureSize(int widthPx, int heightPx)
{
    if (widthPx <= 0 || heightPx <= 0)
        return {};
    const double aspect = double(YResolution) / XResolution; // fax pixels are taller than wide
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
        if (qGray(mono.color(0)) < qGray(mono.color(1)))
            mono.invertPixels();
    } else {
        const QImage gray = onWhite(image).convertToFormat(QImage::Format_Grayscale8);
        mono = QImage(gray.size(), QImage::Format_Mono);
        mono.fill(0);
        for (int y = 0; y < gray.height(); ++y) {
            const uchar* in = gray.constScanLine(y);
            uchar* out = mono.scanLine(y);
            for (int x = 0; x < gray.width(); ++x) {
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
        std::swap(xres, yres);
    }
    const QSize size = scaledPageSize(upright.width(), upright.height(), xres, yres);
    const QImage scaled = upright.size() == size ? upright
                                                 : upright.scaled(size, Qt::IgnoreAspectRatio,
                                                                  Qt::SmoothTransformation);
    return toBilevel(scaled, dither);
}

QImage fromPicture(const QImage& picture)
{
    if (picture.isNull())
        return {};
    const QSize size = scaledPictureSize(picture.width(), picture.height());
    const QImage scaled =
        onWhite(picture).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage page(Width, size.height(), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.drawImage((Width - size.width()) / 2, 0, scaled);
    painter.end();
    return toBilevel(page, true);
}

} // namespace FaxPage
