#include "ScriptTestSupport.h"

#include "scripting/JavaScriptBridge.h"
#include "tests/support/PollUntil.h"

#include <chrono>
#include <thread>

using namespace orbvane;

namespace {

const std::vector<uint8_t> kBytes = {0x00, 0x41, 0xFF, 0x80, 0x7F};

class JavaScriptBridgeTest : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        doc_ = env_.AddBytes(kBytes, "five.bin");
    }
    std::string Js(const std::string& text, ScriptOutcome* outcome = nullptr, ScriptDocId target = 1)
    {
        const size_t before = env_.OutputText().size();
        const ScriptOutcome o = host_->RunAndWait({ScriptKind::JavaScriptText, text, target == 1 ? doc_ : target});
        if (outcome)
            *outcome = o;
        return env_.OutputText().substr(before);
    }
    ScriptDocId doc_ = kNoScriptDoc;
};

}  // namespace

TEST(JavaScriptErrorText, Layout)
{
    EXPECT_EQ(JavaScriptBridge::ErrorText("boom", 3, "x = ;"), "boom in line 3:\n\nx = ;");
    EXPECT_EQ(JavaScriptBridge::ErrorText("boom", 0, ""), "boom:\n\n???");
    EXPECT_EQ(JavaScriptBridge::ErrorText("", 1, "y"), "Unspecified error in line 1:\n\ny");
    EXPECT_EQ(JavaScriptBridge::ErrorText(std::string(5000, 'm'), 1, "y").size(), 4095u);
}

TEST_F(JavaScriptBridgeTest, ReadingBytesAndLength)
{
    const std::pair<const char*, const char*> cases[] = {
        {"print(getByteAt(0))", "0\r\n"},
        {"print(getByteAt(1))", "65\r\n"},
        {"print(getByteAt(2))", "-1\r\n"},     // bytes are signed
        {"print(getByteAt(3))", "-128\r\n"},
        {"print(getLength())", "5\r\n"},
        {"print(7)", "7\r\n"},
        {"var s = 0; for (var i = 0; i < getLength(); i++) s += getByteAt(i) & 255; print(s)", "575\r\n"},
    };
    for (const auto& [script, shown] : cases)
        EXPECT_EQ(Js(script), shown) << script;
}

TEST_F(JavaScriptBridgeTest, WrongArgumentsStopSilently)
{
    // Each stops at the bad call: nothing after it runs and nothing is reported.
    for (const char* call : {"print(1, 2)", "print()", "getByteAt(5)", "getByteAt(-1)", "getByteAt()",
                             "getByteAt(undefined)", "getByteAt('1')", "getLength(1)", "setByteAt(0)",
                             "setByteAt(0, {})", "setByteAt(9, 1)", "evalPython()"}) {
        ScriptOutcome outcome;
        EXPECT_EQ(Js(std::string(call) + "; print('after')", &outcome), "") << call;
        EXPECT_EQ(outcome, ScriptOutcome::Failed) << call;
    }
    // Without a document the document functions stop too.
    EXPECT_EQ(Js("getLength(); print('after')", nullptr, kNoScriptDoc), "");
    EXPECT_EQ(Bytes(doc_), kBytes);
}

TEST_F(JavaScriptBridgeTest, SetByteAtTakesIntegersAndFirstLetters)
{
    EXPECT_EQ(Js("setByteAt(0, 0x141); setByteAt(1, 'xy'); setByteAt(2, ''); setByteAt(3, -1)"), "");
    EXPECT_EQ(Bytes(doc_), (std::vector<uint8_t>{0x41, 'x', 0x00, 0xFF, 0x7F}));
    IByteStore& store = env_.Find(doc_)->Store();
    for (int i = 0; i < 4; ++i)
        store.Undo();
    EXPECT_EQ(Bytes(doc_), kBytes);
}

TEST_F(JavaScriptBridgeTest, ErrorsComeWithTheirLine)
{
    ScriptOutcome outcome;
    std::string out = Js("var a = 1;\nvar b = 2;\nvar c = ;\n", &outcome);
    EXPECT_EQ(outcome, ScriptOutcome::Failed);
    EXPECT_NE(out.find(" in line 3:\r\n\r\nvar c = ;\r\n"), std::string::npos) << out;

    out = Js("\n\nthrow new Error('mine');\n", &outcome);
    EXPECT_EQ(out, "Error: mine in line 3:\r\n\r\nthrow new Error('mine');\r\n");
    out = Js("throw 'bare';", &outcome);
    EXPECT_NE(out.find("bare in line 1:\r\n\r\nthrow 'bare';"), std::string::npos) << out;
}

TEST_F(JavaScriptBridgeTest, PromiseReactionsAndAsyncFunctionsRunBeforeTheScriptEnds)
{
    ScriptOutcome outcome;
    // Order as the language defines it: the script's own code, then the jobs in turn.
    EXPECT_EQ(Js("Promise.resolve(5).then(v => print('then ' + v));\n"
                 "(async () => { await null; print('after await ' + getByteAt(1)); })();\n"
                 "print('first');",
                 &outcome),
              "first\r\nthen 5\r\nafter await 65\r\n");
    EXPECT_EQ(outcome, ScriptOutcome::Finished);

    // A rejection nobody handles is the script's error, with its line; a handled one is not.
    std::string out = Js("print('before');\nPromise.resolve().then(() => { throw new Error('late'); });\n", &outcome);
    EXPECT_EQ(outcome, ScriptOutcome::Failed);
    EXPECT_NE(out.find("Error: late in line 2:"), std::string::npos) << out;
    EXPECT_EQ(Js("Promise.reject(new Error('x')).catch(e => print('caught ' + e.message));", &outcome), "caught x\r\n");
    EXPECT_EQ(outcome, ScriptOutcome::Finished);
}

TEST_F(JavaScriptBridgeTest, StopEndsAnEndlessChainOfJobs)
{
    std::atomic<int> done{-1};
    host_->Submit({ScriptKind::JavaScriptText, "setByteAt(0, 66); (function again() { Promise.resolve().then(again); })();",
                   doc_},
                  [&](ScriptOutcome o) { done = int(o); });
    test::PollUntil([&] { return Bytes(doc_)[0] == 66; });
    host_->RequestStop();
    test::PollUntil([&] { return done >= 0; });
    EXPECT_EQ(done, int(ScriptOutcome::Stopped));
    EXPECT_EQ(Js("print('next')"), "next\r\n");
}

TEST_F(JavaScriptBridgeTest, RunsShareNothing)
{
    EXPECT_EQ(Js("var leftover = 1; print(typeof JSON)"), "object\r\n");
    EXPECT_EQ(Js("print(typeof leftover)"), "undefined\r\n");
}

TEST_F(JavaScriptBridgeTest, HeapLimitIsReportedAsAnError)
{
    ScriptOutcome outcome;
    const std::string out = Js("var a = []; while (true) a.push({x: a.length, y: 'z' + a.length});", &outcome);
    EXPECT_EQ(outcome, ScriptOutcome::Failed);
    EXPECT_NE(out.find("out of memory"), std::string::npos) << out;
    // The engine is fine afterwards.
    EXPECT_EQ(Js("print('again')"), "again\r\n");

    // What fails under the default limit runs once the user raises it.
    const std::string array = "var a = []; for (var i = 0; i < 200000; i++) a.push({x: i, y: 'z' + i}); print(a.length)";
    EXPECT_NE(Js(array).find("out of memory"), std::string::npos);
    ScriptHostOptions raised{QString(), 64u << 20};
    host_ = std::make_unique<ScriptHost>(env_, raised);
    EXPECT_EQ(Js(array, &outcome), "200000\r\n");
    EXPECT_EQ(outcome, ScriptOutcome::Finished);
}

TEST_F(JavaScriptBridgeTest, StopEndsAnEndlessLoop)
{
    std::atomic<int> done{-1};
    host_->Submit({ScriptKind::JavaScriptText, "setByteAt(0, 65); while (true) {}", doc_},
                  [&](ScriptOutcome o) { done = int(o); });
    test::PollUntil([&] { return !(Bytes(doc_)[0] != 65); });
    host_->RequestStop();
    test::PollUntil([&] { return !(done < 0); });
    EXPECT_EQ(done, int(ScriptOutcome::Stopped));
    // Said as Python says it.
    EXPECT_NE(env_.OutputText().find("Script stopped.\r\n"), std::string::npos) << env_.OutputText();
    EXPECT_EQ(Bytes(doc_)[0], 65);
    EXPECT_EQ(Js("print('next')"), "next\r\n");
}

TEST_F(JavaScriptBridgeTest, EvalPythonSharesTheOutputAndDocument)
{
    REQUIRE_PYTHON();
    EXPECT_EQ(Js("evalPython('print(getLength())'); print('js')"), "5\r\njs\r\n");
}
