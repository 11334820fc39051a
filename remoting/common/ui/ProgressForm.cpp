/*
 * Shows progress in a frameless window; the caller owns the form, and destroying it closes the
 * window.
 */
#include "ProgressForm.h"

#include <QGuiApplication>
#include <QScreen>

namespace kestrel {

ProgressForm::ProgressForm(int maximum, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("ProgressForm"));
    setFixedSize(260, 30);
    m_bar = new QProgressBar(this);
    m_bar->setGeometry(5, 5, 250, 20);
    m_bar->setRange(0, maximum);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // On a 1920 x 1080 screen at (0, 0) this gives (830, 525).
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
}

void ProgressForm::step()
{
    // Stops at the maximum, so extra steps leave the bar full.
    m_bar->setValue(qMin(m_bar->value() + 1, m_bar->maximum()));
}

std::unique_ptr<ProgressForm> ShowProgressForm(int maximum)
{
    auto form = std::make_unique<ProgressForm>(maximum);
    form->show();
    return form;
}

} // namespace kestrel
