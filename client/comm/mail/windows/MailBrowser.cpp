/*
 * Shows a local HTML file in a web view that stays on that page. Loads started by the program pass
 * the page's navigation check, and what the page itself tries to open is refused. The end of each
 * load is passed on as the loaded signal, which the editor waits for.
 */
#include "MailBrowser.h"

#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {
// Only the page the program loads is shown: a click on a link, a form or a redirect
// goes nowhere.
class MailPage : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    // A load by the program counts as typed, so it passes, as do a reload and about: addresses
    // such as about:blank.
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        Q_UNUSED(isMainFrame);
        return type == NavigationTypeTyped || type == NavigationTypeReload ||
               url.scheme() == QLatin1String("about");
    }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
};
} // namespace

MailBrowser::MailBrowser(QWidget* parent) : QWidget(parent), m_view(new QWebEngineView(this))
{
    auto* page = new MailPage(m_view);
    m_view->setPage(page);
    // Settings belong to the page, so they are taken from the new one.
    QWebEngineSettings* settings = page->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    // Lets a page read from disk show the picture files beside it.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings->setDefaultTextEncoding(QStringLiteral("utf-8"));
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    connect(m_view, &QWebEngineView::loadFinished, this, &MailBrowser::loaded);
}

void MailBrowser::showPage(const QString& path)
{
    m_view->load(QUrl::fromLocalFile(path));
}

void MailBrowser::clear()
{
    m_view->setHtml(QString());
}

void MailBrowser::plainText(const std::function<void(const QString& text)>& done) const
{
    m_view->page()->toPlainText(done);
}
