#include "app/CZqMruFileManager.h"

namespace orbvane {

namespace {
constexpr int kEntries = 10;
constexpr int kDisplayLength = 90;
}

CZqMruFileManager::CZqMruFileManager()
    : files_(QStringLiteral("Recent File List"), QStringLiteral("File%1"), kEntries, kDisplayLength)
{
    extra_.emplace_back(QStringLiteral("Recent Projects"), QStringLiteral("Project%1"), kEntries, kDisplayLength,
                        [](const QString& path) { return path.endsWith(QStringLiteral(".dproj"), Qt::CaseInsensitive); });
}

void CZqMruFileManager::AddToRecentFileList(const QString& path)
{
    for (RecentFileList& list : extra_) {
        if (list.Accepts(path)) {
            list.Add(path);
            return;
        }
    }
    files_.Add(path);
}

void CZqMruFileManager::Read(QSettings& store)
{
    files_.Read(store);
    for (RecentFileList& list : extra_)
        list.Read(store);
}

void CZqMruFileManager::Write(QSettings& store) const
{
    files_.Write(store);
    for (const RecentFileList& list : extra_)
        list.Write(store);
}

}  // namespace orbvane
