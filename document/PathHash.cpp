#include "document/PathHash.h"

#include "document/PathBytes.h"

#include <QCryptographicHash>

namespace orbvane {

QString PathHash(const QString& path)
{
    // The name's bytes, no terminator: two names that differ only in bytes that are not UTF-8
    // must not share one bookmark file (a UTF-8 name hashes as it always did).
    const QByteArray bytes = PathToBytes(path);
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

}  // namespace orbvane
