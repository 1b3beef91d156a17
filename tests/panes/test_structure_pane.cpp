// The structure pane: headers loaded on their threads join the tree under "Main", the rows
// read the bytes at the caret, and selecting a field selects its bytes.
#include "panes/CZqStructurePane.h"
#include "document/PathBytes.h"
#include "headers/ClangFrontEnd.h"
#include "hexview/CZqByteControl.h"
#include "docview/CZqView.h"
#include "panes/HeaderSettingsDialog.h"
#include "panes/StructureModel.h"
#include "tests/panes/PaneTestSupport.h"
#include "settings/Settings.h"
#include "tests/support/RequireOnCi.h"
#include "tests/support/TempDir.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QTreeView>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orbvane;

namespace {

// These tests hold the pane to the header pipeline's behaviour; the compiler front end has
// tests of its own below, which choose it themselves.
class PipelineForUserHeaders : public ::testing::Environment {
public:
    void SetUp() override { GetSettings().HeaderFrontEnd = 1; }
};
const auto* const pipelineForUserHeaders = ::testing::AddGlobalTestEnvironment(new PipelineForUserHeaders);

// Packed, as headers written for byte-by-byte records say; natural layouts are tested with
// the header pipeline.
const QByteArray kHeader(
    "#pragma pack(1)\n"
    "struct S { char c; int i; short s; };\n"
    "union V { char c; int i; };\n"
    "struct N { char name[4]; };\n"
    "struct P { int* p; };\n"
    "struct D { double d; };\n"
    "struct U { int a; Mystery m; int b; };\n");

const QByteArray kBytes("\x41\x78\x56\x34\x12\xCD\xAB", 7);

struct Loaded {
    TempDir dir;
    CZqStructurePane pane;
    Loaded()
    {
        pane.SetShowErrorBoxes(false);
        pane.ParseHeaderFiles({dir.write("s.h", kHeader)});
        pane.WaitForHeaders();
    }
    QModelIndex Top(const char* name) const { return pane.Model()->FindTopLevel(name); }
    QModelIndex Field(const char* name, int row) const { return pane.Model()->index(row, 0, Top(name)); }
    QString Value(const QModelIndex& index) const { return index.siblingAtColumn(1).data().toString(); }
};

}  // namespace

TEST(StructurePane, RowsReadTheBytesAtTheCaret)
{
    struct Case {
        QByteArray bytes;
        int64_t caret;
        bool bigEndian, hex;
        const char* structure;
        QStringList values;  // the structure's row, then its fields
    } cases[] = {
        {kBytes, 0, false, false, "S", {"struct(7)", "65 ('A')", "305419896", "-21555"}},
        {kBytes, 0, true, false, "S", {"struct(7)", "65 ('A')", "2018915346", "-12885"}},
        {kBytes, 0, false, false, "V", {"union(4)", "65 ('A')", "878082113"}},  // both from the union's start
        {QByteArray("\x41\x42\x00\x43", 4), 0, false, false, "N", {"struct(4)", "\"AB?C\""}},
        {QByteArray("xxAB"), 2, false, false, "N", {"struct(4)", "\"AB\""}},  // two bytes before the end
        {QByteArray("\x01\x02\x03\x04"), 0, true, false, "P", {"struct(4)", "0x04030201"}},  // always little-endian
    };
    for (const Case& c : cases) {
        Loaded loaded;
        PaneTarget target(c.bytes);
        target.Caret(c.caret);
        DisplaySwitches switches(c.bigEndian, c.hex);
        loaded.pane.SetTarget(target.document.get(), target.view.get());
        const QModelIndex top = loaded.Top(c.structure);
        ASSERT_TRUE(top.isValid()) << c.structure;
        QStringList values{loaded.Value(top)};
        for (int row = 0; row < loaded.pane.Model()->rowCount(top); ++row)
            values << loaded.Value(loaded.pane.Model()->index(row, 0, top));
        EXPECT_EQ(values, c.values) << c.structure << " over " << c.bytes.toHex(' ').constData();
    }
}

TEST(StructurePane, MainHoldsTheStructuresSortedAndAnUnknownTypeKeepsTheRowsBefore)
{
    Loaded loaded;
    const StructureModel& model = *loaded.pane.Model();
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.index(0, 0).data().toString(), "Main");
    QStringList captions;
    for (int row = 0; row < model.rowCount(model.MainIndex()); ++row)
        captions << model.index(row, 0, model.MainIndex()).data().toString();
    EXPECT_EQ(captions, QStringList({"D", "N", "P", "S", "U", "V"}));
    EXPECT_EQ(model.rowCount(loaded.Top("U")), 1) << "only the row before the unknown type";
    ASSERT_EQ(loaded.pane.Errors().size(), 1) << loaded.pane.Errors().join('\n').toStdString();
    EXPECT_TRUE(loaded.pane.Errors()[0].endsWith("ZqStructPropertyGrid: Unknown Type := Mystery"))
        << loaded.pane.Errors()[0].toStdString();
}

TEST(StructurePane, KeyboardMovesAndEditsMoveTheValues)
{
    Loaded loaded;
    PaneTarget target(QByteArray("\x01\x00\x00\x00\x02\x00\x00\x00", 8));
    DisplaySwitches switches(false, false);
    loaded.pane.SetTarget(target.document.get(), target.view.get());
    const QModelIndex d = loaded.Field("S", 1);
    EXPECT_EQ(loaded.Value(d), "33554432");  // bytes 1 to 4
    EXPECT_EQ(loaded.pane.OffsetText(), "Structures read at offset 0h (0)");
    target.Caret(3);  // the keyboard's way: the control reports a move that no click made
    emit target.view->HexControl()->SelectionChanged(0);
    QApplication::processEvents();
    EXPECT_EQ(loaded.Value(loaded.Field("S", 0)), "0");
    EXPECT_EQ(loaded.Value(loaded.Field("S", 1)), "2");
    EXPECT_EQ(loaded.pane.OffsetText(), "Structures read at offset 3h (3)");

    // An edit under the caret shows once the burst of changes is over.
    target.document->Store().OverwriteByte(3, 'A');
    target.document->Store().OverwriteByte(4, 7);
    QApplication::processEvents();
    EXPECT_EQ(loaded.Value(loaded.Field("S", 0)), "65 ('A')");
    EXPECT_EQ(loaded.Value(loaded.Field("S", 1)), "7");
}

TEST(StructurePane, NamesShowWholeWithTheirTypeAndOffset)
{
    TempDir dir;
    CZqStructurePane pane;
    pane.SetShowErrorBoxes(false);
    pane.ParseHeaderFiles({dir.write("long.h", "typedef struct { int x, y; } PT;\n"
                                               "struct A_VERY_LONG_STRUCTURE_NAME_THAT_DOES_NOT_FIT { char c; PT bottomRight; };\n")});
    pane.WaitForHeaders();
    const QModelIndex top = pane.Model()->FindTopLevel("A_VERY_LONG_STRUCTURE_NAME_THAT_DOES_NOT_FIT");
    ASSERT_TRUE(top.isValid());
    EXPECT_TRUE(top.data(Qt::ToolTipRole).toString().startsWith("A_VERY_LONG_STRUCTURE_NAME_THAT_DOES_NOT_FIT"));
    EXPECT_FALSE(pane.Tree()->isHeaderHidden()) << "the columns can be widened";
    EXPECT_GE(pane.Tree()->columnWidth(StructureModel::CaptionColumn),
              pane.Tree()->fontMetrics().horizontalAdvance("A_VERY_LONG_STRUCTURE_NAME_THAT_DOES_NOT_FIT"));
    const QModelIndex member = pane.Model()->index(1, 0, top);
    EXPECT_EQ(member.data().toString(), "bottomRight");
    EXPECT_EQ(member.siblingAtColumn(StructureModel::TypeColumn).data().toString(), "PT");
    EXPECT_EQ(member.siblingAtColumn(StructureModel::OffsetColumn).data().toString(), "+4h");
    EXPECT_TRUE(GetSettings().LoadedHeaders.contains(dir.file("long.h"))) << "loaded again at the next start";
}

TEST(StructurePane, TheTargetChoiceLaysTheHeadersOutAgain)
{
    TempDir dir;
    const int saved = GetSettings().StructureTarget;
    CZqStructurePane pane;
    pane.SetShowErrorBoxes(false);
    pane.SetLayoutTarget(0);
    pane.ParseHeaderFiles({dir.write("p.h", "struct Q { char c; void *p; };\n")});
    pane.WaitForHeaders();
    const auto size = [&pane] {
        return pane.Model()->FindTopLevel("Q").siblingAtColumn(StructureModel::ValueColumn).data().toString();
    };
    EXPECT_EQ(size(), "struct(8)");
    pane.TargetBox()->setCurrentIndex(1);  // as the user picks it
    pane.WaitForHeaders();
    EXPECT_EQ(size(), "struct(16)") << "pointers of 64-bit Windows";
    EXPECT_EQ(GetSettings().StructureTarget, 1);
    EXPECT_EQ(pane.Model()->TopLevelCount(), 1) << "read again, not added twice";
    GetSettings().StructureTarget = saved;
}

TEST(StructurePane, AnUnknownNameIsReportedOnceAndIncludedFilesByTheirName)
{
    TempDir dir;
    CZqStructurePane pane;
    pane.SetShowErrorBoxes(false);
    dir.write("inc.h", "struct I { int a[1/0]; };\n");
    pane.ParseHeaderFiles({dir.write("one.h", "#include \"inc.h\"\nstruct A { Mystery m; };\n"),
                           dir.write("two.h", "struct B { Mystery m; };\n")});
    pane.WaitForHeaders();
    int unknown = 0, included = 0;
    for (const QString& error : pane.Errors()) {
        unknown += error.endsWith("Unknown Type := Mystery");
        included += error.startsWith(dir.file("inc.h") + ": line 1: ");
    }
    EXPECT_EQ(unknown, 1) << pane.Errors().join('\n').toStdString();
    EXPECT_EQ(included, 1) << pane.Errors().join('\n').toStdString();
}

TEST(StructurePane, SelectingAFieldSelectsItsBytesUnlessItEndsAtTheEnd)
{
    Loaded loaded;
    PaneTarget target(kBytes);
    loaded.pane.SetTarget(target.document.get(), target.view.get());
    ShowActive(loaded.pane);
    QTreeView& tree = *loaded.pane.Tree();
    tree.setFocus();
    ASSERT_TRUE(tree.hasFocus());

    tree.expand(loaded.Top("S"));
    tree.setCurrentIndex(loaded.Field("S", 1));  // i: bytes 1 to 5
    EXPECT_EQ(target.view->GetSelectionRange(), std::make_pair(int64_t(1), int64_t(5)));
    EXPECT_EQ(loaded.pane.HelpText(), "i\ni - int");
    tree.setCurrentIndex(loaded.Field("S", 2));  // s: bytes 5 to 7, the end of the document
    EXPECT_EQ(target.view->GetSelectionRange(), std::make_pair(int64_t(1), int64_t(5)));
    EXPECT_EQ(loaded.pane.HelpText(), "s\ns - short");
}

TEST(StructurePane, ShippedHeadersLoadWithTypesFirst)
{
    CZqStructurePane pane;
    pane.SetShowErrorBoxes(false);
    pane.LoadStructHeaders(QStringLiteral(ORBVANE_SOURCE_DIR "/structs"));
    pane.WaitForHeaders();
    EXPECT_TRUE(pane.Errors().isEmpty()) << pane.Errors().join('\n').toStdString();
    const QModelIndex dos = pane.Model()->FindTopLevel("IMAGE_DOS_HEADER");
    ASSERT_TRUE(dos.isValid());
    EXPECT_EQ(pane.Model()->index(0, 0, dos).data().toString(), "e_magic");

    PaneTarget target(QByteArray("MZ\x90\x00", 4));
    pane.SetTarget(target.document.get(), target.view.get());
    EXPECT_EQ(pane.Model()->index(0, 1, dos).data().toString(), "23117 (\"MZ\")");
}

TEST(StructurePane, RowsOfALaterHeaderSortInAndHeldFieldsFollowTheirParents)
{
    auto row = [](const char* caption, std::vector<const char*> fields) {
        auto top = std::make_unique<CZqPropertyGridItemStruct>(true);
        top->SetCaption(caption);
        for (const char* field : fields)
            top->AddChild(std::make_unique<CZqPropertyGridItemByte>(false, 4)).SetCaption(field);
        std::vector<std::unique_ptr<CZqPropertyGridItemStruct>> rows;
        rows.push_back(std::move(top));
        return rows;
    };
    StructureModel model;
    model.AddRows(row("Zed", {"a", "b"}));
    const QPersistentModelIndex b = model.index(1, 0, model.FindTopLevel("Zed"));
    model.AddRows(row("alpha", {"c"}));  // sorts before "Zed", whatever the case

    const QModelIndex zed = model.FindTopLevel("Zed");
    EXPECT_EQ(zed.row(), 1);
    EXPECT_EQ(model.parent(b), zed) << "a field held from before finds its parent's new row";
    EXPECT_EQ(b.data().toString(), "b");
    EXPECT_EQ(model.index(0, 0, model.MainIndex()).data().toString(), "alpha");
}

TEST(StructurePane, AHeaderThatFailsShowsOneMessageAndTheOthersStillLoad)
{
    TempDir dir;
    CZqStructurePane pane;
    pane.ParseHeaderFiles({dir.write("bad.h", "struct B { int x;\nstruct C { Unknown1 u; Unknown2 v; };\n"),
                           dir.write("good.h", "struct G { int g; };\n")});
    pane.WaitForHeaders();
    EXPECT_TRUE(pane.Model()->FindTopLevel("G").isValid());
    ASSERT_FALSE(pane.Errors().isEmpty());
    for (const QString& error : pane.Errors())
        EXPECT_TRUE(error.startsWith(dir.file("bad.h"))) << error.toStdString();
    int boxes = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
            ++boxes;
            EXPECT_TRUE(box->text().startsWith("bad.h:")) << box->text().toStdString();
            EXPECT_FALSE(box->isModal()) << "start-up errors never stop the window";
            box->close();
        }
    }
    EXPECT_EQ(boxes, 1) << "one message for the failing header";
}

namespace {

// Chooses the compiler front end for the headers the user opens, for one test.
struct CompilerChosen {
    int saved = GetSettings().HeaderFrontEnd;
    QStringList folders = GetSettings().HeaderIncludeFolders;
    CompilerChosen() { GetSettings().HeaderFrontEnd = 0; }
    ~CompilerChosen()
    {
        GetSettings().HeaderFrontEnd = saved;
        GetSettings().HeaderIncludeFolders = folders;
    }
};

}  // namespace

// A header opened by the user is read by the compiler: its records (a tagless one by its
// typedef name) fill the tree with the compiler's layout, and its diagnostics reach the output
// pane as "[path:line] message" lines.
TEST(StructurePane, OpenedHeadersAreReadByTheCompilerWithDiagnosticsForTheOutputPane)
{
    if (!CompilerFrontEndAvailable())
        SKIP_OR_FAIL_ON_CI(CompilerFrontEndMissingReason());
    CompilerChosen chosen;
    TempDir dir;
    QDir().mkpath(dir.file("inc"));
    dir.write("inc/extra.h", "typedef unsigned short WORD16;\n");
    GetSettings().HeaderIncludeFolders = {dir.file("inc")};
    CZqStructurePane pane;
    pane.SetShowErrorBoxes(false);
    QStringList lines;
    QObject::connect(&pane, &CZqStructurePane::CompilerDiagnostics, [&](const QString& text) { lines.append(text); });
    const QString header = dir.write("c.h", "#include <extra.h>\n"
                                            "typedef struct { char c; long long q; WORD16 w : 4; } REC;\n"
                                            "struct Broken { missing_t m; };\n");
    pane.ParseHeaderFiles({header});
    pane.WaitForHeaders();
    const QModelIndex rec = pane.Model()->FindTopLevel("REC");
    ASSERT_TRUE(rec.isValid());
    // 32-bit Windows aligns long long to 8: q at 8, the 2-byte unit of w at 16, size 24.
    EXPECT_EQ(pane.Model()->index(1, 0, rec).data().toString(), "q");
    EXPECT_EQ(pane.Model()->RowAt(pane.Model()->index(1, 0, rec))->GetOffset(), 8);
    EXPECT_EQ(pane.Model()->RowAt(pane.Model()->index(2, 0, rec))->GetOffset(), 16);
    EXPECT_EQ(pane.Model()->RowAt(rec)->GetSize(), 24u);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines[0].startsWith("[" + header + ":3] ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains("missing_t")) << lines[0].toStdString();
}

// Thousands of structures: typing in the filter box narrows the tree to the one asked for,
// the rows it shows read the bytes, and clearing it brings every structure back.
TEST(StructurePane, TheFilterFindsOneStructureAmongThousands)
{
    TempDir dir;
    QByteArray text;
    for (int i = 0; i < 5000; ++i)
        text += "struct Rec" + QByteArray::number(i) + " { int a; char b[8]; };\n";
    text += "struct NEEDLE_Header { unsigned short magic; int size; };\n";
    CZqStructurePane pane;
    pane.SetShowErrorBoxes(false);
    pane.ParseHeaderFiles({dir.write("many.h", text)});
    pane.WaitForHeaders();
    ASSERT_EQ(pane.Model()->TopLevelCount(), 5001);

    QTest::keyClicks(pane.FilterBox(), "needle_h");
    EXPECT_EQ(pane.Model()->TopLevelCount(), 1) << "any case, any part of the name";
    const QModelIndex found = pane.Model()->FindTopLevel("NEEDLE_Header");
    ASSERT_TRUE(found.isValid());
    EXPECT_EQ(pane.Model()->parent(found), pane.Model()->MainIndex());
    EXPECT_TRUE(pane.Tree()->isExpanded(pane.Model()->MainIndex()));
    EXPECT_EQ(pane.Model()->rowCount(found), 2);

    pane.FilterBox()->setText("Rec499");
    // Rec499 and Rec4990 to Rec4999.
    EXPECT_EQ(pane.Model()->TopLevelCount(), 11);
    pane.FilterBox()->setText("no such name");
    EXPECT_EQ(pane.Model()->TopLevelCount(), 0);
    pane.FilterBox()->clear();
    EXPECT_EQ(pane.Model()->TopLevelCount(), 5001);
}

// A structure is found by its typedef names and by its pointer typedefs too; the help area says
// which is which (PNT64 names a pointer to _NT64, not _NT64 itself). Both front ends.
TEST(StructurePane, TheFilterFindsAStructureByItsTypedefAndPointerNames)
{
    const QByteArray header = "typedef struct _NT64 { unsigned int Signature; short Machine; } NT64, *PNT64;\n"
                              "typedef PNT64 *PPNT64;\n"
                              "struct Other { int x; };\n";
    for (const bool compiler : {false, true}) {
        if (compiler && !CompilerFrontEndAvailable())
            SKIP_OR_FAIL_ON_CI(CompilerFrontEndMissingReason());
        CompilerChosen chosen;
        GetSettings().HeaderFrontEnd = compiler ? 0 : 1;
        TempDir dir;
        CZqStructurePane pane;
        pane.SetShowErrorBoxes(false);
        pane.ParseHeaderFiles({dir.write("nt.h", header)});
        pane.WaitForHeaders();
        ASSERT_EQ(pane.Model()->TopLevelCount(), 2) << compiler;
        for (const char* name : {"nt64", "PNT64"}) {
            pane.FilterBox()->setText(name);
            ASSERT_EQ(pane.Model()->TopLevelCount(), 1) << name << " " << compiler;
            EXPECT_TRUE(pane.Model()->FindTopLevel("_NT64").isValid()) << name;
        }
        // A pointer to a pointer is not a name of the structure.
        pane.FilterBox()->setText("PPNT64");
        EXPECT_EQ(pane.Model()->TopLevelCount(), 0) << compiler;
        pane.FilterBox()->setText("PNT64");
        pane.Tree()->setCurrentIndex(pane.Model()->FindTopLevel("_NT64"));
        EXPECT_TRUE(pane.HelpText().startsWith(
            "_NT64\ntypedef names: NT64; pointer typedefs (a pointer to it, not the structure): PNT64\n"))
            << pane.HelpText().toStdString();
    }
}

// "This machine" is offered where the compiler reads the headers, as orbvane-cli --target host
// needs --compiler: a long is then this machine's (8 bytes on x86-64 Linux, 4 on Windows),
// and the shipped Windows headers are left out with a word in the output pane.
TEST(StructurePane, TheHostTargetNeedsTheCompilerAndLaysOutAsThisMachine)
{
    const int saved = GetSettings().StructureTarget;
    {
        // The pipeline reads the headers: the choice is there but cannot be taken.
        GetSettings().HeaderFrontEnd = 1;
        CZqStructurePane pane;
        auto* items = qobject_cast<QStandardItemModel*>(pane.TargetBox()->model());
        ASSERT_TRUE(items);
        ASSERT_EQ(pane.TargetBox()->count(), 3);
        EXPECT_FALSE(items->item(2)->isEnabled());
        pane.SetLayoutTarget(2);
        EXPECT_EQ(GetSettings().StructureTarget, 0);
        EXPECT_EQ(pane.TargetBox()->currentIndex(), 0);
    }
    if (!CompilerFrontEndAvailable())
        SKIP_OR_FAIL_ON_CI(CompilerFrontEndMissingReason());
    CompilerChosen chosen;
    TempDir dir;
    QDir().mkpath(dir.file("structs"));
    dir.write("structs/Types.h", "typedef unsigned int DWORD;\n");
    dir.write("structs/Shipped.h", "struct SHIPPED { DWORD d; };\n");
    CZqStructurePane pane;
    pane.SetShowErrorBoxes(false);
    QStringList lines;
    QObject::connect(&pane, &CZqStructurePane::CompilerDiagnostics, [&](const QString& text) { lines.append(text); });
    pane.SetLayoutTarget(0);
    pane.LoadStructHeaders(dir.file("structs"));
    pane.ParseHeaderFiles({dir.write("l.h", "struct L { char c; long l; };\n")});
    pane.WaitForHeaders();
    EXPECT_TRUE(pane.Model()->FindTopLevel("SHIPPED").isValid());
    const auto size = [&pane] { return pane.Model()->RowAt(pane.Model()->FindTopLevel("L"))->GetSize(); };
    EXPECT_EQ(size(), 8u) << "Windows: long is 4 bytes";
    auto* items = qobject_cast<QStandardItemModel*>(pane.TargetBox()->model());
    EXPECT_TRUE(items->item(2)->isEnabled());
    pane.TargetBox()->setCurrentIndex(2);  // as the user picks it
    pane.WaitForHeaders();
    EXPECT_EQ(GetSettings().StructureTarget, 2);
    ASSERT_TRUE(pane.Model()->FindTopLevel("L").isValid());
    struct L {
        char c;
        long l;
    };
    EXPECT_EQ(size(), sizeof(L)) << "this machine's long, as this test's compiler lays it";
    EXPECT_FALSE(pane.Model()->FindTopLevel("SHIPPED").isValid());
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().contains("choose 32-bit or 64-bit Windows")) << lines.last().toStdString();
    pane.SetLayoutTarget(0);
    pane.WaitForHeaders();
    GetSettings().StructureTarget = saved;
}

// While headers are read on their threads the pane says which, and the tree and the filter
// stay in use; the word goes when each run has ended, delivered or failed.
TEST(StructurePane, ReadingHeadersShowsInThePaneWhichStaysUsable)
{
    for (const bool compiler : {false, true}) {
        if (compiler && !CompilerFrontEndAvailable())
            SKIP_OR_FAIL_ON_CI(CompilerFrontEndMissingReason());
        CompilerChosen chosen;
        GetSettings().HeaderFrontEnd = compiler ? 0 : 1;
        TempDir dir;
        CZqStructurePane pane;
        pane.SetShowErrorBoxes(false);
        pane.show();
        EXPECT_TRUE(pane.ReadingText().isEmpty());
        pane.ParseHeaderFiles({dir.write("first.h", "struct First { int a; };\nstruct Firm { int b; };\n")});
        EXPECT_EQ(pane.ReadingText(), "Reading first.h ...");
        pane.WaitForHeaders();
        EXPECT_TRUE(pane.ReadingText().isEmpty()) << compiler;
        ASSERT_EQ(pane.Model()->TopLevelCount(), 2);

        // Two more, and one that is not there (said at once, not read as if empty).
        QStringList lines;
        QObject::connect(&pane, &CZqStructurePane::CompilerDiagnostics, [&](const QString& text) { lines.append(text); });
        pane.ParseHeaderFiles({dir.write("second.h", "struct Second { short s; };\n"), dir.file("missing.h"),
                               dir.write("third.h", "struct Third { short t; };\n")});
        EXPECT_EQ(pane.ReadingText(), "Reading second.h and 1 more headers ...");
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines[0], "Structures: the header " + dir.file("missing.h") + " was not read: it is not there.");
        // Meanwhile the rows already there filter and read as ever.
        pane.FilterBox()->setText("fir");
        EXPECT_EQ(pane.Model()->TopLevelCount(), 2);
        pane.FilterBox()->setText("first");
        EXPECT_EQ(pane.Model()->TopLevelCount(), 1);
        pane.FilterBox()->clear();
        pane.WaitForHeaders();
        EXPECT_TRUE(pane.ReadingText().isEmpty()) << compiler << " " << pane.ReadingText().toStdString();
        EXPECT_EQ(pane.Model()->TopLevelCount(), 4);
        EXPECT_EQ(pane.Errors(), QStringList{dir.file("missing.h") + ": it is not there"}) << compiler;
    }
}

// Header Settings, from the pane's toolbar: the include folders in order (added once, moved,
// removed), Cancel keeps the settings, and OK with the compiler chosen reads the headers opened
// so far again, now finding what the include folder holds.
TEST(StructurePane, HeaderSettingsChooseTheFrontEndAndIncludeFolders)
{
    CompilerChosen chosen;  // restores both settings
    GetSettings().HeaderFrontEnd = 1;
    GetSettings().HeaderIncludeFolders = {};
    TempDir dir;
    QDir().mkpath(dir.file("inc"));
    QDir().mkpath(dir.file("other"));
    dir.write("inc/extra.h", "typedef unsigned short WORD16;\n");
    CZqStructurePane pane;
    pane.SetShowErrorBoxes(false);
    pane.show();
    pane.ParseHeaderFiles({dir.write("c.h", "#include <extra.h>\nstruct REC { char c; WORD16 w; };\n")});
    pane.WaitForHeaders();

    ASSERT_TRUE(pane.HeaderSettingsAction());
    pane.HeaderSettingsAction()->trigger();
    HeaderSettingsDialog* dialog = pane.findChild<HeaderSettingsDialog*>();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->PipelineChoice()->isChecked());
    QString next;
    dialog->SetFolderPicker([&](QWidget*, const QString&) { return next; });
    for (const QString& folder : {dir.file("other"), dir.file("inc"), dir.file("inc") + "/"}) {
        next = folder;
        dialog->AddButton()->click();
    }
    EXPECT_EQ(dialog->IncludeFolders(), (QStringList{dir.file("other"), dir.file("inc")})) << "each folder once";
    dialog->Folders()->setCurrentRow(1);
    dialog->UpButton()->click();
    EXPECT_EQ(dialog->IncludeFolders(), (QStringList{dir.file("inc"), dir.file("other")}));
    dialog->Folders()->setCurrentRow(1);
    dialog->RemoveButton()->click();
    EXPECT_EQ(dialog->IncludeFolders(), QStringList{dir.file("inc")});
    dialog->reject();
    EXPECT_TRUE(GetSettings().HeaderIncludeFolders.isEmpty()) << "Cancel keeps the settings";

    dialog = pane.ShowHeaderSettings();
    EXPECT_TRUE(dialog->IncludeFolders().isEmpty()) << "a new dialog starts from the settings";
    if (!CompilerFrontEndAvailable()) {
        EXPECT_FALSE(dialog->CompilerChoice()->isEnabled());
        SKIP_OR_FAIL_ON_CI(CompilerFrontEndMissingReason());
    }
    dialog->SetFolderPicker([&](QWidget*, const QString&) { return next; });
    next = dir.file("inc");
    dialog->AddButton()->click();
    dialog->CompilerChoice()->setChecked(true);
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(GetSettings().HeaderFrontEnd, 0);
    EXPECT_EQ(GetSettings().HeaderIncludeFolders, QStringList{dir.file("inc")});
    pane.WaitForHeaders();
    const QModelIndex rec = pane.Model()->FindTopLevel("REC");
    ASSERT_TRUE(rec.isValid());
    // Read by the compiler with WORD16 from the include folder: w at 2, 4 bytes in all.
    EXPECT_EQ(pane.Model()->RowAt(pane.Model()->index(1, 0, rec))->GetOffset(), 2);
    EXPECT_EQ(pane.Model()->RowAt(rec)->GetSize(), 4u);
    EXPECT_EQ(pane.Model()->TopLevelCount(), 1) << "read again, not added twice";
}

// Header names are bytes: a header whose name (and include folder's) is not UTF-8 is read by
// either front end, not the decoy beside it whose name spells those bytes as U+FFFD; messages
// show the name escaped.
TEST(StructurePane, HeadersWhoseNamesAreNotUtf8AreReadAsThemselves)
{
    TempDir dir;
    const QByteArray folder = PathToBytes(dir.path());
    const auto write = [&](const QByteArray& name, const QByteArray& text) {
        const int fd = ::open((folder + "/" + name).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        EXPECT_GE(fd, 0) << name.toStdString();
        EXPECT_EQ(::write(fd, text.constData(), size_t(text.size())), text.size());
        ::close(fd);
        return PathFromBytes(folder + "/" + name);
    };
    ASSERT_EQ(::mkdir(folder + "/inc\xfe", 0700), 0);
    write("inc\xfe/extra.h", "typedef unsigned short WORD16;\n");
    const QString header = write("h\xff.h", "#include \"extra.h\"\nstruct Real { WORD16 r; };\nstruct Broken { missing_t m; };\n");
    write("h\xef\xbf\xbd.h", "struct Decoy { int d; };\n");
    const QString missing = PathFromBytes(folder + "/gone\xff.h");
    const QString shown = dir.path() + "/h\\xff.h";
    for (const bool compiler : {false, true}) {
        if (compiler && !CompilerFrontEndAvailable()) {
            SKIP_OR_FAIL_ON_CI(CompilerFrontEndMissingReason());
        }
        CompilerChosen chosen;
        GetSettings().HeaderFrontEnd = compiler ? 0 : 1;
        GetSettings().HeaderIncludeFolders = {PathFromBytes(folder + "/inc\xfe")};
        CZqStructurePane pane;
        pane.SetShowErrorBoxes(false);
        QStringList lines, linked;
        QObject::connect(&pane, &CZqStructurePane::CompilerDiagnostics, [&](const QString& text, const QString& path) {
            lines.append(text);
            if (!path.isEmpty())
                linked.append(path);
        });
        pane.ParseHeaderFiles({header, missing});
        pane.WaitForHeaders();
        EXPECT_TRUE(pane.Model()->FindTopLevel("Real").isValid()) << compiler;
        EXPECT_FALSE(pane.Model()->FindTopLevel("Decoy").isValid()) << compiler;
        const QString all = lines.join('\n') + '\n' + pane.Errors().join('\n');
        EXPECT_TRUE(all.contains(dir.path() + "/gone\\xff.h")) << compiler << all.toStdString();
        EXPECT_TRUE(all.contains(shown)) << compiler << all.toStdString();
        EXPECT_FALSE(all.contains(QChar(QChar::ReplacementCharacter))) << compiler << all.toStdString();
        // The compiler's "[path:line]" lines open the header itself from the Output pane.
        if (compiler) {
            EXPECT_TRUE(lines.filter("[" + shown + ":3] ").size() == 1) << all.toStdString();
            EXPECT_EQ(linked, QStringList{header});
        }
    }
}
