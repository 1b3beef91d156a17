// orbvane-cli decode METHOD [KEY]: runs a decode operation over standard input and writes the
// result bytes to standard output.
#include "CliCommand.h"
#include "DecodeKey.h"
#include "DecodeOperation.h"
#include "RunDecode.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> ReadAll(FILE* in)
{
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    return bytes;
}

void PrintMethods(FILE* out)
{
    std::fprintf(out, "valid methods:");
    for (int op = 0; op < kDecodeOperationCount; ++op)
        std::fprintf(out, " %s", DecodeOperationShortName(op));
    std::fprintf(out, "\n");
}

int RunDecodeCommand(const std::vector<std::string>& args)
{
    if (args.empty() || args.size() > 2) {
        std::fprintf(stderr, "usage: orbvane-cli decode METHOD [KEY]\n");
        PrintMethods(stderr);
        return CliUsage;
    }
    const int operation = DecodeOperationFromName(args[0]);
    if (operation < 0) {
        std::fprintf(stderr, "orbvane-cli decode: unknown method '%s'\n", args[0].c_str());
        PrintMethods(stderr);
        return CliUsage;
    }
    if (DecodeOperationNeedsKey(operation) && args.size() < 2) {
        std::fprintf(stderr, "orbvane-cli decode: method '%s' needs a KEY (e.g. 0xA8)\n", args[0].c_str());
        return CliUsage;
    }

    const std::vector<uint8_t> key = ParseDecodeKey(args.size() == 2 ? args[1] : std::string());
    const std::vector<uint8_t> input = ReadAll(stdin);
    if (std::ferror(stdin)) {
        std::perror("orbvane-cli decode: standard input");
        return CliNothing;
    }
    std::vector<uint8_t> result;
    std::string error;
    if (!RunDecode(input.data(), input.size(), key, operation, result, error)) {
        if (!error.empty()) std::fprintf(stderr, "%s\n", error.c_str());
        return CliNothing;
    }
    if (std::fwrite(result.data(), 1, result.size(), stdout) != result.size() || std::fflush(stdout) != 0) {
        std::perror("orbvane-cli decode: standard output");
        return CliNothing;
    }
    return CliOk;
}

const CliRegistration registration("decode", "METHOD [KEY]   decode standard input to standard output", RunDecodeCommand);

} // namespace
