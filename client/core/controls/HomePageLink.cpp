/*
 * Makes a line edit act as a web link: a double click opens its text as an address, and the cursor
 * is a hand while the text isn't blank. The filter passes the text through urlOf, which accepts
 * only http and https with a host. If openUrl is set, it is called instead of the desktop's
 * browser.
 */
#include "HomePageLink.h"

#include <QDesktopServices>
#include <QEvent>
#include <QLineEdit>

// The edit is the parent and deletes this object with itself, so callers of attach need not.
HomePageLink::HomePageLink(QLineEdit* edit) : QObject(edit), m_edit(edit)
{
    edit->setMouseTracking(true);
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textChanged, this, &HomePageLink::showCursor);
    showCursor();
}

HomePageLink* HomePageLink::attach(QLineEdit* edit)
{
    return new HomePageLink(edit);
}

QUrl HomePageLink::urlOf(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    const int colon = trimmed.indexOf(QLatin1Char(':'));
    const int dot = trimmed.indexOf(QLatin1Char('.'));
    // "host:port/..." and "host/..." have no scheme; "x:..." before any dot does.
    const bool portFollows = colon + 1 < trimmed.size() && trimmed.at(colon + 1).isDigit();
    const bool hasScheme = trimmed.contains(QStringLiteral("://")) ||
                           (colon > 0 && (dot < 0 || colon < dot) && !portFollows);
    QUrl url(hasScheme ? trimmed : QStringLiteral("http://") + trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty())
        return {};
    return url;
}

void HomePageLink::showCursor()
{
    m_edit->setCursor(m_edit->text().trimmed().isEmpty() ? Qt::IBeamCursor
                                                         : Qt::PointingHandCursor);
}

bool HomePageLink::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && event->type() == QEvent::MouseButtonDblClick) {
        const QUrl url = urlOf(m_edit->text());
        if (url.isValid()) {
            if (openUrl)
                openUrl(url);
            else
                QDesktopServices::openUrl(url);
        }
        // The double click is consumed even when nothing opens, so the edit doesn't select a word.
        return true;
    }
    return QObject::eventFilter(watched, event);
}
