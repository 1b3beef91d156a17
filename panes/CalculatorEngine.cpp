/*
 * Runs the calculator's key presses on a small state machine. Digits grow the entry text, an
 * operator folds the pending operation into the accumulator, and "=" evaluates and remembers the
 * last operator and operand so it can be repeated. Read turns display or entry text into a double
 * in the current base; Evaluate computes the result and Show writes it back as text, or an error
 * text replaces the display. One-key functions leave their result as a fresh entry, which the next
 * digit replaces.
 */
#include "panes/CalculatorEngine.h"

#include <cmath>
#include <cstdint>
#include <cwchar>

namespace orbvane {

namespace {

constexpr int kMaxEntry = 31;

bool IsOperatorKey(int key)
{
    switch (key) {
    case CalcKey::Plus: case CalcKey::Minus: case CalcKey::Multiply: case CalcKey::Divide:
    case CalcKey::ShiftLeft: case CalcKey::ShiftRight:
        return true;
    default:
        return false;
    }
}

// Doubles outside the 32-bit range wrap like the integer they stand for rather than being
// undefined; anything not finite counts as 0.
int32_t ToInt32(double value)
{
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18)
        return 0;
    // Keeps the low 32 bits: 4294967297.0 gives 1, and 3000000000.0 gives -1294967296.
    return int32_t(uint32_t(uint64_t(int64_t(value))));
}

}  // namespace

QString CalculatorEngine::DecimalText(double value, int precision)
{
    // %G drops trailing zeros, so 2.5 gives "2.5", while 1.0/3 shows 16 significant digits.
    return QString::asprintf("%1.*G", precision, value);
}

QString CalculatorEngine::HexText(double value)
{
    if (!std::isfinite(value))
        return QString();
    QString sign;
    if (value < 0) {
        sign = QStringLiteral("-");
        value = -value;
    }
    // Only the integer part counts, and digits come from repeated mod 16: 255.7 gives "FF", -26
    // gives "-1A" and 0 gives "0". A non-finite value gives an empty string, which Show and
    // ToggleHexMode take as "keep the display".
    double rest = std::trunc(value);
    QString digits;
    while (rest > 0) {
        const int d = int(std::fmod(rest, 16.0));
        digits.prepend(QChar(d < 10 ? '0' + d : 'A' + d - 10));
        rest = std::trunc(rest / 16.0);
    }
    return sign + (digits.isEmpty() ? QStringLiteral("0") : digits);
}

double CalculatorEngine::Read(const QString& text) const
{
    if (!hexMode_) {
        const std::wstring wide = text.toStdWString();
        // wcstod reads the longest decimal prefix and yields 0 when there is none, so both error
        // texts read as 0.
        return std::wcstod(wide.c_str(), nullptr);
    }
    // Hex mode reads every number in base 16, so that "10" typed there is sixteen.
    double value = 0;
    int i = 0;
    // An error text or anything else that is not a number reads as 0.
    for (int k = 0; k < text.size(); ++k)
        if (!text[k].isDigit() && !(k == 0 && text[k] == QLatin1Char('-')) &&
            !QStringLiteral("ABCDEFabcdef").contains(text[k]))
            return 0;
    // A leading "-" is stripped and applied at the end, so "-1F" reads as -31 and an empty text
    // reads as 0.
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative)
        i = 1;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        int d;
        if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else
            d = int(c) - '0';
        value = value * 16 + d;
    }
    return negative ? -value : value;
}

void CalculatorEngine::Show(double value)
{
    const QString text = hexMode_ ? HexText(value) : DecimalText(value);
    if (!text.isEmpty())
        display_ = text;
}

double CalculatorEngine::Evaluate(int key, double x, double a)
{
    double result = 0;
    auto error = [this](const char* text) {
        display_ = QString::fromLatin1(text);
        return 0.0;
    };
    switch (key) {
    // A missing operand needs no rule of its own: the display still shows the accumulator, so
    // "6 + =" reads 6 as x. A 0 the user typed is an operand like any other.
    case CalcKey::Plus: result = a + x; break;
    case CalcKey::Minus: result = a - x; break;
    case CalcKey::Multiply: result = a * x; break;
    case CalcKey::Divide:
        if (x == 0)
            return error("Division by Zero");
        result = a / x;
        break;
    case CalcKey::Sqrt:
        if (x < 0)
            return error("Invalid Function");
        result = std::sqrt(x);
        break;
    case CalcKey::Reciprocal:
        if (x == 0)
            return error("Division by Zero");
        result = 1 / x;
        break;
    // A percentage of the accumulator: with an accumulator of 200 and x of 10, the result is 20.
    case CalcKey::Percent: result = x * a / 100; break;
    // Zero stays 0 rather than becoming -0, which %G would show as "-0".
    case CalcKey::Sign: result = x == 0 ? 0 : -x; break;
    case CalcKey::ShiftLeft:
        // Both operands are cut to 32 bits, the shift count is masked to 0..31, and the left shift
        // is done unsigned; 1 shifted by 33 shifts by 1 and gives 2.
        result = double(int32_t(uint32_t(ToInt32(a)) << (ToInt32(x) & 31)));
        break;
    case CalcKey::ShiftRight:
        result = double(ToInt32(a) >> (ToInt32(x) & 31));
        break;
    default: return 0;
    }
    Show(result);
    return result;
}

bool CalculatorEngine::IsKeyEnabled(int key) const
{
    // A to F work only in hex mode, and point, reciprocal, percent and square root only outside
    // it. Any other id counts as enabled when it lies in 62000..62033 and is not 62010, so
    // ToggleHex does nothing through Press.
    if (key >= CalcKey::HexA && key <= CalcKey::HexA + 5)
        return hexMode_;
    if (key == CalcKey::Point || key == CalcKey::Reciprocal || key == CalcKey::Percent || key == CalcKey::Sqrt)
        return !hexMode_;
    return key >= CalcKey::Digit0 && key <= CalcKey::HexA + 5 && key != CalcKey::Digit0 + 10;
}

void CalculatorEngine::Press(int key)
{
    if (!IsKeyEnabled(key))
        return;
    if (key >= CalcKey::Digit0 && key <= CalcKey::Digit0 + 9) {
        Digit(QChar('0' + key - CalcKey::Digit0), false);
    } else if (key >= CalcKey::HexA) {
        Digit(QChar('A' + key - CalcKey::HexA), true);
    } else if (IsOperatorKey(key)) {
        Operator(key);
    } else {
        switch (key) {
        case CalcKey::Equals: Equals(); break;
        case CalcKey::Point:
            // A point after a shown result starts a new entry "."; a second point in one entry, or
            // a point after a hex digit or once the entry is full, is dropped.
            if (freshEntry_) {
                entry_.clear();
                freshEntry_ = false;
                pointOrFull_ = false;
            }
            if (pointOrFull_)
                return;
            entry_ += QLatin1Char('.');
            pointOrFull_ = true;
            break;
        case CalcKey::Backspace:
            // There is nothing to erase after "=", before any digit of this entry, or when the
            // entry is empty; the shortened entry becomes the operand, and a removed point may be
            // typed again.
            if (afterEquals_ || digits_ == 0 || entry_.isEmpty())
                return;
            entry_.chop(1);
            display_ = entry_.isEmpty() ? QStringLiteral("0") : entry_;
            if (!entry_.contains(QLatin1Char('.')))
                pointOrFull_ = false;
            operand_ = Read(entry_);
            break;
        case CalcKey::ClearAll: ClearAll(); break;
        case CalcKey::ClearEntry:
            entry_.clear();
            operand_ = 0;
            display_ = QStringLiteral("0");
            pointOrFull_ = afterEquals_ = freshEntry_ = false;
            lastKey_ = 0;
            break;
        case CalcKey::Sign:
            if (hexMode_) {
                // In hex mode the sign works on the text by toggling a leading "-", so "1A"
                // becomes "-1A" and back; a display that starts with "0" is left alone.
                if (display_.startsWith(QLatin1Char('0')))
                    return;
                entry_ = display_.startsWith(QLatin1Char('-')) ? display_.mid(1) : QStringLiteral("-") + display_;
                display_ = entry_;
                freshEntry_ = true;
                return;
            }
            OneKeyFunction(key);
            break;
        case CalcKey::Sqrt: case CalcKey::Reciprocal: case CalcKey::Percent:
            OneKeyFunction(key);
            break;
        default: break;  // Copy and Paste belong to the caller
        }
    }
}

void CalculatorEngine::Digit(QChar digit, bool hexDigit)
{
    // After a shown result a digit starts a new number, and a lone "0" is replaced rather than
    // extended, so pressing 0 and then 7 shows "7".
    if (freshEntry_) {
        entry_.clear();
        pointOrFull_ = false;
        freshEntry_ = false;
    }
    if (entry_ == QLatin1String("0"))
        entry_.clear();
    // digits_ counts every press, even one rejected below; the entry stops growing at 32
    // characters and marks itself full.
    ++digits_;
    if (entry_.size() > kMaxEntry) {
        pointOrFull_ = true;
        return;
    }
    if (hexDigit)
        pointOrFull_ = true;
    entry_ += digit;
    display_ = entry_;
    lastKey_ = 0;
}

void CalculatorEngine::Operator(int key)
{
    if (key == lastKey_)
        return;
    // The pending operation is evaluated with the entry as its operand: "2 + 3 *" makes the
    // accumulator 5 and leaves * pending.
    if (pending_) {
        // An operator right after another one only replaces it: there is no second operand yet.
        if (!entry_.isEmpty()) {
            operand_ = Read(entry_);
            accumulator_ = lastResult_ = Evaluate(pending_, operand_, accumulator_);
        }
    } else if (afterEquals_ && digits_ == 0 && !freshEntry_) {
        // Right after "=", with nothing typed, the next operation continues from the last result.
        accumulator_ = lastResult_;
    } else {
        accumulator_ = Read(entry_.isEmpty() ? display_ : entry_);
    }
    pending_ = key;
    lastKey_ = key;
    entry_.clear();
    pointOrFull_ = afterEquals_ = freshEntry_ = false;
    digits_ = 0;
}

void CalculatorEngine::Equals()
{
    const double x = Read(display_);
    // "2 + 3 = =" shows 5 and then 8: the first "=" stores + and 3, and the second applies them
    // again to the accumulator 5.
    if (pending_) {
        lastOperator_ = pending_;
        savedOperand_ = x;
        accumulator_ = lastResult_ = Evaluate(pending_, x, accumulator_);
    } else if (afterEquals_ && lastOperator_) {
        // Repeated "=": the last operation again, on the accumulator or on a new entry.
        const double a = digits_ == 0 && !freshEntry_ ? accumulator_ : x;
        accumulator_ = lastResult_ = Evaluate(lastOperator_, savedOperand_, a);
    } else {
        accumulator_ = lastResult_ = x;
    }
    entry_.clear();
    pointOrFull_ = freshEntry_ = false;
    digits_ = 0;
    pending_ = lastKey_ = 0;
    afterEquals_ = true;
}

void CalculatorEngine::OneKeyFunction(int key)
{
    // A second percent right after the first is ignored, because lastKey_ keeps only Percent from
    // one press to the next.
    if (key == CalcKey::Percent && lastKey_ == key)
        return;
    // The display is read as decimal and hexMode_ is restored before Evaluate, so Show still
    // writes the result in the current base.
    const bool wasHex = hexMode_;
    hexMode_ = false;  // these read the display as a decimal number
    const double x = Read(display_);
    hexMode_ = wasHex;
    const double result = Evaluate(key, x, accumulator_);
    operand_ = result;
    // With no accumulator yet, the reciprocal also becomes the accumulator.
    if (key == CalcKey::Reciprocal && accumulator_ == 0)
        accumulator_ = result;
    // The result stands as the entry: an operator or "=" takes it, a digit replaces it.
    entry_ = display_ == QLatin1String("Division by Zero") || display_ == QLatin1String("Invalid Function") ? QString() : display_;
    freshEntry_ = true;
    digits_ = 0;
    lastKey_ = key == CalcKey::Percent ? key : 0;
}

void CalculatorEngine::ClearAll()
{
    accumulator_ = operand_ = lastResult_ = savedOperand_ = 0;
    digits_ = 0;
    entry_.clear();
    pending_ = lastOperator_ = lastKey_ = 0;
    pointOrFull_ = afterEquals_ = freshEntry_ = false;
    display_ = QStringLiteral("0");
}

void CalculatorEngine::ToggleHexMode()
{
    const bool toHex = !hexMode_;
    const double value = Read(display_);  // in the mode being left
    hexMode_ = toHex;
    // Leaving hex mode shows 15 significant digits; a value HexText cannot write leaves the
    // display unchanged.
    const QString text = toHex ? HexText(value) : DecimalText(value, 15);
    if (!text.isEmpty())
        display_ = text;
    entry_ = display_;
    freshEntry_ = true;
    pointOrFull_ = false;
}

void CalculatorEngine::PasteText(const QString& text)
{
    display_ = text;
    entry_ = text;
    freshEntry_ = false;
    // digits_ takes the pasted length, so Backspace may erase the text and an operator reads it as
    // a new entry rather than as the last result.
    digits_ = int(text.size());
    lastKey_ = 0;
}

bool CalculatorEngine::CanPaste(const QString& text, bool hexMode)
{
    if (text.isEmpty())
        return false;
    // Hex mode accepts any non-empty text, and anything that is not a hex number later reads as 0.
    // Decimal mode checks only the first 32 characters: at most one point, with only digits before
    // it.
    if (hexMode)
        return true;
    bool point = false;
    for (QChar c : text.left(32)) {
        if (c == QLatin1Char('.')) {
            if (point)
                return false;
            point = true;
        } else if (!point && !c.isDigit()) {
            return false;
        }
    }
    return true;
}

}  // namespace orbvane
