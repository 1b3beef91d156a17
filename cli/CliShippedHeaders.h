#pragma once
// Where orbvane-cli finds the headers the program ships, by the program's own folder rule.
#include <string>

namespace orbvane {

// The program folder by the program's own rule (settings), from the folder of this
// executable; empty when it cannot be told.
std::string ProgramFolder();

// The "Types.h" the program ships in the structs folder of its program folder (beside the
// executable, or ../share/orbvane when the executable sits in a bin folder), or empty;
// lookedAt gets the path it looked for.
std::string ShippedTypesHeader(std::string& lookedAt);

}  // namespace orbvane
