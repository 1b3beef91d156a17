// The tab commands act on the view they are asked for, through the host that holds the tabs.
#include "app/TabCommands.h"
#include "docview/CZqView.h"
#include "docview/ViewHost.h"
#include "document/CZqDocument.h"
#include "document/PathBytes.h"
#include "tests/support/TempDir.h"
#include "textview/ScintillaByteStore.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

using namespace orbvane;

namespace {

// This host returns its views as tab order and records each CloseView call in order in closed.
// Every close succeeds and removes the view, so a test can read which views a command closed and
// in what sequence.
class TabsHost : public IViewHost {
public:
    QList<CZqView*> OpenViews() const override { return views; }
    bool CloseView(CZqView* view) override
    {
        closed.append(view);
        views.removeAll(view);
        return true;
    }
    QList<CZqView*> views, closed;
};

// The document is declared first, so it is built before the view that takes it and is destroyed
// after that view.
struct OpenView {
    CZqDocument document{CreateScintillaByteStore()};
    CZqView view{document};
};

// This goes where the commands take a function to open a URL. It opens nothing and reports
// failure.
const auto kNoBrowser = [](const QUrl&) { return false; };

}  // namespace

TEST(TabCommands, CloseCommandsFollowTheTabCountAndCloseOthersBeforeThisOne)
{
    OpenView a, b;
    TabsHost host;
    host.views = {&a.view};
    // With a single tab, only CloseTab is offered. Closing all, or all but this, needs at least
    // one other tab.
    EXPECT_TRUE(IsTabCommandEnabled(CommandId::CloseTab, a.view, host));
    EXPECT_FALSE(IsTabCommandEnabled(CommandId::CloseAllButThis, a.view, host));
    EXPECT_FALSE(IsTabCommandEnabled(CommandId::CloseAll, a.view, host));

    host.views = {&b.view, &a.view};
    EXPECT_TRUE(IsTabCommandEnabled(CommandId::CloseAllButThis, a.view, host));
    RunTabCommand(CommandId::CloseAllButThis, a.view, host, nullptr, kNoBrowser);
    EXPECT_EQ(host.closed, QList<CZqView*>{&b.view});

    host.views = {&b.view, &a.view};
    host.closed.clear();
    // In host order b comes before a. The view the command was asked for is closed last.
    RunTabCommand(CommandId::CloseAll, a.view, host, nullptr, kNoBrowser);
    EXPECT_EQ(host.closed, (QList<CZqView*>{&b.view, &a.view}));
}

TEST(TabCommands, PathCommandsNeedAnExistingFileAndUseItsPath)
{
    OpenView a;
    TabsHost host;
    host.views = {&a.view};
    // A view whose document was never opened from a file has no path, so every path command is
    // disabled.
    for (CommandId id : {CommandId::CopyFullPath, CommandId::FileProperties, CommandId::OpenContainingFolder})
        EXPECT_FALSE(IsTabCommandEnabled(id, a.view, host)) << Id(id);

    TempDir dir;
    // The length is given because the literal holds a NUL byte that would otherwise end the data
    // early.
    const QString path = dir.write("sample.bin", QByteArray("MZ\x90\x00", 4));
    ASSERT_TRUE(a.document.OnOpenDocument(path));
    EXPECT_TRUE(IsTabCommandEnabled(CommandId::OpenContainingFolder, a.view, host));
    RunTabCommand(CommandId::CopyFullPath, a.view, host, nullptr, kNoBrowser);
    EXPECT_EQ(QApplication::clipboard()->text(), path);

    QUrl shown;
    RunTabCommand(CommandId::OpenContainingFolder, a.view, host, nullptr, [&shown](const QUrl& url) {
        shown = url;
        return true;
    });
    // The opener function receives the URL of the folder that holds the file, not of the file
    // itself.
    EXPECT_EQ(shown, QUrl::fromLocalFile(dir.path()));
}

// A name that is not UTF-8: the commands act on the very file, the clipboard's text shows the
// name escaped and its URL carries the exact bytes (as a file manager would percent-encode them).
TEST(TabCommands, PathCommandsKeepTheBytesOfANameThatIsNotUtf8)
{
    OpenView a;
    TabsHost host;
    host.views = {&a.view};
    TempDir dir;
    dir.makeFolderByName("d\xfe");
    const QByteArray name = dir.writeByName("d\xfe/s\xff\n.bin", "MZ");
    ASSERT_TRUE(a.document.OnOpenDocument(PathFromBytes(name)));
    EXPECT_TRUE(IsTabCommandEnabled(CommandId::CopyFullPath, a.view, host));

    RunTabCommand(CommandId::CopyFullPath, a.view, host, nullptr, kNoBrowser);
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied);
    // The text escapes the bytes 0xFE, 0xFF and the line feed. The URL below carries the same
    // bytes percent-encoded as %FE, %FF and %0A.
    EXPECT_EQ(copied->text(), dir.path() + QStringLiteral("/d\\xfe/s\\xff\\n.bin"));
    ASSERT_EQ(copied->urls().size(), 1);
    EXPECT_EQ(copied->urls()[0].toEncoded(), "file://" + QFile::encodeName(dir.path()) + "/d%FE/s%FF%0A.bin");

    QUrl shown;
    RunTabCommand(CommandId::OpenContainingFolder, a.view, host, nullptr, [&shown](const QUrl& url) {
        shown = url;
        return true;
    });
    EXPECT_EQ(shown.toEncoded(), "file://" + QFile::encodeName(dir.path()) + "/d%FE");
}
