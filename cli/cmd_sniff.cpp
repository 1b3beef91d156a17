// orbvane-cli sniff FILE...: the view each file would first open in.
#include "CliCommand.h"
#include "ContentSniffer.h"
#include "MappedFile.h"

#include <QString>
#include <cstdio>

static int RunSniff(const std::vector<std::string>& args)
{
    if (args.empty()) {
        std::fprintf(stderr, "usage: orbvane-cli sniff FILE...\n");
        return CliUsage;
    }
    int status = CliOk;
    for (const std::string& path : args) {
        MappedFile file;
        QString error;
        if (!file.Open(QString::fromStdString(path), &error)) {
            std::fprintf(stderr, "error: %s: %s\n", path.c_str(), error.toLocal8Bit().constData());
            status = 1;
            continue;
        }
        std::printf("%s\t%s\n", ViewModeName(SniffViewMode(file.data(), file.size())), path.c_str());
    }
    return status;
}

static CliRegistration registration("sniff", "FILE...", &RunSniff);
