/*
 * Covers both sides of a crash in one executable. A normal run installs a handler configured to
 * start this same program with the reporter switch. A reporter run reads the dump, builds a report
 * and shows the crash dialog. Before the dialog opens, a mail password is moved from the settings
 * file to the secret store, and any password typed in the dialog is stored under the same key.
 */
#include "app/CrashReporter.h"

#include "crash/CrashDump.h"
#include "crash/CrashHandler.h"
#include "crash/CrashMail.h"
#include "crash/CrashReport.h"
#include "dialogs/CZqCrashDialog.h"
#include "settings/SecretStore.h"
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
    // The switch must be the first argument, with at least one more argument after it.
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
    // The dump path is the argument after the switch in Qt's filtered list; it is empty if the
    // switch is missing or is the last argument.
    const QString dumpPath = at >= 0 && at + 1 < args.size() ? args[at + 1] : QString();

    CrashDump dump;
    QString error;
    // An unreadable dump still produces a report, one that carries the read error.
    const CrashReport report = ReadCrashDump(dumpPath, &dump, &error) ? CrashReport(dump, SymbolizeFrames(dump))
                                                                    : CrashReport::Unreadable(error);

    std::unique_ptr<QSettings> store(OpenUserSettingsFile());
    const MailSettings mail = LoadMailSettings(*store);
    const QString secretKey = MailSecretKey(mail);
    // This runs before the dialog loads the password, so a password still in the file is already
    // in the store by then.
    MoveMailPasswordToSecretStore(*store);
    // A path naming a missing file is passed as empty.
    CZqCrashDialog dialog(QFileInfo::exists(dumpPath) ? dumpPath : QString(), report, mail,
                          QStringLiteral(ORBVANE_VERSION));
    // The stored password is loaded only when a mail user is configured.
    if (!mail.user.isEmpty())
        dialog.SetMailPassword(SecretStore::Instance().Get(secretKey));
    QObject::connect(&dialog, &CZqCrashDialog::MailPasswordEntered, [secretKey](const QString& password) {
        SecretStore::Instance().Put(secretKey, password);
    });
    dialog.exec();
    // The exit code is 0 however the dialog was closed.
    return 0;
}

void MoveMailPasswordToSecretStore(QSettings& store)
{
    const QString password = TakeStoredMailPassword(store);
    // An empty password leaves the secret store untouched.
    if (!password.isEmpty())
        SecretStore::Instance().Put(MailSecretKey(LoadMailSettings(store)), password);
}

void ArmTestCrashTrigger()
{
#ifdef ORBVANE_TEST_CRASH_TRIGGER
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("ORBVANE_TEST_CRASH_AFTER_MS", &ok);
    // A missing or non-numeric variable leaves the trigger unarmed.
    if (!ok)
        return;
    QTimer::singleShot(ms, [] {
        // Writing through a null pointer crashes the process on purpose, so the installed crash
        // handler runs.
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    });
#endif
}

}  // namespace orbvane
