#pragma once

#include <QPageLayout>

class QPainter;

// A paged report the print preview shows and prints. Pages are drawn one at a time on a
// painter whose device has the given resolution, so a long report can be stopped between
// pages.
class TPreviewReport
{
public:
    virtual ~TPreviewReport() = default;

    virtual int pageCount() const = 0;
    virtual QPageLayout pageLayout() const = 0;
    // Draws page (0-based) on a device with dotsPerMm dots per millimetre in each direction,
    // the page's top left corner at the painter's origin.
    virtual void renderPage(QPainter& painter, int page, double dotsPerMm) const = 0;
};
