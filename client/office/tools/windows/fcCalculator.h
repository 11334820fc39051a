#pragma once

#include "CalcEngine.h"

#include <QFrame>
#include <QPointer>

#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class TfcCalcButton;

// The desk calculator panel: display, memory indicator and keys over the calculator engine.
// Clicks and the display's keys both end in ProcessButton.
class TfcCalculator : public QFrame
{
    Q_OBJECT

public:
    // Lets the host change a key's type, caption, font colour, key colour and hint while the
    // keys are laid out.
    using SetButtonAttributes =
        std::function<void(TfcCalculator* calc, TfcCalcButtonType& type, QString& caption,
                           QColor& fontColor, QColor& buttonColor, QString& hint)>;

    explicit TfcCalculator(QWidget* parent = nullptr);

    TfcCalcOptions Options() const { return m_engine.options; }
    void setOptions(TfcCalcOptions options);
    int ButtonMargin() const { return m_margin; }
    void setButtonMargin(int margin);
    int FixedDecimalPlaces() const { return m_engine.FixedDecimalPlaces; }
    void setFixedDecimalPlaces(int places) { m_engine.FixedDecimalPlaces = places; }
    QColor PanelColor() const { return m_panelColor; }
    void setPanelColor(const QColor& color);
    bool Border3D() const { return m_border3D; }
    void setBorder3D(bool on);
    QString Text() const;
    void setText(const QString& text);
    SetButtonAttributes OnSetButtonAttributes;

    void ProcessButton(TfcCalcButtonType type);
    void ClearAll();
    void LayoutButtons();
    TfcCalcButton* button(TfcCalcButtonType type) const { return m_keys[type]; }
    QLineEdit* DisplayEdit() const { return m_display; }
    QString memoryText() const;
    // How many times the keys were laid out (a resize to the same size lays out nothing).
    int layoutCount() const { return m_layoutCount; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void EditKeyDown(QKeyEvent* event);
    void EditKeyUp(QKeyEvent* event);
    void createKeys();
    void showEngine();
    void releaseKeyboardKeys();

    TfcCalcEngine m_engine;
    std::array<TfcCalcButton*, kCalcButtonCount> m_keys{};
    QLineEdit* m_display = nullptr;
    QLabel* m_memoryLabel = nullptr;
    QRect m_memoryBox;
    int m_margin = 3;
    QColor m_panelColor;
    bool m_border3D = false;
    QSize m_laidOutSize;
    int m_layoutCount = 0;
};
