#include "crash/CrashDump.h"
#include "crash/CrashHandler.h"
#include "crash/CrashMail.h"
#include "crash/CrashReport.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QMap>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orbvane;

namespace {

struct ChildResult {
    bool diedOfSignal = false;
    int signal = 0;
};

ChildResult RunChild(const QString& mode, const QString& folder)
{
    // A sanitizer build's own fatal-signal handlers would take the crash before ours: the child
    // leaves those signals to the handler under test (the options mean nothing to other builds).
    static const bool sanitizerLeavesSignals = [] {
        QByteArray options = qgetenv("ASAN_OPTIONS");
        if (!options.isEmpty())
            options += ':';
        options += "handle_segv=0:handle_sigbus=0:handle_sigill=0:handle_sigfpe=0:handle_abort=0:"
                   "allow_user_segv_handler=1:detect_leaks=0";
        return qputenv("ASAN_OPTIONS", options);
    }();
    Q_UNUSED(sanitizerLeavesSignals);
    // Plain fork/exec: the test needs the signal the child died of.
    const QByteArray program = CRASH_CHILD_PATH;
    const QByteArray m = mode.toLocal8Bit();
    const QByteArray f = folder.toLocal8Bit();
    const pid_t pid = fork();
    if (pid == 0) {
        char* argv[] = {const_cast<char*>(program.constData()), const_cast<char*>(m.constData()),
                        const_cast<char*>(f.constData()), nullptr};
        execv(argv[0], argv);
        _exit(127);
    }
    ChildResult result;
    int status = 0;
    QElapsedTimer clock;
    clock.start();
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (clock.elapsed() > 20000) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "the crashing child hung";
            return result;
        }
        QThread::msleep(10);
    }
    result.diedOfSignal = WIFSIGNALED(status);
    result.signal = result.diedOfSignal ? WTERMSIG(status) : 0;
    return result;
}

QByteArray WaitForFile(const QString& path, int ms = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray data = file.readAll();
            if (!data.isEmpty())
                return data;
        }
        QThread::msleep(20);
    }
    return {};
}

struct CrashCase {
    const char* mode;
    int signal;
};

class CrashModes : public ::testing::TestWithParam<CrashCase> {};

TEST_P(CrashModes, DumpNamesTheSignalAndFramesAndTheReporterStarts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ChildResult result = RunChild(QString::fromLatin1(GetParam().mode), dir.path());
    EXPECT_TRUE(result.diedOfSignal);
    EXPECT_EQ(result.signal, GetParam().signal);

    const QString dumpPath = dir.filePath(QStringLiteral("CrashReport.dmp"));
    CrashDump dump;
    QString error;
    ASSERT_TRUE(ReadCrashDump(dumpPath, &dump, &error)) << error.toStdString();
    EXPECT_EQ(dump.signal, GetParam().signal);
    EXPECT_EQ(dump.programVersion, QStringLiteral("0.1.0-test"));
    ASSERT_FALSE(dump.frames.isEmpty());
    EXPECT_FALSE(dump.modules.isEmpty());
    EXPECT_GT(dump.thread, 0);

    // The reporter gets the dump's path as its last argument.
    EXPECT_EQ(WaitForFile(dir.filePath(QStringLiteral("reporter.started"))), dumpPath.toLocal8Bit());

    // The crashing program's own code is among the named frames.
    const QVector<SymbolizedFrame> frames = SymbolizeFrames(dump);
    bool ownModule = false;
    for (const SymbolizedFrame& frame : frames)
        ownModule = ownModule || frame.module == QStringLiteral("crash_child");
    EXPECT_TRUE(ownModule) << FormatFrames(frames).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Signals, CrashModes,
                         ::testing::Values(CrashCase{"segv", SIGSEGV}, CrashCase{"abort", SIGABRT},
                                           CrashCase{"terminate", SIGABRT}, CrashCase{"thread", SIGSEGV},
                                           CrashCase{"fpe", SIGFPE}),
                         [](const ::testing::TestParamInfo<CrashCase>& info) { return std::string(info.param.mode); });

// The test program is built with debugging information, so the fault is named down to the line.
TEST(CrashHandler, FramesAreNamedAndRegistersKept)
{
    QTemporaryDir dir;
    RunChild(QStringLiteral("segv"), dir.path());
    CrashDump dump;
    QString error;
    ASSERT_TRUE(ReadCrashDump(dir.filePath(QStringLiteral("CrashReport.dmp")), &dump, &error));
    const QVector<SymbolizedFrame> frames = SymbolizeFrames(dump);
    ASSERT_GE(frames.size(), 2);
    EXPECT_EQ(frames[0].module, QStringLiteral("crash_child"));
    EXPECT_TRUE(frames[0].function.contains(QStringLiteral("Fault"))) << FormatFrames(frames).toStdString();
    EXPECT_TRUE(frames[0].location.startsWith(QStringLiteral("crash_child.cpp:"))) << FormatFrames(frames).toStdString();
    // Fault was called from main.
    bool fromMain = false;
    for (const SymbolizedFrame& frame : frames)
        fromMain = fromMain || frame.function == QStringLiteral("main");
    EXPECT_TRUE(fromMain) << FormatFrames(frames).toStdString();
    // Start-up code has no debugging information: no line is made up for it.
    for (const SymbolizedFrame& frame : frames) {
        if (frame.function == QStringLiteral("_start"))
            EXPECT_TRUE(frame.location.isEmpty()) << frame.location.toStdString();
    }

    EXPECT_EQ(dump.executable, QString::fromUtf8(CRASH_CHILD_PATH));
#if defined(__x86_64__)
    QMap<QString, quint64> registers;
    for (const auto& r : dump.registers)
        registers.insert(r.first, r.second);
    EXPECT_EQ(registers.size(), 18);
    // The instruction pointer is the faulting store, the stack pointer inside a mapped stack.
    EXPECT_EQ(registers.value(QStringLiteral("rip")), dump.frames[0]);
    bool stackMapped = false;
    for (const CrashModule& m : dump.modules)
        stackMapped = stackMapped || (registers.value(QStringLiteral("rsp")) >= m.start && registers.value(QStringLiteral("rsp")) < m.end);
    EXPECT_TRUE(stackMapped);
#endif
}

// A file the program had mapped (as it maps a document) is named in the dump it keeps, and in
// nothing the report sends unless the user asks; libraries under /usr keep their names.
TEST(CrashReport, DocumentPathsAreHashedInWhatIsSent)
{
    QTemporaryDir dir;
    const ChildResult result = RunChild(QStringLiteral("mapped"), dir.path());
    ASSERT_TRUE(result.diedOfSignal);
    QFile raw(dir.filePath(QStringLiteral("CrashReport.dmp")));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray rawBytes = raw.readAll();
    ASSERT_TRUE(rawBytes.contains("cases/acme/big_suspicious_sample.exe")) << "the test maps no document";

    CrashDump dump;
    QString error;
    ASSERT_TRUE(ParseCrashDump(rawBytes, &dump, &error)) << error.toStdString();
    const CrashReport report(dump, SymbolizeFrames(dump));
    MailSettings mail;
    const SmtpMessage message = BuildCrashReportMessage(
        mail, BuildCrashReportBody(QStringLiteral("0.1"), report.Summary(false), QStringLiteral("it broke")),
        QStringLiteral("CrashReport.dmp"), report.Dump(false));
    const QByteArray preview = MessagePreview(message);
    const QByteArray mime = BuildMimeMessage(message);
    for (const QByteArray& sent : {preview, report.Dump(false), report.Summary(false).toUtf8()}) {
        EXPECT_FALSE(sent.contains("big_suspicious_sample"));
        EXPECT_FALSE(sent.contains("acme"));
        EXPECT_FALSE(sent.contains(QFile::encodeName(dir.path())));
    }
    EXPECT_TRUE(preview.contains("frame 0x"));
    EXPECT_TRUE(preview.contains("register rip 0x") || preview.contains("register pc 0x"));
    EXPECT_TRUE(preview.contains("Fault"));
    // The C library keeps its path; the program shows by its file name only.
    EXPECT_TRUE(report.Dump(false).contains("/libc.so.6"));
    EXPECT_TRUE(report.Dump(false).contains("executable crash_child\n"));
    // The attachment is what the preview shows: the same bytes, base64 in the mail.
    EXPECT_TRUE(mime.contains(report.Dump(false).left(57).toBase64()));

    // The sample's path gets one hash, the same wherever it occurs, not the hash of its text.
    const QString sample = dir.filePath(QStringLiteral("cases/acme/big_suspicious_sample.exe"));
    const QString hashed = report.ReportedPath(sample, false);
    EXPECT_TRUE(hashed.startsWith(QStringLiteral("[file "))) << hashed.toStdString();
    EXPECT_TRUE(report.Dump(false).contains(hashed.toUtf8()));
    EXPECT_EQ(report.ReportedPath(sample, false), hashed);
    EXPECT_FALSE(hashed.contains(QString::fromLatin1(
        QCryptographicHash::hash(sample.toUtf8(), QCryptographicHash::Sha256).toHex().left(16))));

    // Ticked by the user: the names go as they are.
    EXPECT_TRUE(report.Dump(true).contains("cases/acme/big_suspicious_sample.exe"));
}

TEST(CrashReport, OnlySystemLibrariesWithCodeKeepTheirPaths)
{
    const QByteArray text = "OrbvaneCrashDump 1\nsignal 11 SIGSEGV\nexecutable /home/a/cases/build/orbvane\n"
                            "frame 0x0000000000401010\nmodules\n"
                            "00400000-00402000 r-xp 00000000 08:01 12 /home/a/cases/build/orbvane\n"
                            "10000000-10001000 r-xp 00000000 08:01 13 /usr/lib/x86_64-linux-gnu/libc.so.6\n"
                            "20000000-20001000 r--p 00000000 08:01 14 /usr/share/samples/evil.exe\n"
                            "30000000-30001000 r-xp 00000000 08:01 15 /usr/lib/../../cases/evil.so\n"
                            "40000000-40001000 r-xp 00000000 08:01 16 /home/a/plugins/acme.so\n"
                            "50000000-50001000 rw-p 00000000 00:00 0 [heap]\n";
    CrashDump dump;
    QString error;
    ASSERT_TRUE(ParseCrashDump(text, &dump, &error));
    const CrashReport report(dump, SymbolizeFrames(dump));
    const QByteArray sent = report.Dump(false);
    EXPECT_TRUE(sent.contains(" /usr/lib/x86_64-linux-gnu/libc.so.6\n"));
    EXPECT_TRUE(sent.contains(" orbvane\n"));
    EXPECT_TRUE(sent.contains(" [heap]\n"));
    for (const char* hidden : {"/home/a", "evil", "acme", "cases", "08:01"})
        EXPECT_FALSE(sent.contains(hidden)) << hidden << "\n" << sent.constData();
    EXPECT_EQ(sent.count("[file "), 3);
    EXPECT_TRUE(report.Summary(false).contains(QStringLiteral("#0 0x0000000000401010 orbvane+0x1010")))
        << report.Summary(false).toStdString();
}

TEST(CrashHandler, UncaughtExceptionIsNamed)
{
    QTemporaryDir dir;
    RunChild(QStringLiteral("terminate"), dir.path());
    CrashDump dump;
    QString error;
    ASSERT_TRUE(ReadCrashDump(dir.filePath(QStringLiteral("CrashReport.dmp")), &dump, &error));
    EXPECT_TRUE(dump.fromTerminate);
    EXPECT_EQ(dump.exceptionType, QStringLiteral("std::runtime_error"));

    RunChild(QStringLiteral("abort"), dir.path());
    ASSERT_TRUE(ReadCrashDump(dir.filePath(QStringLiteral("CrashReport.dmp")), &dump, &error));
    EXPECT_FALSE(dump.fromTerminate);
    EXPECT_TRUE(dump.exceptionType.isEmpty());
}

TEST(CrashHandler, ThreadIsTheCrashingOne)
{
    QTemporaryDir dir;
    RunChild(QStringLiteral("thread"), dir.path());
    CrashDump dump;
    QString error;
    ASSERT_TRUE(ReadCrashDump(dir.filePath(QStringLiteral("CrashReport.dmp")), &dump, &error));
    EXPECT_NE(dump.thread, dump.pid);
}

TEST(CrashHandler, CrashInsideTheHandlerEndsWithoutReport)
{
    QTemporaryDir dir;
    const ChildResult result = RunChild(QStringLiteral("handler"), dir.path());
    EXPECT_TRUE(result.diedOfSignal);
    EXPECT_EQ(result.signal, SIGSEGV);
    // The reporter is started only after the dump is written, both before the child dies: with
    // the child dead and no dump, no reporter can be on its way.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("CrashReport.dmp"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("reporter.started"))));
}

TEST(CrashHandler, UnwritableTempFolderWritesNothingAndEnds)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("no/such/folder"));
    const ChildResult result = RunChild(QStringLiteral("segv"), missing);
    EXPECT_TRUE(result.diedOfSignal);
    // Whatever the handler writes, it writes before the child dies (a reporter would only be
    // started after a dump, and there is none).
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST(CrashHandler, PlantedLinkIsNotFollowed)
{
    QTemporaryDir dir;
    const QString victim = dir.filePath(QStringLiteral("victim.txt"));
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    ASSERT_TRUE(QFile::link(victim, dir.filePath(QStringLiteral("CrashReport.dmp"))));
    const ChildResult result = RunChild(QStringLiteral("segv"), dir.path());
    EXPECT_TRUE(result.diedOfSignal);
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep me"));
}

TEST(CrashHandler, AHardLinkInTheDumpsPlaceIsNotEmptied)
{
    // Run as root, a link to any system file would be "a file of ours" by its owner.
    QTemporaryDir dir;
    const QString victim = dir.filePath(QStringLiteral("victim.txt"));
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    ASSERT_EQ(::link(QFile::encodeName(victim).constData(),
                     QFile::encodeName(dir.filePath(QStringLiteral("CrashReport.dmp"))).constData()),
              0);
    const ChildResult result = RunChild(QStringLiteral("segv"), dir.path());
    EXPECT_TRUE(result.diedOfSignal);
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep me"));
}

TEST(CrashHandler, TheDefaultDumpFolderIsTheUsersAlone)
{
    QTemporaryDir dir;
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR"), oldTmp = qgetenv("TMPDIR");
    const auto modeOf = [](const std::string& path) {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 07777u;
    };
    // The session's runtime folder (owner-only) holds it when there is one.
    const QString runtime = dir.filePath(QStringLiteral("run"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    ASSERT_TRUE(QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    const std::string inRuntime = CrashDumpPath({});
    EXPECT_EQ(inRuntime, runtime.toStdString() + "/orbvane/CrashReport.dmp");
    EXPECT_EQ(modeOf(runtime.toStdString() + "/orbvane"), 0700u);

    // Without one, a folder of ours in the temporary folder; if that name is taken by a folder
    // others may enter, a fresh one.
    qunsetenv("XDG_RUNTIME_DIR");
    const QString tmp = dir.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(tmp));
    qputenv("TMPDIR", tmp.toLocal8Bit());
    const std::string own = tmp.toStdString() + "/orbvane-crash-" + std::to_string(::geteuid());
    EXPECT_EQ(CrashDumpPath({}), own + "/CrashReport.dmp");
    EXPECT_EQ(modeOf(own), 0700u);
    ASSERT_EQ(::chmod(own.c_str(), 0777), 0);
    const std::string fresh = CrashDumpPath({});
    EXPECT_NE(fresh, own + "/CrashReport.dmp");
    EXPECT_EQ(fresh.rfind(tmp.toStdString() + "/orbvane-crash-", 0), 0u) << fresh;
    const std::string freshFolder = fresh.substr(0, fresh.rfind('/'));
    EXPECT_EQ(modeOf(freshFolder), 0700u);

    if (oldTmp.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", oldTmp);
    if (!oldRuntime.isEmpty())
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
}

TEST(CrashHandler, RestoredHandlersLeaveTheDefault)
{
    QTemporaryDir dir;
    const ChildResult result = RunChild(QStringLiteral("restored"), dir.path());
    EXPECT_TRUE(result.diedOfSignal);
    EXPECT_EQ(result.signal, SIGSEGV);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("CrashReport.dmp"))));
}

TEST(CrashDumpParse, RejectsForeignTextAndKeepsPathsWithBlanks)
{
    CrashDump dump;
    QString error;
    EXPECT_FALSE(ParseCrashDump("MDMP\x93\xa7", &dump, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(ParseCrashDump("OrbvaneCrashDump 1\nversion 1\n", &dump, &error));

    const QByteArray text = "OrbvaneCrashDump 1\nsignal 11 SIGSEGV\nfuture key\nframe 0x0000000000401010\n"
                            "modules\n00400000-00402000 r-xp 00000000 08:01 12 /opt/my tools/prog\n"
                            "7ff000000000-7ff000001000 rw-p 00000000 00:00 0\n";
    ASSERT_TRUE(ParseCrashDump(text, &dump, &error));
    ASSERT_EQ(dump.modules.size(), 2);
    EXPECT_EQ(dump.modules[0].path, QStringLiteral("/opt/my tools/prog"));
    EXPECT_TRUE(dump.modules[1].path.isEmpty());
    const QVector<SymbolizedFrame> frames = SymbolizeFrames(dump);
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(frames[0].module, QStringLiteral("prog"));
    EXPECT_EQ(frames[0].offset, 0x1010u);
}

}  // namespace
