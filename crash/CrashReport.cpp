/*
 * Builds the text a report sends from a parsed dump. The constructor records which mapped paths
 * hold executable code and draws a 32-byte random salt. ReportedPath decides, for each path,
 * whether to show it whole, shorten it to the program's file name, or replace it with a salted
 * hash. Summary and Dump both send every path through ReportedPath, so one file gets the same tag
 * in the body and in the attachment of one report. A report made by Unreadable has readable_ false
 * and yields only its error text.
 */
#include "crash/CrashReport.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QRandomGenerator>

namespace orbvane {

namespace {

QString Hex(quint64 value)
{
    // Always 16 zero-padded hex digits, so 255 prints as 0x00000000000000ff.
    return QStringLiteral("0x%1").arg(value, 16, 16, QLatin1Char('0'));
}

// The kernel's names for mappings without a file, which say nothing about the user's files.
bool IsKernelMappingName(const QString& path)
{
    // Matched exactly; any other bracketed name is hashed like a file.
    static const QStringList names = {QStringLiteral("[heap]"), QStringLiteral("[stack]"), QStringLiteral("[vdso]"),
                                      QStringLiteral("[vvar]"), QStringLiteral("[vsyscall]")};
    return names.contains(path);
}

}  // namespace

bool IsSystemLibraryPath(const QString& path)
{
    static const QStringList folders = {QStringLiteral("/usr/"), QStringLiteral("/lib/"), QStringLiteral("/lib64/"),
                                        QStringLiteral("/lib32/")};
    // A path holding "/./" or "/../" is refused, since "/usr/../home/x" starts with /usr/ but lies
    // elsewhere.
    if (path.contains(QStringLiteral("/../")) || path.contains(QStringLiteral("/./")))
        return false;
    for (const QString& folder : folders) {
        if (path.startsWith(folder))
            return true;
    }
    return false;
}

CrashReport::CrashReport(const CrashDump& dump, const QVector<SymbolizedFrame>& frames)
    : readable_(true), dump_(dump), frames_(frames)
{
    // Only mappings with 'x' in their permissions count, so a document mapped read-only from /usr
    // is still hashed.
    for (const CrashModule& m : dump_.modules) {
        if (!m.path.isEmpty() && m.permissions.contains(QLatin1Char('x')))
            codeFiles_.insert(m.path);
    }
    // Filled as eight 32-bit words from the system generator; no method of the class outputs the
    // salt.
    salt_.resize(32);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt_.data()), salt_.size() / 4);
}

CrashReport CrashReport::Unreadable(const QString& reason)
{
    CrashReport report;
    report.error_ = reason;
    return report;
}

QString CrashReport::ReportedPath(const QString& path, bool includeDocumentPaths) const
{
    // With includeDocumentPaths every path is shown unchanged; empty paths and kernel names such
    // as [heap] are always shown.
    if (path.isEmpty() || includeDocumentPaths || IsKernelMappingName(path))
        return path;
    // The program is named by its file name alone, so its folder is not reported.
    if (!dump_.executable.isEmpty() && path == dump_.executable)
        return QFileInfo(path).fileName();
    // A document under /usr is still a document: only files with code in the process count
    // as libraries.
    if (codeFiles_.contains(path) && IsSystemLibraryPath(path))
        return path;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(salt_);
    hash.addData(path.toUtf8());
    // The tag holds the first 16 hex digits (64 bits) of the digest; within one report the same
    // path always gives the same tag.
    return QStringLiteral("[file %1]").arg(QString::fromLatin1(hash.result().toHex().left(16)));
}

QString CrashReport::Summary(bool includeDocumentPaths) const
{
    if (!readable_)
        return QStringLiteral("The crash file could not be read: %1\n").arg(error_);
    QString summary = QStringLiteral("Signal %1 (%2) at address 0x%3, thread %4%5\n")
                          .arg(dump_.signal)
                          .arg(dump_.signalName)
                          .arg(dump_.address, 0, 16)
                          .arg(dump_.thread)
                          .arg(dump_.fromTerminate ? QStringLiteral(", terminated") : QString());
    if (!dump_.exceptionType.isEmpty())
        summary += QStringLiteral("Uncaught exception: %1\n").arg(dump_.exceptionType);
    if (!dump_.programVersion.isEmpty())
        summary += QStringLiteral("Crashed version: %1\n").arg(dump_.programVersion);
    if (!dump_.registers.isEmpty()) {
        summary += QStringLiteral("\nRegisters:\n");
        for (int i = 0; i < dump_.registers.size(); ++i) {
            summary += QStringLiteral("%1 %2").arg(dump_.registers[i].first, 6).arg(Hex(dump_.registers[i].second));
            // Three registers per line: indexes 2, 5, 8 and so on end a line, the others are
            // followed by three spaces, and the last always ends its line. Seven registers fill
            // lines of 3, 3 and 1.
            summary += (i % 3 == 2 || i + 1 == dump_.registers.size()) ? QStringLiteral("\n") : QStringLiteral("   ");
        }
    }
    QVector<SymbolizedFrame> shown = frames_;
    for (SymbolizedFrame& frame : shown) {
        const QString reported = ReportedPath(frame.modulePath, includeDocumentPaths);
        // A path left unchanged is shortened to its file name for display; a path ReportedPath
        // replaced (a hash tag or the program's file name) is shown as returned.
        frame.module = reported == frame.modulePath ? QFileInfo(reported).fileName() : reported;
    }
    summary += QStringLiteral("\nFrames:\n") + FormatFrames(shown);
    return summary;
}

QByteArray CrashReport::Dump(bool includeDocumentPaths) const
{
    if (!readable_)
        return QByteArray();
    QString text = QStringLiteral("OrbvaneCrashDump 1\n");
    if (!dump_.programVersion.isEmpty())
        text += QStringLiteral("version %1\n").arg(dump_.programVersion);
    text += QStringLiteral("signal %1 %2\n").arg(dump_.signal).arg(dump_.signalName);
    text += QStringLiteral("code %1\naddress %2\npid %3\nthread %4\n")
                .arg(dump_.code)
                .arg(Hex(dump_.address))
                .arg(dump_.pid)
                .arg(dump_.thread);
    if (!dump_.executable.isEmpty())
        text += QStringLiteral("executable %1\n").arg(ReportedPath(dump_.executable, includeDocumentPaths));
    if (dump_.fromTerminate)
        text += QStringLiteral("cause terminate\n");
    if (!dump_.exceptionType.isEmpty())
        text += QStringLiteral("exception %1\n").arg(dump_.exceptionType);
    for (const auto& reg : dump_.registers)
        text += QStringLiteral("register %1 %2\n").arg(reg.first, Hex(reg.second));
    for (quint64 frame : dump_.frames)
        text += QStringLiteral("frame %1\n").arg(Hex(frame));
    text += QStringLiteral("modules\n");
    for (const CrashModule& m : dump_.modules) {
        // Follows the memory-map line format with device and inode written as 00:00 and 0; start,
        // end and offset are zero-padded to at least 8 hex digits.
        text += QStringLiteral("%1-%2 %3 %4 00:00 0")
                    .arg(m.start, 8, 16, QLatin1Char('0'))
                    .arg(m.end, 8, 16, QLatin1Char('0'))
                    .arg(m.permissions)
                    .arg(m.fileOffset, 8, 16, QLatin1Char('0'));
        if (!m.path.isEmpty())
            text += QLatin1Char(' ') + ReportedPath(m.path, includeDocumentPaths);
        text += QLatin1Char('\n');
    }
    return text.toUtf8();
}

}  // namespace orbvane
