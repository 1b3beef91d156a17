// The runtime is reached only through the pointers PythonRuntime looked up, so nothing here
// links against it. That rules out the headers' reference-count and None macros that name
// runtime symbols; the helpers below stand in for them.
#include "scripting/PythonRuntime.h"

#include "scripting/PythonBridge.h"
#include "scripting/ScriptInterface.h"

#include <algorithm>

#include <cstdio>
#include <cstring>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

namespace orbvane {

namespace {

// The runtime and the running job, for the native functions, which get neither as arguments.
// One job runs at a time, and only on the worker thread inside the interpreter lock.
PythonApi* py = nullptr;
ScriptInterface* face = nullptr;
// The running job's modules: a native called through any other module comes from a thread
// of an interpreter whose job has ended, and gets an exception instead of a job.
PyObject* liveInternal = nullptr;
PyObject* liveNatives = nullptr;
// Natives between their check and their return, counted under the interpreter lock: the job
// is let go only when none is left inside it.
int callsInFlight = 0;
// Threads a script starts may call in alongside it; the program sees one call at a time.
std::mutex faceMutex;

const char kDocumentCapsule[] = "orbvane.document";

PyObject* None() { return py->_Py_NoneStruct; }
PyObject* NewRef(PyObject* o)
{
    Py_INCREF(o);
    return o;
}
PyObject* ReturnNone() { return NewRef(None()); }
void Release(PyObject* o)
{
    if (o && --o->ob_refcnt == 0)
        py->_Py_Dealloc(o);
}
bool IsNone(PyObject* o) { return o == None(); }

// Lets other threads into the interpreter while the script waits for the program, so that
// a stop request, or the UI thread the request goes to, never waits for this one.
template <typename F>
auto Unlocked(F&& work) -> decltype(work())
{
    PyThreadState* state = py->PyEval_SaveThread();
    struct Restore {
        PyThreadState* state;
        ~Restore() { py->PyEval_RestoreThread(state); }
    } restore{state};
    std::lock_guard<std::mutex> guard(faceMutex);
    return work();
}

// Sleeps without the interpreter lock (and without holding up the natives).
void Pause(int milliseconds)
{
    PyThreadState* state = py->PyEval_SaveThread();
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    py->PyEval_RestoreThread(state);
}

// Every native goes through here (see liveInternal).
template <PyObject* (*F)(PyObject*, PyObject*)>
PyObject* Live(PyObject* self, PyObject* args)
{
    if (!face || !self || (self != liveInternal && self != liveNatives)) {
        py->PyErr_SetString(py->PyExc_RuntimeError, "the script this thread belongs to has ended");
        return nullptr;
    }
    ++callsInFlight;
    PyObject* result = F(self, args);
    --callsInFlight;
    return result;
}

// The interface of the running job.
ScriptInterface& Face() { return *face; }

// After a call that waited (a transfer): a stop that came meanwhile ends the script here, as
// its KeyboardInterrupt would a moment later. True with the exception set.
bool StoppedWhileWaiting()
{
    if (!Face().StopRequested())
        return false;
    py->PyErr_SetString(py->PyExc_KeyboardInterrupt, "the script was stopped");
    return true;
}

PyObject* Bytes(const void* data, size_t size)
{
    return py->PyBytes_FromStringAndSize(static_cast<const char*>(data), Py_ssize_t(size));
}
PyObject* Text(const std::string& text)
{
    return py->PyUnicode_DecodeUTF8(text.data(), Py_ssize_t(text.size()), "replace");
}

// bytes as they are, str as UTF-8; false (exception set) for anything else.
bool BytesOf(PyObject* o, std::string& out)
{
    if (PyBytes_Check(o)) {
        char* data;
        Py_ssize_t size;
        if (py->PyBytes_AsStringAndSize(o, &data, &size) != 0)
            return false;
        out.assign(data, size_t(size));
        return true;
    }
    if (PyUnicode_Check(o)) {
        Py_ssize_t size;
        const char* data = py->PyUnicode_AsUTF8AndSize(o, &size);
        if (!data)
            return false;
        out.assign(data, size_t(size));
        return true;
    }
    py->PyErr_SetString(py->PyExc_TypeError, "expected bytes or str");
    return false;
}

// What write and append make of a value: callables are called first, bytes go as they are,
// everything else as its str().
bool ValueBytes(PyObject* value, std::string& out)
{
    PyObject* owned = nullptr;
    if (py->PyCallable_Check(value)) {
        owned = py->PyObject_CallObject(value, nullptr);
        if (!owned)
            return false;
        value = owned;
    }
    bool ok;
    if (PyBytes_Check(value) || PyUnicode_Check(value)) {
        ok = BytesOf(value, out);
    } else {
        PyObject* text = py->PyObject_Str(value);
        ok = text && BytesOf(text, out);
        Release(text);
    }
    Release(owned);
    return ok;
}

bool TextArg(PyObject* args, Py_ssize_t index, std::string& out)
{
    return BytesOf(py->PyTuple_GetItem(args, index), out);
}

// File names are bytes, and Python's own str for them (os.listdir, os.fsdecode) carries each
// byte that is not UTF-8 as a lone surrogate: "surrogateescape" both ways, so any name a
// script got from the file system names that file here, and the names given back to it do
// too. bytes are the name as they are.
bool PathArg(PyObject* args, Py_ssize_t index, std::string& out)
{
    PyObject* o = py->PyTuple_GetItem(args, index);
    bool ok;
    if (o && PyUnicode_Check(o)) {
        PyObject* bytes = py->PyUnicode_AsEncodedString(o, "utf-8", "surrogateescape");
        ok = bytes && BytesOf(bytes, out);
        Release(bytes);
    } else {
        ok = BytesOf(o, out);
    }
    // The system stops a name at its first NUL: "a\0b" would name the file "a". Refused, as
    // Python's own open() refuses it.
    if (ok && out.find('\0') != std::string::npos) {
        py->PyErr_SetString(py->PyExc_ValueError, "embedded null byte");
        return false;
    }
    return ok;
}

PyObject* PathText(const std::string& name)
{
    return py->PyUnicode_DecodeUTF8(name.data(), Py_ssize_t(name.size()), "surrogateescape");
}

// ---- The module internal: each native converts its arguments, asks the interface and
// converts the answer back; the rules live in ScriptInterface. ----

PyObject* Write(PyObject*, PyObject* args)
{
    const Py_ssize_t n = py->PyTuple_Size(args);
    for (Py_ssize_t i = 0; i < n; ++i) {
        std::string bytes;
        if (!ValueBytes(py->PyTuple_GetItem(args, i), bytes))
            return nullptr;
        Unlocked([&] { Face().Write(bytes, false); });
    }
    return ReturnNone();
}

PyObject* Flush(PyObject*, PyObject*) { return ReturnNone(); }

PyObject* SetByteAt(PyObject*, PyObject* args)
{
    long long offset;
    PyObject* given;
    if (!py->PyArg_ParseTuple(args, "LO", &offset, &given))
        return nullptr;
    // An int, or a bytes of one byte (what getDocument()[i:i+1] gives).
    long long value;
    if (PyBytes_Check(given)) {
        char* data;
        Py_ssize_t size;
        if (py->PyBytes_AsStringAndSize(given, &data, &size) != 0)
            return nullptr;
        if (size != 1) {
            py->PyErr_SetString(py->PyExc_TypeError, "setByteAt: expected an int or a bytes of length 1");
            return nullptr;
        }
        value = static_cast<unsigned char>(data[0]);
    } else {
        value = py->PyLong_AsLongLong(given);
        if (py->PyErr_Occurred())
            return nullptr;
    }
    Unlocked([&] { Face().SetByteAt(offset, uint8_t(value)); });
    return ReturnNone();
}

PyObject* GetByteAt(PyObject*, PyObject* args)
{
    long long offset;
    if (!py->PyArg_ParseTuple(args, "L", &offset))
        return nullptr;
    const int byte = Unlocked([&] { return Face().ByteAt(offset); });
    if (byte < 0)
        return ReturnNone();
    // An int, as indexing bytes gives in Python 3.
    return py->PyLong_FromLongLong(byte);
}

PyObject* GetLength(PyObject*, PyObject*)
{
    const int64_t length = Unlocked([&] { return Face().Length(); });
    return py->PyLong_FromLongLong(std::max<int64_t>(length, 0));
}

PyObject* BytesOrNone(const std::optional<std::string>& bytes)
{
    return bytes ? Bytes(bytes->data(), bytes->size()) : ReturnNone();
}

// A whole document as bytes, read straight into the object the script gets: copied once,
// not once more through a buffer of our own (a 1 GiB document took 3 GiB at the peak).
PyObject* SnapshotBytes(const SnapshotPtr& snapshot)
{
    if (!snapshot)
        return ReturnNone();
    PyObject* bytes = py->PyBytes_FromStringAndSize(nullptr, Py_ssize_t(snapshot->Length()));
    char* out = nullptr;
    Py_ssize_t size = 0;
    if (!bytes || py->PyBytes_AsStringAndSize(bytes, &out, &size) != 0)
        return nullptr;  // out of memory: the exception is set
    // Filled without the interpreter's lock: nobody else can see the object yet.
    Unlocked([&] { return snapshot->Read(0, Offset(size), reinterpret_cast<uint8_t*>(out)); });
    return bytes;
}

PyObject* GetDocument(PyObject*, PyObject*)
{
    return SnapshotBytes(Unlocked([&] { return Face().ContentSnapshot(); }));
}

PyObject* SetBookmark(PyObject*, PyObject* args)
{
    const Py_ssize_t n = py->PyTuple_Size(args);
    if (n < 2)
        return py->PyLong_FromLongLong(-1);
    const long long offset = py->PyLong_AsLongLong(py->PyTuple_GetItem(args, 0));
    const long long length = py->PyLong_AsLongLong(py->PyTuple_GetItem(args, 1));
    if (py->PyErr_Occurred())
        return nullptr;
    std::string name;
    if (n >= 3 && !TextArg(args, 2, name))
        return nullptr;
    uint32_t colour = kScriptBookmarkColour;
    if (n == 4) {
        std::string text;
        if (!TextArg(args, 3, text))
            return nullptr;
        colour = ParseScriptColour(text);
    }
    const int index = Unlocked([&] { return Face().AddBookmark(offset, length, n >= 3 ? &name : nullptr, colour); });
    return py->PyLong_FromLongLong(index);
}

PyObject* GetSelection(PyObject*, PyObject*)
{
    return BytesOrNone(Unlocked([&] { return Face().Selection(); }));
}

PyObject* GetSelectionOffset(PyObject*, PyObject*)
{
    int64_t start = 0, length = 0;
    Unlocked([&] { Face().SelectionRange(start, length); });
    return py->PyLong_FromLongLong(start);
}

PyObject* GetSelectionLength(PyObject*, PyObject*)
{
    int64_t start = 0, length = 0;
    Unlocked([&] { Face().SelectionRange(start, length); });
    return py->PyLong_FromLongLong(length);
}

PyObject* GotoBookmark(PyObject*, PyObject* args)
{
    int index;
    if (!py->PyArg_ParseTuple(args, "i", &index))
        return nullptr;
    Unlocked([&] { Face().GoToBookmark(index); });
    return ReturnNone();
}

// url [, proxy [, user agent [, referrer [, follow redirects]]]]; arguments past the fifth
// are ignored. The transfer runs on its own; the result opens when it arrives.
PyObject* Download(PyObject*, PyObject* args)
{
    const Py_ssize_t n = std::min<Py_ssize_t>(py->PyTuple_Size(args), 5);
    ScriptDownload download;
    std::string* texts[] = {&download.url, &download.proxy, &download.userAgent, &download.referrer};
    for (Py_ssize_t i = 0; i < std::min<Py_ssize_t>(n, 4); ++i)
        if (!TextArg(args, i, *texts[i]))
            return nullptr;
    if (n >= 5) {
        const long long follow = py->PyLong_AsLongLong(py->PyTuple_GetItem(args, 4));
        if (py->PyErr_Occurred())
            return nullptr;
        download.followRedirects = follow != 0;
    }
    Unlocked([&] { Face().StartDownload(download); });
    if (StoppedWhileWaiting())
        return nullptr;
    return ReturnNone();
}

PyObject* NewDocument(PyObject*, PyObject* args)
{
    const Py_ssize_t n = py->PyTuple_Size(args);
    std::string title;
    long long hex = 0;
    if (n >= 1 && !TextArg(args, 0, title))
        return nullptr;
    if (n >= 2) {
        hex = py->PyLong_AsLongLong(py->PyTuple_GetItem(args, 1));
        if (py->PyErr_Occurred())
            return nullptr;
    }
    Unlocked([&] { Face().NewDocument(title, hex != 0); });
    return ReturnNone();
}

PyObject* CloseDocument(PyObject*, PyObject* args)
{
    long long ask = 1;
    if (py->PyTuple_Size(args) == 1) {
        ask = py->PyLong_AsLongLong(py->PyTuple_GetItem(args, 0));
        if (py->PyErr_Occurred())
            return nullptr;
    }
    if (!Unlocked([&] { return Face().CloseCurrent(ask != 0); })) {
        py->PyErr_SetString(py->PyExc_TypeError, "closeDocument: there is no current document");
        return nullptr;
    }
    return ReturnNone();
}

PyObject* SetDocument(PyObject*, PyObject* args)
{
    std::string data;
    const bool given = py->PyTuple_Size(args) == 1;
    if (given && !BytesOf(py->PyTuple_GetItem(args, 0), data))
        return nullptr;
    Unlocked([&] { Face().SetContent(given ? &data : nullptr); });
    return ReturnNone();
}

PyObject* ShowSimpleDialog(PyObject*, PyObject* args)
{
    std::string prompt;
    if (py->PyTuple_Size(args) == 1 && !TextArg(args, 0, prompt))
        return nullptr;
    return Text(Unlocked([&] { return Face().Prompt(prompt); }));
}

PyObject* Decode(PyObject*, PyObject* args)
{
    const Py_ssize_t n = py->PyTuple_Size(args);
    if (n < 2)
        return ReturnNone();
    std::string data, method, key;
    if (!TextArg(args, 0, data) || !TextArg(args, 1, method) || (n >= 3 && !TextArg(args, 2, key)))
        return nullptr;
    const std::vector<uint8_t> output = Unlocked([&] { return Face().Decode(data, method, key); });
    return Bytes(output.data(), output.size());
}

// yaraScan and disassemble hand over JSON text; the bootstrap's wrappers make lists of it.
PyObject* TextOrNone(const std::optional<std::string>& text) { return text ? Text(*text) : ReturnNone(); }

PyObject* YaraScanJson(PyObject*, PyObject* args)
{
    std::string path;
    if (py->PyTuple_Size(args) != 1 || !PathArg(args, 0, path))
        return py->PyTuple_Size(args) != 1 ? ReturnNone() : nullptr;
    return TextOrNone(Unlocked([&] { return Face().YaraScanJson(path); }));
}

PyObject* DisassembleJson(PyObject*, PyObject* args)
{
    long long offset, length;
    const char* arch = "";
    if (!py->PyArg_ParseTuple(args, "LL|s", &offset, &length, &arch))
        return nullptr;
    const std::string architecture = arch;
    return TextOrNone(Unlocked([&] { return Face().DisassembleJson(offset, length, architecture); }));
}

PyObject* GetDocumentURL(PyObject*, PyObject*) { return PathText(Unlocked([&] { return Face().DocumentUrl(); })); }

PyObject* GetDocumentCount(PyObject*, PyObject*)
{
    return py->PyLong_FromLongLong((long long)Unlocked([&] { return Face().DocumentCount(); }));
}

PyObject* ActivateDocumentAt(PyObject*, PyObject* args)
{
    int index;
    if (!py->PyArg_ParseTuple(args, "i", &index))
        return nullptr;
    Unlocked([&] { Face().ActivateDocumentAt(index); });
    return ReturnNone();
}

PyObject* GetDocumentName(PyObject*, PyObject*) { return PathText(Unlocked([&] { return Face().DocumentName(); })); }

PyObject* OpenFileInTab(PyObject*, PyObject* args)
{
    if (py->PyTuple_Size(args) < 2)
        return ReturnNone();
    std::string path, title;
    if (!PathArg(args, 0, path) || !TextArg(args, 1, title))
        return nullptr;
    Unlocked([&] { Face().OpenFileInTab(path, title); });
    return ReturnNone();
}

PyMethodDef internalFunctions[] = {
    {"write", Live<Write>, METH_VARARGS, nullptr},
    {"setByteAt", Live<SetByteAt>, METH_VARARGS, nullptr},
    {"getByteAt", Live<GetByteAt>, METH_VARARGS, nullptr},
    {"getLength", Live<GetLength>, METH_NOARGS, nullptr},
    {"getDocument", Live<GetDocument>, METH_NOARGS, nullptr},
    {"setBookmark", Live<SetBookmark>, METH_VARARGS, nullptr},
    {"getSelection", Live<GetSelection>, METH_NOARGS, nullptr},
    {"getSelectionOffset", Live<GetSelectionOffset>, METH_NOARGS, nullptr},
    {"getSelectionLength", Live<GetSelectionLength>, METH_NOARGS, nullptr},
    {"gotoBookmark", Live<GotoBookmark>, METH_VARARGS, nullptr},
    {"download", Live<Download>, METH_VARARGS, nullptr},
    {"newDocument", Live<NewDocument>, METH_VARARGS, nullptr},
    {"closeDocument", Live<CloseDocument>, METH_VARARGS, nullptr},
    {"setDocument", Live<SetDocument>, METH_VARARGS, nullptr},
    {"showSimpleDialog", Live<ShowSimpleDialog>, METH_VARARGS, nullptr},
    {"decode", Live<Decode>, METH_VARARGS, nullptr},
    {"getDocumentURL", Live<GetDocumentURL>, METH_NOARGS, nullptr},
    {"getDocumentCount", Live<GetDocumentCount>, METH_NOARGS, nullptr},
    {"activateDocumentAt", Live<ActivateDocumentAt>, METH_VARARGS, nullptr},
    {"getDocumentName", Live<GetDocumentName>, METH_NOARGS, nullptr},
    {"openFileInTab", Live<OpenFileInTab>, METH_VARARGS, nullptr},
    {"_yaraScanJson", Live<YaraScanJson>, METH_VARARGS, nullptr},
    {"_disassembleJson", Live<DisassembleJson>, METH_VARARGS, nullptr},
    // Not part of the script interface: the streams' flush, which print(flush=True) calls.
    {"flush", Flush, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// ---- The natives behind the classes App and Doc (module _orbvane_app) ----

// The document a Doc instance is bound to; none when unbound or closed since.
ScriptDocId BoundDocument(PyObject* self)
{
    PyObject* handle = py->PyObject_GetAttrString(self, "m_pNativeDocument");
    if (!handle) {
        py->PyErr_Clear();
        return kNoScriptDoc;
    }
    ScriptDocId id = kNoScriptDoc;
    if (py->PyCapsule_IsValid(handle, kDocumentCapsule))
        id = ScriptDocId(reinterpret_cast<uintptr_t>(py->PyCapsule_GetPointer(handle, kDocumentCapsule)));
    Release(handle);
    return id;
}

bool Bind(PyObject* self, ScriptDocId id)
{
    const std::string url = Unlocked([&] { return Face().UrlOf(id); });
    PyObject* handle = py->PyCapsule_New(reinterpret_cast<void*>(uintptr_t(id)), kDocumentCapsule, nullptr);
    if (!handle)
        return false;
    const bool ok = py->PyObject_SetAttrString(self, "m_pNativeDocument", handle) == 0;
    Release(handle);
    if (!ok)
        return false;
    PyObject* text = PathText(url);
    const bool urlOk = text && py->PyObject_SetAttrString(self, "URL", text) == 0;
    Release(text);
    return urlOk;
}

PyObject* AppExit(PyObject*, PyObject*)
{
    Unlocked([&] { Face().ExitApplication(); });
    return ReturnNone();
}

PyObject* AppDocuments(PyObject*, PyObject* args)
{
    PyObject* docClass;
    if (!py->PyArg_ParseTuple(args, "O", &docClass))
        return nullptr;
    const std::vector<ScriptDocId> ids = Unlocked([&] { return Face().Documents(); });
    if (ids.empty())
        return ReturnNone();
    PyObject* list = py->PyList_New(Py_ssize_t(ids.size()));
    if (!list)
        return nullptr;
    for (size_t i = 0; i < ids.size(); ++i) {
        PyObject* callArgs = py->PyTuple_New(1);
        py->PyTuple_SetItem(callArgs, 0, Text(std::string("__internal__")));
        PyObject* doc = py->PyObject_CallObject(docClass, callArgs);
        Release(callArgs);
        if (!doc || !Bind(doc, ids[i])) {
            Release(doc);
            Release(list);
            return nullptr;
        }
        py->PyList_SetItem(list, Py_ssize_t(i), doc);
    }
    return list;
}

PyObject* AppOutputLog(PyObject*, PyObject*)
{
    return Text(Unlocked([&] { return Face().OutputLog(); }));
}

PyObject* DocInit(PyObject*, PyObject* args)
{
    const Py_ssize_t n = py->PyTuple_Size(args);
    PyObject* self = py->PyTuple_GetItem(args, 0);
    ScriptDocId id = kNoScriptDoc;
    if (n < 2) {
        id = Unlocked([&] { return Face().NewBoundDocument(); });
    } else {
        std::string source;
        if (!PathArg(args, 1, source))
            return nullptr;
        if (source == "__internal__")  // App.getDocuments binds the instance itself
            return ReturnNone();
        id = Unlocked([&] { return Face().OpenBoundDocument(source); });
        // A stop while the transfer was waited for cancels it; the script must not go on
        // with its next line before the interrupt arrives.
        if (StoppedWhileWaiting())
            return nullptr;
    }
    if (id != kNoScriptDoc && !Bind(self, id))
        return nullptr;
    return ReturnNone();
}

PyObject* DocAppend(PyObject*, PyObject* args)
{
    const Py_ssize_t n = py->PyTuple_Size(args);
    const ScriptDocId id = BoundDocument(py->PyTuple_GetItem(args, 0));
    if (n < 2 || id == kNoScriptDoc)
        return ReturnNone();
    std::string bytes;
    for (Py_ssize_t i = 1; i < n; ++i) {
        std::string one;
        if (!ValueBytes(py->PyTuple_GetItem(args, i), one))
            return nullptr;
        bytes += one;
    }
    Unlocked([&] { Face().AppendTo(id, bytes); });
    return ReturnNone();
}

PyObject* DocClose(PyObject*, PyObject* args)
{
    const ScriptDocId id = BoundDocument(py->PyTuple_GetItem(args, 0));
    long long ask = 0;
    if (py->PyTuple_Size(args) >= 2) {
        ask = py->PyLong_AsLongLong(py->PyTuple_GetItem(args, 1));
        if (py->PyErr_Occurred())
            return nullptr;
    }
    Unlocked([&] { Face().Close(id, ask != 0); });
    return ReturnNone();
}

PyObject* DocGetContent(PyObject*, PyObject* args)
{
    if (py->PyTuple_Size(args) != 1)
        return ReturnNone();
    const ScriptDocId id = BoundDocument(py->PyTuple_GetItem(args, 0));
    return SnapshotBytes(Unlocked([&] { return Face().ContentOf(id); }));
}

PyObject* DocSave(PyObject*, PyObject* args)
{
    if (py->PyTuple_Size(args) != 2)
        return py->PyLong_FromLongLong(0);
    const ScriptDocId id = BoundDocument(py->PyTuple_GetItem(args, 0));
    std::string path;
    if (!PathArg(args, 1, path))
        return nullptr;
    const bool saved = Unlocked([&] { return Face().SaveAs(id, path); });
    return py->PyLong_FromLongLong(saved ? 1 : 0);
}

PyObject* DocSetContent(PyObject*, PyObject* args)
{
    if (py->PyTuple_Size(args) != 2)
        return ReturnNone();
    const ScriptDocId id = BoundDocument(py->PyTuple_GetItem(args, 0));
    if (id == kNoScriptDoc)
        return ReturnNone();
    PyObject* content = py->PyTuple_GetItem(args, 1);
    PyObject* owned = nullptr;
    if (py->PyCallable_Check(content)) {
        owned = py->PyObject_CallObject(content, nullptr);
        if (!owned)
            return nullptr;
        content = owned;
    }
    std::string bytes;
    const bool ok = BytesOf(content, bytes);
    Release(owned);
    if (!ok)
        return nullptr;
    Unlocked([&] { Face().ReplaceContentOf(id, bytes); });
    return ReturnNone();
}

PyMethodDef appNatives[] = {
    {"app_exit", Live<AppExit>, METH_VARARGS, nullptr},
    {"app_documents", Live<AppDocuments>, METH_VARARGS, nullptr},
    {"app_output_log", Live<AppOutputLog>, METH_VARARGS, nullptr},
    {"doc_init", Live<DocInit>, METH_VARARGS, nullptr},
    {"doc_append", Live<DocAppend>, METH_VARARGS, nullptr},
    {"doc_close", Live<DocClose>, METH_VARARGS, nullptr},
    {"doc_get_content", Live<DocGetContent>, METH_VARARGS, nullptr},
    {"doc_save", Live<DocSave>, METH_VARARGS, nullptr},
    {"doc_set_content", Live<DocSetContent>, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// Ordinary classes; every method takes its arguments loosely, since the natives apply the
// interface's own rules (a save with a missing path answers 0 instead of raising).
const char kAppModuleSource[] = R"(import _orbvane_app as _n
class App:
    def __init__(self, *args): pass
    def exit(self, *args): _n.app_exit()
    def getDocuments(self, *args): return _n.app_documents(Doc)
    def getOutputLog(self, *args): return _n.app_output_log()
class Doc:
    def __init__(self, *args): _n.doc_init(self, *args)
    def append(self, *args): _n.doc_append(self, *args)
    def close(self, *args): _n.doc_close(self, *args)
    def getContent(self, *args): return _n.doc_get_content(self, *args)
    def save(self, *args): return _n.doc_save(self, *args)
    def setContent(self, *args): _n.doc_set_content(self, *args)
)";

// The module path gets the script's own folder when it has one, never the folder the program
// was started in: a sample folder may hold a module named like a standard one.
const char kBootstrap[] = R"(import sys
import internal as _internal
if _internal._module_folder:
    sys.path.insert(0, _internal._module_folder)
del _internal
from internal import write, setByteAt, getByteAt, getLength, getDocument, setBookmark, getSelection
from internal import getSelectionOffset, getSelectionLength, gotoBookmark, download, newDocument
from internal import closeDocument, setDocument, showSimpleDialog, decode, getDocumentURL
from internal import getDocumentCount, activateDocumentAt, getDocumentName
def yaraScan(rulesPath):
    import internal, json
    r = internal._yaraScanJson(rulesPath)
    return None if r is None else json.loads(r)
def disassemble(offset, length, arch=''):
    import internal, json
    r = internal._disassembleJson(offset, length, arch)
    return None if r is None else json.loads(r)
)";

// Waits for the threads the script started and left running (not daemons), as the end of a
// Python program does; a stop request interrupts the wait like any other line.
const char kJoinThreads[] = R"(import sys
_threading = sys.modules.get('threading')
if _threading is not None:
    _me = _threading.current_thread()
    while True:
        _waiting = [t for t in _threading.enumerate() if t is not _me and not t.daemon and t.is_alive()]
        if not _waiting:
            break
        _waiting[0].join(0.05)
)";

// Thread states of the interpreter other than the job's own.
int OtherThreads(PyThreadState* own)
{
    int count = 0;
    for (PyThreadState* t = py->PyInterpreterState_ThreadHead(own->interp); t; t = py->PyThreadState_Next(t))
        count += t != own;
    return count;
}

// Ends the threads still in the interpreter (daemons, or the waited ones after a stop) with
// SystemExit, which a thread ends on silently, and gives them a moment to get there. True
// when the job's thread is the last one, as ending the interpreter requires.
bool CutOffThreads(PyThreadState* own)
{
    if (OtherThreads(own) == 0)
        return true;
    for (PyThreadState* t = py->PyInterpreterState_ThreadHead(own->interp); t; t = py->PyThreadState_Next(t))
        if (t != own)
            py->PyThreadState_SetAsyncExc(t->thread_id, py->PyExc_SystemExit);
    // A thread sees the exception when it next runs Python code: one inside a long sleep or
    // a blocking call does not, and is left behind rather than waited for.
    for (int waited = 0; waited < 3000 && OtherThreads(own) > 0; waited += 10)
        Pause(10);
    return OtherThreads(own) == 0;
}

}  // namespace

PythonBridge& PythonBridge::Instance()
{
    static PythonBridge bridge;
    return bridge;
}

bool PythonBridge::Load(const QString& libraryPath) { return PythonRuntime::Instance().Load(libraryPath); }

bool PythonBridge::Available() const { return PythonRuntime::Instance().Available(); }

std::string PythonBridge::PrepareSource(std::string text)
{
    const size_t end = text.find('\0');
    if (end != std::string::npos)
        text.resize(end);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 2 < text.size() && text[i + 1] == '\r' && text[i + 2] == '\n') {
            text[i] = text[i + 1] = text[i + 2] = ' ';
            i += 2;
        } else if (text[i] == '\r') {
            text[i] = ' ';
        }
    }
    return text;
}

ScriptOutcome PythonBridge::Run(const std::string& text, ScriptRun& run, const std::string& moduleFolder)
{
    if (!Available())
        return ScriptOutcome::Unavailable;
    // Both the interpreter's start and every run happen on the script worker, one at a time.
    py = PythonRuntime::Instance().StartInterpreter();
    if (!py)
        return ScriptOutcome::Unavailable;

    const PyGILState_STATE gil = py->PyGILState_Ensure();
    PyThreadState* outer = py->PyThreadState_Swap(nullptr);
    PyThreadState* sub = py->Py_NewInterpreter();
    if (!sub) {
        py->PyThreadState_Swap(outer);
        py->PyGILState_Release(gil);
        run.Write("Error: the Python interpreter could not be started.", true);
        return ScriptOutcome::Failed;
    }
    {
        std::lock_guard<std::mutex> guard(stopMutex_);
        runInterpreter_ = sub->interp;
        runThread_ = sub->thread_id;
        runSerial_ = run.Serial();
    }
    ScriptInterface runFace(run);
    face = &runFace;

    ScriptOutcome outcome = ScriptOutcome::Finished;
    auto runText = [&](const std::string& source, PyObject* globals) -> bool {
        PyObject* result = py->PyRun_StringFlags(source.c_str(), Py_file_input, globals, globals, nullptr);
        if (result) {
            Release(result);
            return true;
        }
        return false;
    };
    auto reportError = [&] {
        if (py->PyErr_ExceptionMatches(py->PyExc_SystemExit)) {
            // sys.exit() ends the script, not the program.
            PyObject *type, *value, *traceback;
            py->PyErr_Fetch(&type, &value, &traceback);
            py->PyErr_NormalizeException(&type, &value, &traceback);
            PyObject* code = value ? py->PyObject_GetAttrString(value, "code") : nullptr;
            py->PyErr_Clear();
            bool clean = !code || IsNone(code) || (PyLong_Check(code) && py->PyLong_AsLongLong(code) == 0);
            if (code && !clean && !PyLong_Check(code)) {
                std::string message;
                if (ValueBytes(code, message))
                    run.Write(message, true);
                py->PyErr_Clear();
            }
            Release(code);
            Release(type);
            Release(value);
            Release(traceback);
            outcome = clean ? ScriptOutcome::Finished : ScriptOutcome::Failed;
            return;
        }
        const bool interrupted = py->PyErr_ExceptionMatches(py->PyExc_KeyboardInterrupt);
        if (interrupted && run.StopRequested()) {
            // A stop is the user's own doing, not a fault of the script: no traceback.
            py->PyErr_Clear();
            run.Write(kScriptStoppedMessage, true);
            outcome = ScriptOutcome::Stopped;
            return;
        }
        py->PyErr_Print();
        outcome = ScriptOutcome::Failed;
    };

    PyObject* mainModule = py->PyImport_AddModule("__main__");
    PyObject* globals = mainModule ? py->PyModule_GetDict(mainModule) : nullptr;
    PyObject* internal = py->PyImport_AddModule("internal");
    PyObject* natives = py->PyImport_AddModule("_orbvane_app");
    PyObject* appModule = py->PyImport_AddModule("app");
    liveInternal = internal;
    liveNatives = natives;
    PyObject* folderText = PathText(moduleFolder);
    bool ready = globals && internal && natives && appModule && folderText &&
                 py->PyModule_AddFunctions(internal, internalFunctions) == 0 &&
                 py->PyModule_AddFunctions(natives, appNatives) == 0 &&
                 py->PyObject_SetAttrString(internal, "_module_folder", folderText) == 0;
    Release(folderText);
    if (ready) {
        py->PySys_SetObject("stdout", internal);
        py->PySys_SetObject("stderr", internal);
        ready = runText(kAppModuleSource, py->PyModule_GetDict(appModule)) && runText(kBootstrap, globals);
    }
    if (!ready) {
        run.Write("Error: the script interface could not be set up.", true);
        if (py->PyErr_Occurred())
            py->PyErr_Print();
        outcome = ScriptOutcome::Failed;
    } else if (run.StopRequested()) {
        outcome = ScriptOutcome::Stopped;
    } else if (!runText(PrepareSource(text), globals)) {
        reportError();
    }
    if (ready) {
        PyObject* joinGlobals = py->PyModule_GetDict(py->PyImport_AddModule("_orbvane_join"));
        if (joinGlobals && !runText(kJoinThreads, joinGlobals)) {
            if (py->PyErr_ExceptionMatches(py->PyExc_KeyboardInterrupt) && run.StopRequested()) {
                py->PyErr_Clear();
                if (outcome == ScriptOutcome::Finished) {
                    run.Write(kScriptStoppedMessage, true);
                    outcome = ScriptOutcome::Stopped;
                }
            } else {
                py->PyErr_Print();
            }
        }
    }
    // A stop that arrives after the script ended must not hit the next one. The lock is
    // let go first: a stop request holds stopMutex_ while it waits for it.
    Unlocked([&] {
        std::lock_guard<std::mutex> guard(stopMutex_);
        runInterpreter_ = nullptr;
        runThread_ = 0;
        runSerial_ = 0;
    });
    if (py->PyErr_Occurred())
        py->PyErr_Clear();
    const bool alone = CutOffThreads(sub);
    // Calls a thread is making still reach this job; later ones are refused.
    while (callsInFlight > 0)
        Pause(10);
    {
        PyThreadState* state = py->PyEval_SaveThread();
        {
            std::lock_guard<std::mutex> guard(faceMutex);
            face = nullptr;
            liveInternal = liveNatives = nullptr;
        }
        py->PyEval_RestoreThread(state);
    }
    if (alone) {
        py->Py_EndInterpreter(sub);
    } else {
        // Ending an interpreter that still has threads aborts the process. It is left to
        // its threads instead, cut off from the program: their calls raise.
        run.Write("Note: threads the script started did not end; they no longer reach the program.", true);
    }
    py->PyThreadState_Swap(outer);
    py->PyGILState_Release(gil);
    return outcome;
}

void PythonBridge::RequestStop(uint64_t runSerial)
{
    if (!Available())
        return;
    std::lock_guard<std::mutex> guard(stopMutex_);
    if (!runInterpreter_ || runSerial_ != runSerial)
        return;
    // A thread state of our own in the script's interpreter: the asynchronous exception is
    // aimed at a thread of the interpreter the caller is in.
    PythonApi& api = *PythonRuntime::Instance().Loaded();
    PyThreadState* state = api.PyThreadState_New(static_cast<PyInterpreterState*>(runInterpreter_));
    if (!state)
        return;
    api.PyEval_RestoreThread(state);
    api.PyThreadState_SetAsyncExc(runThread_, api.PyExc_KeyboardInterrupt);
    api.PyThreadState_Clear(state);
    api.PyThreadState_DeleteCurrent();
}

}  // namespace orbvane
