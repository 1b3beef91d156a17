#include "app/RecentFileList.h"

#include "document/PathBytes.h"

#include <QDir>

namespace orbvane {

RecentFileList::RecentFileList(QString section, QString entryFormat, int size, int maxDisplayLength,
                               std::function<bool(const QString&)> accepts)
    : section_(std::move(section)), entryFormat_(std::move(entryFormat)), size_(size),
      maxDisplayLength_(maxDisplayLength), accepts_(std::move(accepts))
{
}

void RecentFileList::Add(const QString& path)
{
    if (path.isEmpty())
        return;
    paths_.removeAll(path);
    paths_.prepend(path);
    while (paths_.size() > size_)
        paths_.removeLast();
}

void RecentFileList::Remove(int index)
{
    if (index >= 0 && index < paths_.size())
        paths_.removeAt(index);
}

QString RecentFileList::DisplayName(int index) const
{
    if (index < 0 || index >= paths_.size())
        return QString();
    return AbbreviatePath(PathForDisplay(paths_[index]), maxDisplayLength_);
}

void RecentFileList::Read(QSettings& store)
{
    paths_.clear();
    store.beginGroup(section_);
    for (int i = 1; i <= size_; ++i) {
        const QString path = PathFromSetting(store.value(entryFormat_.arg(i)));
        if (!path.isEmpty())
            paths_.append(path);
    }
    store.endGroup();
}

void RecentFileList::Write(QSettings& store) const
{
    store.beginGroup(section_);
    store.remove(QString());
    for (int i = 0; i < paths_.size(); ++i)
        store.setValue(entryFormat_.arg(i + 1), PathToSetting(paths_[i]));
    store.endGroup();
}

QString AbbreviatePath(const QString& path, int maxLength)
{
    if (path.size() <= maxLength)
        return path;
    const int nameStart = path.lastIndexOf(QDir::separator()) + 1;
    const QString name = path.mid(nameStart);
    const int rootEnd = path.indexOf(QDir::separator(), path.startsWith(QDir::separator()) ? 1 : 0) + 1;
    const QString root = rootEnd > 0 && rootEnd < nameStart ? path.left(rootEnd) : QString();
    const QString shortened = root + QStringLiteral("...") + QDir::separator() + name;
    if (shortened.size() <= maxLength)
        return shortened;
    return name.left(maxLength);
}

}  // namespace orbvane
