#pragma once

#include <QChar>
#include <QColor>
#include <QFlags>
#include <QLocale>
#include <QString>

#include <functional>
#include <stdexcept>

// Key types of the desk calculator; the ordinals index the panel's key records.
enum TfcCalcButtonType : quint8
{
    btNone,
    bt0,
    bt1,
    bt2,
    bt3,
    bt4,
    bt5,
    bt6,
    bt7,
    bt8,
    bt9,
    btDecimal,
    btPlusMinus,
    btMultiply,
    btDivide,
    btAdd,
    btSubtract,
    btEquals,
    btSqrt,
    btPercent,
    btInverse,
    btBackspace,
    btClear,
    btClearAll,
    btMRecall,
    btMStore,
    btMClear,
    btMAdd,
};
constexpr int kCalcButtonCount = btMAdd + 1;

enum TfcCalcOption
{
    cboHotTrackButtons = 0x1,
    cboFlatButtons = 0x2,
    cboHideBorder = 0x4,
    cboHideEditor = 0x8,
    cboShowStatus = 0x10,
    cboHideMemory = 0x20,
    cboSelectOnEquals = 0x40,
    cboShowDecimal = 0x80,
    cboSimpleCalc = 0x100,
    cboFlatDrawStyle = 0x200,
    cboRoundedButtons = 0x400,
    cboDigitGrouping = 0x800,
    cboCloseOnEquals = 0x1000,
};
Q_DECLARE_FLAGS(TfcCalcOptions, TfcCalcOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TfcCalcOptions)

// The calculator's own error; its text goes to the display.
class EfcCalcException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The arithmetic of the desk calculator: a pocket calculator with immediate execution that
// works on the display text the way the panel shows it. It draws nothing; the panel mirrors
// text(), selection and memoryLabel() after every key.
class TfcCalcEngine
{
public:
    struct KeyFace
    {
        QString caption;
        QColor fontColor;
        QString hint;
    };

    explicit TfcCalcEngine(const QLocale& locale = QLocale());

    // One key, from a click or the keyboard. Errors end here: the calculation is cleared
    // and the display shows the message.
    void ProcessButton(TfcCalcButtonType type);
    void ClearAll();

    static TfcCalcButtonType CharToButtonType(QChar c, bool ctrl);
    QChar ButtonTypeToChar(TfcCalcButtonType type) const;
    // The character a key press stands for (a null character for Shift alone). Shift with
    // one of the five shifted symbol keys sets shiftHeld, Shift with any other key clears it.
    // On key-up the shifted symbol is still meant while shiftHeld is set (Shift may be
    // released first); its release clears shiftHeld.
    static QChar KeyToChar(int key, Qt::KeyboardModifiers modifiers, bool& shiftHeld,
                           bool keyUp = false);

    QString FormatDisplay(double value, bool equalsResult) const;
    double ParseDisplay(const QString& text) const;

    KeyFace keyFace(TfcCalcButtonType type) const;
    static bool isOperator(TfcCalcButtonType type)
    {
        return type >= btMultiply && type <= btEquals;
    }

    // The last key ended in an error (its message is the display).
    bool failed() const { return m_failed; }
    QString text() const { return m_text; }
    void setText(const QString& text) { m_text = text; }
    bool textSelected() const { return m_selected; }
    QString memoryLabel() const { return m_memory != 0 ? QStringLiteral(" M") : QString(); }
    double memory() const { return m_memory; }
    QChar decimalSeparator() const { return m_decimal; }

    TfcCalcOptions options;
    int FixedDecimalPlaces = -1;
    int MaxDigits = 15;
    bool ShiftHeld = false;
    // Called for a key that is refused (a sixteenth digit, Back while not typing).
    std::function<void()> onBeep;

private:
    void digit(TfcCalcButtonType type);
    void decimal();
    void plusMinus();
    void operatorKey(TfcCalcButtonType type);
    void equals();
    void unary(double value);
    void backspace();
    void show(double value, bool equalsResult = false);
    double displayValue() const { return ParseDisplay(m_text); }
    double apply(TfcCalcButtonType op, double left, double right, const char* zeroMessage) const;
    int digitCount() const;
    void beep();

    QLocale m_locale;
    QChar m_decimal;
    QChar m_group;
    QString m_text = QStringLiteral("0");
    bool m_selected = false;
    bool m_failed = false;

    double m_entryValue = 0;
    double m_accumulator = 0;
    double m_lastOperand = 0;
    TfcCalcButtonType m_pendingOp = btNone;
    TfcCalcButtonType m_previousOp = btNone;
    double m_memory = 0;
    bool m_startNewEntry = false;
    bool m_equalsDone = false;
    bool m_unaryDone = false;
    bool m_decimalEntered = false;
    bool m_typing = false;
    TfcCalcButtonType m_lastButton = btNone;
};
