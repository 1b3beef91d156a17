#pragma once
// The system's CPython 3 runtime, loaded at run time so that the program works without it:
// every function and data object the bridge uses is reached through a pointer looked up
// here, and the headers give only types and layouts. Internal to the scripting library
// (it needs the runtime's headers).
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <QString>

#include <memory>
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
    X(PyObject_GetAttrString) X(PyObject_SetAttrString) X(PyList_New) X(PyList_SetItem) X(_Py_Dealloc)           \
    X(PyInterpreterState_ThreadHead) X(PyThreadState_Next) X(PyUnicode_AsEncodedString)

#define ORBVANE_PYTHON_DATA(X) \
    X(_Py_NoneStruct) X(PyExc_KeyboardInterrupt) X(PyExc_SystemExit) X(PyExc_TypeError) X(PyExc_RuntimeError) X(PyExc_ValueError)

struct PythonApi {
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

class PythonRuntime {
public:
    // One per process: the runtime cannot be initialised twice.
    static PythonRuntime& Instance();

    // Loads the library the first time (a failed attempt is not repeated); whether it is
    // loaded. A library that is not the runtime we were built for is refused as a whole.
    bool Load(const QString& libraryPath);
    bool Available() const;
    // The pointers; null until loaded.
    PythonApi* Loaded();
    // Initialises the main interpreter on first call (and lets go of its lock); the pointers,
    // or null without a runtime or when it cannot start. Only the script worker calls it.
    PythonApi* StartInterpreter();

private:
    PythonRuntime() = default;

    mutable std::mutex loadMutex_;
    bool loadTried_ = false;
    void* library_ = nullptr;
    std::unique_ptr<PythonApi> api_;
    void* mainState_ = nullptr;  // the main interpreter's thread state, lock released
};

}  // namespace orbvane
