#pragma once
// For tests of the handler only: a function the handler calls before it writes the dump
// (to make the handler itself fail). Not used by the program.

namespace orbvane {

void SetCrashHandlerTestHook(void (*hook)());

}  // namespace orbvane
