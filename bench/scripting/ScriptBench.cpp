// What a call from a script into the program costs, measured in the same run as the language's
// own loop over the same bytes in memory: getByteAt over 1 MiB from Python (peer: slicing a
// bytes object) and from JavaScript (peer: indexing a Uint8Array), and getDocument of a 256 MiB
// document (peer: bytearray() copying the result once), with the peak memory it adds.
// Each side is timed inside the script, so starting the interpreter is not counted.
#include "document/CZqDocument.h"
#include "scripting/HeadlessScriptEnvironment.h"
#include "scripting/ScriptHost.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

using namespace orbvane;

namespace {

// Peak resident memory in KiB since the last reset.
long PeakKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

void ResetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

// Runs the script and reads back the two figures it prints: ours and the peer's seconds.
bool Measure(ScriptHost& host, HeadlessScriptEnvironment& env, ScriptKind kind, const std::string& script,
             ScriptDocId doc, double& ours, double& theirs)
{
    const size_t before = env.OutputText().size();
    if (host.RunAndWait({kind, script, doc}) != ScriptOutcome::Finished) {
        std::fprintf(stderr, "script failed:\n%s\n", env.OutputText().substr(before).c_str());
        return false;
    }
    std::istringstream in(env.OutputText().substr(before));
    return bool(in >> ours >> theirs);
}

}  // namespace

int main()
{
    HeadlessScriptEnvironment env;
    ScriptHost host(env, ScriptHostOptions{QStringLiteral(ORBVANE_DEFAULT_PYTHON_LIBRARY)});
    const bool python = host.PythonAvailable();
    const size_t small = size_t(1) << 20;
    std::vector<uint8_t> bytes(small);
    for (size_t i = 0; i < small; ++i)
        bytes[i] = uint8_t(i * 131 + 7);
    const ScriptDocId doc = env.AddBytes(bytes, "one MiB");

    std::printf("%-44s %12s %12s %8s\n", "measure", "ours s", "peer s", "ratio");
    double ours, theirs;
    if (python &&
        Measure(host, env, ScriptKind::PythonText,
                "import time\nn = getLength()\nbest = [1e9, 1e9]\nb = getDocument()\n"
                "for _ in range(3):\n"
                "    t = time.perf_counter()\n    for i in range(n): getByteAt(i)\n"
                "    best[0] = min(best[0], time.perf_counter() - t)\n"
                "    t = time.perf_counter()\n    for i in range(n): b[i:i+1]\n"
                "    best[1] = min(best[1], time.perf_counter() - t)\n"
                "print(best[0], best[1])\n",
                doc, ours, theirs))
        std::printf("%-44s %12.4f %12.4f %8.2f\n", "Python getByteAt, 1 MiB (peer: bytes slice)", ours, theirs,
                    ours / theirs);
#ifdef ORBVANE_HAVE_JAVASCRIPT
    if (Measure(host, env, ScriptKind::JavaScriptText,
                "var n = getLength(); var a = new Uint8Array(n); var best = [1e9, 1e9]; var s = 0;\n"
                "for (var i = 0; i < n; i++) a[i] = getByteAt(i) & 255;\n"
                "for (var r = 0; r < 3; r++) {\n"
                "  var t = Date.now(); for (var i = 0; i < n; i++) s += getByteAt(i);\n"
                "  best[0] = Math.min(best[0], (Date.now() - t) / 1000);\n"
                "  t = Date.now(); for (var i = 0; i < n; i++) s += a[i];\n"
                "  best[1] = Math.min(best[1], Math.max(Date.now() - t, 1) / 1000);\n"
                "}\nprint(best[0] + ' ' + best[1]);\n",
                doc, ours, theirs))
        std::printf("%-44s %12.4f %12.4f %8.2f  (peer at 1 ms resolution)\n",
                    "JavaScript getByteAt, 1 MiB (peer: Uint8Array)", ours, theirs, ours / theirs);
#endif
    if (python) {
        const size_t big = size_t(256) << 20;
        const ScriptDocId large = env.AddBytes(std::vector<uint8_t>(big, 0x5A), "256 MiB");
        // Peak memory of getDocument alone: the bytes object it makes.
        ResetPeak();
        const long start = PeakKiB();
        double unused;
        if (Measure(host, env, ScriptKind::PythonText, "d = getDocument()\nprint(len(d) >> 20, 0)\n", large, unused,
                    unused)) {
            const long added = PeakKiB() - start;
            std::printf("peak memory added by getDocument: %.0f MiB for a %zu MiB document (%.2f x its size)\n",
                        double(added) / 1024, big >> 20, double(added) / 1024 / double(big >> 20));
        }
        if (Measure(host, env, ScriptKind::PythonText,
                    "import time\nt = time.perf_counter()\nd = getDocument()\nours = time.perf_counter() - t\n"
                    "t = time.perf_counter()\ne = bytearray(d)\nthem = time.perf_counter() - t\n"
                    "print(ours, them)\n",
                    large, ours, theirs))
            std::printf("%-44s %12.4f %12.4f %8.2f\n", "Python getDocument, 256 MiB (peer: one copy)", ours, theirs,
                        ours / theirs);
    }
    return 0;
}
