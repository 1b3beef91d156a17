#pragma once
// libyara's process-wide set-up, done once on first use and kept for the process's life.
namespace orbvane {

// False when libyara could not initialise (out of memory).
bool InitialiseYara();

}  // namespace orbvane
