#pragma once

#include <QList>
#include <QRect>
#include <QString>

// Reads fax TIFF files back with libtiff itself, for checking what the
// converters wrote, and writes plain TIFF files as test sources.
struct TestTiffPage
{
    int width = 0;
    int height = 0;
    float xres = 0;
    float yres = 0;
    int resolutionUnit = 0;
    int compression = 0;
    int bitsPerSample = 0;
    int photometric = 0;
    int pageNumber = -1;
    int pageTotal = -1;
    double blackShare = 0;           // share of black pixels on the page
    double blackShareTopQuarter = 0; // among the pixels of the top quarter
    double blackShareLeftQuarter = 0;
    double blackShareLeftEdge = 0; // among the pixels of the leftmost 8 columns
};

QList<TestTiffPage> readTestTiff(const QString& path);

struct TestTiffSource
{
    int width;
    int height;
    float xres;
    float yres;
};

// One 8-bit grey page per entry, white with a black band along the left edge.
bool writeTestTiff(const QString& path, const QList<TestTiffSource>& pages);
