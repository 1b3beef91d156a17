/*
 * Reads the crash handler's dump back and turns its raw return addresses into readable frames.
 * ParseCrashDump fills a CrashDump from "key value" lines until the "modules" line, after which
 * every line is a map entry. SymbolizeFrames finds each frame's mapping and offset from those
 * entries. When built with libdw, NameFrames hands the kept map lines to it for function names and
 * source lines, and FormatFrames prints one line per frame.
 */
#include "crash/CrashDump.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>

#ifdef ORBVANE_HAVE_LIBDW
#include <dwarf.h>
#include <elfutils/libdw.h>
#include <elfutils/libdwfl.h>
#endif

namespace orbvane {

namespace {

QString Demangled(const char* name)
{
    int status = 0;
    // When demangling fails (status non-zero, or the name is not mangled), the raw name is kept.
    // free is given the possibly null buffer, which free accepts.
    char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    const QString text = QString::fromUtf8(status == 0 && readable ? readable : name);
    std::free(readable);
    return text;
}

bool ParseHex(const QByteArray& text, quint64* out)
{
    bool ok = false;
    QByteArray t = text;
    // Accepts the "0x" the handler writes: "0x7f00" and "7f00" both give 0x7f00.
    if (t.startsWith("0x"))
        t = t.mid(2);
    *out = t.toULongLong(&ok, 16);
    return ok;
}

// "start-end perms offset dev inode path"
bool ParseMapLine(const QByteArray& line, CrashModule* module)
{
    // The simplified line only serves to count and read the first fields. An anonymous mapping has
    // just five, and its path then stays empty.
    const QList<QByteArray> parts = line.simplified().split(' ');
    if (parts.size() < 5)
        return false;
    const int dash = parts[0].indexOf('-');
    if (dash < 0 || !ParseHex(parts[0].left(dash), &module->start) ||
        !ParseHex(parts[0].mid(dash + 1), &module->end) || !ParseHex(parts[2], &module->fileOffset))
        return false;
    module->permissions = QString::fromLatin1(parts[1]);
    // The path may contain blanks: it is everything after the fifth field.
    if (parts.size() > 5) {
        int at = 0;
        // Steps over the first five fields of the unsimplified line so that blanks inside the path
        // survive. For "7f00-7f80 r-xp 00000000 08:01 1234 /my docs/a.so" it stops before " /my
        // docs/a.so", which trimmed gives the path.
        for (int field = 0; field < 5; ++field) {
            while (at < line.size() && line[at] == ' ')
                ++at;
            while (at < line.size() && line[at] != ' ')
                ++at;
        }
        module->path = QString::fromUtf8(line.mid(at).trimmed());
    }
    return true;
}

}  // namespace

bool ParseCrashDump(const QByteArray& text, CrashDump* dump, QString* error)
{
    *dump = CrashDump();
    const QList<QByteArray> lines = text.split('\n');
    if (lines.isEmpty() || !lines[0].startsWith("OrbvaneCrashDump ")) {
        *error = QStringLiteral("not a crash report of this program");
        return false;
    }
    bool inModules = false;
    bool sawSignal = false;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line.isEmpty())
            continue;
        // Everything after the "modules" line is map text. Lines that do not parse are dropped
        // from both modules and mapsText, so the symbolizer sees the same entries.
        if (inModules) {
            CrashModule module;
            if (ParseMapLine(line, &module)) {
                dump->modules.push_back(module);
                dump->mapsText += line + '\n';
            }
            continue;
        }
        // The key ends at the first blank; a line without one is a key with an empty value.
        const int blank = line.indexOf(' ');
        const QByteArray key = blank < 0 ? line : line.left(blank);
        const QByteArray value = blank < 0 ? QByteArray() : line.mid(blank + 1);
        if (key == "modules") {
            inModules = true;
        }
        else if (key == "version") {
            dump->programVersion = QString::fromUtf8(value);
        }
        else if (key == "signal") {
            const QList<QByteArray> parts = value.split(' ');
            // Only a numeric signal counts as seen; a dump without one is refused at the end.
            dump->signal = parts.value(0).toInt(&sawSignal);
            dump->signalName = QString::fromLatin1(parts.value(1));
        }
        else if (key == "code") {
            dump->code = value.toInt();
        }
        else if (key == "address") {
            ParseHex(value, &dump->address);
        }
        else if (key == "pid") {
            dump->pid = value.toLongLong();
        }
        else if (key == "thread") {
            dump->thread = value.toLongLong();
        }
        else if (key == "cause") {
            dump->fromTerminate = value == "terminate";
        }
        else if (key == "exception") {
            dump->exceptionType = Demangled(value.constData());
        }
        else if (key == "executable") {
            dump->executable = QString::fromUtf8(value);
        }
        else if (key == "register") {
            const int blank2 = value.indexOf(' ');
            quint64 v = 0;
            if (blank2 > 0 && ParseHex(value.mid(blank2 + 1), &v))
                dump->registers.push_back({QString::fromLatin1(value.left(blank2)), v});
        }
        else if (key == "frame") {
            quint64 address = 0;
            if (ParseHex(value, &address))
                dump->frames.push_back(address);
        }
    }
    if (!sawSignal) {
        *error = QStringLiteral("the crash report names no signal");
        return false;
    }
    return true;
}

bool ReadCrashDump(const QString& path, CrashDump* dump, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read '%1': %2").arg(path, file.errorString());
        return false;
    }
    // The maps of a large process run to a few hundred kilobytes; anything far beyond is
    // not ours.
    return ParseCrashDump(file.read(16 * 1024 * 1024), dump, error);
}

namespace {

#ifdef ORBVANE_HAVE_LIBDW
// Whether the debugging information of the address's compilation unit has a function (or an
// inlined one) there: only then is its line table's row for the address a line of that code.
bool InsideAFunction(Dwfl_Module* module, Dwarf_Addr address)
{
    Dwarf_Addr bias = 0;
    Dwarf_Die* unit = dwfl_module_addrdie(module, address, &bias);
    if (!unit)
        return false;
    Dwarf_Die* scopes = nullptr;
    // libdw allocates the scope array, which is freed below. An error count below zero skips the
    // loop and answers false.
    const int count = dwarf_getscopes(unit, address - bias, &scopes);
    bool inside = false;
    for (int k = 0; k < count; ++k) {
        const int tag = dwarf_tag(&scopes[k]);
        inside = inside || tag == DW_TAG_subprogram || tag == DW_TAG_inlined_subroutine;
    }
    std::free(scopes);
    return inside;
}
#endif

// Reports the crashed process's modules to libdw from its map (the files are read from disk,
// as they were mapped) and asks each frame's function and line.
void NameFrames(const CrashDump& dump, QVector<SymbolizedFrame>& frames)
{
#ifdef ORBVANE_HAVE_LIBDW
    // Without map lines libdw has no modules to search, so frames keep only their module and
    // offset.
    if (dump.mapsText.isEmpty())
        return;
    static char* debuginfoPath = nullptr;
    static const Dwfl_Callbacks callbacks = {dwfl_linux_proc_find_elf, dwfl_standard_find_debuginfo, nullptr,
                                             &debuginfoPath};
    Dwfl* dwfl = dwfl_begin(&callbacks);
    if (!dwfl)
        return;
    // fmemopen needs a writable buffer, hence the copy of the const map text. If it fails, no
    // module is reported and every lookup below finds none.
    QByteArray maps = dump.mapsText;
    FILE* file = fmemopen(maps.data(), size_t(maps.size()), "r");
    if (file) {
        dwfl_report_begin(dwfl);
        dwfl_linux_proc_maps_report(dwfl, file);
        dwfl_report_end(dwfl, nullptr, nullptr);
        fclose(file);
    }
    for (int i = 0; i < frames.size(); ++i) {
        // Return addresses point after the call; look up the call itself. The first frame is
        // the faulting instruction and is exact.
        const Dwarf_Addr address = frames[i].address - (i > 0 && frames[i].address ? 1 : 0);
        Dwfl_Module* module = dwfl_addrmodule(dwfl, address);
        if (!module)
            continue;
        if (const char* name = dwfl_module_addrname(module, address))
            frames[i].function = Demangled(name);
        if (!InsideAFunction(module, address))
            continue;  // start-up code without debugging information borrows a stranger's line
        if (Dwfl_Line* line = dwfl_module_getsrc(module, address)) {
            int lineNumber = 0;
            if (const char* source = dwfl_lineinfo(line, nullptr, &lineNumber, nullptr, nullptr, nullptr))
                frames[i].location = QStringLiteral("%1:%2").arg(QFileInfo(QString::fromUtf8(source)).fileName()).arg(lineNumber);
        }
    }
    dwfl_end(dwfl);
#else
    Q_UNUSED(dump);
    Q_UNUSED(frames);
#endif
}

}  // namespace

QVector<SymbolizedFrame> SymbolizeFrames(const CrashDump& dump)
{
    QVector<SymbolizedFrame> frames;
    // Load address of each file: the start of its mapping at file offset 0.
    QMap<QString, quint64> base;
    // The first offset-0 mapping of each path is its base. Later mappings of the same file, such
    // as its code at offset 0x1000, share it.
    for (const CrashModule& m : dump.modules) {
        if (!m.path.isEmpty() && m.fileOffset == 0 && !base.contains(m.path))
            base.insert(m.path, m.start);
    }
    for (int i = 0; i < dump.frames.size(); ++i) {
        SymbolizedFrame frame;
        frame.address = dump.frames[i];
        for (const CrashModule& m : dump.modules) {
            // Example: base 0x7f000000 and a frame 0x7f001234 in a later mapping of that file give
            // offset 0x1234. Frames in anonymous mappings, or in files with no offset-0 mapping,
            // keep an empty module and offset 0.
            if (frame.address >= m.start && frame.address < m.end && !m.path.isEmpty() && base.contains(m.path)) {
                frame.module = m.path;
                frame.offset = frame.address - base.value(m.path);
                break;
            }
        }
        frames.push_back(frame);
    }

    // Named while module still holds the full path. Only afterwards is module cut to the file
    // name, with the full path kept in modulePath.
    NameFrames(dump, frames);
    for (SymbolizedFrame& frame : frames) {
        frame.modulePath = frame.module;
        frame.module = QFileInfo(frame.module).fileName();
    }
    return frames;
}

QString FormatFrames(const QVector<SymbolizedFrame>& frames)
{
    QString text;
    for (int i = 0; i < frames.size(); ++i) {
        const SymbolizedFrame& f = frames[i];
        // The address is padded to 16 hex digits and the offset is not: "#0 0x00000000004011a6
        // app+0x11a6 main at main.cpp:12".
        text += QStringLiteral("#%1 0x%2").arg(i).arg(f.address, 16, 16, QLatin1Char('0'));
        if (!f.module.isEmpty())
            text += QStringLiteral(" %1+0x%2").arg(f.module).arg(f.offset, 0, 16);
        // Unknown parts are left out, so a frame outside every file prints only its number and
        // address.
        if (!f.function.isEmpty())
            text += QLatin1Char(' ') + f.function;
        if (!f.location.isEmpty())
            text += QStringLiteral(" at ") + f.location;
        text += QLatin1Char('\n');
    }
    return text;
}

}  // namespace orbvane
