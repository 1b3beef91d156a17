// The tab commands act on the view they are asked for, through the host that holds the tabs.
#include "app/TabCommands.h"
#include "docview/CZqView.h"
#include "docview/ViewHost.h"
#include "document/CZqDocument.h"
#include "tests/support/TempDir.h"
#include "textview/ScintillaByteStore.h"

#include <QApplication>
#include <QClipboard>
#include <gtest/gtest.h>

using namespace orbvane;

namespace {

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

struct OpenView {
    CZqDocument document{CreateScintillaByteStore()};
    CZqView view{document};
};

const auto kNoBrowser = [](const QUrl&) { return false; };

}  // namespace

TEST(TabCommands, CloseCommandsFollowTheTabCountAndCloseOthersBeforeThisOne)
{
    OpenView a, b;
    TabsHost host;
    host.views = {&a.view};
    EXPECT_TRUE(IsTabCommandEnabled(CommandId::CloseTab, a.view, host));
    EXPECT_FALSE(IsTabCommandEnabled(CommandId::CloseAllButThis, a.view, host));
    EXPECT_FALSE(IsTabCommandEnabled(CommandId::CloseAll, a.view, host));

    host.views = {&b.view, &a.view};
    EXPECT_TRUE(IsTabCommandEnabled(CommandId::CloseAllButThis, a.view, host));
    RunTabCommand(CommandId::CloseAllButThis, a.view, host, nullptr, kNoBrowser);
    EXPECT_EQ(host.closed, QList<CZqView*>{&b.view});

    host.views = {&b.view, &a.view};
    host.closed.clear();
    RunTabCommand(CommandId::CloseAll, a.view, host, nullptr, kNoBrowser);
    EXPECT_EQ(host.closed, (QList<CZqView*>{&b.view, &a.view}));
}

TEST(TabCommands, PathCommandsNeedAnExistingFileAndUseItsPath)
{
    OpenView a;
    TabsHost host;
    host.views = {&a.view};
    for (CommandId id : {CommandId::CopyFullPath, CommandId::FileProperties, CommandId::OpenContainingFolder})
        EXPECT_FALSE(IsTabCommandEnabled(id, a.view, host)) << Id(id);

    TempDir dir;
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
    EXPECT_EQ(shown, QUrl::fromLocalFile(dir.path()));
}
