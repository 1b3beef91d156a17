#pragma once
// The type model a compiler run made, kept in a file so that the next start does not parse
// the header again: its records (with the compiler's layouts), their typedef names, and every
// file the run read with its size and time. The file stands only while all of those files are
// unchanged and the run's settings are the same.
#include "headers/TypeModel.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orbvane {

struct CachedFile {
    std::string path;
    int64_t size = 0;
    int64_t modifiedNs = 0;  // the file's modification time, in nanoseconds
};

struct CachedTypeModel {
    std::string key;  // what the run was asked: header, target, include folders
    std::vector<CachedFile> files;
    CodeAnalyzer::StructureList topLevel;  // the latest first, as delivered
};

// The file as bytes. Records reachable from topLevel are written, each after the records it
// contains.
std::string WriteTypeModelCache(const CachedTypeModel& model);
// Reads bytes written by WriteTypeModelCache; false with a reason for anything else (never
// throws on hostile bytes, and never builds a record that contains itself).
bool ReadTypeModelCache(const std::string& bytes, CachedTypeModel& model, std::string& error);

// The files' size and time now, as the cache notes them; false when one cannot be looked at.
bool LookAtFile(const std::string& path, CachedFile& file);
// Whether every file is still as noted.
bool FilesUnchanged(const std::vector<CachedFile>& files);

// The cache file of a key in folder (a hash of the key names it; the key inside decides).
std::string CacheFilePath(const std::string& folder, const std::string& key);

}  // namespace orbvane
