#pragma once
// For tests that need something a developer's machine may lack (the Python runtime, the
// JavaScript engine, an openssl binary). Locally such a test skips with the reason; on CI
// (CI=true in the environment) the lack is a failure, so a CI run can never pass with a
// whole family of tests silently skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace orbvane::test {

inline bool OnCi()
{
    const char* ci = std::getenv("CI");
    return ci && *ci && std::strcmp(ci, "0") != 0 && std::strcmp(ci, "false") != 0;
}

}  // namespace orbvane::test

// Returns from the test: a skip locally, a failure on CI.
#define SKIP_OR_FAIL_ON_CI(why)                                           \
    do {                                                                  \
        if (::orbvane::test::OnCi())                                      \
            GTEST_FAIL() << (why) << " (CI requires it: see scripts/setup.sh)"; \
        else                                                              \
            GTEST_SKIP() << (why);                                        \
    } while (0)
