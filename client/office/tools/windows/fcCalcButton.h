#pragma once

#include "CalcEngine.h"

#include <QAbstractButton>

class QPainter;
class TfcCalculator;

// One key of the calculator panel, drawn in the panel's colours with a raised or sunken
// frame; its type is the key it stands for.
class TfcCalcButton : public QAbstractButton
{
    Q_OBJECT

public:
    TfcCalcButton(TfcCalcButtonType type, TfcCalculator* calculator);

    TfcCalcButtonType type() const { return m_type; }
    void setFontColor(const QColor& color);
    void setButtonColor(const QColor& color);
    QColor buttonColor() const { return m_buttonColor; }
    // Drawn pressed while the matching keyboard key is down.
    void setKeyboardPressed(bool pressed);
    bool keyboardPressed() const { return m_keyboardPressed; }

    static QColor lighter(const QColor& color);
    static QColor darker(const QColor& color);
    // A one-pixel frame: top and left in one colour, bottom and right in the other.
    static void drawBevel(QPainter& painter, const QRect& box, const QColor& topLeft,
                          const QColor& bottomRight);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void drawFrame(QPainter& painter, bool pressed) const;

    TfcCalculator* m_calculator;
    TfcCalcButtonType m_type;
    QColor m_fontColor;
    QColor m_buttonColor;
    bool m_keyboardPressed = false;
    bool m_hot = false;
};
