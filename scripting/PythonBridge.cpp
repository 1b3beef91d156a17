// The runtime's headers give the types and layouts only: every function and every data
// object of the runtime is reached through a pointer looked up when the library is loaded,
// so nothing here links against it. That rules out the headers' reference-count and None
// macros that name runtime symbols; the helpers below stand in for them.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "scripting/PythonBridge.h"

#include "decode/DecodeKey.h"
#include "decode/DecodeOperation.h"
#include "decode/RunDecode.h"
#include "document/CZqDocument.h"
#include "scripting/ScriptDownloads.h"

#include <QFileInfo>

#include <dlfcn.h>

#include <algorithm>

#include <cstdio>
#include <cstring>
#include <mutex>

namespace orbvane {

#define ORBVANE_PYTHON_FUNCTIONS(X)                                                                           \
    X(Py_InitializeEx) X(Py_IsInitialized) X(PyEval_SaveThread) X(PyEval_RestoreThread) X(PyGILState_Ensure)   \
    X(PyGILState_Release) X(Py_NewInterpreter) X(Py_EndInterpreter) X(PyThreadState_Swap) X(PyThreadState_New) \
    X(PyThreadState_Clear) X(PyThreadState_DeleteCurrent) X(PyThreadState_SetAsyncExc) X(PyImport_AddModule)   \
    X(PyImport_ImportModule) X(PyModule_GetDict) X(PyModule_AddFunctions) X(PyRun_StringFlags)                 \
    X(PySys_SetObject) X(PyErr_Occurred) X(PyErr_Clear) X(PyErr_Print) X(PyErr_ExceptionMatches)               \
    X(PyErr_SetString) X(PyErr_Fetch) X(PyErr_NormalizeException) X(PyTuple_Size) X(PyTuple_GetItem)           \
    X(PyTuple_New) X(PyTuple_SetItem) X(PyArg_ParseTuple) X(PyBytes_FromStringAndSize)                         \
    X(PyBytes_AsStringAndSize) X(PyUnicode_AsUTF8AndSize) X(PyUnicode_FromStringAndSize)                       \
    X(PyUnicode_DecodeUTF8) X(PyObject_Str) X(PyCallable_Check) X(PyObject_CallObject) X(PyLong_AsLongLong)    \
    X(PyLong_FromLongLong) X(PyCapsule_New) X(PyCapsule_GetPointer) X(PyCapsule_IsValid)                       \
    X(PyObject_GetAttrString) X(PyObject_SetAttrString) X(PyList_New) X(PyList_SetItem) X(_Py_Dealloc)

#define ORBVANE_PYTHON_DATA(X) X(_Py_NoneStruct) X(PyExc_KeyboardInterrupt) X(PyExc_SystemExit) X(PyExc_TypeError)

struct PythonBridge::Api {
#define ORBVANE_POINTER(name) decltype(&::name) name = nullptr;
    ORBVANE_PYTHON_FUNCTIONS(ORBVANE_POINTER)
#undef ORBVANE_POINTER
    // The objects themselves (None's address, the exception types the library points to).
#define ORBVANE_OBJECT(name) PyObject* name = nullptr;
    ORBVANE_PYTHON_DATA(ORBVANE_OBJECT)
#undef ORBVANE_OBJECT

    bool Complete() const
    {
#define ORBVANE_CHECK(name) &&name != nullptr
        return true ORBVANE_PYTHON_FUNCTIONS(ORBVANE_CHECK) ORBVANE_PYTHON_DATA(ORBVANE_CHECK);
#undef ORBVANE_CHECK
    }
};

namespace {

// The runtime and the running job, for the native functions, which get neither as arguments.
// One job runs at a time, and only on the worker thread inside the interpreter lock.
PythonBridge::Api* py = nullptr;
ScriptRun* current = nullptr;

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
    return work();
}

IScriptEnvironment& Env() { return current->Env(); }
ScriptDocId Target() { return current->Target(); }

void WriteLine(const char* text) { current->Write(text, true); }

PyObject* Bytes(const void* data, size_t size)
{
    return py->PyBytes_FromStringAndSize(static_cast<const char*>(data), Py_ssize_t(size));
}
PyObject* Text(const std::string& text)
{
    return py->PyUnicode_DecodeUTF8(text.data(), Py_ssize_t(text.size()), "replace");
}
PyObject* Text(const QString& text) { return Text(text.toStdString()); }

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

QString Wide(const std::string& text) { return QString::fromUtf8(text.data(), int(text.size())); }

// ---- The module internal ----

PyObject* Write(PyObject*, PyObject* args)
{
    const Py_ssize_t n = py->PyTuple_Size(args);
    for (Py_ssize_t i = 0; i < n; ++i) {
        std::string bytes;
        if (!ValueBytes(py->PyTuple_GetItem(args, i), bytes))
            return nullptr;
        Unlocked([&] { current->Write(bytes, false); });
    }
    return ReturnNone();
}

PyObject* Flush(PyObject*, PyObject*) { return ReturnNone(); }

PyObject* SetByteAt(PyObject*, PyObject* args)
{
    long long offset, value;
    if (!py->PyArg_ParseTuple(args, "LL", &offset, &value))
        return nullptr;
    Unlocked([&] {
        Env().WithDocument(Target(), [&](CZqDocument& doc) {
            IByteStore& store = doc.Store();
            std::lock_guard<DocumentLock> guard(store.Lock());
            if (offset >= 0 && offset < store.GetLength())
                store.OverwriteByte(offset, uint8_t(value));
        });
    });
    return ReturnNone();
}

PyObject* GetByteAt(PyObject*, PyObject* args)
{
    long long offset;
    if (!py->PyArg_ParseTuple(args, "L", &offset))
        return nullptr;
    const int byte = Unlocked([&] { return Env().ByteAt(Target(), Offset(offset)); });
    if (byte < 0)
        return ReturnNone();
    const char c = char(byte);
    return Bytes(&c, 1);
}

PyObject* GetLength(PyObject*, PyObject*)
{
    const Offset length = Unlocked([&] { return Env().Length(Target()); });
    return py->PyLong_FromLongLong(std::max<Offset>(length, 0));
}

PyObject* GetDocument(PyObject*, PyObject*)
{
    PyObject* result = nullptr;
    bool found = Unlocked([&] {
        return Env().WithDocument(Target(), [&](CZqDocument& doc) {
            LockedBuffer buffer(doc.Store());
            result = Bytes(buffer.data(), size_t(buffer.size()));
        });
    });
    if (!found) {
        WriteLine("Error: getDocumentPy_Impl");
        return ReturnNone();
    }
    return result;
}

// "#rrggbb" as the bookmark colour (red in the low byte); anything else is black.
uint32_t ParseScriptColour(const std::string& text)
{
    unsigned r, g, b;
    char tail;
    if (std::sscanf(text.c_str(), "#%02x%02x%02x%c", &r, &g, &b, &tail) < 3)
        return 0;
    return r | (g << 8) | (b << 16);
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
    std::string description;
    if (n >= 3 && !TextArg(args, 2, description))
        return nullptr;
    uint32_t colour = 0x9D4215;
    if (n == 4) {
        std::string text;
        if (!TextArg(args, 3, text))
            return nullptr;
        colour = ParseScriptColour(text);
    }
    int index = -1;
    Unlocked([&] {
        Env().WithDocument(Target(), [&](CZqDocument& doc) {
            if (offset < 0 || length < 0 || offset + length > doc.Store().GetLength() ||
                offset + length > int64_t(UINT32_MAX))
                return;
            auto bookmark = std::make_unique<CZqBookmark>();
            bookmark->Offset = uint32_t(offset);
            bookmark->Length = uint32_t(length);
            bookmark->BackColor = colour;
            if (n >= 3)
                bookmark->Name = Wide(description);
            index = doc.AddBookmark(std::move(bookmark));
        });
    });
    return py->PyLong_FromLongLong(index);
}

PyObject* GetSelection(PyObject*, PyObject*)
{
    bool found = false;
    std::string bytes;
    Unlocked([&] {
        Offset start = 0, length = 0;
        const ScriptDocId target = Target();
        Env().Selection(target, start, length);
        if (length <= 0)
            return;
        Env().WithDocument(target, [&](CZqDocument& doc) {
            LockedBuffer buffer(doc.Store());
            if (start < 0 || start >= buffer.size())
                return;
            const Offset n = std::min(length, buffer.size() - start);
            bytes.assign(reinterpret_cast<const char*>(buffer.data() + start), size_t(n));
            found = true;
        });
    });
    if (!found) {
        WriteLine("Error: getSelectionPy_Impl.");
        return ReturnNone();
    }
    return Bytes(bytes.data(), bytes.size());
}

PyObject* GetSelectionOffset(PyObject*, PyObject*)
{
    Offset start = 0, length = 0;
    Unlocked([&] { Env().Selection(Target(), start, length); });
    return py->PyLong_FromLongLong(start);
}

PyObject* GetSelectionLength(PyObject*, PyObject*)
{
    Offset start = 0, length = 0;
    Unlocked([&] { Env().Selection(Target(), start, length); });
    return py->PyLong_FromLongLong(length);
}

PyObject* GotoBookmark(PyObject*, PyObject* args)
{
    int index;
    if (!py->PyArg_ParseTuple(args, "i", &index))
        return nullptr;
    Unlocked([&] { Env().GoToBookmark(Target(), index); });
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
    Unlocked([&] { Env().StartDownload(download); });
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
    Unlocked([&] {
        current->SetTarget(Env().NewDocument());
        if (!title.empty() && Target() != kNoScriptDoc)
            Env().SetTitleAndHexMode(Target(), Wide(title), hex != 0);
    });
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
    if (Target() == kNoScriptDoc) {
        WriteLine("Error: closeDocument_Impl.");
        py->PyErr_SetString(py->PyExc_TypeError, "closeDocument: there is no current document");
        return nullptr;
    }
    Unlocked([&] {
        Env().CloseDocument(Target(), ask != 0);
        current->SetTarget(Env().ActiveDocument());
    });
    return ReturnNone();
}

PyObject* SetDocument(PyObject*, PyObject* args)
{
    std::string data;
    if (py->PyTuple_Size(args) == 1 && Target() != kNoScriptDoc) {
        PyObject* value = py->PyTuple_GetItem(args, 0);
        if (!BytesOf(value, data))
            return nullptr;
        if (data.empty())
            return ReturnNone();
        const bool replaced = Unlocked([&] {
            const bool found = Env().WithDocument(Target(), [&](CZqDocument& doc) {
                std::lock_guard<DocumentLock> guard(doc.Store().Lock());
                doc.Store().LoadBytes(reinterpret_cast<const uint8_t*>(data.data()), Offset(data.size()));
            });
            if (found)
                Env().ContentReplaced(Target(), QString());
            return found;
        });
        if (replaced)
            return ReturnNone();
    }
    WriteLine("Error: setDocument_Impl.");
    return ReturnNone();
}

PyObject* ShowSimpleDialog(PyObject*, PyObject* args)
{
    std::string prompt;
    if (py->PyTuple_Size(args) == 1 && !TextArg(args, 0, prompt))
        return nullptr;
    std::string answer = Unlocked([&] { return Env().Prompt(prompt); });
    if (answer.size() > 259)
        answer.resize(259);
    return Text(answer);
}

PyObject* Decode(PyObject*, PyObject* args)
{
    const Py_ssize_t n = py->PyTuple_Size(args);
    if (n < 2)
        return ReturnNone();
    std::string data, method, key;
    if (!TextArg(args, 0, data) || !TextArg(args, 1, method) || (n >= 3 && !TextArg(args, 2, key)))
        return nullptr;
    const std::vector<uint8_t> input(data.begin(), data.end());
    const std::vector<uint8_t> output =
        Unlocked([&] { return RunDecode(input, ParseDecodeKey(key), DecodeOperationFromName(method)); });
    return Bytes(output.data(), output.size());
}

PyObject* GetDocumentURL(PyObject*, PyObject*)
{
    QString url;
    Unlocked([&] { Env().WithDocument(Target(), [&](CZqDocument& doc) { url = doc.GetUrl(); }); });
    return Text(url);
}

PyObject* GetDocumentCount(PyObject*, PyObject*)
{
    const size_t count = Unlocked([&] { return Env().Documents().size(); });
    return py->PyLong_FromLongLong((long long)count);
}

PyObject* ActivateDocumentAt(PyObject*, PyObject* args)
{
    int index;
    if (!py->PyArg_ParseTuple(args, "i", &index))
        return nullptr;
    Unlocked([&] {
        Env().ActivateDocument(index);
        current->SetTarget(Env().ActiveDocument());
    });
    return ReturnNone();
}

PyObject* GetDocumentName(PyObject*, PyObject*)
{
    QString title;
    Unlocked([&] { Env().WithDocument(Target(), [&](CZqDocument& doc) { title = doc.GetTitle(); }); });
    return Text(title);
}

PyObject* OpenFileInTab(PyObject*, PyObject* args)
{
    if (py->PyTuple_Size(args) < 2)
        return ReturnNone();
    std::string path, title;
    if (!TextArg(args, 0, path) || !TextArg(args, 1, title))
        return nullptr;
    Unlocked([&] { Env().OpenFile(Wide(path), Wide(title)); });
    return ReturnNone();
}

PyMethodDef internalFunctions[] = {
    {"write", Write, METH_VARARGS, nullptr},
    {"setByteAt", SetByteAt, METH_VARARGS, nullptr},
    {"getByteAt", GetByteAt, METH_VARARGS, nullptr},
    {"getLength", GetLength, METH_NOARGS, nullptr},
    {"getDocument", GetDocument, METH_NOARGS, nullptr},
    {"setBookmark", SetBookmark, METH_VARARGS, nullptr},
    {"getSelection", GetSelection, METH_NOARGS, nullptr},
    {"getSelectionOffset", GetSelectionOffset, METH_NOARGS, nullptr},
    {"getSelectionLength", GetSelectionLength, METH_NOARGS, nullptr},
    {"gotoBookmark", GotoBookmark, METH_VARARGS, nullptr},
    {"download", Download, METH_VARARGS, nullptr},
    {"newDocument", NewDocument, METH_VARARGS, nullptr},
    {"closeDocument", CloseDocument, METH_VARARGS, nullptr},
    {"setDocument", SetDocument, METH_VARARGS, nullptr},
    {"showSimpleDialog", ShowSimpleDialog, METH_VARARGS, nullptr},
    {"decode", Decode, METH_VARARGS, nullptr},
    {"getDocumentURL", GetDocumentURL, METH_NOARGS, nullptr},
    {"getDocumentCount", GetDocumentCount, METH_NOARGS, nullptr},
    {"activateDocumentAt", ActivateDocumentAt, METH_VARARGS, nullptr},
    {"getDocumentName", GetDocumentName, METH_NOARGS, nullptr},
    {"openFileInTab", OpenFileInTab, METH_VARARGS, nullptr},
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
    QString url;
    Unlocked([&] { Env().WithDocument(id, [&](CZqDocument& doc) { url = doc.GetUrl(); }); });
    PyObject* handle = py->PyCapsule_New(reinterpret_cast<void*>(uintptr_t(id)), kDocumentCapsule, nullptr);
    if (!handle)
        return false;
    const bool ok = py->PyObject_SetAttrString(self, "m_pNativeDocument", handle) == 0;
    Release(handle);
    if (!ok)
        return false;
    PyObject* text = Text(url);
    const bool urlOk = text && py->PyObject_SetAttrString(self, "URL", text) == 0;
    Release(text);
    return urlOk;
}

PyObject* AppExit(PyObject*, PyObject*)
{
    Unlocked([&] { Env().CloseApplication(); });
    return ReturnNone();
}

PyObject* AppDocuments(PyObject*, PyObject* args)
{
    PyObject* docClass;
    if (!py->PyArg_ParseTuple(args, "O", &docClass))
        return nullptr;
    const std::vector<ScriptDocId> ids = Unlocked([&] { return Env().Documents(); });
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
    return Text(Unlocked([&] { return Env().OutputText(); }));
}

bool LooksLikeUrl(const std::string& text)
{
    for (const char* scheme : {"http://", "https://", "ftp://"})
        if (text.compare(0, std::strlen(scheme), scheme) == 0)
            return true;
    return false;
}

PyObject* DocInit(PyObject*, PyObject* args)
{
    const Py_ssize_t n = py->PyTuple_Size(args);
    PyObject* self = py->PyTuple_GetItem(args, 0);
    if (n < 2) {
        const ScriptDocId id = Unlocked([&] { return Env().NewDocument(); });
        if (id != kNoScriptDoc && !Bind(self, id))
            return nullptr;
        return ReturnNone();
    }
    std::string source;
    if (!TextArg(args, 1, source))
        return nullptr;
    if (source == "__internal__")
        return ReturnNone();
    const QString path = Wide(source);
    ScriptDocId id = kNoScriptDoc;
    if (QFileInfo::exists(path)) {
        id = Unlocked([&] { return Env().OpenFile(path, QString()); });
    } else if (LooksLikeUrl(source)) {
        // Only an answer of 200 binds the instance; the reason for anything else is written.
        std::string error;
        id = Unlocked([&] { return OpenUrlForScript(Env(), source, &current->StopFlag(), error); });
        if (id == kNoScriptDoc)
            current->Write("Error: " + error, true);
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
    Unlocked([&] {
        Env().WithDocument(id, [&](CZqDocument& doc) {
            IByteStore& store = doc.Store();
            std::lock_guard<DocumentLock> guard(store.Lock());
            store.InsertBytes(store.GetLength(), reinterpret_cast<const uint8_t*>(bytes.data()), Offset(bytes.size()));
        });
    });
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
    if (id != kNoScriptDoc) {
        Unlocked([&] {
            Env().CloseDocument(id, ask != 0);
            if (current->Target() == id)
                current->SetTarget(Env().ActiveDocument());
        });
    }
    return ReturnNone();
}

PyObject* DocGetContent(PyObject*, PyObject* args)
{
    if (py->PyTuple_Size(args) != 1)
        return ReturnNone();
    const ScriptDocId id = BoundDocument(py->PyTuple_GetItem(args, 0));
    std::string bytes;
    const bool found = Unlocked([&] {
        return Env().WithDocument(id, [&](CZqDocument& doc) {
            LockedBuffer buffer(doc.Store());
            bytes.assign(reinterpret_cast<const char*>(buffer.data()), size_t(buffer.size()));
        });
    });
    if (!found)
        return ReturnNone();
    return Bytes(bytes.data(), bytes.size());
}

PyObject* DocSave(PyObject*, PyObject* args)
{
    if (py->PyTuple_Size(args) != 2)
        return py->PyLong_FromLongLong(0);
    const ScriptDocId id = BoundDocument(py->PyTuple_GetItem(args, 0));
    std::string path;
    if (!TextArg(args, 1, path))
        return nullptr;
    if (id == kNoScriptDoc)
        return py->PyLong_FromLongLong(0);
    const bool saved = Unlocked([&] { return Env().SaveDocumentAs(id, Wide(path)); });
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
    Unlocked([&] {
        const bool found = Env().WithDocument(id, [&](CZqDocument& doc) {
            IByteStore& store = doc.Store();
            std::lock_guard<DocumentLock> guard(store.Lock());
            store.ReplaceRange(0, store.GetLength(), reinterpret_cast<const uint8_t*>(bytes.data()),
                               Offset(bytes.size()));
        });
        if (found)
            Env().ContentReplaced(id, QString());
    });
    return ReturnNone();
}

PyMethodDef appNatives[] = {
    {"app_exit", AppExit, METH_VARARGS, nullptr},
    {"app_documents", AppDocuments, METH_VARARGS, nullptr},
    {"app_output_log", AppOutputLog, METH_VARARGS, nullptr},
    {"doc_init", DocInit, METH_VARARGS, nullptr},
    {"doc_append", DocAppend, METH_VARARGS, nullptr},
    {"doc_close", DocClose, METH_VARARGS, nullptr},
    {"doc_get_content", DocGetContent, METH_VARARGS, nullptr},
    {"doc_save", DocSave, METH_VARARGS, nullptr},
    {"doc_set_content", DocSetContent, METH_VARARGS, nullptr},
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

const char kBootstrap[] = R"(import sys
sys.path.insert(0, '.')
from internal import write, setByteAt, getByteAt, getLength, getDocument, setBookmark, getSelection
from internal import getSelectionOffset, getSelectionLength, gotoBookmark, download, newDocument
from internal import closeDocument, setDocument, showSimpleDialog, decode, getDocumentURL
from internal import getDocumentCount, activateDocumentAt, getDocumentName
)";

}  // namespace

PythonBridge& PythonBridge::Instance()
{
    static PythonBridge bridge;
    return bridge;
}

bool PythonBridge::Load(const QString& libraryPath)
{
    std::lock_guard<std::mutex> guard(loadMutex_);
    if (loadTried_)
        return library_ != nullptr;
    loadTried_ = true;
    if (libraryPath.isEmpty())
        return false;
    // Global symbols: the runtime's own extension modules resolve theirs against it.
    void* library = dlopen(libraryPath.toLocal8Bit().constData(), RTLD_NOW | RTLD_GLOBAL);
    if (!library)
        return false;
    auto api = std::make_unique<Api>();
#define ORBVANE_LOOKUP(name) api->name = reinterpret_cast<decltype(api->name)>(dlsym(library, #name));
    ORBVANE_PYTHON_FUNCTIONS(ORBVANE_LOOKUP)
#undef ORBVANE_LOOKUP
    // Data objects: the exception types are pointers stored in the library, None is the object.
#define ORBVANE_LOOKUP_DATA(name) void* name##Address = dlsym(library, #name);
    ORBVANE_PYTHON_DATA(ORBVANE_LOOKUP_DATA)
#undef ORBVANE_LOOKUP_DATA
    api->_Py_NoneStruct = static_cast<PyObject*>(_Py_NoneStructAddress);
    if (PyExc_KeyboardInterruptAddress && PyExc_SystemExitAddress && PyExc_TypeErrorAddress) {
        api->PyExc_KeyboardInterrupt = *static_cast<PyObject**>(PyExc_KeyboardInterruptAddress);
        api->PyExc_SystemExit = *static_cast<PyObject**>(PyExc_SystemExitAddress);
        api->PyExc_TypeError = *static_cast<PyObject**>(PyExc_TypeErrorAddress);
    }
    // A library that is not the runtime we were built for (another major version, or not
    // Python at all) is refused as a whole rather than half used.
    if (!api->Complete()) {
        dlclose(library);
        return false;
    }
    library_ = library;
    api_ = std::move(api);
    return true;
}

bool PythonBridge::Available() const
{
    std::lock_guard<std::mutex> guard(loadMutex_);
    return library_ != nullptr;
}

bool PythonBridge::InitialiseInterpreter()
{
    if (mainState_)
        return true;
    if (!api_->Py_IsInitialized())
        api_->Py_InitializeEx(0);  // no signal handlers: the program keeps its own
    if (!api_->Py_IsInitialized())
        return false;
    // The exception objects exist only now.
    api_->PyExc_KeyboardInterrupt = *static_cast<PyObject**>(dlsym(library_, "PyExc_KeyboardInterrupt"));
    api_->PyExc_SystemExit = *static_cast<PyObject**>(dlsym(library_, "PyExc_SystemExit"));
    api_->PyExc_TypeError = *static_cast<PyObject**>(dlsym(library_, "PyExc_TypeError"));
    mainState_ = api_->PyEval_SaveThread();
    return true;
}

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

ScriptOutcome PythonBridge::Run(const std::string& text, ScriptRun& run)
{
    if (!Available())
        return ScriptOutcome::Unavailable;
    py = api_.get();
    // Both the interpreter's start and every run happen on the script worker, one at a time.
    if (!InitialiseInterpreter())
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
    current = &run;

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
        py->PyErr_Print();
        outcome = interrupted && run.StopRequested() ? ScriptOutcome::Stopped : ScriptOutcome::Failed;
    };

    PyObject* mainModule = py->PyImport_AddModule("__main__");
    PyObject* globals = mainModule ? py->PyModule_GetDict(mainModule) : nullptr;
    PyObject* internal = py->PyImport_AddModule("internal");
    PyObject* natives = py->PyImport_AddModule("_orbvane_app");
    PyObject* appModule = py->PyImport_AddModule("app");
    bool ready = globals && internal && natives && appModule &&
                 py->PyModule_AddFunctions(internal, internalFunctions) == 0 &&
                 py->PyModule_AddFunctions(natives, appNatives) == 0;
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
    current = nullptr;
    py->Py_EndInterpreter(sub);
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
    Api& api = *api_;
    PyThreadState* state = api.PyThreadState_New(static_cast<PyInterpreterState*>(runInterpreter_));
    if (!state)
        return;
    api.PyEval_RestoreThread(state);
    api.PyThreadState_SetAsyncExc(runThread_, api.PyExc_KeyboardInterrupt);
    api.PyThreadState_Clear(state);
    api.PyThreadState_DeleteCurrent();
}

}  // namespace orbvane
