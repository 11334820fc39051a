/*
 * Shows an order report as HTML in a window and sends the same report object to a printer or to a
 * file. The constructor builds one export menu entry per file kind, and each entry hands its
 * dialog filter to the export method. That method derives the file ending from the filter, so the
 * filter text does double duty.
 */
#include "OrderPreview.h"

#include "ClientDialogs.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

TOrderPreviewForm::TOrderPreviewForm(OrderReport report, QWidget* parent)
    : TT_RootForm(parent), m_report(std::move(report))
{
    setObjectName(QStringLiteral("OrderPreviewForm"));
    setWindowTitle(QStringLiteral("打印预览"));
    resize(820, 640);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto* print = new QPushButton(QStringLiteral("打印"), this);
    auto* save = new QPushButton(QStringLiteral("导出"), this);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    bar->addWidget(print);
    bar->addWidget(save);
    bar->addStretch();
    bar->addWidget(close);
    layout->addLayout(bar);
    m_page = new QTextBrowser(this);
    m_page->setHtml(m_report.html());
    layout->addWidget(m_page, 1);
    auto* menu = new QMenu(this);
    // Each pair is a menu label and its dialog filter. A filter must hold one "*" and end with
    // ")", since exportReport cuts the file ending out of it.
    const QList<std::pair<QString, QString>> kinds{
        {QStringLiteral("PDF"), QStringLiteral("PDF 文件(*.pdf)")},
        {QStringLiteral("文本"), QStringLiteral("文本文件(*.txt)")},
        {QStringLiteral("CSV"), QStringLiteral("CSV 文件(*.csv)")},
        {QStringLiteral("HTML"), QStringLiteral("HTML 文件(*.html)")},
        {QStringLiteral("位图"), QStringLiteral("位图(*.bmp)")},
        {QStringLiteral("JPEG"), QStringLiteral("JPEG 图像(*.jpg)")},
        {QStringLiteral("Excel"), QStringLiteral("Excel 文件(*.xlsx)")}};
    // The filter is copied into the lambda because the list is gone once the constructor returns.
    for (const auto& [name, filter] : kinds)
        menu->addAction(name, this, [this, filter = filter] { exportReport(filter); });
    save->setMenu(menu);
    connect(print, &QPushButton::clicked, this, [this] { printReport(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

bool TOrderPreviewForm::exportReport(const QString& filter)
{
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("导出"), QString(), filter);
    if (path.isEmpty())
        return false;
    // "PDF 文件(*.pdf)" gives ".pdf)" after the "*", and dropping the last character leaves ".pdf".
    // A typed "order" then becomes "order.pdf", while "order.PDF" stays as it is.
    const QString suffix = filter.section(QStringLiteral("*"), 1).chopped(1);
    if (!path.endsWith(suffix, Qt::CaseInsensitive))
        path += suffix;
    QString error;
    if (m_report.exportTo(path, &error))
        return true;
    ClientDialogs::ErrorDialog(error);
    return false;
}

void TOrderPreviewForm::printReport()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        m_report.print(printer);
}
