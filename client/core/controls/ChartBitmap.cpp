#include "ChartBitmap.h"

#include "ClientDialogs.h"

#include <QChartView>
#include <QFileDialog>
#include <QFileInfo>
#include <QPixmap>
#include <QSaveFile>

QString ChartBitmap::bitmapFileName(const QString& chosenName)
{
    if (chosenName.right(4) == QLatin1String(".bmp")) {
        return chosenName;
    }
    return chosenName + QLatin1String(".bmp");
}

void ChartBitmap::SaveChartAsBitmap(QChartView* chart, QWidget* parent)
{
    // The overwrite question is ours, asked about the file that will really be written.
    const QString chosen = QFileDialog::getSaveFileName(parent, QString(), QString(),
                                                        QStringLiteral("图象文件(*.bmp)"), nullptr,
                                                        QFileDialog::DontConfirmOverwrite);
    if (chosen.isEmpty()) {
        return;
    }
    saveToFile(chart, chosen);
}

bool ChartBitmap::saveToFile(QWidget* chart, const QString& chosenName)
{
    const QString fileName = bitmapFileName(chosenName);
    if (QFileInfo::exists(fileName) &&
        !ClientDialogs::QuestionDialog(QStringLiteral("该文件已经存在，要覆盖吗？"))) {
        return false;
    }
    // The bitmap goes to a temporary file that replaces the old one only once it is
    // complete: a failed write leaves the chart saved earlier as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        ClientDialogs::ErrorDialog(QStringLiteral("无法保存图象文件") + fileName +
                                   QStringLiteral("：") + file.errorString());
        return false;
    }
    const QPixmap picture = chart->grab();
    if (picture.isNull() || !picture.save(&file, "BMP") || !file.commit()) {
        file.cancelWriting();
        ClientDialogs::ErrorDialog(QStringLiteral("无法保存图象文件") + fileName);
        return false;
    }
    return true;
}
