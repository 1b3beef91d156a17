// Plugins through the whole frame: the gallery and the context menus list the plugin
// folder, follow it while the program runs, and run a plugin in its own folder.
#include "app/CMainFrame.h"
#include "app/CZqPluginGallery.h"
#include "app/CZqRibbonBar.h"
#include "app/CZqScriptRunner.h"
#include "app/PluginGallerySizing.h"
#include "hexview/CZqByteControl.h"
#include "docview/CZqView.h"
#include "panes/CZqScriptingPane.h"
#include "textview/CZqTextControl.h"
#include "settings/Settings.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/RequireOnCi.h"
#include "tests/support/TempDir.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <memory>

using namespace orbvane;

namespace {

// A plugin is a folder under the plugin folder holding main.py; the default script only prints.
void MakePlugin(const TempDir& dir, const QString& name, const QByteArray& script = "print('ran')\n")
{
    QDir().mkpath(dir.file(name));
    dir.write(name + "/main.py", script);
}

// Finds the submenu by its exact caption and returns null when the menu has none.
QMenu* PluginsSubmenu(QMenu& menu)
{
    for (QAction* action : menu.actions())
        if (action->menu() && action->text() == QStringLiteral("Plugins"))
            return action->menu();
    return nullptr;
}

// Collects every action's text in order, separators included.
QStringList Captions(QMenu* menu)
{
    QStringList captions;
    for (QAction* action : menu->actions())
        captions << action->text();
    return captions;
}

// Members are destroyed in reverse order, so the plugin folder is removed before the frame is
// destroyed.
struct PluginFrame {
    std::unique_ptr<CMainFrame> frame = std::make_unique<CMainFrame>();
    TempDir plugins;
    PluginFrame()
    {
        frame->resize(1000, 700);
        frame->show();
    }
    // Whether the frame's script runner found a Python runtime. Tests that need it skip, or fail
    // on CI.
    bool Python() const { return frame->Scripts()->PythonAvailable(); }
    CZqPluginGallery* Gallery() const { return frame->Ribbon()->PluginGallery(); }
};

}  // namespace

TEST(PluginGallerySizing, FitsTwoRowsToTheFrame)
{
    const int bar = 17;
    // 9 plugins at 700 pixels: 444 available, 4 columns fit, 5 needed: scroll, and the bar
    // does not fit beside 4 columns, so 4 x 108 + 2.
    PluginGallerySize s = SizePluginGallery(700, 9, bar);
    EXPECT_TRUE(s.resize);
    EXPECT_TRUE(s.scroll);
    EXPECT_EQ(s.width, 434);
    EXPECT_EQ(s.height, 60);
    // Room for everything in two rows: no scroll bar, as wide as the columns needed.
    s = SizePluginGallery(1400, 9, bar);
    EXPECT_FALSE(s.scroll);
    EXPECT_EQ(s.width, 5 * 108 + 2);
    // Narrow frames keep 174 pixels; below 257 nothing changes.
    s = SizePluginGallery(300, 3, bar);
    EXPECT_TRUE(s.scroll);
    EXPECT_EQ(s.width, 108 + bar + 2);
    // At 256 the available width would be zero, so no resize is asked for.
    EXPECT_FALSE(SizePluginGallery(256, 9, bar).resize);
    // With no items, only the 2-pixel border is left.
    EXPECT_EQ(SizePluginGallery(1000, 0, bar).width, 2);
}

TEST(PluginGallery, WheelScrollsByOneItemAndAClickNamesThePlugin)
{
    CZqPluginGallery gallery;
    QStringList names;
    for (int i = 0; i < 12; ++i)
        names << QStringLiteral("Plugin %1").arg(i);
    gallery.SetItems(names);
    // Twelve items are more than two rows of the columns that fit at 700, so the scroll bar shows.
    gallery.FitToFrame(700);
    gallery.show();
    ASSERT_TRUE(gallery.ScrollShown());
    const int columns = gallery.Columns();
    ASSERT_GE(columns, 1);

    // An angleDelta of −120 is one notch down, which moves the view by exactly one item height.
    QWheelEvent down(QPointF(10, 10), gallery.mapToGlobal(QPointF(10, 10)), {}, QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&gallery, &down);
    EXPECT_EQ(gallery.ScrollPosition(), kPluginItemHeight);
    // The first row scrolled away; the first visible item is the second row's first.
    EXPECT_TRUE(gallery.ItemRect(0).isEmpty());

    QSignalSpy triggered(&gallery, &CZqPluginGallery::ItemTriggered);
    // Index columns is the first item of the second row, now the top-left item.
    const QRect second = gallery.ItemRect(columns);
    ASSERT_FALSE(second.isEmpty());
    QTest::mouseClick(&gallery, Qt::LeftButton, {}, second.center());
    ASSERT_EQ(triggered.count(), 1);
    EXPECT_EQ(triggered.at(0).at(0).toString(), names[columns]);

    QWheelEvent up(QPointF(10, 10), gallery.mapToGlobal(QPointF(10, 10)), {}, QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&gallery, &up);
    // Two notches up after scrolling one row down: the position stops at 0 and never goes
    // negative.
    QApplication::sendEvent(&gallery, &up);
    EXPECT_EQ(gallery.ScrollPosition(), 0);
}

TEST(FramePlugins, GalleryAndMenusFollowThePluginFolder)
{
    PluginFrame f;
    if (!f.Python())
        SKIP_OR_FAIL_ON_CI("no Python runtime");
    MakePlugin(f.plugins, "Strings");
    // A dot-prefixed folder, a folder whose name contains a dot, and a loose .py file are all left
    // out; only Strings is listed.
    MakePlugin(f.plugins, ".hidden");
    MakePlugin(f.plugins, "x.y");
    f.plugins.write("loose.py", "print('not a plugin')");
    f.frame->SetPluginsFolder(f.plugins.path());
    EXPECT_EQ(f.Gallery()->Items(), QStringList{"Strings"});

    // A folder added while the program runs appears without a restart, one removed goes.
    MakePlugin(f.plugins, QStringLiteral("Ünïcode ✓"));
    // The watch reports asynchronously, so the gallery is polled for up to 30 seconds.
    EXPECT_TRUE(orbvane::test::WaitUntil([&] { return (f.Gallery()->Items()) == ((QStringList{"Strings", QStringLiteral("Ünïcode ✓")})); }, 30000)) << "f.Gallery()->Items() == (QStringList{\"Strings\", QStringLiteral(\"Ünïcode ✓\")})";
    QDir(f.plugins.file("Strings")).removeRecursively();
    EXPECT_TRUE(orbvane::test::WaitUntil([&] { return (f.Gallery()->Items()) == (QStringList{QStringLiteral("Ünïcode ✓")}); }, 30000)) << "f.Gallery()->Items() == QStringList{QStringLiteral(\"Ünïcode ✓\")}";

    // Both context menus offer the plugins.
    f.frame->NewDocument();
    CZqView* view = f.frame->ActiveView();
    // BuildContextMenu hands back a menu the caller owns.
    std::unique_ptr<QMenu> hexMenu = view->HexControl()->BuildContextMenu(QPoint(5, 5));
    QMenu* hexPlugins = PluginsSubmenu(*hexMenu);
    ASSERT_TRUE(hexPlugins);
    EXPECT_TRUE(hexPlugins->isEnabled());
    // The removed Strings is no longer offered, and the submenu is enabled with its single entry.
    EXPECT_EQ(Captions(hexPlugins), QStringList{QStringLiteral("Ünïcode ✓")});
    std::unique_ptr<QMenu> textMenu = view->TextControl()->BuildContextMenu(QPoint(5, 5));
    QMenu* textPlugins = PluginsSubmenu(*textMenu);
    ASSERT_TRUE(textPlugins);
    EXPECT_EQ(Captions(textPlugins), QStringList{QStringLiteral("Ünïcode ✓")});

    // An empty folder leaves the submenus disabled.
    QDir(f.plugins.file(QStringLiteral("Ünïcode ✓"))).removeRecursively();
    EXPECT_TRUE(orbvane::test::WaitUntil([&] { return bool(f.Gallery()->Items().isEmpty()); }, 30000));
    // A menu built after the folder empties shows the Plugins submenu disabled rather than
    // missing.
    hexMenu = view->HexControl()->BuildContextMenu(QPoint(5, 5));
    EXPECT_FALSE(PluginsSubmenu(*hexMenu)->isEnabled());
}

TEST(FramePlugins, APluginRunsInItsOwnFolderFromTheGalleryAndTheMenu)
{
    PluginFrame f;
    if (!f.Python())
        SKIP_OR_FAIL_ON_CI("no Python runtime");
    // main.py wins over main.pcr; the plugin imports a module kept beside it.
    MakePlugin(f.plugins, QStringLiteral("Größe"), "import helper\nimport os\nprint('cwd', os.path.basename(os.getcwd()), helper.VALUE)\n");
    f.plugins.write(QStringLiteral("Größe/helper.py"), "VALUE = 42\n");
    f.plugins.write(QStringLiteral("Größe/main.pcr"), "garbage that is not Python");
    // Neither main.py nor main.pcr: an empty script runs, nothing breaks.
    QDir().mkpath(f.plugins.file("Empty"));
    f.frame->SetPluginsFolder(f.plugins.path());
    // Both Größe and Empty are listed: a folder with no main script still counts as a plugin.
    ASSERT_EQ(f.Gallery()->Items().size(), 2);

    const QRect item = f.Gallery()->ItemRect(int(f.Gallery()->Items().indexOf(QStringLiteral("Größe"))));
    QTest::mouseClick(f.Gallery(), Qt::LeftButton, {}, item.center());
    EXPECT_TRUE(orbvane::test::WaitUntil([&] { return bool(f.frame->GetOutputText().contains(QStringLiteral("cwd Größe 42").toUtf8())); }, 30000));
    // The runner is awaited until idle before checking for errors, so the whole run's output is
    // present.
    EXPECT_TRUE(orbvane::test::WaitUntil([&] { return bool(!f.frame->Scripts()->Busy()); }, 30000));
    EXPECT_FALSE(f.frame->GetOutputText().contains("Error"));

    f.frame->NewDocument();
    std::unique_ptr<QMenu> menu = f.frame->ActiveView()->HexControl()->BuildContextMenu(QPoint(5, 5));
    QMenu* plugins = PluginsSubmenu(*menu);
    ASSERT_TRUE(plugins);
    // Sorted, "Empty" comes before "Größe", so entry 0 is Empty.
    plugins->actions().at(0)->trigger();  // "Empty"
    EXPECT_TRUE(orbvane::test::WaitUntil([&] { return bool(!f.frame->Scripts()->Busy()); }, 30000));
    EXPECT_FALSE(f.frame->GetOutputText().contains("Traceback"));
}

TEST(FramePlugins, MyScriptsFollowsTheScriptsFolder)
{
    PluginFrame f;
    TempDir scripts;
    auto* pane = f.frame->findChild<CZqScriptingPane*>();
    ASSERT_TRUE(pane);
    // The pane and the frame are both pointed at the new folder before the file is written.
    pane->SetScriptsFolder(scripts.path());
    f.frame->SetScriptsFolder(scripts.path());
    EXPECT_TRUE(pane->MyScripts().isEmpty());
    scripts.write("carve.py", "print(1)");
    // The new script is seen through the watch, so the list is polled.
    EXPECT_TRUE(orbvane::test::WaitUntil([&] { return (pane->MyScripts().size()) == (1); }, 30000)) << "pane->MyScripts().size() == 1";
}

TEST(FramePlugins, WithoutPythonTheGroupSaysWhereToGetIt)
{
    // Set before PluginFrame builds its frame; the path names no library, so no runtime is found.
    GetSettings().PythonDllPath = QStringLiteral("/nonexistent/libpython-missing.so");
    PluginFrame f;
    MakePlugin(f.plugins, "Strings");
    f.frame->SetPluginsFolder(f.plugins.path());
    // The folder holds a valid plugin, yet without Python the gallery lists nothing.
    EXPECT_TRUE(f.Gallery()->Items().isEmpty());
    QLabel* notice = f.frame->Ribbon()->PythonMissingNotice();
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->text().startsWith(QStringLiteral("Python needs to be installed - please visit ")));
    // Once only, however often the folder is read again.
    f.frame->RefreshPluginGallery();
    // The notice is found by its object name; reading the folder again must not add a second
    // label.
    EXPECT_EQ(f.frame->Ribbon()->findChildren<QLabel*>(QStringLiteral("pythonMissingNotice")).size(), 1);
}
