#pragma once

#include <QString>

class QChartView;
class QWidget;

// Saving an analysis chart as a bitmap file.
class ChartBitmap
{
public:
    // The file actually written for a chosen name: ".bmp" is appended unless the name's
    // last four characters are ".bmp" exactly ("a.BMP" gives "a.BMP.bmp").
    static QString bitmapFileName(const QString& chosenName);

    // Asks for a file (filter "图象文件(*.bmp)") and saves the chart there.
    static void SaveChartAsBitmap(QChartView* chart, QWidget* parent = nullptr);

    // Saves the chart under chosenName without the file dialog: an existing file is only
    // replaced when the user answers "是", and only by a complete bitmap; failures show in
    // the error dialog and keep the old file. True when the bitmap was written.
    static bool saveToFile(QWidget* chart, const QString& chosenName);
};
