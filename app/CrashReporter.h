#pragma once
// The program's two roles around a crash: installing the handler for a normal run, and the
// reporter run ("orbvane --crash-report DUMP") that the handler starts after writing the dump.

class QSettings;

namespace orbvane {

// True for the reporter's command line.
bool IsCrashReporterInvocation(int argc, char** argv);
// Shows the crash dialog for the dump named on the command line; returns the exit code.
int RunCrashReporter(int argc, char** argv);

// Installs the crash handler for a normal run (the reporter is this same program) and
// restores the previous handlers when it goes out of scope.
class CrashHandlerScope {
public:
    CrashHandlerScope();
    ~CrashHandlerScope();
    CrashHandlerScope(const CrashHandlerScope&) = delete;
    CrashHandlerScope& operator=(const CrashHandlerScope&) = delete;
};

// Only in builds configured with ORBVANE_TEST_CRASH_TRIGGER (never a release): when the
// environment names ORBVANE_TEST_CRASH_AFTER_MS, the program crashes that long after start,
// so the crash path can be exercised end to end. Does nothing otherwise.
void ArmTestCrashTrigger();

// A mail password an older settings file held (crash reports' relay login) goes to the secret
// store, and out of the file.
void MoveMailPasswordToSecretStore(QSettings& store);

}  // namespace orbvane
