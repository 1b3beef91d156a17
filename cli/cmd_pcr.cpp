// orbvane-cli pcr: makes and opens encrypted plugin scripts (".pcr" containers), so that plugin
// authors can ship a script the program runs without showing its text at a glance.
#include "cli/CliCommand.h"
#include "cli/CliSupport.h"
#include "document/RegularFile.h"
#include "document/ReplacingFile.h"
#include "scripting/PcrCipher.h"
#include "settings/Settings.h"

#include <cstdio>
#include <string>

namespace orbvane {

namespace {

// Encrypts or decrypts a plugin script file with ApplyPcrCipher. Both actions run the same
// transform, so the cipher is its own inverse. The input is read whole, transformed in place under
// the chosen pass phrase, and written to OUT or standard output. Only decrypt then scans the
// result with FirstNonTextByte and exits with status 1 when it does not look like script text; the
// output has already been written by then. Operands are positional in any order with the options,
// and the action word is always the first of them.
const char kName[] = "pcr";

// Where plain text that came out of a container stops being a script: a NUL byte or a byte
// that starts no valid UTF-8 sequence. npos when it is all text.
size_t FirstNonTextByte(const std::string& bytes)
{
    // Walks one UTF-8 sequence per step: the lead byte gives how many continuation bytes follow,
    // and each of those must have the form 10xxxxxx. For example, "A\xC3\xA9" passes, while
    // "\xC3A" stops at index 0.
    size_t i = 0;
    while (i < bytes.size()) {
        const uint8_t c = uint8_t(bytes[i]);
        if (c == 0)
            return i;
        size_t extra;
        if (c < 0x80)
            extra = 0;
        else if (c >= 0xC2 && c <= 0xDF)
            extra = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            extra = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            extra = 3;
        else
            return i;
        // The sequence's last byte would be at index i + extra. For example, with size 3, i 1 and
        // a three-byte lead (extra 2), that index is 3, which is past the end.
        if (i + extra >= bytes.size())
            return i;  // cut short by the end
        for (size_t k = 1; k <= extra; ++k)
            if ((uint8_t(bytes[i + k]) & 0xC0) != 0x80)
                return i;
        i += extra + 1;
    }
    return std::string::npos;
}

bool WriteOutput(const std::string& path, const std::string& bytes, std::string& error)
{
    // "-" means standard output. WriteStandardOutput reports its own failure, so the caller gets
    // an empty error and prints nothing more.
    if (path == "-") {
        if (!WriteStandardOutput(kName, bytes.data(), bytes.size())) {
            error.clear();  // already reported
            return false;
        }
        return true;
    }
    // Written beside the target and renamed over it only when complete, so a failed write
    // leaves the old file; a device or a pipe is written into, never replaced by a file.
    ReplacingFile file;
    if (!file.Open(path, ReplacingFile::Special::WriteInPlace, error) || !file.Write(bytes.data(), bytes.size(), error) ||
        !file.Commit(error)) {
        error = "cannot write '" + ShownName(path) + "': " + error;
        return false;
    }
    return true;
}

int RunPcr(const std::vector<std::string>& args)
{
    if (WantsHelp(args))
        return PrintCommandHelp(kName);
    // Used unless --pass-phrase is given, and only the last such option counts.
    std::string passPhrase = kDefaultPluginPassPhrase;
    std::vector<std::string> operands;
    bool operandsOnly = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // After "--", even "--pass-phrase" or "-x" is taken as a file name.
        if (operandsOnly) {
            operands.push_back(a);
        } else if (a == "--") {
            operandsOnly = true;
        } else if (a == "--pass-phrase") {
            if (i + 1 >= args.size())
                return UsageError(kName, "--pass-phrase needs a TEXT");
            passPhrase = args[++i];
        } else if (a.compare(0, 14, "--pass-phrase=") == 0) {
            passPhrase = a.substr(14);
        } else if (a.size() > 1 && a[0] == '-') {
            return UsageError(kName, "unknown option '" + ShownName(a) + "'");
        } else {
            operands.push_back(a);
        }
    }
    if (operands.empty())
        return UsageError(kName, "missing encrypt or decrypt");
    // The action is the first operand, wherever it sits among the options. For example, "pcr
    // --pass-phrase x decrypt a b" gives the operands decrypt, a and b.
    const std::string& mode = operands[0];
    if (mode != "encrypt" && mode != "decrypt")
        return UsageError(kName, "unknown action '" + mode + "': encrypt or decrypt");
    if (operands.size() < 3)
        return UsageError(kName, operands.size() == 1 ? "missing IN and OUT" : "missing OUT after IN");
    if (operands.size() > 3)
        return UsageError(kName, "too many arguments: '" + operands[3] + "' after OUT");
    const std::string& in = operands[1];
    const std::string& out = operands[2];

    LoadedBytes input;
    std::string error;
    // Both sources are capped at MaxDocumentSize, the same limit the program applies to documents.
    const bool loaded = in == "-" ? input.LoadStandardInput(MaxDocumentSize, error)
                                  : input.LoadFile(in, MaxDocumentSize, error);
    if (!loaded)
        return InputError(kName, CannotRead(in == "-" ? std::string("standard input") : in, error));
    // The cipher changes this string in place, and the same string is written out next. The
    // ciphertext has the same length as the input.
    std::string bytes(reinterpret_cast<const char*>(input.data()), input.size());
    if (!ApplyPcrCipher(bytes, passPhrase))
        return InputError(kName, "the MD5 service failed: no key to work with");
    // A failed write exits with status 2, as the help states. InputError runs only when
    // WriteOutput left a message to print.
    if (!WriteOutput(out, bytes, error)) {
        if (!error.empty())
            InputError(kName, error);
        return CliUsage;
    }
    if (mode == "decrypt") {
        const size_t bad = FirstNonTextByte(bytes);
        if (bad != std::string::npos) {
            std::fprintf(stderr,
                         "orbvane-cli pcr: the result is not script text (%s at byte %zu): made with another "
                         "pass phrase, or not a container?\n",
                         bytes[bad] == 0 ? "a NUL byte" : "invalid UTF-8", bad);
            return CliNothing;
        }
    }
    return CliOk;
}

const CliRegistration registration(
    kName, "encrypt|decrypt IN OUT [--pass-phrase TEXT]",
    "Makes an encrypted plugin script (.pcr) from a script, or turns one back into its script.",
    "A .pcr container is the script's bytes encrypted with RC4, keyed with the MD5 digest of the\n"
    "pass phrase: no header, no padding, the same length as the script. The program runs a\n"
    "plugin's main.pcr (when there is no main.py) by decrypting it with its PluginPassPhrase\n"
    "setting. Encrypting twice gives the script back: both actions are the same operation, but\n"
    "decrypt also checks that the result looks like script text. IN or OUT may be - for standard\n"
    "input or standard output.\n"
    "\n"
    "Options:\n"
    "  -h, --help           this help\n"
    "  --pass-phrase TEXT   the pass phrase (default: the program's built-in one; give yours when\n"
    "                       the PluginPassPhrase setting was changed)\n"
    "\n"
    "Exit status: 0 written; 1 decrypt wrote a result that is not script text (a NUL byte or\n"
    "invalid UTF-8: another pass phrase, or not a container); 2 bad arguments, or IN cannot be\n"
    "read or OUT cannot be written.\n"
    "\n"
    "Examples:\n"
    "  orbvane-cli pcr encrypt main.py main.pcr\n"
    "  orbvane-cli pcr decrypt main.pcr - | less\n",
    RunPcr);

}  // namespace

}  // namespace orbvane
