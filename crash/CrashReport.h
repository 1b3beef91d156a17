#pragma once
// What a crash report sends, composed from the dump the handler wrote. The dump's memory map
// names every file the program had mapped, the analysed documents among them; the report
// names a file only when it is the program itself (by its file name) or a system library with
// code in the process (under /usr or /lib, so the frames in it stay useful). Every other path
// becomes "[file <hash>]", a salted SHA-256 of the path: the same file is recognisable within
// one report, and the salt is never sent, so the hash cannot be matched against guessed names.
#include "crash/CrashDump.h"

#include <QByteArray>
#include <QSet>
#include <QString>

namespace orbvane {

class CrashReport {
public:
    // A report of a dump read and symbolized by the reporter; the salt is drawn here, once.
    CrashReport(const CrashDump& dump, const QVector<SymbolizedFrame>& frames);
    // A report of a dump that could not be read: it tells why and attaches nothing.
    static CrashReport Unreadable(const QString& reason);

    // The signal, exception, version, registers and named frames, for the mail's body.
    QString Summary(bool includeDocumentPaths) const;
    // The dump as attached: the handler's format with the map's paths as the summary names
    // them (and no device or inode numbers). Empty for an unreadable dump.
    QByteArray Dump(bool includeDocumentPaths) const;
    // How the report names a mapped file's path (see above).
    QString ReportedPath(const QString& path, bool includeDocumentPaths) const;

private:
    CrashReport() = default;

    bool readable_ = false;
    QString error_;
    CrashDump dump_;
    QVector<SymbolizedFrame> frames_;
    QSet<QString> codeFiles_;  // paths with an executable mapping
    QByteArray salt_;
};

// Whether a path lies in the system's library folders (/usr, /lib, /lib64, /lib32).
bool IsSystemLibraryPath(const QString& path);

}  // namespace orbvane
