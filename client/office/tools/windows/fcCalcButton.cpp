/*
 * Paints a calculator key and keeps the state that decides its look. The panel supplies the
 * colours, the pressed look comes from the mouse or from setKeyboardPressed, and the enter and
 * leave events keep the hover flag. Drawing options are not stored here: paintEvent reads them
 * from the calculator, so the key needs a calculator behind it and a repaint when they change. The
 * static colour and bevel helpers also serve the panel's own borders.
 */
#include "fcCalcButton.h"

#include "fcCalculator.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>

TfcCalcButton::TfcCalcButton(TfcCalcButtonType type, TfcCalculator* calculator)
    : QAbstractButton(calculator), m_calculator(calculator), m_type(type)
{
    // Clicking a key leaves the keyboard focus where it was, so the calculator's display goes on
    // receiving key presses.
    setFocusPolicy(Qt::NoFocus);
}

void TfcCalcButton::setFontColor(const QColor& color)
{
    m_fontColor = color;
    update();
}

void TfcCalcButton::setButtonColor(const QColor& color)
{
    m_buttonColor = color;
    update();
}

void TfcCalcButton::setKeyboardPressed(bool pressed)
{
    // Repaints on a change alone, as the panel releases all its keys in one sweep after a failed
    // calculation.
    if (m_keyboardPressed != pressed) {
        m_keyboardPressed = pressed;
        update();
    }
}

QColor TfcCalcButton::lighter(const QColor& color)
{
    // Averages the channel with 256, rounding down: 0 gives 128, 200 gives 228 and 255 gives 255.
    auto half = [](int c) { return qMin(255, (c + 255 + 1) / 2); };
    return QColor(half(color.red()), half(color.green()), half(color.blue()));
}

QColor TfcCalcButton::darker(const QColor& color)
{
    // Halves the channel, rounding up: 0 stays 0, 201 gives 101 and 255 gives 128.
    auto half = [](int c) { return qMax(0, (c + 1) / 2); };
    return QColor(half(color.red()), half(color.green()), half(color.blue()));
}

void TfcCalcButton::drawBevel(QPainter& painter, const QRect& box, const QColor& topLeft,
                              const QColor& bottomRight)
{
    painter.setPen(topLeft);
    painter.drawLine(box.topLeft(), box.topRight());
    painter.drawLine(box.topLeft(), box.bottomLeft());
    // Drawn second, so the shared bottom-left and top-right corner pixels take this colour.
    painter.setPen(bottomRight);
    painter.drawLine(box.bottomLeft(), box.bottomRight());
    painter.drawLine(box.topRight(), box.bottomRight());
}

void TfcCalcButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    // Tracked even with hot tracking off, so the flag is already right if the option is turned on
    // while the mouse is over the key.
    m_hot = true;
    if (m_calculator->Options().testFlag(cboHotTrackButtons))
        update();
}

void TfcCalcButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    m_hot = false;
    if (m_calculator->Options().testFlag(cboHotTrackButtons))
        update();
}

void TfcCalcButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        update();
}

void TfcCalcButton::drawFrame(QPainter& painter, bool pressed) const
{
    const QRect r = rect().adjusted(0, 0, -1, -1);
    const QColor light = lighter(m_buttonColor);
    const QColor dark = darker(m_buttonColor);
    const QColor outerTopLeft = pressed ? Qt::black : Qt::white;
    const QColor innerTopLeft = pressed ? dark : light;
    const QColor outerBottomRight = pressed ? Qt::white : Qt::black;
    const QColor innerBottomRight = pressed ? light : dark;
    // On a key 30 pixels wide r covers columns 0 to 28. drawRect strokes columns 0 and 29, while
    // the bevel stops at 28, so a raised key keeps a shadow line outside its right and bottom
    // edges.
    if (!pressed) {
        painter.setPen(palette().color(QPalette::Shadow));
        painter.drawRect(r);
    }
    drawBevel(painter, r, outerTopLeft, outerBottomRight);
    drawBevel(painter, r.adjusted(1, 1, -1, -1), innerTopLeft, innerBottomRight);
}

void TfcCalcButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const TfcCalcOptions options = m_calculator->Options();
    const bool pressed = isDown() || m_keyboardPressed;
    const bool hot = m_hot && options.testFlag(cboHotTrackButtons);
    // The first matching style wins: rounded, then flat style, then a plain fill with the two-line
    // frame.
    if (options.testFlag(cboRoundedButtons)) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The half-pixel inset puts the one-pixel outline on pixel centres, which keeps it sharp
        // under antialiasing.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        painter.fillPath(path, m_buttonColor);
        painter.setPen(pressed ? darker(m_buttonColor) : palette().color(QPalette::Shadow));
        painter.drawPath(path);
    } else if (options.testFlag(cboFlatDrawStyle)) {
        QStyleOptionButton option;
        option.initFrom(this);
        option.features = QStyleOptionButton::Flat;
        option.state |= pressed ? QStyle::State_Sunken : QStyle::State_Raised;
        option.palette.setColor(QPalette::Button, m_buttonColor);
        style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
    } else {
        painter.fillRect(rect(), m_buttonColor);
        // With cboFlatButtons the frame appears just while the key is pressed or hot.
        if (!options.testFlag(cboFlatButtons) || pressed || hot)
            drawFrame(painter, pressed);
    }
    if (hot) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    painter.setPen(isEnabled() ? m_fontColor : palette().color(QPalette::Disabled, QPalette::Text));
    painter.setFont(font());
    // The caption moves one pixel right and down with the key, which makes the press visible in
    // every style.
    const QRect textRect = pressed ? rect().translated(1, 1) : rect();
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, text());
}
