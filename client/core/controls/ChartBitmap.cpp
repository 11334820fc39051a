#include "ChartBitmap.h"

#include "ClientDialogs.h"

#include <QChartView>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPixmap>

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
    if (QFileInfo::exists(fileName)) {
        if (!ClientDialogs::QuestionDialog(QStringLiteral("该文件已经存在，要覆盖吗？"))) {
            return false;
        }
        QFile existing(fileName);
        if (!existing.remove()) {
            ClientDialogs::ErrorDialog(QStringLiteral("无法删除文件") + fileName +
                                       QStringLiteral("：") + existing.errorString());
            return false;
        }
    }
    if (!chart->grab().save(fileName, "BMP")) {
        ClientDialogs::ErrorDialog(QStringLiteral("无法保存图象文件") + fileName);
        return false;
    }
    return true;
}
