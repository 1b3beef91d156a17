#pragma once
// The recent-file list ("Recent File List", "File%d") and its extra lists: the recent
// projects ("Recent Projects", "Project%d"), which take only ".dproj" paths.
#include "app/RecentFileList.h"

#include <vector>

namespace orbvane {

class CZqMruFileManager {
public:
    CZqMruFileManager();

    // The path goes to the first extra list that accepts it, else to the recent files.
    void AddToRecentFileList(const QString& path);
    RecentFileList& RecentFiles() { return files_; }
    RecentFileList& RecentProjects() { return extra_.front(); }

    void Read(QSettings& store);
    void Write(QSettings& store) const;

private:
    RecentFileList files_;
    std::vector<RecentFileList> extra_;
};

}  // namespace orbvane
