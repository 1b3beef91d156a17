// The value pane: the five readings at the caret in both byte orders and number formats,
// and when it empties.
#include "panes/CZqValuePane.h"
#include "tests/panes/PaneTestSupport.h"

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace orbvane;

namespace {

QStringList Rows(const CZqValuePane& pane)
{
    QStringList rows;
    for (int i = 0; i < 5; ++i)
        rows << pane.RowText(i);
    return rows;
}

}  // namespace

TEST(ValuePane, ReadsTheBytesAtTheCaretInEitherOrderAndFormat)
{
    const QByteArray abc("\x41\x42\x43\x00\x44", 5);
    const QByteArray hi("\x48\x00\x69\x00\x00\x00", 6);
    struct Case {
        QByteArray bytes;
        int64_t caret;
        bool bigEndian, hex;
        QStringList rows;  // Byte, WORD, DWORD, ASCII, Unicode
    } cases[] = {
        {abc, 0, false, false, {"65", "16961", "4407873", "ABC", "?C"}},  // U+4241 has no Latin-1 form
        {abc, 0, true, true, {"41h", "4142h", "41424300h", "ABC", "?C"}},
        {abc, 0, false, true, {"41h", "4241h", "434241h", "ABC", "?C"}},
        {abc, 0, true, false, {"65", "16706", "1094861568", "ABC", "?C"}},
        {abc, 3, false, false, {"0", "17408", "17408", "", "?"}},       // two bytes left: 00 44
        {abc, 3, true, false, {"0", "68", "68", "", "?"}},              // big-endian: a number of two bytes
        {hi, 0, false, false, {"72", "72", "6881352", "H", "Hi"}},
        {QByteArray("\xE9\x41"), 0, false, false, {"233", "16873", "16873", "?A", "?"}},
        {QByteArray("ab\x7F"), 2, true, false, {"127", "32512", "127", "?", ""}},  // the last byte
        {QByteArray("ab\x7F"), 2, false, true, {"7Fh", "7Fh", "7Fh", "?", ""}},
        {QByteArray("ab"), 2, false, false, {"0", "0", "0", "", ""}},              // the caret at the end
        {QByteArray("ab"), 2, true, true, {"0h", "0h", "0h", "", ""}},
    };
    for (const Case& c : cases) {
        PaneTarget target(c.bytes);
        target.Caret(c.caret);
        DisplaySwitches switches(c.bigEndian, c.hex);
        CZqValuePane pane;
        pane.SetTarget(target.document.get(), target.view.get());
        EXPECT_EQ(Rows(pane), c.rows) << c.bytes.toHex(' ').constData() << " at " << c.caret << (c.bigEndian ? " BE" : " LE")
                                      << (c.hex ? " hex" : " dec");
    }
}

TEST(ValuePane, RowsEmptyWithoutAHexViewAndFollowEdits)
{
    PaneTarget target(QByteArray("AB"));
    DisplaySwitches switches(false, false);
    CZqValuePane pane;
    pane.SetTarget(target.document.get(), target.view.get());
    EXPECT_EQ(pane.RowText(0), "65");

    // An edit under the caret shows once the burst of changes is over.
    target.document->Store().OverwriteByte(0, 'C');
    target.document->Store().OverwriteByte(1, 'D');
    QApplication::processEvents();
    EXPECT_EQ(pane.RowText(3), "CD");

    target.view->SetViewMode(ViewMode::Text);
    pane.RefreshFor(target.view.get());
    EXPECT_EQ(Rows(pane), QStringList({"", "", "", "", ""})) << "the text view has no values";
    target.view->SetViewMode(ViewMode::Hex);
    pane.RefreshFor(target.view.get());
    EXPECT_EQ(pane.RowText(0), "67");
    // A selection reads from its start, wherever its caret end is.
    target.view->SelectRange(1, 2);
    pane.RefreshFor(target.view.get());
    EXPECT_EQ(pane.RowText(0), "68");
    pane.SetTarget(nullptr, nullptr);
    EXPECT_EQ(Rows(pane), QStringList({"", "", "", "", ""})) << "the last view closed";
}

TEST(ValuePane, ShowsEveryRowAndHidesRowsFromTheContextMenuRemembered)
{
    const QStringList hiddenBefore = GetSettings().HiddenValueRows;
    GetSettings().HiddenValueRows.clear();
    // 64 86: the AMD64 machine type; struct.unpack('<h', b'\x64\x86') is -31132.
    PaneTarget target(QByteArray("\x64\x86\x21\x52\x00\x00\xF0\x3F", 8));
    DisplaySwitches switches(false, true);
    CZqValuePane pane;
    pane.SetTarget(target.document.get(), target.view.get());
    EXPECT_EQ(pane.RowText("WORD"), "8664h");
    EXPECT_EQ(pane.RowText("Int16"), "8664h") << "hexadecimal never widens a row";
    EXPECT_EQ(pane.RowText("Bits"), "01100100");
    EXPECT_EQ(pane.Grid()->topLevelItemCount(), 24);

    // The row's context menu, as the user opens it: its "Hide" entry is chosen.
    ShowActive(pane);
    const QRect row = pane.Grid()->visualItemRect(pane.Grid()->topLevelItem(7));
    QString chosen;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions())
            if (action->text().startsWith("Hide")) {
                chosen = action->text();
                action->trigger();
            }
        menu->close();
        poll.stop();
    });
    poll.start();
    emit pane.Grid()->customContextMenuRequested(row.center());
    poll.stop();
    EXPECT_EQ(chosen, QString::fromUtf8("Hide \u201CInt16\u201D"));
    EXPECT_TRUE(pane.IsRowHidden("Int16"));
    EXPECT_TRUE(pane.Grid()->topLevelItem(7)->isHidden());
    EXPECT_EQ(GetSettings().HiddenValueRows, QStringList({"Int16"}));
    // A new pane (the next start) reads the choice back.
    CZqValuePane again;
    EXPECT_TRUE(again.IsRowHidden("Int16"));
    EXPECT_FALSE(again.IsRowHidden("UInt16"));
    again.ShowAllRows();
    EXPECT_FALSE(again.IsRowHidden("Int16"));
    EXPECT_TRUE(GetSettings().HiddenValueRows.isEmpty());
    GetSettings().HiddenValueRows = hiddenBefore;
}

TEST(ValuePane, ToolbarCarriesTheSwitches)
{
    CZqValuePane pane;
    QAction order("Switch Byte-Order"), format("Switch Number Format");
    pane.AddToolbarActions({&order, &format});
    EXPECT_EQ(pane.ToolBar()->actions(), QList<QAction*>({&order, &format}));
}
