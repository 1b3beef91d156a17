#include "scripting/ScriptEnvironment.h"

#include "document/CZqDocument.h"

#include <mutex>

namespace orbvane {

int IScriptEnvironment::ByteAt(ScriptDocId id, Offset at)
{
    int byte = -1;
    WithDocument(id, [&](CZqDocument& doc) {
        IByteStore& store = doc.Store();
        std::lock_guard<DocumentLock> guard(store.Lock());
        if (at >= 0 && at < store.GetLength())
            byte = store.GetByteAt(at);
    });
    return byte;
}

Offset IScriptEnvironment::Length(ScriptDocId id)
{
    Offset length = -1;
    WithDocument(id, [&](CZqDocument& doc) { length = doc.Store().GetLength(); });
    return length;
}

}  // namespace orbvane
