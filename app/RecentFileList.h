#pragma once
// A most-recently-used list of paths kept in one settings section ("File%d" entries counted
// from 1), newest first, with display names shortened for menus.
#include <QSettings>
#include <QString>
#include <QStringList>
#include <functional>

namespace orbvane {

class RecentFileList {
public:
    RecentFileList(QString section, QString entryFormat, int size, int maxDisplayLength,
                   std::function<bool(const QString&)> accepts = {});

    bool Accepts(const QString& path) const { return !accepts_ || accepts_(path); }
    // Puts the path first; a path already listed moves up.
    void Add(const QString& path);
    void Remove(int index);
    const QStringList& Paths() const { return paths_; }
    int Size() const { return size_; }
    // The menu text of entry i, or an empty text when there is no such entry.
    QString DisplayName(int index) const;

    void Read(QSettings& store);
    void Write(QSettings& store) const;

private:
    QString section_;
    QString entryFormat_;
    int size_;
    int maxDisplayLength_;
    std::function<bool(const QString&)> accepts_;
    QStringList paths_;
};

// Shortens a path to at most maxLength characters by replacing folders after the root with
// "...", keeping the file name; a file name alone that is still too long is cut.
QString AbbreviatePath(const QString& path, int maxLength);

}  // namespace orbvane
