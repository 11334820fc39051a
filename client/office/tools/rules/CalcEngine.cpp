/*
 * Runs a pocket calculator key by key, without operator precedence: 2 + 3 * 4 = gives 20. The
 * display string is itself the current operand: handlers read it back with ParseDisplay() and
 * write results with FormatDisplay(). ProcessButton() picks the handler for a key and catches the
 * EfcCalcException that a failed calculation throws. Between keys m_accumulator holds the running
 * result and m_pendingOp the operation waiting for its right operand, while flags such as
 * m_startNewEntry tell the next key whether to replace the display or extend it.
 */
#include "CalcEngine.h"

#include <algorithm>
#include <cmath>

namespace {

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);

// One row per key type. keyFace() finds it by the distance from btPlusMinus, so the rows must
// follow the order of the enum.
struct FaceRow
{
    const char* caption;
    bool red;
    const char* hint;
};

// Captions, colours and hints from btPlusMinus on; digits and the separator come first.
const FaceRow kFaces[] = {
    {"+/-", false, "Changes sign of displayed number."},
    {"*", true, "Multiplies."},
    {"/", true, "Divides."},
    {"+", true, "Adds."},
    {"-", true, "Subtracts."},
    {"=", true, "Performs any operation on previous numbers."},
    {"sqrt", false, "Calculates squareroot of number."},
    {"%", false, "Calculates Percentage"},
    {"1/x", false, "Calculates the reciprocal."},
    {"Back", true, "Deletes last digit of displayed number."},
    {"CE", true, "Clears displayed number."},
    {"C", true, "Clears the current calculation."},
    {"MR", true, "Recalls the number stored in memory."},
    {"MS", true, "Stores the displayed number in memory."},
    {"MC", true, "Clears any number stored in memory.\r\n\r\nKeyboard equivalent = CTRL + L"},
    {"M+", true, "Adds displayed number to number in memory."},
};

// One character per type from btPlusMinus to btMAdd, in enum order, for ButtonTypeToChar(). It is
// no mirror of CharToButtonType(): btClear is 'd' here, while that function reads 'c' for it.
const char kTypeChars[] = "_*/+-=@%ibdeRmca";

bool isDigitType(TfcCalcButtonType t)
{
    return t >= bt0 && t <= bt9;
}

// Relies on the four operations being neighbours in the enum. Unlike isOperator() it leaves out
// btEquals.
bool isArithmetic(TfcCalcButtonType t)
{
    return t >= btMultiply && t <= btSubtract;
}

// A result beyond the double range or without a value is the calculation's error, not a
// number to show.
double checked(double value)
{
    if (std::isnan(value))
        throw EfcCalcException("Invalid floating point operation");
    if (std::isinf(value))
        throw EfcCalcException("Floating point overflow");
    return value;
}

// Shift with these keys gives the symbol the calculator reads.
struct ShiftedKey
{
    int base;
    int symbol;
};
const ShiftedKey kShifted[] = {
    {Qt::Key_Minus, Qt::Key_Underscore}, {Qt::Key_2, Qt::Key_At},
    {Qt::Key_5, Qt::Key_Percent},        {Qt::Key_8, Qt::Key_Asterisk},
    {Qt::Key_Equal, Qt::Key_Plus},
};

} // namespace

// Typing, parsing and formatting all work with a single separator character, so only the first one
// of the locale's string is taken.
TfcCalcEngine::TfcCalcEngine(const QLocale& locale)
    : m_locale(locale), m_decimal(locale.decimalPoint().at(0)),
      m_group(locale.groupSeparator().isEmpty() ? QChar() : locale.groupSeparator().at(0))
{
}

TfcCalcEngine::KeyFace TfcCalcEngine::keyFace(TfcCalcButtonType type) const
{
    if (isDigitType(type))
        return {QString::number(type - bt0), kBlue, QStringLiteral("Puts this number in display.")};
    if (type == btDecimal)
        return {QString(m_decimal), kBlue, QStringLiteral("Inserts a decimal point.")};
    if (type >= btPlusMinus && type <= btMAdd) {
        const FaceRow& row = kFaces[type - btPlusMinus];
        return {QString::fromLatin1(row.caption), row.red ? kRed : kBlue,
                QString::fromLatin1(row.hint)};
    }
    return {};
}

// Resets the calculation but not m_memory, so a stored number survives both the C key and an
// error.
void TfcCalcEngine::ClearAll()
{
    m_entryValue = m_accumulator = m_lastOperand = 0;
    m_pendingOp = m_previousOp = btNone;
    m_startNewEntry = m_equalsDone = m_unaryDone = m_decimalEntered = false;
    m_lastButton = btNone;
    m_text = QStringLiteral("0");
}

void TfcCalcEngine::beep()
{
    // Calling an empty std::function would throw, so an engine without a handler stays silent.
    if (onBeep)
        onBeep();
}

// Selection and error state belong to the previous key and are dropped before the new one runs.
// Handlers may throw at any point, because the catch below resets the calculation whatever they
// had already changed.
void TfcCalcEngine::ProcessButton(TfcCalcButtonType type)
{
    const bool wasSelected = m_selected;
    m_selected = false;
    m_failed = false;
    try {
        if (isDigitType(type)) {
            digit(type);
        } else {
            switch (type) {
            case btDecimal:
                decimal();
                break;
            case btPlusMinus:
                plusMinus();
                break;
            case btMultiply:
            case btDivide:
            case btAdd:
            case btSubtract:
            case btPercent:
                operatorKey(type);
                break;
            case btEquals:
                equals();
                break;
            case btSqrt: {
                const double d = displayValue();
                // std::sqrt() would return NaN instead of throwing, and unary() does not check its
                // value, so a negative number is refused here.
                if (d < 0)
                    throw EfcCalcException("Invalid floating point operation");
                unary(std::sqrt(d));
                break;
            }
            case btInverse: {
                const double d = displayValue();
                if (d == 0)
                    throw EfcCalcException("Cannot divide by zero");
                unary(checked(1 / d));
                break;
            }
            case btBackspace:
                backspace();
                break;
            // Only the entry goes; the accumulator and the pending operation stay. 5 + 3 CE 4 =
            // gives 9.
            case btClear:
                m_entryValue = 0;
                m_text = QStringLiteral("0");
                m_decimalEntered = false;
                break;
            case btClearAll:
                ClearAll();
                break;
            case btMRecall:
                show(m_memory);
                m_entryValue = 0;
                break;
            case btMStore:
                m_memory = displayValue();
                m_entryValue = 0;
                m_startNewEntry = m_unaryDone = true;
                m_typing = false;
                break;
            case btMClear:
                m_memory = 0;
                break;
            case btMAdd:
                // checked() throws before the assignment, so an overflow leaves the old number in
                // memory.
                m_memory = checked(m_memory + displayValue());
                break;
            default:
                break;
            }
        }
        // Back, CE, C and the memory keys are not recorded, so operatorKey() and decimal() still
        // see the calculation key that came before them.
        if (type != btNone && type <= btInverse)
            m_lastButton = type;
    } catch (const EfcCalcException& error) {
        // ClearAll() writes "0" to the display, so the message has to be set after it. The message
        // holds no digits, so the next key reads it as 0. The return also keeps the separator
        // below from being appended to it.
        ClearAll();
        m_failed = true;
        m_text = QString::fromLatin1(error.what());
        return;
    }
    if (options.testFlag(cboShowDecimal) && !m_text.contains(m_decimal))
        m_text += m_decimal;
    // A key that means nothing must not undo the selection that equals() made.
    if (type == btNone)
        m_selected = wasSelected;
}

// Counts digits only, so sign, separators and grouping take no room. The zero in "0.5" does count.
int TfcCalcEngine::digitCount() const
{
    int count = 0;
    for (QChar c : m_text)
        count += c.isDigit() ? 1 : 0;
    return count;
}

void TfcCalcEngine::digit(TfcCalcButtonType type)
{
    // After equals() a digit begins a new calculation. After an operator only the display
    // restarts, and the accumulator and pending operation wait for the new operand.
    if (m_startNewEntry) {
        if (m_equalsDone || m_unaryDone)
            ClearAll();
        else
            m_text = QStringLiteral("0");
        m_decimalEntered = false;
    }
    m_startNewEntry = false;
    if (digitCount() >= MaxDigits) {
        beep();
        return;
    }
    const QString zeroPoint = QStringLiteral("0") + m_decimal;
    if (!m_decimalEntered) {
        // An m_entryValue of 0 also marks a display that was not typed, such as a result, which
        // the digit must replace and not extend.
        if (m_text == QStringLiteral("0") || m_text == zeroPoint || m_entryValue == 0)
            m_text.clear();
        // With cboShowDecimal a whole number is shown as "12."; the separator comes off so that a
        // 3 makes "123" and not "12.3".
        if (m_text.endsWith(m_decimal))
            m_text.chop(1);
    }
    m_typing = true;
    m_text += QChar(u'0' + (type - bt0));
    // The text is parsed and formatted again to put the grouping right: with comma grouping on,
    // "1,234" and a 5 make "1,2345", which is read as 12345 and shown as "12,345".
    m_entryValue = displayValue();
    // Zeros typed after the separator stay visible until the next digit.
    if (!(m_text.contains(m_decimal) && type == bt0))
        m_text = FormatDisplay(m_entryValue, false);
}

void TfcCalcEngine::decimal()
{
    if (m_startNewEntry) {
        if (m_equalsDone)
            ClearAll();
        else
            m_text = QStringLiteral("0");
        m_decimalEntered = false;
    }
    m_startNewEntry = false;
    if (m_decimalEntered) {
        // A second separator must not throw away the entry typed after the first one.
        if (m_lastButton == btDecimal)
            beep();
        return;
    }
    if (m_text == QStringLiteral("0") || m_text == QStringLiteral("0") + m_decimal ||
        m_entryValue == 0)
        m_text = QStringLiteral("0");
    m_entryValue = displayValue();
    // cboShowDecimal may already have left a separator at the end, and there must not be two.
    if (!m_text.endsWith(m_decimal))
        m_text += m_decimal;
    m_decimalEntered = true;
}

void TfcCalcEngine::plusMinus()
{
    m_entryValue = -displayValue();
    if (m_entryValue == 0)
        m_entryValue = 0; // no "-0"
    // This format may use an exponent, for example "-1e-05", which ParseDisplay() can read back.
    m_text = QString::number(m_entryValue, 'g', 15).replace(u'.', m_decimal);
}

// Computes left op right; a type that is no arithmetic operation returns left unchanged. The zero
// divisor is tested before dividing, since a double division would give infinity or NaN, and the
// caller supplies the message for it.
double TfcCalcEngine::apply(TfcCalcButtonType op, double left, double right,
                            const char* zeroMessage) const
{
    switch (op) {
    case btMultiply:
        return checked(left * right);
    case btDivide:
        if (right == 0)
            throw EfcCalcException(zeroMessage);
        return checked(left / right);
    case btAdd:
        return checked(left + right);
    case btSubtract:
        return checked(left - right);
    default:
        return left;
    }
}

void TfcCalcEngine::operatorKey(TfcCalcButtonType type)
{
    if (m_text.isEmpty()) {
        beep();
        return;
    }
    const double d = displayValue();
    if (m_equalsDone) {
        // The accumulator is not reloaded from the display, so the chain goes on with the
        // unrounded result: 2 / 3 = * 3 = ends at 2 even if FixedDecimalPlaces showed 0.67.
        m_lastOperand = d;
        m_pendingOp = type;
        m_equalsDone = false;
        m_startNewEntry = true;
    } else if (m_pendingOp == btNone) {
        // The first operator only stores the left operand; there is nothing to compute yet.
        m_lastOperand = d;
        m_accumulator = d;
        m_startNewEntry = true;
    } else if (isArithmetic(m_pendingOp)) {
        if (type == btPercent) {
            // The percentage is taken of the running result and the accumulator stays as it is:
            // 200 + 10 % shows 20, and = then gives 220.
            m_lastOperand = checked(d / 100 * m_accumulator);
        } else if (isOperator(m_lastButton)) {
            // An operator right after another is ignored and the first one stays pending: 5 + * 3
            // = gives 8.
            return;
        } else {
            // The waiting operation is carried out before the new one is stored, which is what
            // makes the calculation run strictly left to right.
            m_accumulator = apply(m_pendingOp, m_accumulator, d, "Cannot divide by zero");
            m_lastOperand = d;
            m_startNewEntry = true;
        }
    }
    // Must come before the next assignment: after a percent key equals() needs the operation that
    // was pending before it.
    m_previousOp = m_pendingOp;
    m_pendingOp = type;
    show(type == btPercent ? m_lastOperand : m_accumulator);
    // Tells digit() and decimal() that the display now shows a result and not a typed entry.
    m_entryValue = 0;
}

void TfcCalcEngine::equals()
{
    double d = displayValue();
    // A repeated = applies the last operand again: 2 + 3 = gives 5, and another = gives 8. After a
    // percent key the operand is the computed share kept in m_lastOperand.
    if (m_equalsDone || m_pendingOp == btPercent)
        d = m_lastOperand;
    else
        m_lastOperand = d;
    // Without an operation the entry itself becomes the result, ready for the next operator.
    if (m_pendingOp == btNone)
        m_accumulator = d;
    else if (isArithmetic(m_pendingOp))
        m_accumulator = apply(m_pendingOp, m_accumulator, d, "Cannot divide by zero");
    else if (m_pendingOp == btPercent && isArithmetic(m_previousOp))
        m_accumulator = apply(m_previousOp, m_accumulator, d, "Floating point division by zero");
    m_equalsDone = true;
    show(m_accumulator, true);
    // ProcessButton() cleared the flag before calling this, so the selection lasts until the next
    // meaningful key.
    m_selected = options.testFlag(cboSelectOnEquals);
    m_startNewEntry = true;
    m_typing = false;
    m_entryValue = 0;
}

// Shows the result of a one-operand key. Accumulator and pending operation are untouched, so the
// value can serve as the right operand: 5 + 9 sqrt = gives 8.
void TfcCalcEngine::unary(double value)
{
    show(value);
    m_entryValue = 0;
    m_startNewEntry = m_unaryDone = true;
    m_typing = false;
}

void TfcCalcEngine::backspace()
{
    // digit() sets m_typing, while equals(), unary() and MS clear it, so their numbers cannot be
    // shortened.
    if (!m_typing) {
        beep();
        return;
    }
    if (m_text.endsWith(m_decimal)) {
        // A trailing separator goes together with the digit before it: "12." becomes "1".
        m_text.chop(2);
        m_decimalEntered = false;
    } else {
        m_text.chop(1);
    }
    if (!m_text.contains(m_decimal))
        m_decimalEntered = false;
    if (m_text.isEmpty()) {
        m_text = QStringLiteral("0");
        m_typing = false;
    }
    if (!m_text.contains(m_decimal)) {
        // Formatting again repairs the grouping and what is left of a sign: "-5" is cut to "-",
        // which reads as 0 and shows "0".
        m_entryValue = displayValue();
        m_text = FormatDisplay(m_entryValue, false);
    }
}

void TfcCalcEngine::show(double value, bool equalsResult)
{
    m_text = FormatDisplay(value, equalsResult);
}

QString TfcCalcEngine::FormatDisplay(double value, bool equalsResult) const
{
    QLocale locale = m_locale;
    // Set on a copy of the locale, because the method is const and the option may change between
    // calls.
    locale.setNumberOptions(options.testFlag(cboDigitGrouping) ? QLocale::DefaultNumberOptions
                                                               : QLocale::OmitGroupSeparator);
    if (value == 0)
        value = 0; // no "-0"
    int decimals = 0;
    // The fixed number of decimals applies to results of = only; entries and intermediate results
    // keep the decimals they need.
    if (equalsResult && FixedDecimalPlaces >= 0) {
        decimals = FixedDecimalPlaces;
    } else if (value != std::trunc(value)) {
        // Fifteen significant digits, at most fourteen of them decimals, no trailing zeros.
        const int exponent = int(std::floor(std::log10(std::fabs(value))));
        // 1234.5 has exponent 3 and is printed with 11 decimals before trimming; 1/3 has exponent
        // -1 and is held at 14.
        const int places = std::clamp(14 - exponent, 0, 14);
        QString fixed = QString::number(value, 'f', places);
        while (fixed.endsWith(u'0'))
            fixed.chop(1);
        const qsizetype point = fixed.indexOf(u'.');
        decimals = point < 0 ? 0 : int(fixed.size() - point - 1);
        value = fixed.toDouble();
    }
    QString text = locale.toString(value, 'f', decimals);
    // Rounding can leave a sign on nothing: -0.001 with two fixed decimals becomes "-0.00" and is
    // shown as "0.00".
    if (text.startsWith(u'-') && locale.toDouble(text) == 0)
        text.remove(0, 1);
    return text;
}

// Rebuilds a plain number from display text. With '.' as the separator "1,234.5" gives 1234.5, and
// a parenthesis makes the number negative, so "(5)" gives -5.
double TfcCalcEngine::ParseDisplay(const QString& text) const
{
    const qsizetype n = text.size();
    auto starts = [&](QChar c) { return c == u'(' || c.isDigit() || c == m_decimal; };
    qsizetype i = 0;
    // Skips whatever stands before the number, such as a currency sign; a minus found on the way
    // is remembered.
    while (i < n && !starts(text[i]) && text[i] != u'-')
        ++i;
    bool negative = false;
    if (i < n && text[i] == u'-') {
        negative = true;
        ++i;
        while (i < n && !starts(text[i]))
            ++i;
    }
    QString number;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c.isDigit()) {
            number += c;
        } else if (c == m_decimal) {
            number += u'.';
        } else if (c == u'(') {
            negative = true;
        } else if ((c == u'E' || c == u'e') && !number.isEmpty() && number.back().isDigit() &&
                   i + 1 < n &&
                   (text[i + 1] == u'+' || text[i + 1] == u'-' || text[i + 1].isDigit())) {
            // An E counts only after a digit and before a sign or digit, so a stray letter is not
            // taken for an exponent. The sign is consumed here because the loop would otherwise
            // skip it.
            number += u'E';
            if (!text[i + 1].isDigit())
                number += text[++i];
        }
        // Grouping separators, the currency sign and anything else are skipped.
    }
    bool ok = false;
    const double value = number.toDouble(&ok);
    // Text without a number, such as an error message or a lone minus, counts as 0.
    if (!ok)
        return 0;
    return negative ? -value : value;
}

TfcCalcButtonType TfcCalcEngine::CharToButtonType(QChar c, bool ctrl)
{
    // isDigit() also accepts the digits of other scripts, whose codes would lead far beyond bt9.
    if (c.isDigit() && c.unicode() < 128)
        return TfcCalcButtonType(bt0 + (c.unicode() - u'0'));
    switch (c.toUpper().unicode()) {
    case u'.':
    case u',':
        return btDecimal;
    case u'_':
        return btPlusMinus;
    case u'*':
        return btMultiply;
    case u'/':
        return btDivide;
    case u'+':
        return btAdd;
    case u'-':
        return btSubtract;
    case u'=':
        return btEquals;
    case u'@':
        return btSqrt;
    case u'%':
        return btPercent;
    case u'B':
        return btBackspace;
    // Ctrl turns C, R, M and P into the memory keys. Without it C and R are CE and 1/x, and M and
    // P do nothing.
    case u'C':
        return ctrl ? btMClear : btClear;
    case u'E':
        return btClearAll;
    case u'R':
        return ctrl ? btMRecall : btInverse;
    case u'M':
        return ctrl ? btMStore : btNone;
    case u'P':
        return ctrl ? btMAdd : btNone;
    default:
        return btNone;
    }
}

QChar TfcCalcEngine::ButtonTypeToChar(TfcCalcButtonType type) const
{
    if (isDigitType(type))
        return QChar(u'0' + (type - bt0));
    if (type == btDecimal)
        return m_decimal;
    if (type >= btPlusMinus && type <= btMAdd)
        return QChar::fromLatin1(kTypeChars[type - btPlusMinus]);
    return QChar(u' ');
}

QChar TfcCalcEngine::KeyToChar(int key, Qt::KeyboardModifiers modifiers, bool& shiftHeld,
                               bool keyUp)
{
    // The editing keys become the letters that CharToButtonType() reads: Delete clears the entry,
    // Backspace removes a digit, Escape clears everything, and Enter works as "=".
    switch (key) {
    case Qt::Key_Shift:
        return QChar();
    case Qt::Key_Enter:
    case Qt::Key_Return:
        return QChar(u'=');
    case Qt::Key_Delete:
        return QChar(u'c');
    case Qt::Key_Backspace:
        return QChar(u'b');
    case Qt::Key_Escape:
        return QChar(u'e');
    default:
        break;
    }
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    // The keypad has its own symbol keys, so Shift must not turn its 8 into "*".
    if (!modifiers.testFlag(Qt::KeypadModifier)) {
        for (const ShiftedKey& k : kShifted) {
            // Qt reports the shifted symbol itself on most layouts, the base key on others.
            if ((shift || (keyUp && shiftHeld)) && (key == k.symbol || key == k.base)) {
                shiftHeld = !keyUp;
                return QChar(k.symbol);
            }
        }
    }
    if (shift && !keyUp)
        shiftHeld = false;
    // In this range Qt's key codes equal the Latin-1 characters. Function and arrow keys lie above
    // it and give a null character.
    if (key >= 0x20 && key <= 0xff)
        return QChar(key).toUpper();
    return QChar();
}
