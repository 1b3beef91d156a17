// A build without libclang: the program still reads headers with the pipeline, and asking
// for the compiler front end says why it is missing instead of delivering nothing silently.
#include "headers/ClangFrontEnd.h"

#include <gtest/gtest.h>

using namespace orbvane;

namespace {

class Receiver : public IHeaderReceiver {
public:
    void AddStructures(const std::string&, const CodeAnalyzer::StructureList&) override { ++delivered; }
    void ReportError(const std::string& path, const std::string& message) override { errors.push_back(path + ": " + message); }
    int delivered = 0;
    std::vector<std::string> errors;
};

TEST(CompilerFrontEndMissing, SaysWhyAndDeliversNothing)
{
    EXPECT_FALSE(CompilerFrontEndAvailable());
    EXPECT_NE(CompilerFrontEndMissingReason().find("libclang"), std::string::npos);
    Receiver receiver;
    CodeAnalyzer::TypeRegistry registry;
    RunHeaderWithCompiler("/x/a.h", CompilerSettings(), registry, receiver);
    EXPECT_EQ(receiver.delivered, 0);
    ASSERT_EQ(receiver.errors.size(), 1u);
    EXPECT_EQ(receiver.errors[0], "/x/a.h: " + CompilerFrontEndMissingReason());
}

}  // namespace
