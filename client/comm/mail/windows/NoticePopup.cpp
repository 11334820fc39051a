/*
 * Shows a short text in a frameless window that fades in and closes itself. showNotice places it,
 * starts the fade and sets the closing timer; WA_DeleteOnClose then frees it, so the returned
 * pointer is valid only until that close.
 */
#include "NoticePopup.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

NoticePopup::NoticePopup(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint), m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("NoticePopup"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("消息提示"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    m_text->setWordWrap(true);
    layout->addWidget(title);
    layout->addWidget(m_text, 1);
    resize(260, 130);
}

QString NoticePopup::text() const
{
    return m_text->text();
}

NoticePopup* NoticePopup::showNotice(const QString& text)
{
    auto* popup = new NoticePopup;
    popup->m_text->setText(text);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // On an available area of 1920 x 1040 at the origin, right() is 1919 and bottom() 1039, so
        // the 260 x 130 window lands at 1651, 901.
        popup->move(area.right() - popup->width() - 8, area.bottom() - popup->height() - 8);
    }
    // Also the start of the fade: the animation has no start value and takes the current one.
    popup->setWindowOpacity(0.0);
    popup->show();
    auto* fade = new QPropertyAnimation(popup, "windowOpacity", popup);
    fade->setDuration(kFadeMs);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    QTimer::singleShot(kFadeMs + kShownMs, popup, &QWidget::close);
    return popup;
}
