/*
 * Shows a report page by page as an image and prints it with the same drawing routine. Page, zoom
 * and window size changes lead to refresh, which draws the current page at the scale from
 * dotsPerMm and updates the boxes and the status text. printTo sends the pages to a device and
 * handles window events between them. Meanwhile m_busy blocks a second print and turns closing
 * into a cancel request, which the print loop finds in m_cancel. Pages count from 1 here and from
 * 0 in renderPage.
 */
#include "Prv_Dlg.h"

#include "OfficeLog.h"
#include "PreviewReport.h"

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

TPrintPreview::TPrintPreview(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PrintPreview"));
    setWindowTitle(QStringLiteral("打印预览"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    QFont font;
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"),
                      QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(12);
    setFont(font);
    setCursor(Qt::PointingHandCursor);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildToolBar());
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("ppViewer1"));
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_pageView = new QLabel(m_scroll);
    m_pageView->setCursor(Qt::PointingHandCursor);
    // A QLabel has no click signal, so the dialog watches its events; eventFilter turns a mouse
    // release on the page into the next zoom step.
    m_pageView->installEventFilter(this);
    m_scroll->setWidget(m_pageView);
    // The scroll area leaves the label's size alone, so refresh has to resize it to each new
    // image.
    m_scroll->setWidgetResizable(false);
    layout->addWidget(m_scroll, 1);
    auto* statusBar = new QStatusBar(this);
    statusBar->setObjectName(QStringLiteral("FStatusBar"));
    statusBar->setSizeGripEnabled(false);
    m_status = new QLabel(statusBar);
    m_title = new QLabel(statusBar);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setMinimumWidth(50);
    statusBar->addWidget(m_status, 1);
    statusBar->addPermanentWidget(m_title);
    layout->addWidget(statusBar);
    // This is the size the window returns to when the user leaves the maximized state.
    resize(900, 700);
    setWindowState(Qt::WindowMaximized);
}

// The button is created as a child of m_toolBar, so buildToolBar must set that member before the
// first call.
QToolButton* TPrintPreview::toolButton(const QString& name, const QString& hint,
                                       QStyle::StandardPixmap icon)
{
    auto* button = new QToolButton(m_toolBar);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setIcon(style()->standardIcon(icon));
    // A click leaves the keyboard focus where it was, so the scrolling and paging keys go on
    // working.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QWidget* TPrintPreview::buildToolBar()
{
    m_toolBar = new QWidget(this);
    m_toolBar->setFixedHeight(26);
    auto* row = new QHBoxLayout(m_toolBar);
    row->setContentsMargins(2, 0, 2, 0);
    row->setSpacing(1);
    QToolButton* print = toolButton(QStringLiteral("spbPreviewPrint"), QStringLiteral("打印"),
                                    QStyle::SP_DialogSaveButton);
    connect(print, &QToolButton::clicked, this, &TPrintPreview::spbPreviewPrintClick);
    row->addWidget(print);
    // The positions in this table are the button numbers used by zoomClick and cycleZoom: 0 whole
    // page, 1 page width, 2 full size.
    const struct
    {
        const char* name;
        const char* hint;
        QStyle::StandardPixmap icon;
        ZoomSetting setting;
    } zooms[3] = {
        {"spbPreviewWhole", "整页", QStyle::SP_TitleBarNormalButton, zsWholePage},
        {"spbPreviewWidth", "页面大小", QStyle::SP_TitleBarMaxButton, zsPageWidth},
        {"spbPreview100Percent", "100 %", QStyle::SP_FileDialogContentsView, zs100Percent}};
    for (int i = 0; i < 3; ++i) {
        m_zoomButtons[i] = toolButton(QString::fromLatin1(zooms[i].name),
                                      QString::fromUtf8(zooms[i].hint), zooms[i].icon);
        // The buttons are checkable but in no exclusive group, because all three must be up while
        // a typed percentage applies. zoomClick keeps at most one of them down.
        m_zoomButtons[i]->setCheckable(true);
        connect(m_zoomButtons[i], &QToolButton::clicked, this,
                [this, i, s = zooms[i].setting] { zoomClick(i, s); });
        row->addWidget(m_zoomButtons[i]);
    }
    m_percentEdit = new QLineEdit(m_toolBar);
    m_percentEdit->setObjectName(QStringLiteral("mskPreviewPercentage"));
    m_percentEdit->setFixedWidth(37);
    m_percentEdit->setMaxLength(3);
    m_percentEdit->setFocusPolicy(Qt::ClickFocus);
    connect(m_percentEdit, &QLineEdit::returnPressed, this, &TPrintPreview::percentageEntered);
    m_percentEdit->installEventFilter(this);
    row->addWidget(m_percentEdit);
    row->addWidget(new QLabel(QStringLiteral("%"), m_toolBar));
    const struct
    {
        const char* name;
        const char* hint;
        QStyle::StandardPixmap icon;
        void (TPrintPreview::*step)();
    } steps[2] = {
        {"spbPreviewFirst", "第一页", QStyle::SP_MediaSkipBackward, &TPrintPreview::FirstPage},
        {"spbPreviewPrior", "前一页", QStyle::SP_MediaSeekBackward, &TPrintPreview::PriorPage}};
    for (const auto& step : steps) {
        QToolButton* b =
            toolButton(QString::fromLatin1(step.name), QString::fromUtf8(step.hint), step.icon);
        connect(b, &QToolButton::clicked, this, step.step);
        row->addWidget(b);
    }
    m_pageEdit = new QLineEdit(m_toolBar);
    m_pageEdit->setObjectName(QStringLiteral("mskPreviewPage"));
    m_pageEdit->setFixedWidth(37);
    m_pageEdit->setMaxLength(5);
    m_pageEdit->setFocusPolicy(Qt::ClickFocus);
    connect(m_pageEdit, &QLineEdit::returnPressed, this, &TPrintPreview::pageEntered);
    m_pageEdit->installEventFilter(this);
    row->addWidget(m_pageEdit);
    const struct
    {
        const char* name;
        const char* hint;
        QStyle::StandardPixmap icon;
        void (TPrintPreview::*step)();
    } moreSteps[2] = {
        {"spbPreviewNext", "下一页", QStyle::SP_MediaSeekForward, &TPrintPreview::NextPage},
        {"spbPreviewLast", "最后一页", QStyle::SP_MediaSkipForward, &TPrintPreview::LastPage}};
    for (const auto& step : moreSteps) {
        QToolButton* b =
            toolButton(QString::fromLatin1(step.name), QString::fromUtf8(step.hint), step.icon);
        connect(b, &QToolButton::clicked, this, step.step);
        row->addWidget(b);
    }
    m_closeButton = toolButton(QStringLiteral("spbPreviewClose"), QStringLiteral("关闭"),
                               QStyle::SP_DialogCloseButton);
    m_closeButton->setText(QStringLiteral("关闭"));
    m_closeButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(m_closeButton, &QToolButton::clicked, this, &TPrintPreview::spbPreviewCloseClick);
    row->addWidget(m_closeButton);
    row->addStretch(1);
    // setChecked does not emit clicked, so zoomClick is not run. That matters because refresh
    // needs the page view and the status label, which the constructor creates later.
    m_zoomButtons[0]->setChecked(true);
    return m_toolBar;
}

// Page 0 means that no page is chosen; refresh turns it into page 1 if the report has pages. Only
// the pointer is stored, so the report must live as long as the preview uses it. Null shows an
// empty preview.
void TPrintPreview::setReport(const TPreviewReport* report)
{
    m_report = report;
    m_page = 0;
    refresh();
}

int TPrintPreview::pageCount() const
{
    return m_report ? m_report->pageCount() : 0;
}

// Numbers outside 1 to pageCount are ignored, and so is the current page, which saves drawing it
// again.
void TPrintPreview::GotoPage(int page)
{
    if (page < 1 || page > pageCount() || page == m_page)
        return;
    m_page = page;
    refresh();
}

// A screen of 96 dots per inch gives 96 / 25.4, about 3.78 dots per millimetre. This is the scale
// that counts as 100 %.
double TPrintPreview::screenDotsPerMm() const
{
    return logicalDpiX() / 25.4;
}

// The scale at which the page is drawn. Fitting modes divide the viewport, less 8 pixels each way,
// by the full paper size. With 1000 x 800 pixels left and A4 paper of 210 x 297 mm, the whole page
// takes the smaller of 4.76 and 2.69, while page width takes 4.76. Without a report the 100 %
// scale is returned.
double TPrintPreview::dotsPerMm() const
{
    if (!m_report)
        return screenDotsPerMm();
    const QSizeF page = m_report->pageLayout().fullRect(QPageLayout::Millimeter).size();
    const QSize view = m_scroll->viewport()->size() - QSize(8, 8);
    switch (m_zoom) {
    case zsWholePage:
        return std::min(view.width() / page.width(), view.height() / page.height());
    case zsPageWidth:
        return view.width() / page.width();
    case zs100Percent:
        return screenDotsPerMm();
    // Leaves the switch for the calculation below: 150 % on a 96 dpi screen gives 3.78 * 1.5,
    // about 5.67 dots per millimetre.
    case zsPercentage:
        break;
    }
    return screenDotsPerMm() * m_percentage / 100.0;
}

// Gives the effective zoom in every mode. A fitted scale of 2.69 on a 96 dpi screen is shown as
// 71.
int TPrintPreview::CalculatedZoom() const
{
    return int(std::lround(dotsPerMm() / screenDotsPerMm() * 100));
}

QImage TPrintPreview::pageImage() const
{
    if (!m_report || m_page < 1)
        return {};
    // In a very small window the fitted scale can fall to zero or below. The floor of 0.5 keeps
    // the image valid; A4 is then 105 x 148 pixels.
    const double dpmm = std::max(0.5, dotsPerMm());
    const QSizeF mm = m_report->pageLayout().fullRect(QPageLayout::Millimeter).size();
    QImage image(QSize(int(mm.width() * dpmm), int(mm.height() * dpmm)), QImage::Format_RGB32);
    // The image carries the drawing scale as its resolution, so fonts measured in points grow and
    // shrink with the page.
    image.setDotsPerMeterX(int(dpmm * 1000));
    image.setDotsPerMeterY(int(dpmm * 1000));
    // A new QImage holds undefined pixels, so the paper must be filled before the report draws on
    // it.
    image.fill(palette().color(QPalette::Base));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    m_report->renderPage(painter, m_page - 1, dpmm);
    return image;
}

// Brings all that is visible in line with the report, page and zoom. It overwrites both edit
// boxes, so the percentage box also shows the zoom that a fitting mode arrived at.
void TPrintPreview::refresh()
{
    // Picks the first page for a new report, and also for one that had no pages at an earlier
    // refresh.
    if (m_report && m_page == 0 && pageCount() > 0)
        m_page = 1;
    const QImage image = pageImage();
    m_pageView->setPixmap(QPixmap::fromImage(image));
    m_pageView->resize(image.size());
    m_pageEdit->setText(m_page > 0 ? QString::number(m_page) : QString());
    m_percentEdit->setText(QString::number(CalculatedZoom()));
    m_status->setText(statusText());
}

QString TPrintPreview::statusText() const
{
    if (m_busy)
        return QStringLiteral("正在打印第 %1 页，共 %2 页").arg(m_printedPage).arg(pageCount());
    if (pageCount() == 0)
        return QStringLiteral("没有可预览的页");
    return QStringLiteral("第 %1 页，共 %2 页").arg(m_page).arg(pageCount());
}

// Returns -1 while a typed percentage applies, since no button is down then.
int TPrintPreview::zoomButtonDown() const
{
    for (int i = 0; i < 3; ++i) {
        if (m_zoomButtons[i]->isChecked())
            return i;
    }
    return -1;
}

// Qt has already toggled the clicked button, so a click on one that was down has released it. The
// loop presses it again and releases the others.
void TPrintPreview::zoomClick(int button, ZoomSetting setting)
{
    for (int i = 0; i < 3; ++i)
        m_zoomButtons[i]->setChecked(i == button);
    setZoomSetting(setting);
}

void TPrintPreview::setZoomSetting(ZoomSetting setting)
{
    m_zoom = setting;
    refresh();
}

// The limits match the three digits the box accepts. The buttons are released because none of them
// stands for a typed percentage.
void TPrintPreview::setZoomPercentage(int percent)
{
    m_percentage = std::clamp(percent, 1, 999);
    for (QToolButton* b : m_zoomButtons)
        b->setChecked(false);
    setZoomSetting(zsPercentage);
}

// Text that is no number, and zero, count as 100. An entry of 250 is used as it is, and refresh
// then writes the effective zoom back to the box.
void TPrintPreview::percentageEntered()
{
    bool ok = false;
    const int percent = m_percentEdit->text().trimmed().toInt(&ok);
    setZoomPercentage(ok && percent > 0 ? percent : 100);
}

void TPrintPreview::pageEntered()
{
    bool ok = false;
    const int page = m_pageEdit->text().trimmed().toInt(&ok);
    if (ok)
        GotoPage(page);
    // Restores the number when the entry was refused: typing 99 in a report of 5 pages puts the
    // current page back.
    m_pageEdit->setText(m_page > 0 ? QString::number(m_page) : QString());
}

// Goes from whole page to page width to 100 % and round again. A typed percentage gives -1 and so
// starts at the whole page.
void TPrintPreview::cycleZoom()
{
    switch (zoomButtonDown()) {
    case 0:
        zoomClick(1, zsPageWidth);
        break;
    case 1:
        zoomClick(2, zs100Percent);
        break;
    default:
        zoomClick(0, zsWholePage);
        break;
    }
}

void TPrintPreview::spbPreviewPrintClick()
{
    if (!m_report || m_busy)
        return;
    QPrinter printer(QPrinter::HighResolution);
    // The dialog opens with the report's paper and orientation. printTo sets the same layout again
    // afterwards, so it replaces a layout chosen in the dialog.
    printer.setPageLayout(m_report->pageLayout());
    printer.setDocName(QStringLiteral("Report"));
    printer.setFromTo(1, pageCount());
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    printTo(&printer);
}

// Prints the pages in order and returns true if none failed and the user did not cancel. It
// returns false at once without a report or while another print is running. The scale comes from
// the device, so 600 dpi gives about 23.6 dots per millimetre.
bool TPrintPreview::printTo(QPagedPaintDevice* device)
{
    if (!m_report || m_busy)
        return false;
    device->setPageLayout(m_report->pageLayout());
    // Clears a cancel left from an earlier print, which would stop this one before its first page.
    m_cancel = false;
    PrintStateChange(true);
    QPainter painter;
    bool ok = painter.begin(device);
    const double dpmm = device->logicalDpiX() / 25.4;
    // The painter's origin is the printable area's corner; the report draws from the paper's.
    const QPointF paperOrigin =
        -m_report->pageLayout().paintRect(QPageLayout::Millimeter).topLeft();
    for (int page = 0; ok && page < pageCount(); ++page) {
        m_printedPage = page + 1;
        m_status->setText(statusText());
        // Lets the status text repaint and a cancel click, Escape or close arrive. They only set
        // m_cancel, so it is tested straight afterwards, before the page is drawn.
        QApplication::processEvents();
        if (m_cancel) {
            ok = false;
            break;
        }
        // begin has already opened the first page, so a new one is needed only from the second on.
        if (page > 0)
            ok = device->newPage();
        painter.save();
        // With margins of 10 mm at 600 dpi this moves the origin by about -236 dots each way. save
        // and restore keep the shift from adding up from page to page.
        painter.translate(paperOrigin * dpmm);
        m_report->renderPage(painter, page, dpmm);
        painter.restore();
    }
    // The painter is not active if begin failed, so end is called only when there is something to
    // finish.
    if (painter.isActive())
        painter.end();
    if (!ok)
        qCInfo(lcOffice) << "printing stopped at page" << m_printedPage;
    PrintStateChange(false);
    return ok;
}

// Switches the window between previewing and printing. The page and percentage boxes are locked
// during a print, and the close button becomes its cancel button. m_busy is set first because
// statusText reads it.
void TPrintPreview::PrintStateChange(bool busy)
{
    m_busy = busy;
    m_percentEdit->setEnabled(!busy);
    m_pageEdit->setEnabled(!busy);
    const QCursor cursor = busy ? QCursor(Qt::WaitCursor) : QCursor(Qt::ArrowCursor);
    m_toolBar->setCursor(cursor);
    m_status->parentWidget()->setCursor(cursor);
    // The button would otherwise inherit the wait cursor of the toolbar, although it can be
    // clicked during a print.
    m_closeButton->setCursor(Qt::ArrowCursor);
    m_closeButton->setText(busy ? QStringLiteral("取消") : QStringLiteral("关闭"));
    m_pageView->setCursor(Qt::PointingHandCursor);
    m_status->setText(statusText());
}

// During a print the button only asks the loop in printTo to stop, and the window stays open.
// Otherwise it closes the preview.
void TPrintPreview::spbPreviewCloseClick()
{
    if (m_busy) {
        m_cancel = true;
        return;
    }
    reject();
}

void TPrintPreview::closeEvent(QCloseEvent* event)
{
    // The window cannot go while pages are being printed from its own event loop turn.
    if (m_busy) {
        // Closing also cancels the print. The window stays open afterwards, so the user has to
        // close it again.
        m_cancel = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// The scroll bars limit the value to their range, so a step past the edge stops there.
void TPrintPreview::scrollBy(int dx, int dy)
{
    m_scroll->horizontalScrollBar()->setValue(m_scroll->horizontalScrollBar()->value() + dx);
    m_scroll->verticalScrollBar()->setValue(m_scroll->verticalScrollBar()->value() + dy);
}

// Ctrl with Page Up, Page Down, Home or End changes the page. Without Ctrl, the arrow and page
// keys scroll by a full viewport.
void TPrintPreview::keyPressEvent(QKeyEvent* event)
{
    const QSize view = m_scroll->viewport()->size();
    if (event->modifiers().testFlag(Qt::ControlModifier)) {
        switch (event->key()) {
        case Qt::Key_PageUp:
            PriorPage();
            break;
        case Qt::Key_PageDown:
            NextPage();
            break;
        case Qt::Key_Home:
            FirstPage();
            break;
        case Qt::Key_End:
            LastPage();
            break;
        default:
            break;
        }
        // Other Ctrl combinations end here too and are not passed on to QDialog.
        return;
    }
    switch (event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_Up:
        scrollBy(0, -view.height());
        break;
    case Qt::Key_PageDown:
    case Qt::Key_Down:
        scrollBy(0, view.height());
        break;
    case Qt::Key_Left:
        scrollBy(-view.width(), 0);
        break;
    case Qt::Key_Right:
        scrollBy(view.width(), 0);
        break;
    case Qt::Key_Escape:
        // QDialog closes on Escape, so during a print the key is turned into a cancel request
        // instead.
        if (m_busy)
            m_cancel = true;
        else
            QDialog::keyPressEvent(event);
        break;
    default:
        QDialog::keyPressEvent(event);
        break;
    }
}

// Handles clicks on the page, and takes the navigation keys from the two edit boxes so that paging
// works while one has the focus. Left and Right without Ctrl stay with the box to move its cursor.
bool TPrintPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pageView && event->type() == QEvent::MouseButtonRelease) {
        cycleZoom();
        return true;
    }
    if ((watched == m_pageEdit || watched == m_percentEdit) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool navigation = key->modifiers().testFlag(Qt::ControlModifier) ||
                                key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown ||
                                key->key() == Qt::Key_Up || key->key() == Qt::Key_Down;
        if (navigation) {
            keyPressEvent(key);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TPrintPreview::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Only the two fitting modes depend on the window size; in the others the drawn page would
    // come out the same.
    if (m_zoom == zsWholePage || m_zoom == zsPageWidth)
        refresh();
}

void TPrintPreview::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_title->setText(programTitle);
    // Drawn again on showing, because a fitted zoom worked out earlier used the viewport size from
    // before the layout was applied.
    refresh();
}
