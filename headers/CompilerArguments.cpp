#include "headers/ClangFrontEnd.h"

namespace orbvane {

using CodeAnalyzer::LayoutTarget;

// Windows targets use the GNU flavour of the Windows ABI (the triples of mingw-w64), not the
// MSVC one: the Windows SDK headers analysts have on Linux are mingw-w64's, which are written
// for GCC and clang in that mode (under the MSVC triple __GNUC__ is gone and they reach for
// MSVC's own intrinsics headers). Layouts are the same as MSVC's for everything a file format
// holds, once bit-fields follow the Microsoft rules (-mms-bitfields, GCC's default for these
// targets); only long double differs (12 or 16 bytes instead of 8).
std::string CompilerTargetTriple(LayoutTarget target)
{
    switch (target) {
    case LayoutTarget::Win32: return "i686-w64-windows-gnu";
    case LayoutTarget::Win64: return "x86_64-w64-windows-gnu";
    case LayoutTarget::Host: break;
    }
    return std::string();  // the compiler's own default: the machine it runs on
}

std::vector<std::string> CompilerArguments(const CompilerSettings& settings)
{
    // Headers are read as C, which is what analysts' structure headers and the SDK's are.
    std::vector<std::string> args = {"-x", "c", "-std=gnu11"};
    const std::string triple = CompilerTargetTriple(settings.target);
    if (!triple.empty()) {
        args.push_back("-target");
        args.push_back(triple);
        args.push_back("-mms-bitfields");
        // __int64, __declspec, __ptr64 and friends, which hand-written Windows headers use.
        args.push_back("-fms-extensions");
    }
    for (const std::string& folder : settings.includeFolders) {
        if (!folder.empty())
            args.push_back("-I" + folder);
    }
    if (!settings.structsFolder.empty())
        args.push_back("-I" + settings.structsFolder);
    return args;
}

}  // namespace orbvane
