// The "Go to" dialog on a real view: the number forms, relative origins, clamping, the
// text view's lines, and the choices remembered per view kind.
#include "dialogs/CZqGotoDialog.h"
#include "hexview/CZqByteControl.h"
#include "settings/Settings.h"
#include "tests/docview/ViewFixture.h"
#include "textview/CZqTextControl.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace orbvane;

namespace {

using Range = std::pair<int64_t, int64_t>;

class GotoDialogTest : public ViewFixture {
protected:
    void Go(const char* text, int type, int origin)
    {
        CZqGotoDialog dialog(*view, nullptr);
        dialog.NumberEdit()->setText(QString::fromLatin1(text));
        dialog.TypeBox()->setCurrentIndex(type);
        dialog.OriginBox()->setCurrentIndex(origin);
        ASSERT_TRUE(dialog.GoButton()->isEnabled());
        dialog.GoButton()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
};

TEST_F(GotoDialogTest, HexViewSelectsTheByteOrPutsTheCaretAtTheEnd)
{
    struct Case {
        const char* text;
        int type;    // 0 Absolute, 1 Relative
        int origin;  // 0 Begin, 1 Current, 2 End
        int64_t start;
        int64_t end;
    };
    const Case cases[] = {
        {"0x0A", 0, 0, 10, 11},
        {"0Ah", 0, 0, 10, 11},
        {"10", 0, 0, 10, 11},          // decimal
        {"1", 1, 2, 63, 64},           // the last byte
        {"0x3F", 1, 0, 63, 64},
        {"64", 0, 0, 64, 64},          // at the length: caret at the end
        {"99999999999", 0, 0, 64, 64}, // beyond 32 bits: the largest value, so the end
        {"-5", 0, 0, 0, 1},            // a negative target means 0
        {"-99999999999", 1, 1, 0, 1},
        {"junk", 0, 0, 0, 1},          // unreadable: 0
        {"100", 1, 2, 0, 1},           // before the start from the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Load(QByteArray(64, 'x'), ViewMode::Hex);
        Go(c.text, c.type, c.origin);
        EXPECT_EQ(view->GetSelectionRange(), Range(c.start, c.end));
    }
    // Relative to the current place: the active end of the selection.
    view->HexControl()->SetSelection(4, 8, false);
    Go("2", 1, 1);
    EXPECT_EQ(view->GetSelectionRange(), Range(10, 11));
}

TEST_F(GotoDialogTest, TextViewGoesToALineOrAPosition)
{
    QByteArray text;
    for (int line = 1; line <= 30; ++line)
        text += "line " + QByteArray::number(line) + "\n";
    Load(text, ViewMode::Text);
    Go("25", 0, 0);
    EXPECT_EQ(view->TextControl()->CaretOffset(), text.indexOf("line 25\n"));
    Go("0x19", 0, 0);  // the hexadecimal forms work for lines too
    EXPECT_EQ(view->TextControl()->CaretOffset(), text.indexOf("line 25\n"));
    Go("3", 1, 0);
    EXPECT_EQ(view->TextControl()->CaretOffset(), 3);
    Go("2", 1, 1);
    EXPECT_EQ(view->TextControl()->CaretOffset(), 5);
    Go("1", 1, 2);
    EXPECT_EQ(view->TextControl()->CaretOffset(), text.size() - 1);
    Go("9999", 0, 0);  // past the last line: the component stops at the end
    EXPECT_GE(view->TextControl()->CaretOffset(), text.size() - 1);
}

TEST_F(GotoDialogTest, ChoicesAreRememberedPerViewKind)
{
    Settings& s = GetSettings();
    s.GoToFormat[0] = 1;
    s.GoToOffset[0] = 1;
    s.GoToFormat[1] = 0;
    s.GoToOffset[1] = 0;
    Load(QByteArray(64, 'x'), ViewMode::Hex);
    {
        CZqGotoDialog dialog(*view, nullptr);
        EXPECT_EQ(dialog.TypeBox()->itemText(0), "Absolute");
        EXPECT_EQ(dialog.TypeBox()->currentIndex(), 1);
        EXPECT_EQ(dialog.OriginBox()->currentIndex(), 1);
        EXPECT_TRUE(dialog.OriginBox()->isEnabled());
        EXPECT_FALSE(dialog.GoButton()->isEnabled()) << "nothing typed yet";
        dialog.TypeBox()->setCurrentIndex(0);
        EXPECT_FALSE(dialog.OriginBox()->isEnabled());
    }
    Go("1", 1, 2);
    EXPECT_EQ(s.GoToFormat[0], 1);
    EXPECT_EQ(s.GoToOffset[0], 2);
    EXPECT_EQ(s.GoToFormat[1], 0) << "the text view's choices stay";

    view->SetViewMode(ViewMode::Text);
    {
        CZqGotoDialog dialog(*view, nullptr);
        EXPECT_EQ(dialog.TypeBox()->itemText(0), "Line");
        EXPECT_EQ(dialog.TypeBox()->currentIndex(), 0);
        EXPECT_FALSE(dialog.OriginBox()->isEnabled());
    }
    s.GoToOffset[1] = 200;  // damaged settings fall back to the first choice
    CZqGotoDialog dialog(*view, nullptr);
    EXPECT_EQ(dialog.OriginBox()->currentIndex(), 0);
}

}  // namespace
