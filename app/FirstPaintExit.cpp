#include "app/FirstPaintExit.h"

#include "app/CMainFrame.h"
#include "hexview/CZqByteControl.h"
#include "textview/CZqTextControl.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <unistd.h>

namespace orbvane {

namespace {

// Milliseconds since the process started, from the kernel's record of its start.
double MillisecondsSinceStart()
{
    std::ifstream stat("/proc/self/stat");
    std::string line;
    std::getline(stat, line);
    // Field 22 is the start time in clock ticks since boot; the command name may hold spaces.
    const size_t close = line.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::string rest = line.substr(close + 2);
    unsigned long long start = 0;
    int field = 3;
    size_t at = 0;
    while (field < 22 && at != std::string::npos) {
        at = rest.find(' ', at);
        if (at != std::string::npos)
            ++at;
        ++field;
    }
    if (at == std::string::npos)
        return -1;
    start = std::stoull(rest.substr(at));
    timespec now {};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double ticks = double(sysconf(_SC_CLK_TCK));
    return (double(now.tv_sec) + now.tv_nsec / 1e9 - double(start) / ticks) * 1000.0;
}

class FirstPaintWatcher : public QObject {
public:
    FirstPaintWatcher(CMainFrame* frame, bool expectDocument) : QObject(frame), frame_(frame), expectDocument_(expectDocument) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !done_ && Usable(watched)) {
            done_ = true;
            // After this paint is through.
            QTimer::singleShot(0, [] {
                std::printf("usable after %.0f ms\n", MillisecondsSinceStart());
                std::fflush(stdout);
                ::_exit(0);
            });
        }
        return false;
    }

private:
    bool Usable(QObject* watched) const
    {
        if (!expectDocument_)
            return watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == frame_;
        // The rows of a document in whichever view it opened in.
        QObject* parent = watched->parent();
        if (auto* hex = qobject_cast<CZqByteControl*>(parent))
            return watched == hex->viewport() && hex->Store().GetLength() > 0;
        if (auto* text = qobject_cast<CZqTextControl*>(parent))
            return watched == text->viewport() && text->ByteLength() > 0;
        return false;
    }

    CMainFrame* frame_;
    bool expectDocument_;
    bool done_ = false;
};

}  // namespace

void ExitAfterFirstPaintIfAsked(CMainFrame* frame, bool expectDocument)
{
    if (qEnvironmentVariableIsEmpty("ORBVANE_EXIT_AFTER_FIRST_PAINT"))
        return;
    QCoreApplication::instance()->installEventFilter(new FirstPaintWatcher(frame, expectDocument));
}

}  // namespace orbvane
