#include "document/PathHash.h"

#include <QCryptographicHash>

namespace orbvane {

QString PathHash(const QString& path)
{
    // Paths are UTF-8 on this platform; no terminator is hashed.
    const QByteArray bytes = path.toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

}  // namespace orbvane
