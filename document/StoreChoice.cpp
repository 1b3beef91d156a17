#include "document/StoreChoice.h"

#include "document/RegularFile.h"

#include <QLocale>

namespace orbvane {

StoreKind ChooseStore(Offset fileSize, ViewMode sniffed)
{
    if (fileSize > kMappedAbove || (sniffed == ViewMode::Hex && fileSize > kMappedBinaryAbove))
        return StoreKind::Mapped;
    if (sniffed == ViewMode::Hex || fileSize > kStyledUpTo)
        return StoreKind::PlainText;
    return StoreKind::StyledText;
}

bool PeekFile(const QString& path, Offset* size, ViewMode* sniffed)
{
    RegularFile file;
    QString error;
    if (!file.Open(path, std::numeric_limits<Offset>::max(), &error))
        return false;
    uint8_t head[2048];
    QString reason;
    const Offset n = file.Read(head, Offset(sizeof head), &reason);
    *size = file.Size();
    *sniffed = n > 0 ? SniffViewMode(head, n) : ViewMode::Text;
    return n >= 0;
}

QString TextViewRefusal(Offset length)
{
    return QStringLiteral("This file is shown in the hex view only: it has %1 bytes, and the text view would need "
                          "a copy and a line index of every byte, which for binary files over %2 MiB and any file "
                          "over %3 MiB takes seconds to build and as much memory again as the file.")
        .arg(QLocale().toString(length))
        .arg(kMappedBinaryAbove >> 20)
        .arg(kMappedAbove >> 20);
}

}  // namespace orbvane
