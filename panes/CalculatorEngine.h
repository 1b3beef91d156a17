#pragma once
// The calculator's arithmetic and entry rules, without any widget: the pane turns clicks and
// keys into Press() calls and shows Display(). Values are doubles; in hex mode the display
// shows integers in base 16 and the keys A-F enter hex digits.
#include <QString>

namespace orbvane {

namespace CalcKey {
enum : int {
    Digit0 = 62000,  // 62000..62009: "0".."9"
    Minus = 62011,
    Plus = 62012,
    Point = 62013,
    Multiply = 62014,
    Divide = 62015,
    Equals = 62016,
    Sqrt = 62017,
    Reciprocal = 62018,
    Percent = 62019,
    Sign = 62020,
    Backspace = 62021,
    ClearAll = 62022,   // "CE"
    ClearEntry = 62023, // "C"
    ShiftLeft = 62024,
    ShiftRight = 62025,
    Copy = 62026,
    Paste = 62027,
    HexA = 62028,       // 62028..62033: "A".."F"
    ToggleHex = 62034,
};
}

class CalculatorEngine {
public:
    // Runs one key. Ids outside 62000..62033 and 62010 do nothing; Copy and Paste need the
    // clipboard and are left to the caller (CopyText, PasteText). Keys disabled in the current
    // mode do nothing either.
    void Press(int key);
    void ToggleHexMode();
    // The display's text for the clipboard: at most 32 characters.
    QString CopyText() const { return display_.left(32); }
    void PasteText(const QString& text);

    const QString& Display() const { return display_; }
    bool HexMode() const { return hexMode_; }
    bool IsKeyEnabled(int key) const;
    // Whether "Pst" may take this clipboard text in the given mode.
    static bool CanPaste(const QString& text, bool hexMode);

    // Text of a value: "%1.16G" in decimal mode, base-16 digits of the integer part in hex.
    static QString DecimalText(double value, int precision = 16);
    static QString HexText(double value);

private:
    void Digit(QChar digit, bool hexDigit);
    void Operator(int key);
    void Equals();
    void OneKeyFunction(int key);
    void ClearAll();
    // Evaluates and shows the result, or an error text (then returns 0).
    double Evaluate(int key, double x, double a);
    double Read(const QString& text) const;
    void Show(double value);

    QString entry_;
    QString display_ = QStringLiteral("0");
    bool pointOrFull_ = false;
    int digits_ = 0;
    double operand_ = 0;
    double accumulator_ = 0;
    double lastResult_ = 0;
    int pending_ = 0;
    int lastOperator_ = 0;
    double savedOperand_ = 0;
    bool afterEquals_ = false;
    int lastKey_ = 0;
    bool hexMode_ = false;
    // The entry holds a shown result: the next digit starts a new number.
    bool freshEntry_ = false;
};

}  // namespace orbvane
