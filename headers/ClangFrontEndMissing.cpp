// Stands in for the compiler front end in a build without libclang.
#include "headers/ClangFrontEnd.h"

namespace orbvane {

bool CompilerFrontEndAvailable()
{
    return false;
}

std::string CompilerFrontEndMissingReason()
{
    return "the compiler front end is missing: this build of Orbvane was made without libclang "
           "(install Debian's libclang-dev and build again)";
}

void RunHeaderWithCompiler(const std::string& path, const CompilerSettings&, CodeAnalyzer::TypeRegistry&,
                           IHeaderReceiver& receiver, CompilerRunFiles*, bool* fromCache)
{
    if (fromCache)
        *fromCache = false;
    receiver.ReportError(path, CompilerFrontEndMissingReason());
}

}  // namespace orbvane
