#pragma once
// One header run: preprocess the file with its own folder as include folder, extract its
// structures into the registry, deliver the result.
#include "headers/HeaderReceiver.h"
#include "headers/TypeRegistry.h"

#include <string>

namespace orbvane {

// The folder part of a path (everything before the file name), without the final separator.
std::string FolderOfPath(const std::string& path);

// Runs the whole pipeline for the header at path. Diagnostics go to receiver.ReportError,
// then the extractor to receiver.AddStructures. Never throws.
void RunHeader(const std::string& path, CodeAnalyzer::TypeRegistry& registry, IHeaderReceiver& receiver);

}  // namespace orbvane
