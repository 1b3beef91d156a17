#pragma once
// Reading CrashReport.dmp (format in CrashHandler.h) and turning its raw frames into
// "module+offset function file:line" lines in the reporter process.
#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>

namespace orbvane {

struct CrashModule {
    quint64 start = 0;
    quint64 end = 0;
    quint64 fileOffset = 0;
    QString permissions;
    QString path;  // empty for anonymous mappings
};

struct CrashDump {
    QString programVersion;
    int signal = 0;
    QString signalName;
    int code = 0;
    quint64 address = 0;
    qint64 pid = 0;
    qint64 thread = 0;
    bool fromTerminate = false;
    QString exceptionType;  // demangled, empty when none
    QString executable;     // the crashed program's path, empty in older dumps
    QVector<QPair<QString, quint64>> registers;  // in the order written
    QVector<quint64> frames;
    QVector<CrashModule> modules;
    QByteArray mapsText;    // the module lines as written (the symbolizer reads them)
};

// False, with a reason, for a file that is missing or not a dump of ours. Unknown keys are
// skipped so a newer writer stays readable.
bool ReadCrashDump(const QString& path, CrashDump* dump, QString* error);
bool ParseCrashDump(const QByteArray& text, CrashDump* dump, QString* error);

struct SymbolizedFrame {
    quint64 address = 0;
    QString module;       // file name of the module, empty when no mapping holds the address
    QString modulePath;   // its full path as mapped
    quint64 offset = 0;   // relative to the module's load address
    QString function;     // empty when unknown
    QString location;     // "file:line", empty when unknown
};

// Finds each frame's module and, from the modules' symbol tables and debugging information
// (libdw, reading the files the map names), the function and source line. Runs in the
// reporter, never in the crashed process.
QVector<SymbolizedFrame> SymbolizeFrames(const CrashDump& dump);
// One line per frame: "#3 0x... libfoo.so+0x1234 Function at file.cpp:12".
QString FormatFrames(const QVector<SymbolizedFrame>& frames);

}  // namespace orbvane
