#include "app/COrbvaneApp.h"
#include "app/CrashReporter.h"

using namespace orbvane;

int main(int argc, char** argv)
{
    // The reporter never installs the handler: a crash while reporting must not report again.
    if (IsCrashReporterInvocation(argc, argv))
        return RunCrashReporter(argc, argv);
    CrashHandlerScope crashHandler;
    COrbvaneApp app(argc, argv);
    if (!app.InitInstance())
        return 1;
    ArmTestCrashTrigger();
    return app.exec();
}
