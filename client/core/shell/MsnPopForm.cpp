/*
 * Builds a small frameless notice with a title bar, a text and a close button, and runs its
 * fade-in and display timer. ShowPop starts both, while the close button and the timer's end both
 * lead to ClosePop, which stops them, hides the window and emits closed. Left-button releases
 * become titleClicked or clicked; the form does not close itself on them but leaves that to the
 * receiver.
 */
#include "MsnPopForm.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kPopupWidth = 260;
constexpr int kPopupHeight = 150;

} // namespace

TsuiMSNPopForm::TsuiMSNPopForm(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_title(new QLabel(defaultTitle(), this)), m_text(new QLabel(this)),
      m_fade(new QPropertyAnimation(this, "windowOpacity", this))
{
    setObjectName(QStringLiteral("suiMSNPopForm1"));
    // The notice appears without taking the focus, so typing in another window goes on
    // undisturbed.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(kPopupWidth, kPopupHeight);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral(
        "TsuiMSNPopForm { background-color: #eef3fb; border: 1px solid #5b7bb4; }"
        "QLabel { color: navy; }"
        "QLabel#PopTitle { font-weight: bold; background-color: #c9d8f0; padding: 3px; }"
        "QToolButton { border: none; color: navy; background-color: #c9d8f0; }"));

    m_title->setObjectName(QStringLiteral("PopTitle"));
    m_title->installEventFilter(this);
    m_text->setObjectName(QStringLiteral("PopText"));
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* closeButton = new QToolButton(this);
    closeButton->setObjectName(QStringLiteral("PopClose"));
    closeButton->setText(QStringLiteral("×"));
    connect(closeButton, &QToolButton::clicked, this, &TsuiMSNPopForm::ClosePop);

    auto* head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0);
    head->setSpacing(0);
    head->addWidget(m_title, 1);
    head->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addLayout(head);
    layout->addWidget(m_text, 1);
    m_text->setContentsMargins(8, 6, 8, 6);

    m_fade->setDuration(kAnimateTimeMs);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    m_showTimer.setSingleShot(true);
    m_showTimer.setInterval(kShowTimeMs);
    connect(&m_showTimer, &QTimer::timeout, this, &TsuiMSNPopForm::ClosePop);
}

void TsuiMSNPopForm::setTitle(const QString& title)
{
    m_title->setText(title);
}

QString TsuiMSNPopForm::title() const
{
    return m_title->text();
}

void TsuiMSNPopForm::setText(const QString& text)
{
    // The notice texts break lines with "\r".
    QString shown = text;
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_text->setText(shown);
    // For "A\rB" the label holds "A\nB", while this property keeps the original for text(), whose
    // result is handed to TelephonyRules::callerNumber.
    m_text->setProperty("rawText", text);
}

QString TsuiMSNPopForm::text() const
{
    return m_text->property("rawText").toString();
}

void TsuiMSNPopForm::ShowPop()
{
    placeAtCorner();
    m_fade->stop();
    // Opacity goes to 0 before show(), or the window could flash fully opaque ahead of the fade.
    // Starting a running timer begins its interval anew, so a repeated ShowPop gets the full
    // display time.
    setWindowOpacity(0.0);
    show();
    raise();
    m_fade->start();
    m_showTimer.start();
}

bool TsuiMSNPopForm::ClosePop()
{
    m_showTimer.stop();
    m_fade->stop();
    // False tells the caller that closed was not emitted; suiMSNPopForm1Click resets its flag on
    // that.
    if (!isVisible())
        return false;
    hide();
    emit closed();
    return true;
}

void TsuiMSNPopForm::placeAtCorner()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // QRect::right() and bottom() name the last pixel inside, hence the + 1. With an available
    // area of 1920 by 1040 at the origin, x is 1919 - 260 + 1 = 1660 and y is 1039 - 150 + 1 =
    // 890.
    move(area.right() - width() + 1, area.bottom() - height() + 1);
}

bool TsuiMSNPopForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_title && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // Consuming the release keeps it from passing on to the form, where mouseReleaseEvent
        // would emit clicked as well.
        emit titleClicked();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TsuiMSNPopForm::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
    QWidget::mouseReleaseEvent(event);
}
