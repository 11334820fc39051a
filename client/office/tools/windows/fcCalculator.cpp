/*
 * Joins the calculator engine to a display, a memory label and a set of key widgets. A click or a
 * key press on the display becomes a button type and goes to ProcessButton, which hands the
 * display's text to the engine, lets it act and shows the result through showEngine. Options live
 * in the engine, and both the layout and the painting read them there. LayoutButtons places the
 * keys and gives them their captions and colours, so it has to run after a change of size, margin
 * or options.
 */
#include "fcCalculator.h"

#include "CalcLayout.h"
#include "fcCalcButton.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

TfcCalculator::TfcCalculator(QWidget* parent)
    : QFrame(parent), m_panelColor(palette().color(QPalette::Button))
{
    // A widget that is not yet visible gets its resize event before it is shown, not here, so
    // LayoutButtons does not run before the display and keys exist.
    resize(250, 200);
    m_engine.onBeep = [] { QApplication::beep(); };
    m_display = new QLineEdit(this);
    m_display->setObjectName(QStringLiteral("RightEdit"));
    m_display->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_display->setReadOnly(true);
    QFont displayFont(QStringLiteral("Arial"));
    displayFont.setPixelSize(13);
    m_display->setFont(displayFont);
    m_display->setText(m_engine.text());
    // Key events of the display pass through eventFilter, which turns them into calculator
    // buttons.
    m_display->installEventFilter(this);
    m_memoryLabel = new QLabel(this);
    m_memoryLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    createKeys();
    // Focus given to the panel lands on the display, where the key handling is.
    setFocusProxy(m_display);
}

void TfcCalculator::createKeys()
{
    // The index in m_keys is the button type's value, which lets button() and the key handlers
    // look a key up directly.
    for (int t = 0; t < kCalcButtonCount; ++t) {
        auto* key = new TfcCalcButton(TfcCalcButtonType(t), this);
        // The key has no area until LayoutButtons places it.
        key->setGeometry(QRect());
        connect(key, &QAbstractButton::clicked, this,
                [this, t] { ProcessButton(m_keys[t]->type()); });
        m_keys[t] = key;
    }
}

void TfcCalculator::setOptions(TfcCalcOptions options)
{
    if (options == m_engine.options)
        return;
    m_engine.options = options;
    LayoutButtons();
}

void TfcCalculator::setButtonMargin(int margin)
{
    m_margin = margin;
    LayoutButtons();
}

void TfcCalculator::setPanelColor(const QColor& color)
{
    m_panelColor = color;
    QPalette labelPalette = m_memoryLabel->palette();
    labelPalette.setColor(QPalette::Window, color);
    m_memoryLabel->setPalette(labelPalette);
    // Replaces colours the host chose in OnSetButtonAttributes; the next LayoutButtons asks the
    // host again.
    for (TfcCalcButton* key : m_keys)
        key->setButtonColor(color);
    update();
}

void TfcCalculator::setBorder3D(bool on)
{
    m_border3D = on;
    update();
}

QString TfcCalculator::Text() const
{
    return m_display->text();
}

void TfcCalculator::setText(const QString& text)
{
    // Engine and display are set together because ProcessButton copies the display's text back
    // into the engine.
    m_engine.setText(text);
    m_display->setText(text);
}

QString TfcCalculator::memoryText() const
{
    return m_memoryLabel->text();
}

void TfcCalculator::ClearAll()
{
    m_engine.ClearAll();
    showEngine();
}

void TfcCalculator::ProcessButton(TfcCalcButtonType type)
{
    // The display is the source of the current entry, so its text goes in before the button acts
    // on it.
    m_engine.setText(m_display->text());
    m_engine.ProcessButton(type);
    // After a failure the key that EditKeyDown has just marked is drawn released at once, without
    // waiting for its key-up.
    if (m_engine.failed())
        releaseKeyboardKeys();
    showEngine();
}

void TfcCalculator::showEngine()
{
    m_display->setText(m_engine.text());
    // A selected text marks the whole entry; otherwise the cursor goes behind the last character.
    if (m_engine.textSelected())
        m_display->selectAll();
    else
        m_display->setCursorPosition(int(m_display->text().size()));
    m_memoryLabel->setText(m_engine.memoryLabel());
}

void TfcCalculator::releaseKeyboardKeys()
{
    for (TfcCalcButton* key : m_keys)
        key->setKeyboardPressed(false);
}

void TfcCalculator::LayoutButtons()
{
    ++m_layoutCount;
    // Remembered so that resizeEvent can skip a resize to the size already laid out.
    m_laidOutSize = size();
    const TfcCalcOptions options = m_engine.options;
    const CalcLayout layout = CalcLayout::Arrange(size(), m_margin, options,
                                                  QFontMetrics(font()).boundingRect(u'M').height());
    for (int t = 0; t < kCalcButtonCount; ++t) {
        TfcCalcButtonType type = TfcCalcButtonType(t);
        const QRect bounds = layout.keys[t];
        TfcCalcEngine::KeyFace face = m_engine.keyFace(type);
        QColor buttonColor = m_panelColor;
        // A key with empty bounds is not part of this layout: the host is not asked about it, and
        // it is hidden below.
        if (!bounds.isEmpty() && OnSetButtonAttributes)
            OnSetButtonAttributes(this, type, face.caption, face.fontColor, buttonColor, face.hint);
        TfcCalcButton* key = m_keys[t];
        key->setGeometry(bounds);
        key->setVisible(!bounds.isEmpty());
        key->setText(face.caption);
        key->setToolTip(face.hint);
        key->setFontColor(face.fontColor);
        // Starts as the panel colour on each layout, so a host colour lasts just as long as the
        // callback keeps supplying it.
        key->setButtonColor(buttonColor);
        key->setFont(font());
    }
    m_display->setGeometry(layout.display);
    m_display->setVisible(!options.testFlag(cboHideEditor));
    m_memoryBox = layout.memoryBox;
    m_memoryLabel->setGeometry(layout.memoryLabel);
    m_memoryLabel->setVisible(!layout.memoryLabel.isEmpty());
    m_memoryLabel->setFont(font());
    update();
}

void TfcCalculator::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    if (size() != m_laidOutSize)
        LayoutButtons();
}

void TfcCalculator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_panelColor);
    const QRect r = rect().adjusted(0, 0, -1, -1);
    auto bevel = [&](const QRect& box, const QColor& topLeft, const QColor& bottomRight) {
        TfcCalcButton::drawBevel(painter, box, topLeft, bottomRight);
    };
    if (!m_engine.options.testFlag(cboHideBorder)) {
        if (m_border3D) {
            bevel(r, TfcCalcButton::lighter(m_panelColor), Qt::black);
            bevel(r.adjusted(1, 1, -1, -1), Qt::white, TfcCalcButton::darker(m_panelColor));
        } else {
            bevel(r, Qt::white, Qt::black);
        }
    }
    // The memory box is not a widget. Its frame is painted here, dark at the top left and light at
    // the bottom right, so it looks sunken around the label.
    if (!m_memoryBox.isEmpty()) {
        const QRect box = m_memoryBox.adjusted(0, 0, -1, -1);
        bevel(box, Qt::black, Qt::white);
        bevel(box.adjusted(1, 1, -1, -1), TfcCalcButton::darker(m_panelColor),
              TfcCalcButton::lighter(m_panelColor));
    }
}

bool TfcCalculator::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_display) {
        if (event->type() == QEvent::KeyPress) {
            EditKeyDown(static_cast<QKeyEvent*>(event));
            // Returning true keeps the event from the line edit, so its own key handling never
            // runs and the text changes through the engine.
            return true;
        }
        if (event->type() == QEvent::KeyRelease) {
            EditKeyUp(static_cast<QKeyEvent*>(event));
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void TfcCalculator::EditKeyDown(QKeyEvent* event)
{
    // Shift alone is no button, so it must not reach ProcessButton.
    if (event->key() == Qt::Key_Shift)
        return;
    const QChar c = TfcCalcEngine::KeyToChar(event->key(), event->modifiers(), m_engine.ShiftHeld);
    const TfcCalcButtonType type =
        TfcCalcEngine::CharToButtonType(c, event->modifiers().testFlag(Qt::ControlModifier));
    // A key press that maps to no button gives btNone, which is never drawn as pressed, though
    // ProcessButton still receives it.
    m_keys[type]->setKeyboardPressed(type != btNone);
    ProcessButton(type);
    // Moving the cursor also drops a selection made by showEngine, so after typing the text is not
    // left selected as it can be after a click.
    m_display->setCursorPosition(int(m_display->text().size()));
}

void TfcCalculator::EditKeyUp(QKeyEvent* event)
{
    const QChar c =
        TfcCalcEngine::KeyToChar(event->key(), event->modifiers(), m_engine.ShiftHeld, true);
    const TfcCalcButtonType type =
        TfcCalcEngine::CharToButtonType(c, event->modifiers().testFlag(Qt::ControlModifier));
    m_keys[type]->setKeyboardPressed(false);
}
