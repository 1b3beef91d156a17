#include "app/CrashReporter.h"

#include "crash/CrashDump.h"
#include "crash/CrashHandler.h"
#include "crash/CrashMail.h"
#include "dialogs/CZqCrashDialog.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

#include <cstring>
#include <memory>

namespace orbvane {

namespace {
constexpr char kReporterSwitch[] = "--crash-report";
}

bool IsCrashReporterInvocation(int argc, char** argv)
{
    return argc >= 3 && std::strcmp(argv[1], kReporterSwitch) == 0;
}

CrashHandlerScope::CrashHandlerScope()
{
    CrashHandlerConfig config;
    config.version = ORBVANE_VERSION;
    config.reporterProgram = CurrentExecutablePath();
    config.reporterArguments = {kReporterSwitch};
    InstallCrashHandler(config);
}

CrashHandlerScope::~CrashHandlerScope()
{
    RestoreCrashHandler();
}

int RunCrashReporter(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setOrganizationName(QStringLiteral("Veltrane"));
    app.setApplicationName(QStringLiteral("Orbvane"));
    // argv[2] is the dump; Qt may have taken its own options out of the arguments.
    const QStringList args = app.arguments();
    const int at = args.indexOf(QString::fromLatin1(kReporterSwitch));
    const QString dumpPath = at >= 0 && at + 1 < args.size() ? args[at + 1] : QString();

    QString summary;
    CrashDump dump;
    QString error;
    if (ReadCrashDump(dumpPath, &dump, &error)) {
        summary = QStringLiteral("Signal %1 (%2) at address 0x%3, thread %4%5\n")
                      .arg(dump.signal)
                      .arg(dump.signalName)
                      .arg(dump.address, 0, 16)
                      .arg(dump.thread)
                      .arg(dump.fromTerminate ? QStringLiteral(", terminated") : QString());
        if (!dump.exceptionType.isEmpty())
            summary += QStringLiteral("Uncaught exception: %1\n").arg(dump.exceptionType);
        if (!dump.programVersion.isEmpty())
            summary += QStringLiteral("Crashed version: %1\n").arg(dump.programVersion);
        summary += FormatFrames(SymbolizeFrames(dump));
    }
    else {
        summary = QStringLiteral("The crash file could not be read: %1\n").arg(error);
    }

    std::unique_ptr<QSettings> store(OpenUserSettingsFile());
    const MailSettings mail = LoadMailSettings(*store);
    CZqCrashDialog dialog(QFileInfo::exists(dumpPath) ? dumpPath : QString(), summary, mail,
                          QStringLiteral(ORBVANE_VERSION));
    dialog.exec();
    return 0;
}

void ArmTestCrashTrigger()
{
#ifdef ORBVANE_TEST_CRASH_TRIGGER
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("ORBVANE_TEST_CRASH_AFTER_MS", &ok);
    if (!ok)
        return;
    QTimer::singleShot(ms, [] {
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    });
#endif
}

}  // namespace orbvane
