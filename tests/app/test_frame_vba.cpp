// "Extract VBA Script" from the Navigation pane's menu on an OLE2 document: each module opens
// as a new text document titled after the module and the file, coloured as Basic; a file
// without macros says so in the Output pane.
#include "app/CMainFrame.h"
#include "document/CZqDocument.h"
#include "docview/CZqView.h"
#include "panes/CZqNavigationPane.h"
#include "panes/NavigationModel.h"
#include "panes/PaneIds.h"
#include "tests/formats/VbaProjectBuilder.h"
#include "tests/support/TempDir.h"
#include "textview/CZqTextControl.h"

#include <QAction>
#include <QDockWidget>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace orbvane;

namespace {

QByteArray Bytes(const std::vector<uint8_t>& v) { return QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(v.size())); }

// Opens the file and chooses "Extract VBA Script" in the Navigation pane's menu of its root.
QList<CZqView*> ExtractFromMenu(CMainFrame& frame, const QString& path, int before)
{
    frame.OpenDocument(path);
    auto* navigation = qobject_cast<CZqNavigationPane*>(frame.Pane(PaneNavigation)->widget());
    EXPECT_TRUE(QTest::qWaitFor([&] { return navigation->IsIdle() && navigation->ShowsOle2(); }, 10000));
    navigation->Tree()->setCurrentIndex(navigation->Model()->index(0, 0));
    const QList<QAction*> actions = navigation->ContextActions();
    EXPECT_EQ(actions.size(), 1);
    if (actions.size() != 1)
        return {};
    EXPECT_EQ(actions[0]->text(), "Extract VBA Script");
    frame.UpdateCommandStates();
    EXPECT_TRUE(actions[0]->isEnabled());
    actions[0]->trigger();
    const QList<CZqView*> views = frame.Views();
    return views.mid(before);
}

}  // namespace

TEST(FrameVba, EachModuleOpensAsATextDocumentAndNoMacrosAreReported)
{
    // Module1 carries the format's published "Normal Compression" example.
    const std::vector<uint8_t> normal = {0x01, 0x2F, 0xB0, 0x00, 0x23, 0x61, 0x61, 0x61, 0x62, 0x63, 0x64, 0x65, 0x82,
                                         0x66, 0x00, 0x70, 0x61, 0x67, 0x68, 0x69, 0x6A, 0x01, 0x38, 0x08, 0x61, 0x6B,
                                         0x6C, 0x00, 0x20, 0x6D, 0x6E, 0x6F, 0x70, 0x06, 0x71, 0x02, 0x70, 0x04, 0x00,
                                         0x72, 0x73, 0x74, 0x75, 0x76, 0x10, 0x77, 0x78, 0x79, 0x7A, 0x00, 0x2C};
    const std::string macro = "Attribute VB_Name = \"NewMacros\"\r\nSub AutoOpen()\r\n    Shell \"calc\"\r\nEnd Sub\r\n";
    const std::vector<VbaTestModule> modules = {{"Module1", "Module1", normal, {}},
                                                {"NewMacros", "NewMacros", LiteralVbaContainer(macro), {7, 7}}};
    TempDir d;
    const QString doc = d.write("invoice.doc", Bytes(CompoundFileBuilder().Build(
                                                   {CfbNode::Stream("WordDocument", std::vector<uint8_t>(700, 1)),
                                                    CfbNode::Storage("Macros", {VbaStorage(modules)})})));
    CMainFrame frame;
    frame.resize(1200, 800);
    frame.show();
    const QList<CZqView*> opened = ExtractFromMenu(frame, doc, 0).mid(1);  // after the document itself
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0]->Document()->GetTitle(), "Module1 - invoice.doc");
    EXPECT_EQ(opened[1]->Document()->GetTitle(), "NewMacros - invoice.doc");
    EXPECT_EQ(opened[0]->Document()->Store().GetBytes(0, 1000),
              std::vector<uint8_t>({'#', 'a', 'a', 'a', 'b', 'c', 'd', 'e', 'f', 'a', 'a', 'a', 'a', 'g', 'h', 'i', 'j',
                                    'a', 'a', 'a', 'a', 'a', 'k', 'l', 'a', 'a', 'a', 'm', 'n', 'o', 'p', 'q', 'a', 'a',
                                    'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'r', 's', 't', 'u', 'v', 'w', 'x',
                                    'y', 'z', 'a', 'a', 'a'}));
    const auto source = opened[1]->Document()->Store().GetBytes(0, 1000);
    EXPECT_EQ(std::string(source.begin(), source.end()), macro);
    EXPECT_EQ(opened[1]->GetViewMode(), ViewMode::Text);
    EXPECT_EQ(opened[1]->TextControl()->StyleSet(), StyleSetBasic);
    EXPECT_FALSE(opened[1]->Document()->IsModified());

    const QString plain = d.write("plain.doc", Bytes(CompoundFileBuilder().Build(
                                                   {CfbNode::Stream("WordDocument", std::vector<uint8_t>(700, 1))})));
    const int before = int(frame.Views().size());
    EXPECT_EQ(ExtractFromMenu(frame, plain, before + 1).size(), 0) << "nothing opens";
    EXPECT_TRUE(frame.GetOutputText().contains("plain.doc has no VBA macros.")) << frame.GetOutputText().toStdString();
}
