/*
 * Tests the functions a Python script can call on documents, through the host and headless
 * environment that ScriptFixture provides. Each test starts from the fifteen-byte document that
 * SetUp adds. PythonOutput runs a script and returns what it wrote, Python returns only the
 * outcome, and Bytes reads the document back afterwards. Expected output ends each line with CR
 * LF. Besides the printed text, the tests check the state a script leaves behind: bookmarks, undo
 * steps, open documents and files on disk.
 */
#include "ScriptTestSupport.h"

#include "document/CZqDocument.h"
#include "document/PathBytes.h"
#include "tests/support/TempDir.h"

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orbvane;

namespace {

// Starts with 0x00 so that a zero byte is told apart from "nothing"; 15 bytes long.
const std::vector<uint8_t> kFifteen = {0x00, 0x41, 0x42, 0x43, 0xFF, 0x80, 0x7F, 0x10,
                                       0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x0A};

// Fixture in which every test gets one open document holding kFifteen, named fifteen.bin; doc_
// identifies it for the script calls.
class PythonBridgeTest : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        doc_ = env_.AddBytes(kFifteen, "fifteen.bin");
    }
    // What a script prints for an expression, on the test document.
    std::string Eval(const std::string& expression)
    {
        // The expression is wrapped in print(repr(...)), so a bytes value shows as b'...', a
        // missing value as None and an int as digits, each followed by CR LF.
        return PythonOutput("print(repr(" + expression + "))", doc_);
    }
    // Stays kNoScriptDoc until SetUp replaces it with the id of the added document.
    ScriptDocId doc_ = kNoScriptDoc;
};

}  // namespace

TEST_F(PythonBridgeTest, GetByteAtAndGetLength)
{
    REQUIRE_PYTHON();
    // Offsets 0 to 14 lie inside the document. Offsets 15, -1 and 1 << 40 fall outside and give
    // None rather than raising, and getLength reports 15.
    const std::pair<const char*, const char*> cases[] = {
        // ints 0-255, as bytes indexing gives in Python 3; line feed is 10.
        {"getByteAt(0)", "0\r\n"},      {"getByteAt(4)", "255\r\n"},
        {"getByteAt(14)", "10\r\n"},    {"getByteAt(15)", "None\r\n"},
        {"getByteAt(-1)", "None\r\n"},     {"getByteAt(1 << 40)", "None\r\n"},
        {"getLength()", "15\r\n"},
    };
    for (const auto& [expression, shown] : cases)
        EXPECT_EQ(Eval(expression), shown) << expression;
    // Without a document every reader gives its neutral answer.
    EXPECT_EQ(PythonOutput("print(getByteAt(0), getLength())", kNoScriptDoc), "None 0\r\n");
}

TEST_F(PythonBridgeTest, WrongArgumentTypesRaiseInTheScript)
{
    REQUIRE_PYTHON();
    // Each call has a wrong argument type or too few arguments, and every one must fail the run
    // with a TypeError in its output.
    for (const char* call : {"getByteAt('x')", "getByteAt()", "setByteAt(1)", "gotoBookmark(None)",
                             "activateDocumentAt('a')"}) {
        ScriptOutcome outcome;
        const std::string out = PythonOutput(call, doc_, &outcome);
        EXPECT_EQ(outcome, ScriptOutcome::Failed) << call;
        EXPECT_NE(out.find("TypeError"), std::string::npos) << call << ": " << out;
    }
    // None of the failed calls may have written to the document.
    EXPECT_EQ(Bytes(doc_), kFifteen);
}

TEST_F(PythonBridgeTest, SetByteAtWritesOneByteAsOneUndoStep)
{
    REQUIRE_PYTHON();
    // The first write of a job changes that byte only; the rest of the document stays.
    EXPECT_EQ(Python("setByteAt(1, 0x161)\nsetByteAt(15, 1)\nsetByteAt(-1, 1)", doc_), ScriptOutcome::Finished);
    // 0x161 is stored as its low byte, 0x61. setByteAt at 15 and at -1 falls outside the fifteen
    // bytes and changes nothing, yet the run still finishes.
    std::vector<uint8_t> expected = kFifteen;
    expected[1] = 0x61;
    EXPECT_EQ(Bytes(doc_), expected);
    IByteStore& store = env_.Find(doc_)->Store();
    // One Undo must bring back kFifteen and clear the modified flag, so the one write that landed
    // was exactly one undo step.
    ASSERT_TRUE(store.CanUndo());
    store.Undo();
    EXPECT_EQ(Bytes(doc_), kFifteen);
    EXPECT_TRUE(env_.Find(doc_)->IsModified() == false);
}

TEST_F(PythonBridgeTest, SetBookmarkColoursAndRanges)
{
    REQUIRE_PYTHON();
    // result is what the script prints: the new bookmark's index, or -1 when no bookmark is made.
    struct Case {
        const char* call;
        const char* result;
        uint32_t colour;  // red in the low byte; unused when the result is -1
    } cases[] = {
        {"setBookmark(0, 4, 'red one', '#ff0000')", "0", 0x0000FF},
        {"setBookmark(4, 2, 'default')", "1", 0x9D4215},
        {"setBookmark(8, 2, 'odd', 'red')", "2", 0x000000},
        {"setBookmark(12, 3)", "3", 0x9D4215},
        {"setBookmark(10, 10, 'past the end')", "-1", 0},
        {"setBookmark(1)", "-1", 0},
    };
    // The count is read before each call, so a refused call is checked to add nothing and an
    // accepted one to add exactly one. Offset 10 with length 10 would end at 20, past the fifteen
    // bytes, and setBookmark(1) has no length; both give -1.
    for (const Case& c : cases) {
        const int before = env_.Find(doc_)->Bookmarks().Count();
        EXPECT_EQ(PythonOutput(std::string("print(") + c.call + ")", doc_), std::string(c.result) + "\r\n") << c.call;
        const BookmarkList& marks = env_.Find(doc_)->Bookmarks();
        if (std::string(c.result) == "-1") {
            EXPECT_EQ(marks.Count(), before) << c.call;
        } else {
            ASSERT_EQ(marks.Count(), before + 1) << c.call;
            // The printed index is the bookmark's position in the list. '#ff0000' lands as
            // 0x0000FF, the name 'red' as 0x000000, and a call without a colour gets 0x9D4215.
            EXPECT_EQ(marks.At(std::stoi(c.result))->BackColor, c.colour) << c.call;
        }
    }
    // The first bookmark keeps the name it was given.
    EXPECT_EQ(env_.Find(doc_)->Bookmarks().At(0)->Name, QStringLiteral("red one"));
    // Without a document, setBookmark refuses with -1.
    EXPECT_EQ(PythonOutput("print(setBookmark(0, 1))", kNoScriptDoc), "-1\r\n");
}

TEST_F(PythonBridgeTest, PrintAndWriteReachTheOutput)
{
    REQUIRE_PYTHON();
    // write joins its arguments with no separator. It shows an int as digits and a bytes value as
    // its characters, and it calls a callable for its result. Text written to sys.stderr reaches
    // the same output.
    const std::pair<const char*, const char*> cases[] = {
        {"print('a')", "a\r\n"},
        {"write('x', 1, b'\\x41', lambda: 'called')", "x1Acalled"},
        {"print('two\\nlines')", "two\r\nlines\r\n"},
        {"print('flushed', flush=True)", "flushed\r\n"},
        {"import sys\nsys.stderr.write('err\\n')", "err\r\n"},
    };
    for (const auto& [script, shown] : cases)
        EXPECT_EQ(PythonOutput(script, doc_), shown) << script;
}

TEST_F(PythonBridgeTest, WindowsLineEndingsAndContinuations)
{
    REQUIRE_PYTHON();
    // Lines end in CR LF, and the first line continues with a backslash before its CR LF; the run
    // must join them, so x is 3 and the branch prints.
    EXPECT_EQ(PythonOutput("x = 1 + \\\r\n    2\r\nif x == 3:\r\n    print('joined')\r\n", doc_), "joined\r\n");
}

TEST_F(PythonBridgeTest, OpenFileInTabOnlyThroughTheModule)
{
    REQUIRE_PYTHON();
    QTemporaryDir dir;
    const QString path = dir.filePath("other.bin");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("abc");
    }
    ScriptOutcome outcome;
    // openFileInTab is not a global of the script, so the call fails with NameError and no second
    // document opens.
    std::string out = PythonOutput("openFileInTab('" + path.toStdString() + "', '')", doc_, &outcome);
    EXPECT_EQ(outcome, ScriptOutcome::Failed);
    EXPECT_NE(out.find("NameError"), std::string::npos) << out;
    EXPECT_EQ(env_.Documents().size(), 1u);

    // Through the internal module the same call opens the file, raising the count to 2, while
    // getDocumentName still names the document the script started on.
    out = PythonOutput("import internal\ninternal.openFileInTab('" + path.toStdString() +
                           "', '')\nprint(getDocumentCount(), getDocumentName())",
                       doc_, &outcome);
    EXPECT_EQ(outcome, ScriptOutcome::Finished) << out;
    // The current document stays the one the script started on.
    EXPECT_EQ(out, "2 fifteen.bin\r\n");
}

TEST_F(PythonBridgeTest, GetSelection)
{
    REQUIRE_PYTHON();
    // With no selection, getSelection writes an error line and then returns None.
    EXPECT_EQ(Eval("getSelection()"), "Error: getSelection: there is no current document or selection.\r\nNone\r\n");
    env_.SetSelection(doc_, 1, 3);
    EXPECT_EQ(Eval("(getSelection(), getSelectionOffset(), getSelectionLength())"), "(b'ABC', 1, 3)\r\n");
    env_.SetSelection(doc_, 13, 5);  // clipped at the end
    // Offset 13 with length 5 would reach byte 18, but only bytes 13 and 14 exist, so two bytes
    // come back.
    EXPECT_EQ(Eval("getSelection()"), "b'p\\n'\r\n");
}

TEST_F(PythonBridgeTest, ErrorLinesWithoutADocument)
{
    REQUIRE_PYTHON();
    // With no document, each call writes an "Error:" line naming itself. getDocument also returns
    // None; setDocument is not printed, so its error line is the whole output.
    EXPECT_EQ(PythonOutput("print(getDocument())", kNoScriptDoc), "Error: getDocument: there is no current document.\r\nNone\r\n");
    EXPECT_EQ(PythonOutput("setDocument(b'x')", kNoScriptDoc), "Error: setDocument: there is no current document, or no content was given.\r\n");
    ScriptOutcome outcome;
    const std::string out = PythonOutput("closeDocument()", kNoScriptDoc, &outcome);
    // rfind with position 0 returns 0 only when the output starts with that line. Unlike the calls
    // above, closeDocument also fails the run.
    EXPECT_EQ(out.rfind("Error: closeDocument: there is no current document.\r\n", 0), 0u) << out;
    EXPECT_EQ(outcome, ScriptOutcome::Failed);
}

TEST_F(PythonBridgeTest, DocumentContentAndReplacement)
{
    REQUIRE_PYTHON();
    EXPECT_EQ(Eval("getDocument() == bytes(" + std::string("[0x00,0x41,0x42,0x43,0xFF,0x80,0x7F,0x10,0x20,0x30,"
                                                            "0x40,0x50,0x60,0x70,0x0A])")),
              "True\r\n");
    // setDocument replaces the whole content, and one Undo below restores all fifteen bytes, so
    // the replacement is a single undo step.
    EXPECT_EQ(Python("setDocument(b'new')", doc_), ScriptOutcome::Finished);
    EXPECT_EQ(Bytes(doc_), (std::vector<uint8_t>{'n', 'e', 'w'}));
    env_.Find(doc_)->Store().Undo();
    EXPECT_EQ(Bytes(doc_), kFifteen);
}

TEST_F(PythonBridgeTest, ADocumentTheScriptMadeAndFilledIsModified)
{
    REQUIRE_PYTHON();
    // How the Strings plugin writes its result: nothing on disk holds it.
    EXPECT_EQ(Python("newDocument('made', 0)\nsetDocument(b'fresh')", doc_), ScriptOutcome::Finished);
    // newDocument makes the new document active, so setDocument writes into it rather than into
    // doc_.
    const ScriptDocId made = env_.ActiveDocument();
    ASSERT_NE(made, doc_);
    ASSERT_TRUE(env_.Find(made));
    EXPECT_EQ(Bytes(made), (std::vector<uint8_t>{'f', 'r', 'e', 's', 'h'}));
    // The content exists only in memory, so the new document counts as modified.
    EXPECT_TRUE(env_.Find(made)->IsModified());
}

TEST_F(PythonBridgeTest, NewCloseAndActivateDocuments)
{
    REQUIRE_PYTHON();
    // Trace: newDocument makes "made" current with two documents open. closeDocument(0) closes it,
    // leaving fifteen.bin current and one document open. activateDocumentAt(5) names no open
    // document, so the current one stays.
    const std::string out = PythonOutput("newDocument('made')\nwrite(getDocumentName(), getDocumentCount())\n"
                                         "setDocument(b'xyz')\ncloseDocument(0)\n"
                                         "write(' ', getDocumentName(), getDocumentCount())\n"
                                         "activateDocumentAt(5)\nwrite(' ', getDocumentName())\n",
                                         doc_);
    EXPECT_EQ(out, "made2 fifteen.bin1 fifteen.bin");
}

TEST_F(PythonBridgeTest, DecodeThroughTheScriptInterface)
{
    REQUIRE_PYTHON();
    // xor with key 0x03 turns 0x01 into 0x02 and 0x02 into 0x01.
    EXPECT_EQ(Eval("decode(b'\\x01\\x02', 'xor', '0x03')"), "b'\\x02\\x01'\r\n");
    // Without a method the result is None; with an unknown method it is empty bytes.
    EXPECT_EQ(Eval("decode(b'ab')"), "None\r\n");
    EXPECT_EQ(Eval("decode(b'ab', 'no such method')"), "b''\r\n");
}

TEST_F(PythonBridgeTest, AppAndDocClasses)
{
    REQUIRE_PYTHON();
    // getDocuments gives Doc instances bound to every open document.
    EXPECT_EQ(PythonOutput("from app import App\nds = App().getDocuments()\n"
                           "print(len(ds), ds[0].getContent()[:2], ds[0].URL == '')",
                           doc_),
              "1 b'\\x00A' True\r\n");
    // A Doc from nothing is a new document; append and setContent are single undo steps.
    EXPECT_EQ(PythonOutput("from app import Doc\nd = Doc()\nd.append('ab', 1, lambda: b'Z')\n"
                           "print(d.getContent())\nd.setContent(lambda: 'whole')\nprint(d.getContent())\n"
                           "print(d.save(), d.getContent(1))",
                           doc_),
              "b'ab1Z'\r\nb'whole'\r\n0 None\r\n");
    // The Doc() made by the previous script stays open after its run ends, giving two documents.
    EXPECT_EQ(env_.Documents().size(), 2u);
    // close without ask closes at once; the handle of the closed document is unbound.
    EXPECT_EQ(PythonOutput("from app import App\nd = App().getDocuments()[1]\nd.close()\n"
                           "print(d.getContent(), d.save('/tmp/never'))\nd.append('x')\nd.close()",
                           doc_),
              "None 0\r\n");
    // The close removed that script-made document again.
    EXPECT_EQ(env_.Documents().size(), 1u);
}

TEST_F(PythonBridgeTest, GetDocumentsWithNoneOpenIsNone)
{
    REQUIRE_PYTHON();
    // A separate environment with no document and its own host from the default library, so
    // getDocuments finds nothing open and returns None rather than an empty list.
    HeadlessScriptEnvironment empty;
    ScriptHost host(empty, ScriptHostOptions{QStringLiteral(ORBVANE_DEFAULT_PYTHON_LIBRARY)});
    EXPECT_EQ(host.RunAndWait({ScriptKind::PythonText, "from app import App\nprint(App().getDocuments())", 0}),
              ScriptOutcome::Finished);
    EXPECT_EQ(empty.OutputText(), "None\r\n");
}

TEST_F(PythonBridgeTest, DocFromAPathOpensIt)
{
    REQUIRE_PYTHON();
    // A Doc given the path of an existing file reads its bytes; a path to no file leaves the Doc
    // with None as content.
    QTemporaryDir dir;
    const QString path = dir.filePath("in.bin");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("hello");
    }
    EXPECT_EQ(PythonOutput("from app import Doc\nd = Doc('" + path.toStdString() +
                               "')\nprint(d.getContent())\nprint(Doc('/no/such/file').getContent())",
                           doc_),
              "b'hello'\r\nNone\r\n");
}

TEST_F(PythonBridgeTest, RunsShareNothingButDocuments)
{
    REQUIRE_PYTHON();
    // The first run defines a global and imports standard modules. The second run checks that the
    // global is gone and that the modules import and work again.
    EXPECT_EQ(Python("leftover = 1\nimport json, re, struct, hashlib, zlib, base64, datetime, collections", doc_),
              ScriptOutcome::Finished);
    // The standard modules load again in the next run's fresh interpreter.
    EXPECT_EQ(PythonOutput("import json, re, struct, hashlib, zlib, base64, datetime, collections\n"
                           "print('leftover' in globals(), json.dumps([1]), hashlib.md5(b'').hexdigest()[:4])",
                           doc_),
              "False [1] d41d\r\n");
}

TEST_F(PythonBridgeTest, SysExitEndsTheScriptOnly)
{
    REQUIRE_PYTHON();
    // sys.exit with no code or with 0 finishes. A nonzero code, a message, a KeyboardInterrupt the
    // script raises itself and a syntax error all fail.
    const std::pair<const char*, ScriptOutcome> cases[] = {
        {"import sys\nsys.exit()", ScriptOutcome::Finished},
        {"import sys\nsys.exit(0)", ScriptOutcome::Finished},
        {"import sys\nsys.exit(3)", ScriptOutcome::Failed},
        {"import sys\nsys.exit('message')", ScriptOutcome::Failed},
        {"raise KeyboardInterrupt", ScriptOutcome::Failed},  // not a stop request
        {"def f(:\n", ScriptOutcome::Failed},
    };
    for (const auto& [script, outcome] : cases)
        EXPECT_EQ(Python(script, doc_), outcome) << script;
    // After every kind of ending, the host still runs the next job.
    EXPECT_EQ(PythonOutput("print('still here')", doc_), "still here\r\n");
}

TEST_F(PythonBridgeTest, PromptAnswersFromTheEnvironment)
{
    REQUIRE_PYTHON();
    // The environment answers with 11 + 300 = 311 characters; the script sees 259 of them, cut
    // from the end, with the start kept.
    env_.onPrompt = [](const std::string& prompt) { return "answer to " + prompt + std::string(300, '!'); };
    EXPECT_EQ(PythonOutput("print(len(showSimpleDialog('q')), showSimpleDialog('q')[:11])", doc_),
              "259 answer to q\r\n");
}

// File names are bytes: a name from os.listdir that is not UTF-8 (a str with lone surrogates,
// Python's "surrogateescape") opens that file, not the decoy whose name spells the bytes as
// U+FFFD; bytes work as they are; the names given back decode the same way, and a save under
// such a name writes exactly that name.
TEST_F(PythonBridgeTest, NamesThatAreNotUtf8ReachTheFilesTheyName)
{
    REQUIRE_PYTHON();
    TempDir dir;
    const QByteArray folder = PathToBytes(dir.path());
    // O_EXCL makes the open fail if the name already exists, so each file is newly created here.
    // An ASSERT inside the lambda returns only from the lambda.
    const auto write = [&](const QByteArray& name, const QByteArray& bytes) {
        const int fd = ::open((folder + "/" + name).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
        ::close(fd);
    };
    // The real file's name holds the lone byte 0xFF, the decoy's name holds the UTF-8 bytes of
    // U+FFFD, and "a" is what a name cut at a NUL would open.
    write("a\xff.bin", "real");
    write("a\xef\xbf\xbd.bin", "decoy");
    write("a", "cut");  // what a name cut at a NUL would open
    // The script's starting document is the file named with 0xFF, opened from its raw path bytes.
    const ScriptDocId odd = env_.AddFile(PathFromBytes(folder + "/a\xff.bin"));
    ASSERT_NE(odd, kNoScriptDoc);
    // folder is pasted into the script source inside quotes, exactly as it stands.
    const std::string script = "import os\n"
                               "from app import Doc\n"
                               "folder = " + QByteArray("'" + folder + "'").toStdString() + "\n"
                               "for n in sorted(os.listdir(folder)):\n"
                               "    print(ascii(n), Doc(os.path.join(folder, n)).getContent())\n"
                               "print(Doc(os.fsencode(folder) + b'/a\\xff.bin').getContent())\n"
                               "print(ascii(getDocumentName()))\n"
                               "d = Doc(os.path.join(folder, 'a\\udcff.bin'))\n"
                               "print(d.save(os.path.join(folder, 'out\\udcfe.bin')), d.save(os.fsencode(folder) + b'/b\\x80'))\n"
                               // The system would stop the name at the NUL and open "a".
                               "try:\n"
                               "    Doc(os.path.join(folder, 'a\\x00.bin'))\n"
                               "except ValueError as e:\n"
                               "    print('refused:', e)\n";
    // sorted() puts U+DCFF before U+FFFD.
    EXPECT_EQ(PythonOutput(script, odd), "'a' b'cut'\r\n'a\\udcff.bin' b'real'\r\n'a\\ufffd.bin' b'decoy'\r\nb'real'\r\n"
                                         "'a\\udcff.bin'\r\n1 1\r\nrefused: embedded null byte\r\n");
    // Both saves wrote the four bytes of "real" under names holding the raw bytes 0xFE and 0x80.
    for (const char* name : {"/out\xfe.bin", "/b\x80"}) {
        struct stat st {};
        EXPECT_EQ(::stat((folder + name).constData(), &st), 0) << name;
        EXPECT_EQ(st.st_size, 4) << name;
    }
    struct stat st {};
    // The save under a lone surrogate must not have become a name holding U+FFFD.
    EXPECT_NE(::stat((folder + "/out\xef\xbf\xbd.bin").constData(), &st), 0) << "no file named with U+FFFD";
}
