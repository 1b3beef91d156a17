#include "crash/CrashDump.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>

#include <cstdlib>
#include <cxxabi.h>

namespace orbvane {

namespace {

bool ParseHex(const QByteArray& text, quint64* out)
{
    bool ok = false;
    QByteArray t = text;
    if (t.startsWith("0x"))
        t = t.mid(2);
    *out = t.toULongLong(&ok, 16);
    return ok;
}

// "start-end perms offset dev inode path"
bool ParseMapLine(const QByteArray& line, CrashModule* module)
{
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
        if (inModules) {
            CrashModule module;
            if (ParseMapLine(line, &module))
                dump->modules.push_back(module);
            continue;
        }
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
            int status = 0;
            char* readable = abi::__cxa_demangle(value.constData(), nullptr, nullptr, &status);
            dump->exceptionType = status == 0 && readable ? QString::fromUtf8(readable) : QString::fromUtf8(value);
            std::free(readable);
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

QVector<SymbolizedFrame> SymbolizeFrames(const CrashDump& dump)
{
    QVector<SymbolizedFrame> frames;
    // Load address of each file: the start of its mapping at file offset 0.
    QMap<QString, quint64> base;
    for (const CrashModule& m : dump.modules) {
        if (!m.path.isEmpty() && m.fileOffset == 0 && !base.contains(m.path))
            base.insert(m.path, m.start);
    }
    QMap<QString, QVector<int>> byModule;
    for (int i = 0; i < dump.frames.size(); ++i) {
        SymbolizedFrame frame;
        frame.address = dump.frames[i];
        for (const CrashModule& m : dump.modules) {
            if (frame.address >= m.start && frame.address < m.end && !m.path.isEmpty() && base.contains(m.path)) {
                frame.module = m.path;
                frame.offset = frame.address - base.value(m.path);
                byModule[m.path].push_back(i);
                break;
            }
        }
        frames.push_back(frame);
    }

    const QString addr2line = QStandardPaths::findExecutable(QStringLiteral("addr2line"));
    if (!addr2line.isEmpty()) {
        for (auto it = byModule.cbegin(); it != byModule.cend(); ++it) {
            if (!QFileInfo(it.key()).isFile())
                continue;
            QStringList args{QStringLiteral("-f"), QStringLiteral("-C"), QStringLiteral("-e"), it.key()};
            for (int index : it.value()) {
                // Return addresses point after the call; look up the call itself. The first
                // frame is the faulting instruction and is exact.
                const quint64 lookup = frames[index].offset - (index > 0 && frames[index].offset ? 1 : 0);
                args << QStringLiteral("0x") + QString::number(lookup, 16);
            }
            QProcess process;
            process.start(addr2line, args);
            if (!process.waitForFinished(5000)) {
                process.kill();
                process.waitForFinished(1000);
                continue;
            }
            const QStringList out = QString::fromLocal8Bit(process.readAllStandardOutput()).split('\n');
            for (int k = 0; k < it.value().size() && 2 * k + 1 < out.size(); ++k) {
                SymbolizedFrame& frame = frames[it.value()[k]];
                if (out[2 * k] != QLatin1String("??"))
                    frame.function = out[2 * k];
                if (!out[2 * k + 1].startsWith(QLatin1String("??")))
                    frame.location = QFileInfo(out[2 * k + 1].section(' ', 0, 0)).fileName();
            }
        }
    }
    for (SymbolizedFrame& frame : frames)
        frame.module = QFileInfo(frame.module).fileName();
    return frames;
}

QString FormatFrames(const QVector<SymbolizedFrame>& frames)
{
    QString text;
    for (int i = 0; i < frames.size(); ++i) {
        const SymbolizedFrame& f = frames[i];
        text += QStringLiteral("#%1 0x%2").arg(i).arg(f.address, 16, 16, QLatin1Char('0'));
        if (!f.module.isEmpty())
            text += QStringLiteral(" %1+0x%2").arg(f.module).arg(f.offset, 0, 16);
        if (!f.function.isEmpty())
            text += QLatin1Char(' ') + f.function;
        if (!f.location.isEmpty())
            text += QStringLiteral(" at ") + f.location;
        text += QLatin1Char('\n');
    }
    return text;
}

}  // namespace orbvane
