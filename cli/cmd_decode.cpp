// orbvane-cli decode METHOD [KEY]: runs a decode operation over standard input and writes the
// result bytes to standard output.
#include "cli/CliCommand.h"
#include "cli/CliSupport.h"
#include "decode/DecodeKey.h"
#include "decode/DecodeOperation.h"
#include "decode/Md5Digest.h"
#include "decode/RunDecode.h"
#include "document/RegularFile.h"

#include <cstdio>
#include <string>
#include <vector>

namespace orbvane {

namespace {

const char kName[] = "decode";

// A digest needs no more than a piece of the input at a time: the input is hashed as it is
// read, never held whole. The digest of no bytes at all is a digest too, though the decode
// operation, made for selections that are never empty, refuses an empty input.
int StreamMd5()
{
    Md5Digest digest;
    std::string error;
    if (!ReadStandardInputInPieces([&digest](const uint8_t* bytes, size_t count) { digest.Update(bytes, count); },
                                   error))
        return InputError(kName, "standard input: " + error);
    const std::string text = digest.HexDigest();
    if (text.empty()) {
        std::fprintf(stderr, "orbvane-cli decode: the MD5 service failed\n");
        return CliNothing;
    }
    return WriteStandardOutput(kName, text) ? CliOk : CliUsage;
}

std::string MethodList()
{
    std::string list;
    for (int op = 0; op < kDecodeOperationCount; ++op)
        list += std::string(list.empty() ? "" : " ") + DecodeOperationShortName(op);
    return list;
}

int RunDecodeCommand(const std::vector<std::string>& args)
{
    if (WantsHelp(args))
        return PrintCommandHelp(kName);
    if (args.empty())
        return UsageError(kName, "missing METHOD (one of: " + MethodList() + ")");
    if (args.size() > 2)
        return UsageError(kName, "too many arguments: '" + ShownName(args[2]) + "' after METHOD and KEY");
    const int operation = DecodeOperationFromName(args[0]);
    if (operation < 0) {
        const std::string what = args[0].size() > 1 && args[0][0] == '-' ? "unknown option '" : "unknown method '";
        return UsageError(kName, what + ShownName(args[0]) + "'; valid methods: " + MethodList());
    }
    std::vector<uint8_t> key;
    if (DecodeOperationNeedsKey(operation)) {
        if (args.size() < 2)
            return UsageError(kName, "method '" + args[0] + "' needs a KEY (e.g. 0xA8)");
        key = ParseDecodeKey(args[1]);
        if (key.empty())
            return UsageError(kName, "KEY '" + args[1] + "' gives no bytes: after 0x or before a final h only "
                                                          "hex digits may stand (0xA8, A8h)");
    }

    if (operation == DecodeComputeMd5)
        return StreamMd5();

    LoadedBytes input;
    std::string error;
    if (!input.LoadStandardInput(MaxDocumentSize, error))
        return InputError(kName, "standard input: " + error);
    if (input.size() == 0) {
        std::fprintf(stderr, "orbvane-cli decode: standard input is empty: nothing to decode\n");
        return CliNothing;
    }

    std::vector<uint8_t> result;
    std::string warning;
    if (!RunDecode(input.data(), input.size(), key, operation, result, error, &warning)) {
        if (error.empty())
            std::fprintf(stderr, "orbvane-cli decode: %s produced nothing from %zu input bytes\n", args[0].c_str(),
                         input.size());
        else
            std::fprintf(stderr, "%s\n", error.c_str());
        return CliNothing;
    }
    if (!WriteStandardOutput(kName, result.data(), result.size()))
        return CliUsage;
    if (warning.empty())
        return CliOk;
    std::fprintf(stderr, "orbvane-cli decode: %s\n", warning.c_str());
    // A cut stream's output is only a part of what was asked for; skipped Base64 characters
    // leave a whole result, merely a noted one.
    return operation == DecodeInflate ? CliNothing : CliOk;
}

const CliRegistration registration(
    kName, "METHOD [KEY]", "Decodes standard input with one decode operation and writes the result to standard output.",
    "METHOD is one of: add sub and or xor invert shl shr rol ror base64 inflate ucs md5\n"
    "ascii_to_hex hex_to_ascii utf8_to_utf16 utf16_to_utf8.\n"
    "KEY is needed by add sub and or xor shl shr rol ror and ignored by the others.\n" +
        std::string(kDecodeKeyRules) +
        "inflate takes a zlib stream, a gzip file (every member, in order) or raw deflate (when\n"
        "neither header fits); a stream cut short gives what it decodes to, with a message.\n"
        "base64 skips characters outside its alphabet and says how many (line breaks aside).\n"
        "md5 writes the 32 lowercase hex digits of the digest, with no line break.\n"
        "\n"
        "Options:\n"
        "  -h, --help   this help\n"
        "\n"
        "Exit status: 0 the result was written; 1 nothing was produced (empty input, or nothing to\n"
        "decode; the reason on standard error), or inflate wrote the output of a stream that was\n"
        "cut short (the message on standard error); 2 bad arguments, or standard input cannot be read.\n"
        "\n"
        "Examples:\n"
        "  orbvane-cli decode xor 0xA8 < sample.bin > decoded.bin\n"
        "  orbvane-cli decode xor 0x0102 < sample.bin    # key bytes 02 01\n"
        "  orbvane-cli decode xor key < sample.bin       # key bytes 79 65 6B (\"yek\")\n"
        "  orbvane-cli decode inflate < stream.gz > stream.bin\n"
        "  orbvane-cli decode md5 < sample.bin\n",
    RunDecodeCommand);

} // namespace

}  // namespace orbvane
