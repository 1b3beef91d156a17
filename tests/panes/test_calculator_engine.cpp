// The calculator's rules, key by key, without the pane.
#include "panes/CalculatorEngine.h"

#include <QHash>
#include <QStringList>

#include <limits>

#include <gtest/gtest.h>

using namespace orbvane;

namespace {

// "7".."9" digits, "xA".."xF" hex digits, "hex" the mode switch, the rest by their captions.
int KeyFor(const QString& token)
{
    static const QHash<QString, int> keys = {
        {"+", CalcKey::Plus}, {"-", CalcKey::Minus}, {"*", CalcKey::Multiply}, {"/", CalcKey::Divide},
        {"=", CalcKey::Equals}, {".", CalcKey::Point}, {"sqrt", CalcKey::Sqrt}, {"1/x", CalcKey::Reciprocal},
        {"%", CalcKey::Percent}, {"+-", CalcKey::Sign}, {"BS", CalcKey::Backspace}, {"CE", CalcKey::ClearAll},
        {"C", CalcKey::ClearEntry}, {"Lsh", CalcKey::ShiftLeft}, {"Rsh", CalcKey::ShiftRight},
        {"hex", CalcKey::ToggleHex}, {"10", 62010},
    };
    if (token.size() == 1 && token[0].isDigit())
        return CalcKey::Digit0 + token[0].digitValue();
    if (token.size() == 2 && token[0] == 'x')
        return CalcKey::HexA + (token[1].unicode() - 'A');
    return keys.value(token, -1);
}

// Presses the keys and returns what the display showed after each.
QStringList Press(CalculatorEngine& calc, const QString& keys)
{
    QStringList shown;
    for (const QString& token : keys.split(' ', Qt::SkipEmptyParts)) {
        const int key = KeyFor(token);
        EXPECT_NE(key, -1) << token.toStdString();
        if (key == CalcKey::ToggleHex)
            calc.ToggleHexMode();
        else
            calc.Press(key);
        shown << calc.Display();
    }
    return shown;
}

}  // namespace

TEST(CalculatorEngine, KeySequences)
{
    struct Case {
        const char* keys;
        const char* display;  // after the last key
    };
    const Case cases[] = {
        {"6 + =", "12"},                  // a missing operand is the accumulator
        {"6 - =", "0"},
        {"6 * =", "36"},
        {"5 + 3 =", "8"},
        {"5 + 3 = =", "11"},
        {"5 + 3 = = =", "14"},
        {"8 / 0 =", "Division by Zero"},  // a typed 0 is an operand, never a missing one
        {"5 * 0 =", "0"},
        {"1 0 - 0 =", "10"},
        {"4 + 0 =", "4"},
        {"8 / 0 + 2 =", "2"},             // the error gave 0, which the next operation takes
        {"0", "0"},
        {"0 0 7", "7"},
        {"6 / =", "1"},                   // missing operand: the 6 still shown
        {"4 + 0 sqrt", "0"},              // the root of the 0 typed, not of the accumulator
        {"4 + 0 1/x", "Division by Zero"},
        {"8 / 2 =", "4"},
        {"1 Lsh 4 =", "16"},
        {"hex 1 Lsh 4 =", "10"},
        {"1 Lsh 0 =", "1"},               // a 0 is taken while a shift is pending
        {"2 Lsh 3 3 =", "4"},             // the shift count is taken modulo 32
        {"hex xF xF Rsh 4 =", "F"},
        {"1 +- Rsh 1 =", "-1"},           // arithmetic shift keeps the sign
        {"hex xF xF hex", "255"},
        {"2 5 5 . 7 5 hex", "FF"},
        {"1 /", "1"},
        {"1/x", "Division by Zero"},     // operand and accumulator both 0
        {"4 1/x", "0.25"},
        {"9 sqrt", "3"},
        {"9 +- sqrt", "Invalid Function"},
        {"5 + 9 sqrt =", "8"},
        {"2 0 0 + 1 0 %", "20"},
        {"1 2 3 BS", "12"},
        {"1 BS", "0"},
        {"1 2 . 5 BS BS 7", "127"},       // the point went with the backspace
        {"5 + 3 = BS", "8"},              // nothing to take back after "="
        {"5 + 3 C 4 =", "9"},             // "C" clears only the entry
        {"5 + 3 CE 4 =", "4"},            // "CE" clears everything
        {"5 + - 3 =", "2"},               // an operator right after another one replaces it
        {"5 + + 3 =", "8"},
        {"2 + 3 * 4 =", "20"},            // immediate execution
        {"5 + 3 = 2 + 1 =", "3"},
        {"0 . 5 + 0 . 2 5 =", "0.75"},
        {"1 . . 5", "1.5"},               // a second point is ignored
        {"0 . 1 + 0 . 2 =", "0.3"},
        {"1 0 0 0 0 0 0 0 0 * =", "1E+16"},
        {"xA 7", "7"},                    // hex digits only in hex mode
        {"hex 7 . sqrt 1/x %", "7"},      // and these only in decimal mode
        {"hex xA +-", "-A"},
        {"hex xA +- +-", "A"},
        {"hex xA + 6 =", "10"},           // hex mode reads every entry in base 16
        {"hex 1 0 + 1 =", "11"},
        {"7 10", "7"},                    // 62010 is no key
        {"8 / 0 . 0 =", "Division by Zero"},
        {"1 / 0 . 0 = 5", "5"},
    };
    for (const Case& c : cases) {
        CalculatorEngine calc;
        const QStringList shown = Press(calc, QString::fromLatin1(c.keys));
        EXPECT_EQ(shown.last().toStdString(), c.display) << c.keys << "  (shown: " << shown.join(" | ").toStdString() << ")";
    }
}

TEST(CalculatorEngine, ThirtyThirdDigitIsIgnored)
{
    CalculatorEngine calc;
    for (int i = 0; i < 33; ++i)
        calc.Press(CalcKey::Digit0 + 1 + i % 9);
    EXPECT_EQ(calc.Display().size(), 32);
    EXPECT_TRUE(calc.Display().endsWith("5"));  // the 32nd key was "5", the ignored 33rd "6"
}

TEST(CalculatorEngine, CopyAndPasteRestoreTheDisplay)
{
    CalculatorEngine calc;
    Press(calc, "1 2 . 5 * 2 =");
    const QString copied = calc.CopyText();
    EXPECT_EQ(copied, "25");
    Press(calc, "CE 7");
    calc.PasteText(copied);
    EXPECT_EQ(calc.Display(), "25");
    EXPECT_EQ(Press(calc, "+ 1 =").last(), "26");
}

TEST(CalculatorEngine, PasteIsOfferedForNumbersOnly)
{
    struct Case {
        const char* text;
        bool decimal, hex;
    } const cases[] = {
        {"123", true, true},
        {"12.5", true, true},
        {"12.5x", true, true},   // what follows the point is not examined...
        {"1.2.3", false, true},  // ...except for a second point
        {"abc", false, true},
        {"", false, false},
        {"-5", false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CalculatorEngine::CanPaste(c.text, false), c.decimal) << c.text;
        EXPECT_EQ(CalculatorEngine::CanPaste(c.text, true), c.hex) << c.text;
    }
    // Only the first 32 characters count.
    EXPECT_TRUE(CalculatorEngine::CanPaste(QString(32, '1') + "x", false));
}

TEST(CalculatorEngine, HexTextOfValues)
{
    EXPECT_EQ(CalculatorEngine::HexText(0), "0");
    EXPECT_EQ(CalculatorEngine::HexText(255.9), "FF");
    EXPECT_EQ(CalculatorEngine::HexText(-16), "-10");
    EXPECT_EQ(CalculatorEngine::HexText(4294967296.0), "100000000");
    EXPECT_EQ(CalculatorEngine::HexText(std::numeric_limits<double>::infinity()), "");  // not shown
}
