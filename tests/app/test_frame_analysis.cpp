// YARA rules and the Disassembly pane in the running frame, driven as a user drives them: the
// command from the ribbon's action and the hex view's menu, results in the Output pane and as
// bookmarks, a result line that selects its bytes, Cancel, and branch links that move the caret.
#include "app/YaraScanCommand.h"
#include "commands/CommandTable.h"
#include "document/BookmarkList.h"
#include "document/CZqDocument.h"
#include "hexview/CZqByteControl.h"
#include "docview/CZqView.h"
#include "panes/CZqDisassemblyPane.h"
#include "panes/CZqOutputPane.h"
#include "panes/DisassemblyModel.h"
#include "panes/PaneIds.h"
#include "analysis/Disassembler.h"
#include "analysis/YaraRules.h"
#include "tests/formats/PeImageBuilder.h"
#include "tests/support/RequireOnCi.h"
#include "tests/support/ShownFrame.h"
#include "tests/support/TempDir.h"
#include "textview/CZqTextControl.h"

#include <QDockWidget>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>

#include <atomic>
#include <chrono>
#include <thread>

using namespace orbvane;

namespace {

// A PE32 whose entry point (RVA 0x1010, file offset 0x210, VA 0x401010) holds:
//   401010 push ebp / 401011 mov ebp, esp / 401013 call 40101d / 401018 jmp 401010
const uint8_t kEntryCode[] = {0x55, 0x89, 0xE5, 0xE8, 0x05, 0x00, 0x00, 0x00, 0xEB, 0xF6};

QByteArray SampleImage()
{
    PeImageSpec spec;
    std::vector<uint8_t> image = PeImageBuilder(spec).Build();
    std::copy(std::begin(kEntryCode), std::end(kEntryCode), image.begin() + 0x210);
    return QByteArray(reinterpret_cast<const char*>(image.data()), int(image.size()));
}

const char kRules[] = "rule EntryCode : pe {\n  strings: $entry = { 55 89 E5 E8 }\n  condition: $entry\n}\n"
                      "rule IsPe { condition: uint16(0) == 0x5A4D }\n";

QStringList OutputLines(CMainFrame& frame)
{
    return QString::fromLocal8Bit(frame.GetOutputText()).split('\n');
}

struct AnalysisFrame : ShownFrame {
    TempDir dir;
    QString exe = dir.write("sample.exe", SampleImage());
    QString rules = dir.write("entry.yar", kRules);
    CZqDocument* document = nullptr;
    CZqView* view = nullptr;

    AnalysisFrame()
    {
        document = frame.OpenDocument(exe);
        view = frame.ActiveView();
        if (view)
            view->SetViewMode(ViewMode::Hex);
    }
    // Runs the command as the ribbon does, the file dialog answered with paths.
    void ScanWith(const QStringList& paths)
    {
        YaraScanCommand& command = YaraScanCommand::Of(frame);
        command.SetRulePicker([paths](QWidget*, const QString&) { return paths; });
        QSignalSpy finished(&command, &YaraScanCommand::Finished);
        Run(CommandId::ScanWithYara);
        if (finished.isEmpty()) {
            ASSERT_TRUE(finished.wait(30000));
        }
    }
};

#define REQUIRE_YARA()                                                   \
    do {                                                                 \
        if (!YaraAvailable())                                            \
            SKIP_OR_FAIL_ON_CI("built without libyara (libyara-dev)");   \
    } while (0)

TEST(FrameYara, MatchesGoToTheOutputAndBookmarksAndALineSelectsItsBytes)
{
    REQUIRE_YARA();
    AnalysisFrame f;
    ASSERT_TRUE(f.view);
    f.ScanWith({f.rules});
    QStringList lines = OutputLines(f.frame);
    // 0x210 = 528: where the builder puts the entry point's bytes.
    const int hit = int(lines.indexOf("    offset 528 (210h), 4 bytes: EntryCode $entry [pe]"));
    ASSERT_GE(hit, 1) << f.frame.GetOutputText().toStdString();
    EXPECT_EQ(lines[hit - 1], f.exe);
    EXPECT_TRUE(lines.contains("  IsPe (no string matches)"));
    ASSERT_EQ(f.document->Bookmarks().Count(), 1);
    EXPECT_EQ(f.document->Bookmarks().At(0)->Name, "EntryCode");
    EXPECT_EQ(f.document->Bookmarks().At(0)->Offset, 0x210);
    EXPECT_EQ(f.document->Bookmarks().At(0)->Length, 4);
    EXPECT_FALSE(f.frame.Pane(PaneOutput)->visibleRegion().isEmpty());

    // A double click on the result selects the match.
    f.view->SelectRange(0, 0);
    emit f.frame.OutputPane()->TextControl()->SCN_DOUBLECLICK(0, hit, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.view->GetSelectionRange(), std::make_pair(int64_t(0x210), int64_t(0x214)));

    // The edited bytes are scanned, not the file: one byte in front moves the match and
    // breaks the MZ signature.
    f.document->Store().InsertBytes(0, reinterpret_cast<const uint8_t*>("X"), 1);
    f.ScanWith({f.rules});
    lines = OutputLines(f.frame);
    EXPECT_TRUE(lines.contains("    offset 529 (211h), 4 bytes: EntryCode $entry [pe]")) << f.frame.GetOutputText().toStdString();
    EXPECT_FALSE(lines.contains("  IsPe (no string matches)"));
}

TEST(FrameYara, CompileErrorsAreLinesThatOpenTheRuleFile)
{
    REQUIRE_YARA();
    AnalysisFrame f;
    const QString bad = f.dir.write("bad.yar", "rule Fine { condition: true }\n\nrule Bad { condition: true and and }\n");
    f.ScanWith({f.rules, bad});
    const QStringList lines = OutputLines(f.frame);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines[0].startsWith("[" + bad + ":3] ")) << lines[0].toStdString();
    EXPECT_TRUE(lines.contains("The YARA rules did not compile; nothing was scanned."));
    EXPECT_EQ(f.document->Bookmarks().Count(), 0);
}

TEST(FrameYara, CancelLeavesNoResults)
{
    REQUIRE_YARA();
    AnalysisFrame f;
    YaraScanCommand& command = YaraScanCommand::Of(f.frame);
    QSignalSpy finished(&command, &YaraScanCommand::Finished);
    // The worker waits before its first read until the scan is cancelled: Cancel comes first.
    command.SetWorkerGate([](const std::atomic<bool>& cancel) {
        for (int i = 0; i < 3000 && !cancel; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    command.Scan(f.view, {f.rules});
    ASSERT_TRUE(command.Progress());
    EXPECT_FALSE(f.Enabled(CommandId::ScanWithYara));  // one scan at a time
    // The dialog's Cancel button, as the user clicks it once the dialog shows.
    QPushButton* cancel = command.Progress()->findChild<QPushButton*>();
    ASSERT_TRUE(cancel);
    cancel->click();
    ASSERT_TRUE(finished.wait(30000));
    command.SetWorkerGate({});
    EXPECT_TRUE(OutputLines(f.frame).contains("The YARA scan was cancelled; no results are shown."))
        << f.frame.GetOutputText().toStdString();
    EXPECT_EQ(f.document->Bookmarks().Count(), 0);
    EXPECT_TRUE(f.Enabled(CommandId::ScanWithYara));
}

// A same-length overwrite while the scan runs: the scan reads the bytes as they were when it
// began, whole, never a mix of old and new; the edit itself lands in the document.
TEST(FrameYara, EditsDuringAScanDoNotMixIntoIt)
{
    REQUIRE_YARA();
    AnalysisFrame f;
    ASSERT_TRUE(f.view);
    // Old bytes ORIGINAL, new bytes CHANGED!, and a rule that holds only for a mix of the two
    // (the first half of one and the second half of the other).
    const QString rules = f.dir.write("words.yar",
                                      "rule Old { strings: $a = \"ORIGINAL\" condition: $a }\n"
                                      "rule New { strings: $a = \"CHANGED!\" condition: $a }\n"
                                      "rule Mixed { strings: $a = \"ORIGED!\" $b = \"CHANINAL\" condition: any of them }\n");
    IByteStore& store = f.document->Store();
    const QByteArray oldWord("ORIGINAL"), newWord("CHANGED!");
    const Offset at = 0x300;
    for (int i = 0; i < oldWord.size(); ++i)
        store.OverwriteByte(at + i, uint8_t(oldWord[i]));
    YaraScanCommand& command = YaraScanCommand::Of(f.frame);
    QSignalSpy finished(&command, &YaraScanCommand::Finished);
    // The worker is held until the edit is made, then scans.
    std::atomic<bool> edited{false};
    command.SetWorkerGate([&edited](const std::atomic<bool>& cancel) {
        for (int i = 0; i < 3000 && !edited && !cancel; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    command.Scan(f.view, {rules});
    for (int i = 0; i < newWord.size(); ++i)
        store.OverwriteByte(at + i, uint8_t(newWord[i]));
    edited = true;
    ASSERT_TRUE(finished.wait(30000));
    command.SetWorkerGate({});
    const QStringList lines = OutputLines(f.frame);
    const QString text = lines.join('\n');
    EXPECT_TRUE(lines.contains("    offset 768 (300h), 8 bytes: Old $a")) << text.toStdString();
    EXPECT_FALSE(text.contains("New $a")) << text.toStdString();
    EXPECT_FALSE(text.contains("Mixed")) << text.toStdString();
    EXPECT_TRUE(text.contains("edited during the scan")) << text.toStdString();
    EXPECT_EQ(f.document->Bookmarks().Count(), 0) << "offsets of the old bytes are not bookmarked";
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(store.GetBytes(at, at + 8).data()), 8), newWord);

    // Scanned again, untouched: the new word, and bookmarks.
    f.ScanWith({rules});
    const QString again = OutputLines(f.frame).join('\n');
    EXPECT_TRUE(again.contains("    offset 768 (300h), 8 bytes: New $a")) << again.toStdString();
    EXPECT_FALSE(again.contains("edited during the scan"));
    EXPECT_GE(f.document->Bookmarks().Count(), 1);
}

TEST(FrameYara, TheHexAndTextViewMenusOfferTheCommand)
{
    AnalysisFrame f;
    const QString caption = CommandCaption(CommandId::ScanWithYara);
    EXPECT_EQ(caption, "Scan with YARA Rules...");
    auto entryIn = [&](QMenu& menu) -> QAction* {
        for (QAction* a : menu.actions())
            if (a->text() == caption)
                return a;
        return nullptr;
    };
    auto hexMenu = f.view->HexControl()->BuildContextMenu(QPoint(5, 5));
    QAction* entry = entryIn(*hexMenu);
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->isEnabled());

    // The text view's entry runs the same command: chosen, it asks for rule files and scans.
    f.view->SetViewMode(ViewMode::Text);
    auto textMenu = f.view->TextControl()->BuildContextMenu(QPoint(5, 5));
    entry = entryIn(*textMenu);
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->isEnabled());
    if (!YaraAvailable())
        return;
    YaraScanCommand& command = YaraScanCommand::Of(f.frame);
    QStringList asked;
    command.SetRulePicker([&](QWidget*, const QString&) { asked << f.rules; return QStringList{f.rules}; });
    QSignalSpy finished(&command, &YaraScanCommand::Finished);
    entry->trigger();
    ASSERT_EQ(asked.size(), 1);
    if (finished.isEmpty()) {
        ASSERT_TRUE(finished.wait(30000));
    }
    EXPECT_TRUE(OutputLines(f.frame).contains("    offset 528 (210h), 4 bytes: EntryCode $entry [pe]"))
        << f.frame.GetOutputText().toStdString();
}

#define REQUIRE_CAPSTONE()                                                   \
    do {                                                                     \
        if (!DisassemblerAvailable())                                        \
            SKIP_OR_FAIL_ON_CI("built without Capstone (libcapstone-dev)");  \
    } while (0)

CZqDisassemblyPane* ShowDisassembly(CMainFrame& frame)
{
    frame.Pane(PaneDisassembly)->show();
    frame.Pane(PaneDisassembly)->raise();
    return dynamic_cast<CZqDisassemblyPane*>(frame.ViewPane(PaneDisassembly));
}

// The event loop runs until the condition holds (a pane refreshes on the next turn); false
// after a limit that only bounds a hang.
template <class Condition>
bool Eventually(Condition condition)
{
    return QTest::qWaitFor(condition, 30000);
}

QString Cell(CZqDisassemblyPane* pane, int row, int column)
{
    return pane->Model()->index(row, column).data().toString();
}

TEST(FrameDisassembly, TheEntryPointAndABranchThatMovesTheCaret)
{
    REQUIRE_CAPSTONE();
    AnalysisFrame f;
    CZqDisassemblyPane* pane = ShowDisassembly(f.frame);
    ASSERT_TRUE(pane);
    f.view->SelectRange(0x210, 0x210);
    ASSERT_TRUE(Eventually([&] { return pane->Model()->rowCount() > 0 && Cell(pane, 0, 0) == "0x401010"; }));
    EXPECT_EQ(Cell(pane, 0, DisassemblyModel::ColumnInstruction), "push ebp");
    EXPECT_EQ(Cell(pane, 1, DisassemblyModel::ColumnInstruction), "mov ebp, esp");
    EXPECT_EQ(Cell(pane, 2, DisassemblyModel::ColumnInstruction), "call 0x40101d");
    EXPECT_EQ(Cell(pane, 2, DisassemblyModel::ColumnTarget), "0x40101d");
    EXPECT_EQ(Cell(pane, 3, DisassemblyModel::ColumnTarget), "0x401010");
    EXPECT_TRUE(pane->StatusText().startsWith("x86 (PE)")) << pane->StatusText().toStdString();

    // A click on the call's target: the caret goes to 0x21d (VA 0x40101d) and the pane follows.
    QTableView* list = pane->List();
    const QRect cell = list->visualRect(pane->Model()->index(2, DisassemblyModel::ColumnTarget));
    ASSERT_FALSE(cell.isEmpty());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(f.view->GetSelectionRange().first, 0x21D);
    EXPECT_TRUE(Eventually([&] { return Cell(pane, 0, DisassemblyModel::ColumnAddress) == "0x40101d"; }));

    // One selected byte, as Navigation's Entry Point selects it, marks where to start.
    f.view->SelectRange(0x210, 0x211);
    EXPECT_TRUE(Eventually([&] { return pane->Model()->rowCount() >= 4 && Cell(pane, 0, 0) == "0x401010"; }));

    // A longer selection lists only its bytes.
    f.view->SelectRange(0x210, 0x213);
    EXPECT_TRUE(Eventually([&] { return pane->Model()->rowCount() == 2; })) << pane->Model()->rowCount();
}

TEST(FrameDisassembly, OtherFilesNeedAnArchitectureAndLongRangesDecodeAsTheListScrolls)
{
    REQUIRE_CAPSTONE();
    ShownFrame s;
    TempDir dir;
    const QString path = dir.write("nops.bin", QByteArray(64 * 1024, char(0x90)));
    ASSERT_TRUE(s.frame.OpenDocument(path));
    CZqView* view = s.frame.ActiveView();
    view->SetViewMode(ViewMode::Hex);
    CZqDisassemblyPane* pane = ShowDisassembly(s.frame);
    view->SelectRange(0, 0);
    EXPECT_TRUE(Eventually([&] { return pane->StatusText() == "Not a PE image: choose an architecture"; }))
        << pane->StatusText().toStdString();
    EXPECT_EQ(pane->Model()->rowCount(), 0);

    pane->ChooseArchitecture("x64");
    ASSERT_TRUE(Eventually([&] { return pane->Model()->rowCount() > 0; }));
    const int first = pane->Model()->rowCount();
    EXPECT_LT(first, 64 * 1024);  // not the whole file at once
    EXPECT_EQ(Cell(pane, 0, DisassemblyModel::ColumnInstruction), "nop");
    // Scrolled to the end of what is listed, as a user drags the scroll bar down.
    QScrollBar* bar = pane->List()->verticalScrollBar();
    ASSERT_TRUE(Eventually([&] { return bar->maximum() > 0; }));
    bar->setValue(bar->maximum());
    ASSERT_TRUE(Eventually([&] { return pane->Model()->rowCount() > first; }));
    EXPECT_EQ(Cell(pane, pane->Model()->rowCount() - 1, DisassemblyModel::ColumnAddress),
              "0x" + QString::number(pane->Model()->rowCount() - 1, 16));
}

}  // namespace
