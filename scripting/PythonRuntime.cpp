#include "scripting/PythonRuntime.h"

#include <dlfcn.h>

namespace orbvane {

PythonRuntime& PythonRuntime::Instance()
{
    static PythonRuntime runtime;
    return runtime;
}

bool PythonRuntime::Load(const QString& libraryPath)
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
    auto api = std::make_unique<PythonApi>();
#define ORBVANE_LOOKUP(name) api->name = reinterpret_cast<decltype(api->name)>(dlsym(library, #name));
    ORBVANE_PYTHON_FUNCTIONS(ORBVANE_LOOKUP)
#undef ORBVANE_LOOKUP
    // Data objects: the exception types are pointers stored in the library, None is the object.
#define ORBVANE_LOOKUP_DATA(name) void* name##Address = dlsym(library, #name);
    ORBVANE_PYTHON_DATA(ORBVANE_LOOKUP_DATA)
#undef ORBVANE_LOOKUP_DATA
    api->_Py_NoneStruct = static_cast<PyObject*>(_Py_NoneStructAddress);
    if (PyExc_KeyboardInterruptAddress && PyExc_SystemExitAddress && PyExc_TypeErrorAddress &&
        PyExc_RuntimeErrorAddress && PyExc_ValueErrorAddress) {
        api->PyExc_KeyboardInterrupt = *static_cast<PyObject**>(PyExc_KeyboardInterruptAddress);
        api->PyExc_SystemExit = *static_cast<PyObject**>(PyExc_SystemExitAddress);
        api->PyExc_TypeError = *static_cast<PyObject**>(PyExc_TypeErrorAddress);
        api->PyExc_RuntimeError = *static_cast<PyObject**>(PyExc_RuntimeErrorAddress);
        api->PyExc_ValueError = *static_cast<PyObject**>(PyExc_ValueErrorAddress);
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

bool PythonRuntime::Available() const
{
    std::lock_guard<std::mutex> guard(loadMutex_);
    return library_ != nullptr;
}

PythonApi* PythonRuntime::Loaded()
{
    std::lock_guard<std::mutex> guard(loadMutex_);
    return api_.get();
}

PythonApi* PythonRuntime::StartInterpreter()
{
    if (!Available())
        return nullptr;
    if (mainState_)
        return api_.get();
    if (!api_->Py_IsInitialized())
        api_->Py_InitializeEx(0);  // no signal handlers: the program keeps its own
    if (!api_->Py_IsInitialized())
        return nullptr;
    // The exception objects exist only now.
    api_->PyExc_KeyboardInterrupt = *static_cast<PyObject**>(dlsym(library_, "PyExc_KeyboardInterrupt"));
    api_->PyExc_SystemExit = *static_cast<PyObject**>(dlsym(library_, "PyExc_SystemExit"));
    api_->PyExc_TypeError = *static_cast<PyObject**>(dlsym(library_, "PyExc_TypeError"));
    api_->PyExc_RuntimeError = *static_cast<PyObject**>(dlsym(library_, "PyExc_RuntimeError"));
    api_->PyExc_ValueError = *static_cast<PyObject**>(dlsym(library_, "PyExc_ValueError"));
    mainState_ = api_->PyEval_SaveThread();
    return api_.get();
}

}  // namespace orbvane
