#pragma once

#include <QImage>
#include <QSize>

// Geometry and look of one fax page: 1728 pixels wide at 204 by 196 dpi,
// one bit per pixel. A page image here is QImage::Format_Mono with colour
// index 1 black, which is the bit order of a min-is-white fax TIFF.
namespace FaxPage {

constexpr int Width = 1728;
constexpr int XResolution = 204;
constexpr int YResolution = 196;
constexpr int PictureMaxHeight = 2444;

// A page lies in landscape when its height in whole inches is less than its
// width in whole inches; without a resolution it never does.
bool isLandscape(int widthPx, int heightPx, double xres, double yres);

// Size of a page of widthPx x heightPx at xres x yres once scaled to the fax
// width with its proportions kept (no resolution: square pixels).
QSize scaledPageSize(int widthPx, int heightPx, double xres, double yres);

// Size of a picture (square pixels) fitted into 1728 x 2444 fax pixels.
QSize scaledPictureSize(int widthPx, int heightPx);

// A document or fax page: turned a quarter clockwise when it lies in
// landscape, scaled to the fax width and made bilevel (threshold, or error
// diffusion for photographs).
QImage fromDocumentPage(const QImage& page, double xres, double yres, bool dither = false);

// A picture: fitted into the fax page, centred across it and dithered.
QImage fromPicture(const QImage& picture);

// A grey copy of image resampled to size: averaging the source pixels each
// target pixel covers when shrinking, linear between pixels when growing.
QImage resampledGray(const QImage& image, QSize size);

// Bilevel form of an image, colour index 1 black.
QImage toBilevel(const QImage& image, bool dither);

} // namespace FaxPage
