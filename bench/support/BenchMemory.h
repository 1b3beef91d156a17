#pragma once
// What the benchmarks measure memory with, and the prompts of a document opened without a
// window (errors go to standard error, every question is answered no).
#include "document/DocumentPrompts.h"

#include <QString>

#include <cstdio>
#include <sys/resource.h>

namespace orbvane::bench {

// The process's peak resident memory so far, in bytes.
inline long PeakResidentBytes()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss * 1024L;
}

struct SilentPrompts : IDocumentPrompts {
    bool AskRemoveWriteProtection(const QString&) override { return false; }
    QString AskSaveAsPath(const QString&) override { return {}; }
    void ShowError(const QString& m) override { std::fprintf(stderr, "%s\n", qPrintable(m)); }
};

}  // namespace orbvane::bench
