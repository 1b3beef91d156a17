/*
 * Runs scripts one after another in tests. SetUp builds a ScriptHost over the fixture's
 * HeadlessScriptEnvironment, using the Python library named at build time, and TearDown destroys
 * the host first. Python runs text against a target document and waits for the outcome.
 * PythonOutput returns only the text that one run appended to the shared output, and Bytes reads a
 * document back, or gives an empty vector when the document is gone.
 */
#pragma once
// A headless environment with a script host over it, for running one script after another.
#include "document/CZqDocument.h"
#include "scripting/HeadlessScriptEnvironment.h"
#include "scripting/PythonBridge.h"
#include "scripting/ScriptHost.h"
#include "tests/support/RequireOnCi.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace orbvane {

class ScriptFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        host_ = std::make_unique<ScriptHost>(env_, ScriptHostOptions{QStringLiteral(ORBVANE_DEFAULT_PYTHON_LIBRARY)});
    }
    void TearDown() override { host_.reset(); }

    bool NeedPython()
    {
        return host_->PythonAvailable();
    }
    ScriptOutcome Python(const std::string& text, ScriptDocId target)
    {
        return host_->RunAndWait({ScriptKind::PythonText, text, target});
    }
    // The output of one run only.
    std::string PythonOutput(const std::string& text, ScriptDocId target, ScriptOutcome* outcome = nullptr)
    {
        const size_t before = env_.OutputText().size();
        const ScriptOutcome o = Python(text, target);
        if (outcome)
            *outcome = o;
        return env_.OutputText().substr(before);
    }
    std::vector<uint8_t> Bytes(ScriptDocId id)
    {
        CZqDocument* doc = env_.Find(id);
        return doc ? doc->Store().GetBytes(0, doc->Store().GetLength()) : std::vector<uint8_t>();
    }

    HeadlessScriptEnvironment env_;
    std::unique_ptr<ScriptHost> host_;
};

// Calls the fixture's NeedPython, so it works only inside a ScriptFixture test body; the do-while
// makes it a single statement.
#define REQUIRE_PYTHON()                                      \
    do {                                                      \
        if (!NeedPython())                                    \
            SKIP_OR_FAIL_ON_CI("no Python runtime on this machine"); \
    } while (0)

}  // namespace orbvane
