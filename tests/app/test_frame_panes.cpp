// The analysis panes in the frame: what the frame's requests (caret moves, clicks, the
// switches, activation, the last close) do to the values, structures and navigation.
#include "app/CMainFrame.h"
#include "commands/CommandId.h"
#include "document/CZqDocument.h"
#include "hexview/CZqByteControl.h"
#include "docview/CZqView.h"
#include "panes/CZqNavigationPane.h"
#include "panes/CZqStructurePane.h"
#include "panes/CZqValuePane.h"
#include "panes/NavigationModel.h"
#include "panes/PaneIds.h"
#include "panes/StructureModel.h"
#include "settings/Settings.h"
#include "tests/support/TempDir.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace orbvane;

namespace {

// Looks up the dock by its id and casts the widget inside it. qobject_cast gives null when the
// widget is of another type, so callers ASSERT on the result. The dock itself is dereferenced
// unchecked, so the id must name a pane the frame has.
template <typename Pane>
Pane* PaneOf(CMainFrame& frame, int id)
{
    return qobject_cast<Pane*>(frame.Pane(id)->widget());
}

// A fixed size keeps the dock layout the same on every run. In gtest, a failed ASSERT inside a
// void helper returns from the helper only, not from the test.
void ShowActive(QWidget& w)
{
    w.resize(1200, 800);
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// Takes ByteOrder and ValueFormat when built and writes them back when destroyed. Tests that
// change these global switches therefore leave them as found, even when an ASSERT ends the test
// early.
class SwitchesRestored {
public:
    ~SwitchesRestored()
    {
        GetSettings().ByteOrder = order_;
        GetSettings().ValueFormat = format_;
    }

private:
    // Member initialisers run at construction, so the values saved are the ones from before the
    // test body changes them.
    int32_t order_ = GetSettings().ByteOrder, format_ = GetSettings().ValueFormat;
};

}  // namespace

TEST(FramePanes, ValuesFollowTheKeyboardAndTheSwitches)
{
    SwitchesRestored restore;
    // With both switches at 0, row 1 at caret 0 reads bytes 01 02 as 0x0201 = 513. So 0 here means
    // low byte first, shown in decimal.
    GetSettings().ByteOrder = 0;
    GetSettings().ValueFormat = 0;
    TempDir d;
    CMainFrame frame;
    ShowActive(frame);
    frame.OpenDocument(d.write("a.bin", QByteArray("\x01\x02\x03\x04\x00", 5)));
    CZqView* view = frame.ActiveView();
    ASSERT_EQ(view->GetViewMode(), ViewMode::Hex);
    CZqValuePane* values = PaneOf<CZqValuePane>(frame, PaneValues);
    ASSERT_TRUE(values);
    // Compared by pointer: the pane's toolbar holds the frame's own two switch actions, in this
    // order.
    EXPECT_EQ(values->ToolBar()->actions(),
              QList<QAction*>({frame.Action(CommandId::SwitchByteOrder), frame.Action(CommandId::SwitchNumberFormat)}));
    EXPECT_EQ(values->RowText(1), "513");

    view->HexControl()->setFocus();
    // Right moves the caret to offset 1, so row 0 reads the single byte 02.
    QTest::keyClick(view->HexControl(), Qt::Key_Right);
    EXPECT_EQ(values->RowText(0), "2") << "a keyboard move refreshes the values";

    // cacheKey identifies the icon's data, so a freshly set icon gives a different key.
    const qint64 iconBefore = frame.Action(CommandId::SwitchByteOrder)->icon().cacheKey();
    frame.ExecuteCommand(CommandId::SwitchByteOrder);
    // With the byte order switched, bytes 02 03 are read high byte first: 0x0203 = 515.
    EXPECT_EQ(values->RowText(1), "515");  // 02 03
    EXPECT_NE(frame.Action(CommandId::SwitchByteOrder)->icon().cacheKey(), iconBefore) << "the icon shows the state";
    frame.ExecuteCommand(CommandId::SwitchNumberFormat);
    // The number format switch shows the same 0x0203 in hex with a trailing h.
    EXPECT_EQ(values->RowText(1), "203h");

    frame.ExecuteCommand(CommandId::ViewAsText);
    EXPECT_EQ(values->RowText(0), "") << "the text view has no values";
    // CloseView returns true once the view is gone; with no view left, the rows stay empty.
    ASSERT_TRUE(frame.CloseView(view));
    EXPECT_EQ(values->RowText(0), "");
}

TEST(FramePanes, StructuresFollowClicksKeysAndSwitches)
{
    SwitchesRestored restore;
    GetSettings().ByteOrder = 0;
    GetSettings().ValueFormat = 0;
    TempDir d;
    CMainFrame frame;
    CZqStructurePane* structures = PaneOf<CZqStructurePane>(frame, PaneStructures);
    ASSERT_TRUE(structures);
    structures->SetShowErrorBoxes(false);
    EXPECT_EQ(structures->ToolBar()->actions().value(0), frame.Action(CommandId::OpenHeaderFile));
    // Emitting the frame's signal hands the header to the pane. The pane's model is only read
    // after WaitForHeaders has returned.
    emit frame.HeaderFilesChosen({d.write("w.h", "struct W { short w; };\n")});
    structures->WaitForHeaders();
    const QModelIndex w = structures->Model()->FindTopLevel("W");
    ASSERT_TRUE(w.isValid());
    // Column 1 of W's first child row holds the value of its field w.
    const QModelIndex value = structures->Model()->index(0, 1, w);

    // Six bytes that hold the shorts 1, 2 and 3 (low byte first) at offsets 0, 2 and 4.
    frame.OpenDocument(d.write("b.bin", QByteArray("\x01\x00\x02\x00\x03\x00", 6)));
    CZqView* view = frame.ActiveView();
    EXPECT_EQ(value.data().toString(), "1") << "activation refreshes";
    view->HexControl()->MoveCaret(2, true);
    // MoveCaret alone is not what the pane reacts to here. The signal a key press sends is emitted
    // by hand, and the refresh is awaited, not read at once.
    emit view->HexControl()->SelectionChanged(0);  // as a key press reports the move
    ASSERT_TRUE(QTest::qWaitFor([&] { return value.data().toString() == "2"; }, 10000)) << "on a keyboard move";
    view->HexControl()->MoveCaret(4, true);
    emit view->HexControl()->CaretPlacedByClick();
    emit view->HexControl()->SelectionChanged(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return value.data().toString() == "3"; }, 10000)) << "on a click";
    frame.ExecuteCommand(CommandId::SwitchByteOrder);
    // At offset 4, bytes 03 00 read high byte first give 0x0300 = 768. The switch refreshes
    // without a wait.
    EXPECT_EQ(value.data().toString(), "768");
}

TEST(FramePanes, NavigationDescribesTheActiveDocument)
{
    TempDir d;
    CMainFrame frame;
    CZqNavigationPane* navigation = PaneOf<CZqNavigationPane>(frame, PaneNavigation);
    ASSERT_TRUE(navigation);
    frame.OpenDocument(d.write("p.html", "<html><script>var x;</script></html>"));
    // Requiring a finished build as well as idleness keeps the idle state from before the first
    // build from passing the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigation->IsIdle() && navigation->BuildCount() > 0; }, 10000));
    EXPECT_EQ(navigation->Model()->index(0, 0).data().toString(), "p.html");
    ASSERT_TRUE(frame.CloseView(frame.ActiveView()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigation->IsIdle(); }, 10000));
    // Once the last view closes, the first row becomes a notice instead of a file name.
    EXPECT_EQ(navigation->Model()->index(0, 0).data().toString(), "Supported for HTML, OLE2 and PE.");
}

TEST(FramePanes, OutputComesForwardFromBehindTheScriptingTabWhenWrittenTo)
{
    CMainFrame frame;
    ShowActive(frame);
    QDockWidget* output = frame.Pane(PaneOutput);
    QDockWidget* scripting = frame.Pane(PaneScripting);
    // Raising Scripting makes it the current tab of the bottom dock group, which hides Output.
    scripting->raise();  // the user runs a script from its pane
    QApplication::processEvents();
    ASSERT_TRUE(output->visibleRegion().isEmpty()) << "tabbed behind the Scripting pane";
    ASSERT_FALSE(scripting->visibleRegion().isEmpty());
    // What a running script's print does.
    frame.AppendOutput("printed while running", CMainFrame::OutputLineBreak);
    // Events must run before visibleRegion reflects the raise done by AppendOutput.
    QApplication::processEvents();
    EXPECT_FALSE(output->visibleRegion().isEmpty()) << "the output is shown as it is written";
}
