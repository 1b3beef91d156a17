// Scripts against the whole frame: requests cross to the UI thread while it keeps serving
// events, as it does under the busy overlay.
#include "app/CMainFrame.h"
#include "app/CZqRibbonBar.h"
#include "app/CZqScriptRunner.h"
#include "app/FrameScriptEnvironment.h"
#include "document/CZqDocument.h"
#include "docview/CZqView.h"
#include "scripting/ScriptHost.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/RequireOnCi.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>

using namespace orbvane;

namespace {

// A Python string literal naming a path.
std::string PyQuoted(const QString& path)
{
    std::string out = "'";
    for (char c : path.toStdString()) {
        if (c == '\\' || c == '\'')
            out += '\\';
        out += c;
    }
    return out + "'";
}

class FrameScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame_.resize(900, 600);
        frame_.show();
        env_ = std::make_unique<FrameScriptEnvironment>(frame_);
        host_ = std::make_unique<ScriptHost>(*env_, ScriptHostOptions{QStringLiteral(ORBVANE_DEFAULT_PYTHON_LIBRARY)});
    }
    void TearDown() override
    {
        // The shutdown order the frame must keep: detach, stop, serve events until idle.
        env_->Detach();
        host_->RequestStop();
        EXPECT_TRUE(orbvane::test::WaitUntil([&] { return bool(!host_->Busy()); }, 30000));
        host_.reset();
        env_.reset();
    }
    // Runs a job while the UI thread goes on serving events.
    ScriptOutcome Run(ScriptKind kind, const std::string& text) { return Run(kind, text, env_->ActiveDocument()); }
    ScriptOutcome Run(ScriptKind kind, const std::string& text, ScriptDocId target)
    {
        std::atomic<int> done{-1};
        host_->Submit({kind, text, target}, [&](ScriptOutcome o) { done = int(o); });
        QElapsedTimer waited;
        waited.start();
        while (done < 0 && waited.elapsed() < 60000)
            QTest::qWait(5);
        return done < 0 ? ScriptOutcome::Failed : ScriptOutcome(int(done));
    }
    std::string Output() { return frame_.GetOutputText().toStdString(); }

    CMainFrame frame_;
    std::unique_ptr<FrameScriptEnvironment> env_;
    std::unique_ptr<ScriptHost> host_;
};

}  // namespace

TEST_F(FrameScriptTest, PythonReadsAndEditsTheActiveDocument)
{
    if (!host_->PythonAvailable())
        SKIP_OR_FAIL_ON_CI("no Python runtime");
    TempDir dir;
    CZqDocument* doc = frame_.OpenDocument(dir.write("abc.bin", QByteArray("abcdef")));
    ASSERT_TRUE(doc);
    frame_.ActiveView()->SelectRange(1, 3);
    EXPECT_EQ(Run(ScriptKind::PythonText,
                  "print(getLength(), getDocumentName(), getSelection())\nsetByteAt(0, 0x5A)\n"
                  "print(setBookmark(0, 2, 'x', '#00ff00'))"),
              ScriptOutcome::Finished);
    EXPECT_NE(Output().find("6 abc.bin b'bc'\r\n0\r\n"), std::string::npos) << Output();
    EXPECT_EQ(doc->Store().GetByteAt(0), 'Z');
    ASSERT_EQ(doc->Bookmarks().Count(), 1);
    EXPECT_EQ(doc->Bookmarks().At(0)->BackColor, 0x00FF00u);
    doc->Store().Undo();
    EXPECT_EQ(doc->Store().GetByteAt(0), 'a');
}

TEST_F(FrameScriptTest, PythonMakesAndClosesDocuments)
{
    if (!host_->PythonAvailable())
        SKIP_OR_FAIL_ON_CI("no Python runtime");
    frame_.NewDocument();
    EXPECT_EQ(Run(ScriptKind::PythonText,
                  "newDocument('made')\nsetDocument(b'xyz')\nprint(getDocumentCount(), getDocumentName())\n"
                  "closeDocument(0)\nprint(getDocumentCount())"),
              ScriptOutcome::Finished);
    EXPECT_NE(Output().find("2 made\r\n1\r\n"), std::string::npos) << Output();
    EXPECT_EQ(frame_.Views().size(), 1);
}

TEST_F(FrameScriptTest, ByteReadsSeeEveryChangeWhoeverMakesIt)
{
    if (!host_->PythonAvailable())
        SKIP_OR_FAIL_ON_CI("no Python runtime");
    // Past several read windows, with a known sum.
    QByteArray data(200000, '\0');
    long long sum = 0;
    for (int i = 0; i < data.size(); ++i) {
        data[i] = char(i * 7);
        sum += uint8_t(data[i]);
    }
    TempDir dir;
    CZqDocument* doc = frame_.OpenDocument(dir.write("w.bin", data));
    ASSERT_TRUE(doc);
    EXPECT_EQ(Run(ScriptKind::PythonText,
                  "print(sum(getByteAt(i) for i in range(getLength() - 1, -1, -1)), getByteAt(getLength()))\n"
                  "setByteAt(70000, 0x41)\nprint(getByteAt(70000), getLength())"),
              ScriptOutcome::Finished);
        // 'A' is 65, 'B' 66 and 'x' 120 in ASCII.
    EXPECT_NE(Output().find(std::to_string(sum) + " None\r\n65 200000\r\n"), std::string::npos) << Output();

    // Edits made outside the script are seen by the next read.
    doc->Store().OverwriteByte(70000, 'B');
    doc->Store().InsertBytes(0, reinterpret_cast<const uint8_t*>("xy"), 2);
    EXPECT_EQ(Run(ScriptKind::PythonText, "print(getByteAt(70002), getByteAt(0), getLength())"),
              ScriptOutcome::Finished);
    EXPECT_NE(Output().find("66 120 200002\r\n"), std::string::npos) << Output();

    // A closed document reads as nothing, though its bytes were read a moment ago.
    const ScriptDocId closed = env_->ActiveDocument();
    QPointer<CZqDocument> gone(doc);
    frame_.CloseDocument(doc, false);
    EXPECT_TRUE(orbvane::test::WaitUntil([&] { return bool(!gone); }));
    EXPECT_EQ(Run(ScriptKind::PythonText, "print(getByteAt(0), getLength())", closed), ScriptOutcome::Finished);
    EXPECT_NE(Output().find("None 0\r\n"), std::string::npos) << Output();
}

TEST_F(FrameScriptTest, ShippedPluginsRunOnAPeFile)
{
    if (!host_->PythonAvailable())
        SKIP_OR_FAIL_ON_CI("no Python runtime");
    auto plugin = [](const char* name) { return std::string(ORBVANE_SOURCE_DIR "/plugins/") + name + "/main.py"; };
    QFile peFile(ORBVANE_SOURCE_DIR "/tests/fixtures/formats/hello32.exe");
    ASSERT_TRUE(peFile.open(QIODevice::ReadOnly));
    const QByteArray peBytes = peFile.readAll();
    TempDir dir;
    // The PE file with 4 KiB of random bytes after it, as a packed section would be.
    QByteArray bytes = peBytes;
    uint32_t state = 12345;
    for (int i = 0; i < 4096; ++i) {
        state = state * 1103515245u + 12345u;
        bytes += char(state >> 24);
    }
    CZqDocument* pe = frame_.OpenDocument(dir.write("packed.exe", bytes));
    ASSERT_TRUE(pe);

    // Hashes of the selection, into the output pane.
    frame_.ActiveView()->SelectRange(0, 64);
    EXPECT_EQ(Run(ScriptKind::PythonFile, plugin("Hashes")), ScriptOutcome::Finished);
    const QByteArray sha256 = QCryptographicHash::hash(bytes.left(64), QCryptographicHash::Sha256).toHex();
    EXPECT_NE(Output().find("SHA-256  " + sha256.toStdString() + "\r\n"), std::string::npos) << Output();

    // Entropy bookmarks the random bytes, block-aligned, and nothing else.
    frame_.ActiveView()->SelectRange(0, 0);
    EXPECT_EQ(Run(ScriptKind::PythonFile, plugin("Entropy")), ScriptOutcome::Finished);
    const int64_t randomStart = (peBytes.size() + 255) / 256 * 256;
    ASSERT_EQ(pe->Bookmarks().Count(), 1) << Output();
    EXPECT_EQ(pe->Bookmarks().At(0)->Offset, randomStart);
    EXPECT_EQ(pe->Bookmarks().At(0)->Offset + pe->Bookmarks().At(0)->Length, bytes.size());

    // Strings opens a document of the strings, which becomes the active one.
    EXPECT_EQ(Run(ScriptKind::PythonFile, plugin("Strings")), ScriptOutcome::Finished);
    CZqDocument* strings = frame_.ActiveView()->Document();
    ASSERT_NE(strings, pe);
    EXPECT_EQ(strings->GetTitle(), "Strings of packed.exe");
    const std::vector<uint8_t> text = strings->Store().GetBytes(0, strings->Store().GetLength());
    EXPECT_NE(std::string(text.begin(), text.end()).find("0000004D A !This program cannot be run in DOS mode.$\n"),
              std::string::npos);
    // Its result exists only in memory: closing its tab asks, and recovery keeps it.
    EXPECT_TRUE(strings->IsModified());
    const int views = frame_.Views().size();
    {
        ModalAnswer answer(QMessageBox::Cancel);
        frame_.UpdateCommandStates();
        ASSERT_TRUE(frame_.Action(CommandId::Close) && frame_.Action(CommandId::Close)->isEnabled());
        frame_.Action(CommandId::Close)->trigger();
        EXPECT_EQ(answer.count(), 1);
    }
    EXPECT_EQ(frame_.Views().size(), views) << "the tab closed without asking";
}

TEST_F(FrameScriptTest, JavaScriptLoopsOverTheBytes)
{
    TempDir dir;
    frame_.OpenDocument(dir.write("n.bin", QByteArray("\x01\x02\xFF", 3)));
    const ScriptOutcome outcome = Run(ScriptKind::JavaScriptText,
                                      "var s = 0; for (var i = 0; i < getLength(); i++) s += getByteAt(i); print(s)");
    if (outcome == ScriptOutcome::Unavailable)
        SKIP_OR_FAIL_ON_CI("no JavaScript engine");
    EXPECT_EQ(outcome, ScriptOutcome::Finished);
    EXPECT_NE(Output().find("2\r\n"), std::string::npos) << Output();
}

TEST_F(FrameScriptTest, StopEndsAnEndlessPythonLoopWhileTheUiServes)
{
    if (!host_->PythonAvailable())
        SKIP_OR_FAIL_ON_CI("no Python runtime");
    frame_.NewDocument();
    std::atomic<int> done{-1};
    host_->Submit({ScriptKind::PythonText, "print('looping')\nwhile True:\n    getLength()\n", env_->ActiveDocument()},
                  [&](ScriptOutcome o) { done = int(o); });
    EXPECT_TRUE(orbvane::test::WaitUntil([&] { return bool(Output().find("looping") != std::string::npos); }, 30000));
    host_->RequestStop();
    EXPECT_TRUE(orbvane::test::WaitUntil([&] { return bool(done >= 0); }, 30000));
    EXPECT_EQ(done, int(ScriptOutcome::Stopped));
    EXPECT_NE(Output().find("Script stopped."), std::string::npos) << Output();
    EXPECT_EQ(Output().find("KeyboardInterrupt"), std::string::npos) << Output();
}

TEST_F(FrameScriptTest, DownloadFromAScriptOpensLikeTheRibbonsGet)
{
    if (!host_->PythonAvailable())
        SKIP_OR_FAIL_ON_CI("no Python runtime");
    LocalHttpServer server;
    server.Route("/page.html", LocalHttpServer::Response("200 OK", "<html>from a script</html>", "X-Seen: 1\r\n"));
    // The ribbon's access type stays; the script's address replaces the box's.
    frame_.Ribbon()->ProxyModeBox()->setCurrentIndex(1);
    frame_.Ribbon()->UrlBox()->setEditText(QStringLiteral("http://127.0.0.1:1/not-this"));
    const std::string url = server.Base() + "/page.html";
    // The call returns at once; the document opens when the transfer ends.
    EXPECT_EQ(Run(ScriptKind::PythonText, "download('" + url + "')"), ScriptOutcome::Finished);
    EXPECT_TRUE(orbvane::test::WaitUntil([&] { return (frame_.Views().size()) == (1); }, 30000)) << "frame_.Views().size() == 1";
    CZqDocument* doc = frame_.ActiveView()->Document();
    EXPECT_EQ(doc->GetUrl().toStdString(), url);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_NE(frame_.GetOutputText().indexOf("X-Seen: 1"), -1);

    // Doc(url) waits for its body and binds to the new document.
    EXPECT_EQ(Run(ScriptKind::PythonText, "from app import Doc\nd = Doc('" + url + "')\nprint(len(d.getContent()))"),
              ScriptOutcome::Finished);
    EXPECT_NE(Output().find("26\r\n"), std::string::npos) << Output();
    EXPECT_EQ(frame_.Views().size(), 2);
}

TEST(FrameScriptRunner, OverlayStopButtonEndsAnEndlessScript)
{
    CMainFrame frame;
    frame.resize(900, 600);
    frame.show();
    CZqScriptRunner* runner = frame.Scripts();
    ASSERT_TRUE(runner);
    if (!runner->PythonAvailable())
        SKIP_OR_FAIL_ON_CI("no Python runtime");
    int ended = -1;
    QObject::connect(runner, &CZqScriptRunner::ScriptEnded, [&](int outcome) { ended = outcome; });
    bool overlayShown = false, escapeIgnored = false;
    // Runs inside the overlay's own loop: Escape and a close must not end it, the button must.
    QTimer::singleShot(300, [&] {
        CZqScriptBusyOverlay* overlay = runner->Overlay();
        overlayShown = overlay && overlay->isVisible();
        if (!overlay)
            return;
        QTest::keyClick(overlay, Qt::Key_Escape);
        overlay->close();
        escapeIgnored = overlay->isVisible();
        overlay->StopButton()->click();
    });
    runner->Run({ScriptKind::PythonText, "while True:\n    pass\n", kNoScriptDoc});  // returns when it ends
    EXPECT_TRUE(overlayShown);
    EXPECT_TRUE(escapeIgnored);
    EXPECT_TRUE(orbvane::test::WaitUntil([&] { return (ended) == (int(ScriptOutcome::Stopped)); }, 30000)) << "ended == int(ScriptOutcome::Stopped)";
    EXPECT_FALSE(runner->Busy());
    EXPECT_NE(frame.GetOutputText().indexOf("Script stopped."), -1);
    EXPECT_EQ(frame.GetOutputText().indexOf("KeyboardInterrupt"), -1);
}

TEST(FrameScriptRunner, SessionScriptRunsWithoutOverlayAndRefusesASecondJob)
{
    CMainFrame frame;
    frame.show();
    CZqScriptRunner* runner = frame.Scripts();
    if (!runner->PythonAvailable())
        SKIP_OR_FAIL_ON_CI("no Python runtime");
    int ended = -1;
    QObject::connect(runner, &CZqScriptRunner::ScriptEnded, [&](int outcome) { ended = outcome; });
    // The session script waits for the test to say the second job was tried: no guess at
    // how long either takes.
    TempDir dir;
    const QString flag = dir.file("second-tried");
    runner->Run({ScriptKind::PythonText,
                 "## SESSION SCRIPT\nimport os, time\nwhile not os.path.exists(" + PyQuoted(flag) +
                     "):\n    time.sleep(0.01)\nprint('session')",
                 0});
    EXPECT_TRUE(runner->Busy());  // returned at once
    EXPECT_EQ(runner->Overlay(), nullptr);
    runner->Run({ScriptKind::PythonText, "print('second')", 0});
    dir.write("second-tried", "");
    EXPECT_TRUE(orbvane::test::WaitUntil([&] { return (ended) == (int(ScriptOutcome::Finished)); }, 30000)) << "ended == int(ScriptOutcome::Finished)";
    const QByteArray out = frame.GetOutputText();
    EXPECT_NE(out.indexOf("A script is running already"), -1) << out.constData();
    EXPECT_NE(out.indexOf("session"), -1) << out.constData();
    EXPECT_EQ(out.indexOf("second"), -1) << out.constData();
}

TEST(FrameScriptRunner, ClosingTheFrameDuringASessionScriptStopsIt)
{
    auto frame = std::make_unique<CMainFrame>();
    frame->show();
    if (!frame->Scripts()->PythonAvailable())
        SKIP_OR_FAIL_ON_CI("no Python runtime");
    frame->Scripts()->Run({ScriptKind::PythonText, "## SESSION SCRIPT\nprint('looping')\nwhile True:\n    getLength()\n", 0});
    EXPECT_TRUE(orbvane::test::WaitUntil([&] { return bool(frame->GetOutputText().contains("looping")); }));
    ASSERT_TRUE(frame->Scripts()->Busy());
    // Must return: the script is stopped and its requests served meanwhile. A stop that does
    // not work leaves the host's worker unjoinable, and the test runner's time-out fails it.
    frame.reset();
}
