#pragma once
// The few fields of a PE image's headers that locate its code: machine, image base, entry
// point and the section table. Read once here for the navigation summary and for the
// disassembler's addresses, so both agree on where a section's bytes lie.
#include "formats/SectionMap.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orbvane {

class WindowReader;

constexpr uint16_t kPeMachineI386 = 0x014C;
constexpr uint16_t kPeMachineAmd64 = 0x8664;
constexpr uint16_t kPeMachineArm64 = 0xAA64;

struct PeSectionHeader {
    std::string name;  // the raw name bytes up to the first zero (at most 8)
    SectionSpan span;
    uint32_t characteristics = 0;
};

struct PeImageHeaders {
    uint16_t machine = 0;
    bool wide = false;  // PE32+
    uint64_t imageBase = 0;
    uint32_t entryRva = 0;
    uint32_t importRva = 0;
    uint32_t importSize = 0;
    // The headers that lie inside the data; a section's SizeOfRawData larger than the whole
    // data is taken as 1, so a claim of gigabytes cannot make a range that reaches nowhere.
    std::vector<PeSectionHeader> sections;
    size_t sectionsClaimed = 0;
    bool sectionsCut = false;  // the data ends inside the section table
    // Where the section table ended: the summary reads on from there.
    uint64_t endOfSectionTable = 0;
};

// False when the data does not start with an MZ header leading to a "PE\0\0" signature.
// Headers the data cuts short read as zeros, as a loader's zero-filled page would show them.
// The data may be the head of a longer file of fileSize bytes (0: the data is the file).
bool ReadPeImageHeaders(const uint8_t* data, size_t size, PeImageHeaders& headers, uint64_t fileSize = 0);

// The same, read through windows of a source of any size.
bool ReadPeImageHeaders(WindowReader& source, PeImageHeaders& headers);

std::vector<SectionSpan> SectionSpans(const PeImageHeaders& headers);

// The virtual address of a file offset: inside the first section (in table order) whose raw
// data holds it, or inside the headers (before every section's raw data, mapped at the image
// base). False for bytes no section maps (an overlay).
bool PeFileOffsetToVirtualAddress(const PeImageHeaders& headers, uint64_t offset, uint64_t& address);

}  // namespace orbvane
