#include "scripting/JavaScriptBridge.h"

#include "document/PathBytes.h"
#include "scripting/PythonBridge.h"
#include "scripting/ScriptInterface.h"

#include <cstdlib>

#include <js/CompilationAndEvaluation.h>
#include <js/Conversions.h>
#include <js/JSON.h>
#include <js/ErrorReport.h>
#include <js/Exception.h>
#include <js/GlobalObject.h>
#include <js/Initialization.h>
#include <js/Promise.h>
#include <js/Interrupt.h>
#include <js/Realm.h>
#include <js/SourceText.h>
#include <jsapi.h>
// Qt's "slots" keyword would rename a member of the engine's object layout.
#pragma push_macro("slots")
#undef slots
#include <jsfriendapi.h>
#pragma pop_macro("slots")

#include <memory>
#include <vector>

namespace orbvane {

namespace {

// The job of the running script and its interface; one runs at a time, on the worker thread.
ScriptRun* current = nullptr;
ScriptInterface* face = nullptr;

const JSClass kGlobalClass = {"global", JSCLASS_GLOBAL_FLAGS, &JS::DefaultGlobalClassOps, nullptr, nullptr, nullptr};

// An offset as JavaScript holds it: any integral number a double represents exactly
// (|x| < 2^53), so files past 2 GiB are reached as in Python.
bool OffsetArg(const JS::Value& value, int64_t& out)
{
    if (value.isInt32()) {
        out = value.toInt32();
        return true;
    }
    if (!value.isDouble())
        return false;
    const double d = value.toDouble();
    constexpr double kExact = 9007199254740992.0;  // 2^53
    if (!(d > -kExact && d < kExact) || d != double(int64_t(d)))
        return false;
    out = int64_t(d);
    return true;
}

// Every native answers false without an exception on wrong arguments or without a document:
// the engine then ends the script silently.
bool GetByteAt(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    int64_t offset;
    if (args.length() != 1 || !OffsetArg(args[0], offset))
        return false;
    const int byte = face->ByteAt(offset);
    if (byte < 0)
        return false;
    args.rval().setInt32(int8_t(uint8_t(byte)));  // JavaScript has always seen bytes signed
    return true;
}

bool SetByteAt(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    int64_t offset;
    if (args.length() != 2 || !OffsetArg(args[0], offset))
        return false;
    uint8_t value;
    if (args[1].isInt32()) {
        value = uint8_t(args[1].toInt32());
    } else if (args[1].isString()) {
        JSString* text = args[1].toString();
        value = 0;
        if (JS_GetStringLength(text) > 0) {
            char16_t c;
            if (!JS_GetStringCharAt(cx, text, 0, &c))
                return false;
            value = uint8_t(c);
        }
    } else {
        return false;
    }
    if (!face->SetByteAt(offset, value))
        return false;
    args.rval().setUndefined();
    return true;
}

bool GetLength(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    if (args.length() != 0)
        return false;
    const int64_t length = face->Length();
    if (length < 0)
        return false;
    args.rval().setNumber(double(length));
    return true;
}

bool ToUtf8(JSContext* cx, JS::HandleValue value, std::string& out)
{
    JS::RootedString text(cx, JS::ToString(cx, value));
    if (!text)
        return false;
    JS::UniqueChars bytes = JS_EncodeStringToUTF8(cx, text);
    if (!bytes)
        return false;
    out = bytes.get();
    return true;
}

// A file name: JavaScript strings are UTF-16 and may carry the lone surrogates that stand for
// a name's bytes that are not UTF-8 (PathFromBytes); UTF-8 would turn them into U+FFFD.
bool ToPathBytes(JSContext* cx, JS::HandleValue value, std::string& out)
{
    JS::RootedString text(cx, JS::ToString(cx, value));
    if (!text)
        return false;
    JS::UniqueTwoByteChars chars = JS_CopyStringCharsZ(cx, text);
    if (!chars)
        return false;
    out = PathToBytes(QString::fromUtf16(chars.get(), qsizetype(JS_GetStringLength(text)))).toStdString();
    // The system stops a name at its first NUL, so "a\0b" would name the file "a".
    if (out.find('\0') != std::string::npos) {
        JS_ReportErrorASCII(cx, "a file name cannot hold a null character");
        return false;
    }
    return true;
}

bool Print(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    if (args.length() != 1)
        return false;
    std::string text;
    if (!ToUtf8(cx, args[0], text))
        return false;
    face->Write(text, true);
    args.rval().setUndefined();
    return true;
}

// Whether the running job's evalPython was what the stop ended (it has said so then).
bool pythonSaidStopped = false;

bool EvalPython(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    if (args.length() < 1)
        return false;
    std::string source;
    if (!ToUtf8(cx, args[0], source))
        return false;
    // The runtime is loaded on first use (a JavaScript job does not load it); without it
    // nothing happens and the script goes on.
    if (PythonBridge::Instance().Load(current->PythonLibrary()) &&
        PythonBridge::Instance().Run(source, *current) == ScriptOutcome::Stopped) {
        pythonSaidStopped = true;
        return false;
    }  // the stop ends the JavaScript around it too, uncatchable
    args.rval().setUndefined();
    return true;
}

// yaraScan(rulesPath) and disassemble(offset, length[, arch]): the interface's JSON made into
// arrays of objects; null when the interface answers none (it wrote why).
bool ReturnJson(JSContext* cx, JS::CallArgs& args, const std::optional<std::string>& json)
{
    if (!json) {
        args.rval().setNull();
        return true;
    }
    const std::u16string text = QString::fromStdString(*json).toStdU16String();
    return JS_ParseJSON(cx, text.data(), uint32_t(text.size()), args.rval());
}

bool YaraScan(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    std::string path;
    if (args.length() != 1 || !ToPathBytes(cx, args[0], path))
        return false;
    return ReturnJson(cx, args, face->YaraScanJson(path));
}

bool Disassemble(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    int64_t offset, length;
    std::string arch;
    if (args.length() < 2 || args.length() > 3 || !OffsetArg(args[0], offset) || !OffsetArg(args[1], length) ||
        (args.length() == 3 && !ToUtf8(cx, args[2], arch)))
        return false;
    return ReturnJson(cx, args, face->DisassembleJson(offset, length, arch));
}

bool StopCallback(JSContext*) { return !current || !current->StopRequested(); }

std::string Utf16ToUtf8(const char16_t* text, size_t length)
{
    return QString::fromUtf16(text, qsizetype(length)).toStdString();
}

// Line number (from 1) of the script text, without its line break.
std::string SourceLine(const std::string& text, unsigned number)
{
    size_t start = 0;
    for (unsigned n = 1; n < number; ++n) {
        start = text.find('\n', start);
        if (start == std::string::npos)
            return std::string();
        ++start;
    }
    size_t end = text.find('\n', start);
    if (end == std::string::npos)
        end = text.size();
    if (end > start && text[end - 1] == '\r')
        --end;
    return text.substr(start, end - start);
}

// The pending exception as the error text; false when none is pending (a silent stop).
// Run-time errors carry no source line of their own: it is taken from the script text.
bool TakeError(JSContext* cx, const std::string& script, std::string& out)
{
    if (!JS_IsExceptionPending(cx))
        return false;
    JS::ExceptionStack stack(cx);
    if (!JS::StealPendingExceptionStack(cx, &stack))
        return false;
    JS::ErrorReportBuilder builder(cx);
    if (!builder.init(cx, stack, JS::ErrorReportBuilder::NoSideEffects)) {
        JS_ClearPendingException(cx);
        out = JavaScriptBridge::ErrorText("Unspecified error", 0, std::string());
        return true;
    }
    const JSErrorReport* report = builder.report();
    // "SyntaxError: ...", "TypeError: ...": the kind of error is worth its few letters.
    std::string message;
    if (builder.toStringResult())
        message = builder.toStringResult().c_str();
    else if (report && report->message())
        message = report->message().c_str();
    if (message.empty())
        message = "Unspecified error";
    std::string line;
    if (report && report->linebuf() && report->linebufLength() > 0)
        line = Utf16ToUtf8(report->linebuf(), report->linebufLength());
    else if (report && report->lineno > 0)
        line = SourceLine(script, report->lineno);
    out = JavaScriptBridge::ErrorText(message, report ? report->lineno : 0, line);
    return true;
}

// Promises rejected with nobody to handle the rejection, kept (rooted) until the script's
// jobs have all run: a handler attached later takes one off again.
struct Rejections {
    std::vector<std::unique_ptr<JS::PersistentRootedObject>> promises;
};

void TrackRejection(JSContext* cx, bool, JS::HandleObject promise, JS::PromiseRejectionHandlingState state, void* data)
{
    auto* rejections = static_cast<Rejections*>(data);
    auto& list = rejections->promises;
    if (state == JS::PromiseRejectionHandlingState::Unhandled) {
        list.push_back(std::make_unique<JS::PersistentRootedObject>(cx, promise));
        return;
    }
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get()->get() == promise.get()) {
            list.erase(it);
            return;
        }
}

}  // namespace

JavaScriptBridge& JavaScriptBridge::Instance()
{
    static JavaScriptBridge bridge;
    return bridge;
}

std::string JavaScriptBridge::ErrorText(const std::string& message, unsigned line, const std::string& sourceLine)
{
    // The report is kept to the size the output pane has always been given.
    std::string text = message.empty() ? std::string("Unspecified error") : message;
    if (line != 0)
        text += " in line " + std::to_string(line) + ":\n\n";
    else
        text += ":\n\n";
    text += sourceLine.empty() ? std::string("???") : sourceLine;
    if (text.size() > 4095)
        text.resize(4095);
    return text;
}

ScriptOutcome JavaScriptBridge::Run(const std::string& text, ScriptRun& run, uint32_t heapLimit)
{
    std::call_once(init_, [this] {
        initialised_ = JS_Init();
        // Shut down at exit, once every context is gone, so the engine's own locks are free
        // when the process tears them down.
        if (initialised_)
            std::atexit([] { JS_ShutDown(); });
    });
    if (!initialised_) {
        run.Write("Error: the JavaScript engine could not be started.", true);
        return ScriptOutcome::Unavailable;
    }
    JSContext* cx = JS_NewContext(heapLimit);
    if (!cx) {
        run.Write("Error: the JavaScript engine could not be started.", true);
        return ScriptOutcome::Failed;
    }
    ScriptOutcome outcome = ScriptOutcome::Finished;
    ScriptRun* outer = current;  // evalPython never nests JavaScript, but stay safe
    ScriptInterface* outerFace = face;
    ScriptInterface runFace(run);
    current = &run;
    face = &runFace;
    pythonSaidStopped = false;
    {
        std::lock_guard<std::mutex> guard(stopMutex_);
        runContext_ = cx;
        runSerial_ = run.Serial();
    }
    // Promise reactions and async functions run as jobs once the script's own code is done;
    // without a queue they would never run and their output would be missing without a word.
    Rejections rejections;
    const bool jobQueue = js::UseInternalJobQueues(cx);
    if (!jobQueue || !JS::InitSelfHostedCode(cx)) {
        run.Write("out of memory:\n\n???", true);
        outcome = ScriptOutcome::Failed;
    } else {
        JS_AddInterruptCallback(cx, StopCallback);
        JS::RealmOptions options;
        JS::RootedObject global(cx, JS_NewGlobalObject(cx, &kGlobalClass, nullptr, JS::FireOnNewGlobalHook, options));
        bool ready = false;
        if (global) {
            JSAutoRealm realm(cx, global);
            ready = JS::InitRealmStandardClasses(cx) && JS_DefineFunction(cx, global, "getByteAt", GetByteAt, 1, 0) &&
                    JS_DefineFunction(cx, global, "setByteAt", SetByteAt, 2, 0) &&
                    JS_DefineFunction(cx, global, "getLength", GetLength, 0, 0) &&
                    JS_DefineFunction(cx, global, "print", Print, 1, 0) &&
                    JS_DefineFunction(cx, global, "evalPython", EvalPython, 1, 0) &&
                    JS_DefineFunction(cx, global, "yaraScan", YaraScan, 1, 0) &&
                    JS_DefineFunction(cx, global, "disassemble", Disassemble, 3, 0);
            if (ready && run.StopRequested()) {
                outcome = ScriptOutcome::Stopped;
            } else if (ready) {
                JS::CompileOptions compile(cx);
                compile.setFileAndLine("anonymous.js", 1);
                JS::SourceText<mozilla::Utf8Unit> source;
                JS::RootedValue result(cx);
                JS::SetPromiseRejectionTrackerCallback(cx, TrackRejection, &rejections);
                bool evaluated = source.init(cx, text.data(), text.size(), JS::SourceOwnership::Borrowed) &&
                                 JS::Evaluate(cx, compile, source, &result);
                if (evaluated) {
                    js::RunJobs(cx);
                    // A stop ends each job at once; the first rejection left unhandled is the
                    // script's error, as an uncaught exception would be.
                    if (run.StopRequested()) {
                        evaluated = false;
                    } else if (!rejections.promises.empty()) {
                        JS::RootedObject promise(cx, rejections.promises.front()->get());
                        JS::RootedValue reason(cx, JS::GetPromiseResult(promise));
                        JS_SetPendingException(cx, reason);
                        evaluated = false;
                    }
                }
                rejections.promises.clear();
                if (!evaluated) {
                    std::string error;
                    const bool thrown = TakeError(cx, text, error);
                    if (run.StopRequested()) {
                        outcome = ScriptOutcome::Stopped;
                        // Python, when evalPython was stopped, has said so already.
                        if (!pythonSaidStopped)
                            run.Write(kScriptStoppedMessage, true);
                    } else {
                        if (thrown)
                            run.Write(error, true);
                        outcome = ScriptOutcome::Failed;
                    }
                }
            }
        }
        if (!ready) {
            std::string error;
            if (!TakeError(cx, text, error))
                error = ErrorText("out of memory", 0, std::string());
            run.Write(error, true);
            outcome = ScriptOutcome::Failed;
        }
    }
    {
        std::lock_guard<std::mutex> guard(stopMutex_);
        runContext_ = nullptr;
        runSerial_ = 0;
    }
    current = outer;
    face = outerFace;
    JS_DestroyContext(cx);
    return outcome;
}

void JavaScriptBridge::RequestStop(uint64_t runSerial)
{
    std::lock_guard<std::mutex> guard(stopMutex_);
    if (runContext_ && runSerial_ == runSerial)
        JS_RequestInterruptCallback(static_cast<JSContext*>(runContext_));
}

}  // namespace orbvane
