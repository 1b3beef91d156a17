// The navigation pane: the tree of a PE and an HTML document, the range a click selects,
// rebuilding after a target change and, once per burst, after edits.
#include "panes/CZqNavigationPane.h"
#include "panes/NavigationModel.h"
#include "panes/PaneIcons.h"
#include "tests/formats/CompoundFileBuilder.h"
#include "tests/panes/PaneTestSupport.h"

#include <QAction>
#include <QFile>
#include <QMimeData>
#include <QProgressBar>
#include <QToolButton>
#include <QSignalSpy>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace orbvane;

namespace {

// Reads a sample file from the source tree's fixtures; a file that will not open fails the test
// and yields an empty array, which callers check.
QByteArray Fixture(const char* name)
{
    QFile file(QStringLiteral(ORBVANE_SOURCE_DIR "/tests/fixtures/formats/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// Waits up to 30 seconds until the pane has finished at least the given number of builds and is
// idle, so tests count builds across target changes and edits.
bool WaitForTree(CZqNavigationPane& pane, int builds)
{
    return QTest::qWaitFor([&] { return pane.BuildCount() >= builds && pane.IsIdle(); }, 30000);
}

// The item reached by following labels from the first root.
QModelIndex Find(const NavigationModel& model, const QStringList& labels)
{
    // Starts at the first root; each label picks the first child with that text, and a label with
    // no match yields an invalid index.
    QModelIndex at = model.index(0, 0);
    for (const QString& label : labels) {
        QModelIndex next;
        for (int row = 0; row < model.rowCount(at) && !next.isValid(); ++row) {
            const QModelIndex child = model.index(row, 0, at);
            if (child.data().toString() == label)
                next = child;
        }
        if (!next.isValid())
            return {};
        at = next;
    }
    return at;
}

QStringList ChildLabels(const NavigationModel& model, const QModelIndex& parent)
{
    QStringList labels;
    for (int row = 0; row < model.rowCount(parent); ++row)
        labels << model.index(row, 0, parent).data().toString();
    return labels;
}

// Scrolls the item into view first, so the click lands on the row's visible rectangle.
void Click(QTreeView& tree, const QModelIndex& index)
{
    tree.scrollTo(index);
    const QRect rect = tree.visualRect(index);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, rect.center());
}

std::pair<int64_t, int64_t> Selection(const PaneTarget& target)
{
    return target.view->GetSelectionRange();
}

}  // namespace

TEST(NavigationPane, PeTreeAndTheSectionAClickSelects)
{
    const QByteArray exe = Fixture("hello32.exe");
    ASSERT_FALSE(exe.isEmpty());
    PaneTarget target(exe, ViewMode::Hex, "hello32.exe");
    CZqNavigationPane pane;
    // The pane is shown and active before its target is set, so the tree can take clicks.
    ShowActive(pane);
    pane.SetTarget(target.document.get(), target.view.get());
    ASSERT_TRUE(WaitForTree(pane, 1));

    const NavigationModel& model = *pane.Model();
    const QModelIndex root = model.index(0, 0);
    EXPECT_EQ(root.data().toString(), "hello32.exe");
    EXPECT_TRUE(pane.Tree()->isExpanded(root));
    // The root carries the document title, starts expanded, and holds these three groups in this
    // order.
    EXPECT_EQ(ChildLabels(model, root), QStringList({"Entry Point", "Sections", "Imports"}));
    const QModelIndex text = Find(model, {"Sections", ".text"});
    ASSERT_TRUE(text.isValid()) << ChildLabels(model, Find(model, {"Sections"})).join(',').toStdString();
    const NavigationItem* item = model.ItemAt(text);
    ASSERT_TRUE(item->hasRange);
    EXPECT_EQ(item->icon, IconSection);

    // The .text section's raw bytes, as the section table gives them.
    const auto u32 = [&exe](int at) { return int64_t(quint8(exe[at]) | quint8(exe[at + 1]) << 8 | quint8(exe[at + 2]) << 16 | quint32(quint8(exe[at + 3])) << 24); };
    // The PE header's offset sits at 0x3C. The section table follows the 24 bytes of signature and
    // file header, plus the optional header, whose 16-bit size is at header + 20.
    const int pe = int(u32(0x3C));
    const int sections = pe + 24 + (quint8(exe[pe + 20]) | quint8(exe[pe + 21]) << 8);
    ASSERT_EQ(exe.mid(sections, 5), QByteArray(".text"));
    // The first section entry is .text; its raw-data size and file offset sit 16 and 20 bytes into
    // the entry.
    const int64_t rawSize = u32(sections + 16), rawOffset = u32(sections + 20);

    // The parent is expanded so the section row is visible to click.
    pane.Tree()->expand(text.parent());
    Click(*pane.Tree(), text);
    EXPECT_EQ(Selection(target), std::make_pair(rawOffset, rawOffset + rawSize));

    // A click on the already selected item selects its range again.
    target.view->SelectRange(0, 1);
    Click(*pane.Tree(), text);
    EXPECT_EQ(Selection(target), std::make_pair(rawOffset, rawOffset + rawSize));

    // The root selects nothing.
    Click(*pane.Tree(), root);
    EXPECT_EQ(Selection(target), std::make_pair(rawOffset, rawOffset + rawSize));
}

TEST(NavigationPane, HtmlElementsSelectTheirBytesAndDragOutAsText)
{
    const QByteArray page("<html><body><script>var a = 1;</script><iframe src=\"x.html\"></iframe></body></html>");
    PaneTarget target(page, ViewMode::Text, "page.html");
    CZqNavigationPane pane;
    ShowActive(pane);
    pane.SetTarget(target.document.get(), target.view.get());
    ASSERT_TRUE(WaitForTree(pane, 1));
    const NavigationModel& model = *pane.Model();
    const QModelIndex root = model.index(0, 0);
    EXPECT_EQ(root.data().toString(), "page.html");
    ASSERT_GE(model.rowCount(root), 2) << ChildLabels(model, root).join(',').toStdString();

    // Every element item selects exactly its bytes, in the text view too.
    bool sawScript = false;
    for (int row = 0; row < model.rowCount(root); ++row) {
        const QModelIndex index = model.index(row, 0, root);
        const NavigationItem* item = model.ItemAt(index);
        // Items without a range select nothing and are skipped.
        if (!item->hasRange)
            continue;
        Click(*pane.Tree(), index);
        EXPECT_EQ(Selection(target), std::make_pair(item->offset, item->offset + item->length)) << item->label;
        const QByteArray bytes = page.mid(int(item->offset), int(item->length));
        // Element items also drag out as their exact source bytes in text form, and they are
        // drag-enabled.
        if (item->kind == NavigationKind::HtmlElement) {
            std::unique_ptr<QMimeData> mime(model.mimeData({index}));
            ASSERT_TRUE(mime) << item->label;
            EXPECT_EQ(mime->text().toLatin1(), bytes);
            EXPECT_TRUE(model.flags(index) & Qt::ItemIsDragEnabled);
        }
        // Some item's bytes must contain the script's body.
        sawScript = sawScript || bytes.contains("var a = 1;");
    }
    EXPECT_TRUE(sawScript) << ChildLabels(model, root).join(',').toStdString();
    QAction extract("Extract VBA Script");
    // The OLE2-root actions are supplied, but the root of a page offers none of them.
    pane.SetOle2RootActions({&extract});
    pane.Tree()->setCurrentIndex(root);
    EXPECT_TRUE(pane.ContextActions().isEmpty()) << "not for a page";
}

TEST(NavigationPane, RebuildsOnTargetChangeAndOnceAfterABurstOfEdits)
{
    // Two documents, so switching the pane between them must rebuild each time.
    PaneTarget page(QByteArray("<html><script>x</script></html>"), ViewMode::Text, "a.html");
    PaneTarget plain(QByteArray("just some words"), ViewMode::Text, "b.txt");
    CZqNavigationPane pane;
    pane.SetTarget(page.document.get(), page.view.get());
    ASSERT_TRUE(WaitForTree(pane, 1));
    EXPECT_EQ(pane.Model()->index(0, 0).data().toString(), "a.html");

    pane.SetTarget(plain.document.get(), plain.view.get());
    ASSERT_TRUE(WaitForTree(pane, 2));
    // A plain-text document gets a single message row instead of a tree.
    EXPECT_EQ(pane.Model()->index(0, 0).data().toString(), "Supported for HTML, OLE2, PE and Flash.");
    pane.SetTarget(plain.document.get(), plain.view.get());
    EXPECT_TRUE(pane.IsIdle()) << "the same view again starts or schedules nothing";
    EXPECT_EQ(pane.BuildCount(), 2);

    // Typing a page into the plain document: one rebuild after the burst, from the new bytes.
    const QByteArray typed("<html><script>y</script></html>");
    // Inserting one byte at a time makes a burst of edits; a single rebuild follows, built from
    // the finished page.
    for (int i = 0; i < typed.size(); ++i)
        plain.document->Store().InsertBytes(i, reinterpret_cast<const uint8_t*>(typed.constData() + i), 1);
    ASSERT_TRUE(WaitForTree(pane, 3));  // idle: nothing more is scheduled
    EXPECT_EQ(pane.BuildCount(), 3);
    EXPECT_EQ(pane.Model()->index(0, 0).data().toString(), "b.txt");

    // An emptied document shows the message again.
    plain.document->Store().DeleteRange(0, plain.document->Store().GetLength());
    ASSERT_TRUE(WaitForTree(pane, 4));
    EXPECT_EQ(pane.Model()->index(0, 0).data().toString(), "Supported for HTML, OLE2 and PE.");

    // With no target, the model holds only the message row.
    pane.SetTarget(nullptr, nullptr);
    ASSERT_TRUE(WaitForTree(pane, 5));
    EXPECT_EQ(pane.Model()->rowCount(), 1);
    EXPECT_EQ(pane.Model()->index(0, 0).data().toString(), "Supported for HTML, OLE2 and PE.");
}

TEST(NavigationPane, Ole2StoragesOpenAndStreamsSelectTheirFirstBytes)
{
    // Each stream gets distinct content, so its place in the file can be found by search.
    std::vector<uint8_t> vba(3000), text(100);
    for (size_t i = 0; i < vba.size(); ++i)
        vba[i] = uint8_t(i * 7 + 3);
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = uint8_t('a' + i % 26);
    // A compound file with a Macros storage holding a VBA stream, plus a top-level WordDocument
    // stream.
    const std::vector<uint8_t> file = CompoundFileBuilder().Build(
        {CfbNode::Storage("Macros", {CfbNode::Stream("VBA", vba)}), CfbNode::Stream("WordDocument", text)});
    PaneTarget target(QByteArray(reinterpret_cast<const char*>(file.data()), int(file.size())), ViewMode::Hex, "report.doc");
    CZqNavigationPane pane;
    ShowActive(pane);
    pane.SetTarget(target.document.get(), target.view.get());
    ASSERT_TRUE(WaitForTree(pane, 1));
    EXPECT_TRUE(pane.ShowsOle2());
    const NavigationModel& model = *pane.Model();
    EXPECT_EQ(model.index(0, 0).data().toString(), "report.doc");

    // Only the root of an OLE2 summary offers "Extract VBA Script".
    QAction extract("Extract VBA Script");
    // Unlike a page's root, the root of an OLE2 tree offers the given action.
    pane.SetOle2RootActions({&extract});
    pane.Tree()->setCurrentIndex(model.index(0, 0));
    EXPECT_EQ(pane.ContextActions(), QList<QAction*>({&extract}));

    const QModelIndex macros = Find(model, {"Macros"});
    ASSERT_TRUE(macros.isValid()) << ChildLabels(model, model.index(0, 0)).join(',').toStdString();
    // Icons are compared by cache key: a storage shows one icon while collapsed and another while
    // expanded.
    const auto iconKey = [](const QModelIndex& i) { return i.data(Qt::DecorationRole).value<QIcon>().cacheKey(); };
    EXPECT_EQ(iconKey(macros), NavigationIconAt(IconStorage).cacheKey());
    pane.Tree()->expand(macros);
    EXPECT_EQ(iconKey(macros), NavigationIconAt(IconStorageExpanded).cacheKey()) << "an open storage";
    pane.Tree()->collapse(macros);
    EXPECT_EQ(iconKey(macros), NavigationIconAt(IconStorage).cacheKey());

    const struct {
        QStringList path;
        const std::vector<uint8_t>& data;
    } streams[] = {{{"Macros", "VBA"}, vba}, {{"WordDocument"}, text}};
    for (const auto& s : streams) {
        const QModelIndex index = Find(model, s.path);
        ASSERT_TRUE(index.isValid()) << s.path.join('/').toStdString();
        pane.Tree()->expand(index.parent());
        Click(*pane.Tree(), index);
        // The stream's first 64 bytes locate it in the built file. The click must select from
        // there for the stream's full length, and column 1 shows that length.
        const int64_t at = std::search(file.begin(), file.end(), s.data.begin(), s.data.begin() + 64) - file.begin();
        EXPECT_EQ(Selection(target), std::make_pair(at, at + int64_t(s.data.size()))) << s.path.join('/').toStdString();
        EXPECT_EQ(index.siblingAtColumn(1).data().toString(), QString::number(s.data.size()));
        // Stream rows offer no context actions.
        EXPECT_TRUE(pane.ContextActions().isEmpty());
    }
}

TEST(NavigationPane, AnEditRightAfterTheBuildStartsGivesATreeOfTheNewBytes)
{
    // Runs once with a shorter page and once with the page padded to the old 40 bytes, so even a
    // same-length edit must end in a tree of the new bytes.
    for (const bool sameLength : {false, true}) {
        const QByteArray before(40, 'w');
        PaneTarget target(before, ViewMode::Text, "c.html");
        CZqNavigationPane pane;
        pane.SetTarget(target.document.get(), target.view.get());
        // While the worker builds: the bytes change under the build.
        // A shorter page must not be read up to the old length.
        QByteArray page("<html><script>x</script></html>");
        if (sameLength)
            page = page.leftJustified(before.size(), ' ');
        IByteStore& store = target.document->Store();
        // The edits follow SetTarget at once, while the first build may still be running.
        store.DeleteRange(0, store.GetLength());
        store.InsertBytes(0, reinterpret_cast<const uint8_t*>(page.constData()), page.size());
        ASSERT_TRUE(WaitForTree(pane, 1));
        EXPECT_EQ(pane.Model()->index(0, 0).data().toString(), "c.html") << "same length " << sameLength;
        const NavigationSnapshot* built = pane.Model()->Snapshot();
        ASSERT_TRUE(built->bytes);
        // The snapshot the model was built from holds exactly the new page.
        EXPECT_EQ(built->Window(0, built->bytes->Length()), std::vector<uint8_t>(page.begin(), page.end()));
    }
}

TEST(NavigationPane, TheUsersStopEndsTheScanOfALargePageAndKeepsTheDocument)
{
    // 16 MiB of one script's code (in short lines, which the view lays out quickly): the
    // scan reads every byte, far longer than the moment between the build's start and the
    // click below.
    QByteArray line(79, 'a');
    line.append('\n');
    QByteArray page("<html><script>");
    page.append(line.repeated((16 << 20) / line.size()));
    PaneTarget target(page, ViewMode::Hex, "big.html");
    CZqNavigationPane pane;
    pane.SetTarget(target.document.get(), target.view.get());
    // Stop is clicked straight after SetTarget, while the scan is still running.
    pane.StopButton()->click();
    ASSERT_TRUE(WaitForTree(pane, 1));
    // A stopped build still counts as a build: it shows "Stopped.", hides the progress bar's
    // container and leaves the document's length unchanged.
    EXPECT_EQ(pane.Model()->index(0, 0).data().toString(), "Stopped.");
    EXPECT_TRUE(pane.Progress()->parentWidget()->isHidden());
    EXPECT_EQ(target.document->Store().GetLength(), page.size());

    // The next change builds again, to the end.
    target.document->Store().InsertBytes(0, reinterpret_cast<const uint8_t*>(" "), 1);
    ASSERT_TRUE(WaitForTree(pane, 2));
    EXPECT_EQ(pane.Model()->index(0, 0).data().toString(), "big.html");
}
