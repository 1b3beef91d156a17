#include "document/StoreChoice.h"

#include "document/RegularFile.h"

#include <QLocale>

namespace orbvane {

StoreKind ChooseStore(Offset fileSize, ViewMode sniffed)
{
    if (fileSize > kMappedAbove)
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
    return QStringLiteral("This file is shown in the hex view only: it has %1 bytes, and the text view keeps a copy "
                          "and a line index of every byte, which for files over %2 MiB takes too long to build "
                          "and too much memory.")
        .arg(QLocale().toString(length))
        .arg(kMappedAbove >> 20);
}

}  // namespace orbvane
