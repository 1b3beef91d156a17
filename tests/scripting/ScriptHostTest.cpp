/*
 * Tests the script host and its helpers: first pure rules on sources and paths, then jobs run by
 * the fixture's host_ on env_, and last the plugin folder listing. Host tests note the length of
 * env_.OutputText() before a run and compare only the text after it, because one environment
 * collects the output of every job. Asynchronous jobs go in through Submit with a callback that
 * stores the outcome in an atomic int; the int stays -1 until the job ends, and PollUntil waits on
 * it. RunAndWait and Python block until their job ends. Jobs are stopped by RequestStop or by
 * destroying the host.
 */
#include "ScriptTestSupport.h"

#include "document/CZqDocument.h"
#include "document/PathBytes.h"
#include "scripting/PcrCipher.h"
#include "scripting/PluginFolder.h"
#include "tests/support/PollUntil.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <thread>

using namespace orbvane;

namespace {

// Returns the process's working folder, or an empty string when getcwd fails.
std::string CurrentFolder()
{
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

// ASSERT_TRUE in a void helper ends only the helper on failure, not the test that called it.
void WriteFile(const QString& path, const std::string& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.data(), qint64(text.size()));
}

}  // namespace

TEST(ScriptHostRules, SessionScriptNeedsTheMarkerAtTheStartAndMoreAfterIt)
{
    struct Case {
        ScriptKind kind;
        const char* source;
        bool session;
    } cases[] = {
        {ScriptKind::PythonText, "## SESSION SCRIPT", false},
        {ScriptKind::PythonText, "## SESSION SCRIPT\nprint(1)", true},
        {ScriptKind::JavaScriptText, "## SESSION SCRIPTx", true},
        {ScriptKind::PythonText, " ## SESSION SCRIPT\nprint(1)", false},
        {ScriptKind::PythonText, "## session script\nprint(1)", false},
        // A file job's source is its path, which never counts, whatever the file holds.
        {ScriptKind::PythonFile, "## SESSION SCRIPT/x.py", false},
        {ScriptKind::JavaScriptFile, "## SESSION SCRIPT/x.js", false},
    };
    // The marker must stand at the very start, in capitals, with at least one more character after
    // it. For a file job the source is a path, which never qualifies.
    for (const Case& c : cases)
        EXPECT_EQ(IsSessionScript({c.kind, c.source, kNoScriptDoc}), c.session) << c.source;
}

TEST(ScriptHostRules, LoneLineFeedsGetCarriageReturns)
{
    // Only a line feed with no CR before it gains one: "\r\r\n\n" keeps its existing CR LF and
    // gets a CR before the last LF.
    const std::pair<std::string, std::string> cases[] = {
        {"a\nb", "a\r\nb"},   {"a\r\nb", "a\r\nb"}, {"\n", "\r\n"},
        {"\n\n", "\r\n\r\n"}, {"\r\r\n\n", "\r\r\n\r\n"}, {"plain", "plain"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(WithCarriageReturns(in), out);
}

TEST(ScriptHostRules, ScriptFolderAndEncryptedPaths)
{
    // The folder is everything before the last slash. A file in the root gives "/", and a bare
    // name gives "".
    EXPECT_EQ(ScriptFolder("/a/b/c.py"), "/a/b");
    EXPECT_EQ(ScriptFolder("/c.py"), "/");
    EXPECT_EQ(ScriptFolder("c.py"), "");

    // Worked example: "/p/x.pcrx" gives ".pcrx" from its last dot, and its first four characters
    // ".pcr" match. "/p/a.b/x" gives ".b/x", which does not match. Case is ignored.
    const std::pair<const char*, bool> cases[] = {
        {"/p/x.pcr", true},   {"/p/x.PCR", true},  {"/p/x.py", false},
        // The four characters from the last dot of the whole path decide, folders included.
        {"/p/d.pcr/x", true}, {"/p/a.b/x", false}, {"/p/x.pcrx", true}, {"/p/x.pc", false},
        {"x", false},
    };
    for (const auto& [path, encrypted] : cases)
        EXPECT_EQ(IsEncryptedScriptPath(path), encrypted) << path;
}

TEST(ScriptHostRules, PythonSourceJoinsCrLfContinuations)
{
    // Worked example: in "a = 1 + \\\r\n2\r\n" the backslash, CR and LF each become a space, as
    // does the CR after 2, leaving only the final LF. A lone CR becomes a space, and a NUL ends
    // the source.
    const std::pair<std::string, std::string> cases[] = {
        {"a = 1 + \\\r\n2\r\n", "a = 1 +    2 \n"},
        {"x\ry", "x y"},
        {"a\\\nb", "a\\\nb"},  // a bare LF continuation is Python's own business
        {std::string("a\0b", 3), "a"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(PythonBridge::PrepareSource(in), out);
}

using ScriptHostTest = ScriptFixture;

TEST_F(ScriptHostTest, MissingPythonRuntimeIsReportedNotRun)
{
    // A separate host cannot change the process-wide runtime once loaded; this checks the
    // host's answer when Python is missing only where it is missing here.
    if (NeedPython())
        GTEST_SKIP() << "the runtime is present; orbvane-cli's tests cover a missing one";
    // Reached only where the runtime is absent: the job reports Unavailable and says that Python
    // is not available instead of running.
    ScriptOutcome outcome;
    const std::string out = PythonOutput("print(1)", kNoScriptDoc, &outcome);
    EXPECT_EQ(outcome, ScriptOutcome::Unavailable);
    EXPECT_NE(out.find("Python is not available"), std::string::npos);
}

TEST_F(ScriptHostTest, FileJobRunsInItsFolderAndRestoresTheFolderAfterAFailure)
{
    REQUIRE_PYTHON();
    QTemporaryDir dir;
    const QString script = dir.filePath("fails.py");
    WriteFile(script, "import os\nprint(os.getcwd())\nraise ValueError('on purpose')\n");
    const std::string before = CurrentFolder();
    const size_t mark = env_.OutputText().size();
    EXPECT_EQ(host_->RunAndWait({ScriptKind::PythonFile, script.toStdString(), kNoScriptDoc}), ScriptOutcome::Failed);
    const std::string out = env_.OutputText().substr(mark);
    // The script printed os.getcwd(), which gives a path with links resolved, so the folder is
    // searched for in canonical form.
    EXPECT_NE(out.find(QDir(dir.path()).canonicalPath().toStdString()), std::string::npos) << out;
    EXPECT_NE(out.find("ValueError: on purpose"), std::string::npos) << out;
    // The working folder is back to what it was despite the error.
    EXPECT_EQ(CurrentFolder(), before);
}

TEST_F(ScriptHostTest, FileJobImportsModulesBesideIt)
{
    REQUIRE_PYTHON();
    QTemporaryDir dir;
    // helper_beside exists only beside main.py, so the import shows that the script's folder is on
    // the module path for the job.
    WriteFile(dir.filePath("helper_beside.py"), "VALUE = 42\n");
    WriteFile(dir.filePath("main.py"), "import helper_beside\nprint(helper_beside.VALUE)\n");
    const size_t mark = env_.OutputText().size();
    EXPECT_EQ(host_->RunAndWait({ScriptKind::PythonFile, dir.filePath("main.py").toStdString(), kNoScriptDoc}),
              ScriptOutcome::Finished);
    EXPECT_EQ(env_.OutputText().substr(mark), "42\r\n");
}

TEST_F(ScriptHostTest, EncryptedFileJobsRunLikeTheScriptsTheyWereMadeFrom)
{
    REQUIRE_PYTHON();
    QTemporaryDir dir;
    // With three bytes in the document, getLength prints 3.
    const ScriptDocId doc = env_.AddBytes({1, 2, 3}, "three");
    const std::string plain = "import os\nprint(os.path.basename(os.getcwd()), getLength())\n";
    // Enciphers a copy of the text with the given pass phrase, the way a sealed plugin file is
    // made.
    auto sealed = [](std::string text, const std::string& passPhrase) {
        ApplyPcrCipher(text, passPhrase);
        return text;
    };
    // A host given its own pass phrase, as the program gives it the user's setting.
    ScriptHostOptions mine{QStringLiteral(ORBVANE_DEFAULT_PYTHON_LIBRARY)};
    mine.pluginPassPhrase = "my own pass phrase";
    ScriptHost ownHost(env_, mine);

    const QString folder = QDir(dir.path()).canonicalPath();
    // The last part of the folder path, which is what os.path.basename(os.getcwd()) prints.
    const std::string runsIn = folder.section('/', -1).toStdString();
    struct Case {
        const char* file;
        std::string bytes;
        ScriptHost* host;
        ScriptOutcome outcome;
        std::string output;  // exact, or a part of it when partial
        bool partial;
    } cases[] = {
        {"main.py", plain, host_.get(), ScriptOutcome::Finished, runsIn + " 3\r\n", false},
        {"main.pcr", sealed(plain, kDefaultPluginPassPhrase), host_.get(), ScriptOutcome::Finished, runsIn + " 3\r\n", false},
        {"upper.PCR", sealed(plain, kDefaultPluginPassPhrase), host_.get(), ScriptOutcome::Finished, runsIn + " 3\r\n", false},
        {"own.pcr", sealed(plain, "my own pass phrase"), &ownHost, ScriptOutcome::Finished, runsIn + " 3\r\n", false},
        {"empty.pcr", "", host_.get(), ScriptOutcome::Finished, "", false},
        // Another pass phrase decrypts to garbage, which is run and fails as Python's own error.
        {"other.pcr", sealed(plain, "my own pass phrase"), host_.get(), ScriptOutcome::Failed, "Error", true},
        {"plain.pcr", plain, host_.get(), ScriptOutcome::Failed, "Error", true},
    };
    // Each file is written, run on the three-byte document, and its new output compared exactly,
    // or searched for when the case is partial. A .pcr suffix matches in any case. own.pcr runs
    // correctly only on the host holding its pass phrase. An empty .pcr runs as an empty script.
    // plain.pcr holds plain text, which the host still deciphers, so the run fails.
    for (const Case& c : cases) {
        WriteFile(dir.filePath(c.file), c.bytes);
        const size_t mark = env_.OutputText().size();
        EXPECT_EQ(c.host->RunAndWait({ScriptKind::PythonFile, dir.filePath(c.file).toStdString(), doc}), c.outcome)
            << c.file;
        const std::string out = env_.OutputText().substr(mark);
        if (c.partial)
            EXPECT_NE(out.find(c.output), std::string::npos) << c.file << ": " << out;
        else
            EXPECT_EQ(out, c.output) << c.file;
    }
}

TEST_F(ScriptHostTest, MissingScriptFileRunsAsEmpty)
{
    // A file that cannot be read runs as an empty script and finishes.
    REQUIRE_PYTHON();
    EXPECT_EQ(host_->RunAndWait({ScriptKind::PythonFile, "/nonexistent/folder/x.py", kNoScriptDoc}),
              ScriptOutcome::Finished);
}

TEST_F(ScriptHostTest, StopEndsAnEndlessLoopAndKeepsEarlierEdits)
{
    REQUIRE_PYTHON();
    const ScriptDocId doc = env_.AddBytes({1, 2, 3, 4}, "four");
    std::atomic<int> done{-1};
    // Once byte 0 reads 0x41, the script is past its edit, so the stop lands in the loop.
    host_->Submit({ScriptKind::PythonText, "setByteAt(0, 0x41)\nwhile True:\n    pass\n", doc},
                  [&](ScriptOutcome o) { done = int(o); });
    // Wait until the script is inside its loop: its edit has landed.
    test::PollUntil([&] { return !(Bytes(doc)[0] != 0x41); });
    ASSERT_EQ(Bytes(doc)[0], 0x41);
    host_->RequestStop();
    test::PollUntil([&] { return !(done < 0); });
    ASSERT_EQ(done, int(ScriptOutcome::Stopped));
    // The stop is said plainly, without the interrupt's traceback.
    EXPECT_NE(env_.OutputText().find("Script stopped.\r\n"), std::string::npos) << env_.OutputText();
    EXPECT_EQ(env_.OutputText().find("KeyboardInterrupt"), std::string::npos) << env_.OutputText();
    // The edit made before the stop stays, and so does its undo step.
    EXPECT_EQ(Bytes(doc), (std::vector<uint8_t>{0x41, 2, 3, 4}));
    EXPECT_TRUE(env_.Find(doc)->Store().CanUndo());

    // The host goes on with the next job, which the stop did not touch.
    EXPECT_EQ(Python("print('after')", doc), ScriptOutcome::Finished);
}

TEST_F(ScriptHostTest, StopWhileIdleDoesNotReachTheNextJob)
{
    REQUIRE_PYTHON();
    // A stop requested while nothing runs is not held for later: the next job sleeps briefly and
    // still finishes.
    host_->RequestStop();
    EXPECT_EQ(Python("import time\ntime.sleep(0.05)\nprint('ok')", kNoScriptDoc), ScriptOutcome::Finished);
}

TEST_F(ScriptHostTest, JobsRunOneAtATimeInOrder)
{
    REQUIRE_PYTHON();
    for (int i = 0; i < 3; ++i)
        host_->Submit({ScriptKind::PythonText, "write('" + std::to_string(i) + "')", kNoScriptDoc});
    EXPECT_EQ(Python("write('end')", kNoScriptDoc), ScriptOutcome::Finished);
    EXPECT_NE(env_.OutputText().find("012end"), std::string::npos) << env_.OutputText();
}

TEST_F(ScriptHostTest, DestroyingTheHostStopsARunningScript)
{
    REQUIRE_PYTHON();
    std::atomic<int> done{-1};
    host_->Submit({ScriptKind::PythonText, "print('looping')\nwhile True:\n    pass\n", kNoScriptDoc},
                  [&](ScriptOutcome o) { done = int(o); });
    ASSERT_TRUE(test::PollUntil([&] { return env_.OutputText().find("looping") != std::string::npos; }));
    // reset returns only after the running job has ended, and by then its callback has recorded
    // Stopped.
    host_.reset();  // must return: the loop is interrupted
    EXPECT_EQ(done, int(ScriptOutcome::Stopped));
}

TEST_F(ScriptHostTest, AThreadTheScriptLeftRunningIsWaitedForAndAStopEndsTheWait)
{
    REQUIRE_PYTHON();
    // A thread that outlives its script's last line still reaches the job's output.
    ScriptOutcome outcome;
    // The script's own lines end at once, but the job's outcome waits for the thread, whose "late"
    // is the whole output.
    std::string out = PythonOutput("import threading, time\n"
                                   "threading.Thread(target=lambda: (time.sleep(0.3), print('late'))).start()\n",
                                   kNoScriptDoc, &outcome);
    EXPECT_EQ(outcome, ScriptOutcome::Finished);
    EXPECT_EQ(out, "late\r\n");

    // One that never ends holds the job until a stop, which ends both.
    std::atomic<int> done{-1};
    host_->Submit({ScriptKind::PythonText,
                   "import threading, time\n"
                   "def spin():\n    while True:\n        time.sleep(0.01)\n"
                   "threading.Thread(target=spin).start()\nprint('started')\n",
                   kNoScriptDoc},
                  [&](ScriptOutcome o) { done = int(o); });
    ASSERT_TRUE(test::PollUntil([&] { return env_.OutputText().find("started") != std::string::npos; }));
    // The script's last line has printed, yet the job is not done while its thread still runs.
    EXPECT_EQ(done, -1) << "the job ended while its thread still ran";
    host_->RequestStop();
    ASSERT_TRUE(test::PollUntil([&] { return !(done < 0); }));
    EXPECT_EQ(done, int(ScriptOutcome::Stopped));
    // After the stop, the host takes the next job.
    EXPECT_EQ(Python("print('next')", kNoScriptDoc), ScriptOutcome::Finished);
}

TEST_F(ScriptHostTest, AThreadPastItsJobGetsAnExceptionNotTheNextJob)
{
    REQUIRE_PYTHON();
    // The daemon sleeps through the cut-off, survives it, and then calls in. Its answer can
    // only leave through a file: its interpreter no longer reaches the program.
    QTemporaryDir dir;
    const std::string report = dir.filePath("report.txt").toStdString();
    const ScriptDocId doc = env_.AddBytes({1, 2, 3}, "three");
    ScriptOutcome outcome;
    // The daemon sleeps 3.5 s, ignoring a SystemExit if one arrives, then calls getLength and
    // writes the answer or the RuntimeError to a file. The job finishes without it and says the
    // thread can no longer reach the program.
    const std::string out = PythonOutput("import threading, time\n"
                                         "def late():\n"
                                         "    try:\n        time.sleep(3.5)\n    except SystemExit:\n        pass\n"
                                         "    try:\n        answer = repr(getLength())\n"
                                         "    except RuntimeError as e:\n        answer = 'RuntimeError: ' + str(e)\n"
                                         "    open(" + std::string("'") + report + "', 'w').write(answer)\n"
                                         "threading.Thread(target=late, daemon=True).start()\n",
                                         doc, &outcome);
    EXPECT_EQ(outcome, ScriptOutcome::Finished);
    EXPECT_NE(out.find("no longer reach the program"), std::string::npos) << out;
    // The next job runs meanwhile; the old thread's call must not land in it.
    host_->Submit({ScriptKind::PythonText, "import time\ntime.sleep(2)\n", env_.AddBytes({9}, "one")});
    ASSERT_TRUE(test::PollUntil([&] { return QFile::exists(QString::fromStdString(report)); }));
    std::string answer;
    // The file can exist before its text is written, so reading repeats until text comes back.
    ASSERT_TRUE(test::PollUntil([&] {
        QFile file(QString::fromStdString(report));
        answer = file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
        return !answer.empty();
    }));
    // The late call raised an error instead of answering from the newer job's document.
    EXPECT_EQ(answer, "RuntimeError: the script this thread belongs to has ended");
}

TEST_F(ScriptHostTest, EditorScriptsDoNotImportFromTheStartFolder)
{
    REQUIRE_PYTHON();
    // An analyst starts the program from a sample folder holding a hashlib.py.
    QTemporaryDir samples;
    WriteFile(samples.filePath("hashlib.py"), "print('shadowed')\n");
    const std::string before = CurrentFolder();
    // The sample folder with its hashlib.py becomes the working folder for this run only.
    ASSERT_EQ(chdir(samples.path().toLocal8Bit().constData()), 0);
    ScriptOutcome outcome;
    // SHA-1 of the empty string, as published in RFC 3174's test vectors.
    const std::string out =
        PythonOutput("import hashlib\nprint(hashlib.sha1(b'').hexdigest())\n", kNoScriptDoc, &outcome);
    // Restored before any EXPECT, so a failing check cannot leave the process in the temporary
    // folder.
    ASSERT_EQ(chdir(before.c_str()), 0);
    EXPECT_EQ(outcome, ScriptOutcome::Finished);
    // The standard digest shows the standard hashlib loaded; the sample's module would have
    // printed "shadowed".
    EXPECT_EQ(out, "da39a3ee5e6b4b0d3255bfef95601890afd80709\r\n");
}

TEST(PluginFolder, NamesScriptsAndLimit)
{
    // Names with a leading dot, "a.b", "x." and the empty name are not listed; "Strings", "Ab.c",
    // "ab.." and "Z" are.
    const std::pair<const char*, bool> names[] = {
        {"Strings", true}, {"Ab.c", true},   {"ab..", true}, {".hidden", false}, {"..", false},
        {".", false},      {"a.b", false},   {"x.", false},  {"Z", true},        {"", false},
    };
    for (const auto& [name, listed] : names)
        EXPECT_EQ(IsPluginFolderName(QString::fromUtf8(name)), listed) << name;

    TempDir dir;
    // Zero padding to four digits makes name order match number order.
    for (int i = 0; i < kMaxPlugins + 5; ++i)
        QDir().mkpath(dir.file(QStringLiteral("p%1").arg(i, 4, 10, QLatin1Char('0'))));
    dir.write("p-file", "a file is not a plugin");
    const QStringList plugins = ListPlugins(dir.path());
    // From kMaxPlugins + 5 folders and one plain file, exactly kMaxPlugins folders are listed,
    // p0000 through p0999 in order, and the file is skipped.
    ASSERT_EQ(plugins.size(), kMaxPlugins);
    EXPECT_EQ(plugins.front(), QStringLiteral("p0000"));
    EXPECT_EQ(plugins.back(), QStringLiteral("p0999"));
    // A folder that does not exist gives an empty list.
    EXPECT_TRUE(ListPlugins(dir.file("missing")).isEmpty());

    dir.write("p0001/main.pcr", "");
    // With only main.pcr present it is chosen. Once main.py exists, main.py wins. A plugin with
    // neither file still gets its main.pcr path.
    EXPECT_EQ(PluginScriptPath(dir.path(), "p0001"), dir.file("p0001/main.pcr"));
    dir.write("p0001/main.py", "");
    EXPECT_EQ(PluginScriptPath(dir.path(), "p0001"), dir.file("p0001/main.py"));
    EXPECT_EQ(PluginScriptPath(dir.path(), "p0002"), dir.file("p0002/main.pcr"));

    // A plugin folder whose name is not UTF-8 is listed as itself and its main.py found.
    TempDir odd;
    // The folder name holds the raw byte 0xFF. PathToBytes on the listed name must give those
    // bytes back unchanged, and the script path must join them with main.py.
    const QByteArray plugin = odd.makeFolderByName("pl\xff");
    odd.writeByName("pl\xff/main.py", "");
    const QStringList found = ListPlugins(odd.path());
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(PathToBytes(found[0]), QByteArray("pl\xff"));
    EXPECT_EQ(PathToBytes(PluginScriptPath(odd.path(), found[0])), plugin + "/main.py");
}
