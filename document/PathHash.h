#pragma once
// Names a document's bookmark file: MD5 of its path as 32 lowercase hex characters.
#include <QString>

namespace orbvane {

QString PathHash(const QString& path);

}  // namespace orbvane
