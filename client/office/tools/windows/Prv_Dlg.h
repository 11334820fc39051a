#pragma once

#include <QDialog>
#include <QStyle>

class QLabel;
class QLineEdit;
class QPagedPaintDevice;
class QScrollArea;
class QToolButton;
class TPreviewReport;

// The print preview: a page viewer with whole-page, page-width and 100 % zooms, page
// stepping and printing. While pages are printed the close button cancels the run.
class TPrintPreview : public QDialog
{
    Q_OBJECT

public:
    enum ZoomSetting
    {
        zsWholePage,
        zsPageWidth,
        zs100Percent,
        zsPercentage
    };

    explicit TPrintPreview(QWidget* parent = nullptr);

    // The report stays owned by the caller and must outlive the window.
    void setReport(const TPreviewReport* report);
    void FirstPage() { GotoPage(1); }
    void PriorPage() { GotoPage(m_page - 1); }
    void NextPage() { GotoPage(m_page + 1); }
    void LastPage() { GotoPage(pageCount()); }
    // 1-based; a page outside the report changes nothing.
    void GotoPage(int page);
    int AbsolutePageNo() const { return m_page; }
    int pageCount() const;

    void setZoomSetting(ZoomSetting setting);
    void setZoomPercentage(int percent);
    ZoomSetting zoomSetting() const { return m_zoom; }
    // The zoom shown, in whole per cent of the page's real size on the screen.
    int CalculatedZoom() const;
    // The zoom button that is down (0 whole page, 1 page width, 2 100 %), -1 for none.
    int zoomButtonDown() const;
    // A click on the page: whole page, then page width, then 100 %, then whole page again.
    void cycleZoom();

    // Prints every page on device (a printer or a PDF writer), one page at a time; false
    // when the run was cancelled or the device failed.
    bool printTo(QPagedPaintDevice* device);
    bool busy() const { return m_busy; }
    QString statusText() const;
    QImage pageImage() const;

    // The program's title for the second status panel.
    static inline QString programTitle;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* buildToolBar();
    QToolButton* toolButton(const QString& name, const QString& hint, QStyle::StandardPixmap icon);
    void spbPreviewPrintClick();
    void spbPreviewCloseClick();
    void zoomClick(int button, ZoomSetting setting);
    void percentageEntered();
    void pageEntered();
    void PrintStateChange(bool busy);
    void refresh();
    void scrollBy(int dx, int dy);
    double dotsPerMm() const;
    double screenDotsPerMm() const;

    const TPreviewReport* m_report = nullptr;
    int m_page = 0;
    ZoomSetting m_zoom = zsWholePage;
    int m_percentage = 100;
    bool m_busy = false;
    bool m_cancel = false;
    int m_printedPage = 0;

    QWidget* m_toolBar = nullptr;
    QToolButton* m_zoomButtons[3] = {};
    QToolButton* m_closeButton = nullptr;
    QLineEdit* m_percentEdit = nullptr;
    QLineEdit* m_pageEdit = nullptr;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_pageView = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_title = nullptr;
};
