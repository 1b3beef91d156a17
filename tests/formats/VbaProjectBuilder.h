#pragma once
// Test documents with VBA projects: the dir stream's records and the module streams written
// here from the format's description, compressed in the simplest forms it allows (chunks of
// literal tokens only, or raw 4096-byte chunks), which need no decompressor to check by eye.
// A module may also carry a container given byte for byte, such as a published example.
#include "tests/formats/CompoundFileBuilder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orbvane {

// Every byte a literal: a flag byte of 0 before each eight, so a chunk holds at most 3640
// bytes (3640 + 455 flag bytes fill its 4096). rawChunks: full 4096-byte pieces go in raw
// chunks instead, as a compressor does when compressing would not pay.
inline std::vector<uint8_t> LiteralVbaContainer(const std::string& text, bool rawChunks = false)
{
    std::vector<uint8_t> out{0x01};
    for (size_t at = 0; at < text.size();) {
        if (rawChunks && text.size() - at >= 4096) {
            out.push_back(0xFF);  // size 4098 - 3 = 0xFFF, signature 3, not compressed
            out.push_back(0x3F);
            out.insert(out.end(), text.begin() + std::ptrdiff_t(at), text.begin() + std::ptrdiff_t(at + 4096));
            at += 4096;
            continue;
        }
        const std::string chunk = text.substr(at, 3640);
        at += chunk.size();
        std::vector<uint8_t> data;
        for (size_t i = 0; i < chunk.size(); ++i) {
            if (i % 8 == 0)
                data.push_back(0x00);
            data.push_back(uint8_t(chunk[i]));
        }
        const uint16_t header = uint16_t(0xB000 | (data.size() + 2 - 3));
        out.push_back(uint8_t(header & 0xFF));
        out.push_back(uint8_t(header >> 8));
        out.insert(out.end(), data.begin(), data.end());
    }
    return out;
}

struct VbaTestModule {
    std::string name;
    std::string stream;                // the stream's name, in the project storage
    std::vector<uint8_t> container;    // the compressed source
    std::vector<uint8_t> cache;        // bytes before the source (a performance cache)
};

inline void PutRecord(std::vector<uint8_t>& out, uint16_t id, const std::vector<uint8_t>& data)
{
    out.push_back(uint8_t(id));
    out.push_back(uint8_t(id >> 8));
    const uint32_t size = uint32_t(data.size());
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(size >> (8 * i)));
    out.insert(out.end(), data.begin(), data.end());
}

inline std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

inline std::vector<uint8_t> Utf16(const std::string& ascii)
{
    std::vector<uint8_t> out;
    for (char c : ascii) {
        out.push_back(uint8_t(c));
        out.push_back(0);
    }
    return out;
}

inline std::vector<uint8_t> Le(uint32_t value, int size)
{
    std::vector<uint8_t> out;
    for (int i = 0; i < size; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
    return out;
}

// The decompressed dir stream: the project's information records, one reference, the
// modules, each ended by its terminator, and the stream's own terminator.
inline std::vector<uint8_t> VbaDirStream(const std::vector<VbaTestModule>& modules, uint16_t codePage = 1252)
{
    std::vector<uint8_t> dir;
    PutRecord(dir, 0x0001, Le(1, 4));          // system kind: 32-bit Windows
    PutRecord(dir, 0x0002, Le(0x409, 4));      // LCID
    PutRecord(dir, 0x0014, Le(0x409, 4));      // LCID for invoking
    PutRecord(dir, 0x0003, Le(codePage, 2));   // code page
    PutRecord(dir, 0x0004, Bytes("Project"));  // name
    PutRecord(dir, 0x0005, {});                // doc string, then its Unicode form
    PutRecord(dir, 0x0040, {});
    PutRecord(dir, 0x0006, {});                // help file, twice
    PutRecord(dir, 0x003D, {});
    PutRecord(dir, 0x0007, Le(0, 4));          // help context
    PutRecord(dir, 0x0008, Le(0, 4));          // library flags
    // The version record's size field says 4, yet a 4-byte major and a 2-byte minor follow.
    std::vector<uint8_t> version = {0x09, 0x00, 0x04, 0x00, 0x00, 0x00, 0x39, 0x1C, 0x2A, 0x5A, 0x05, 0x00};
    dir.insert(dir.end(), version.begin(), version.end());
    PutRecord(dir, 0x000C, {});                // constants, twice
    PutRecord(dir, 0x003C, {});
    PutRecord(dir, 0x0016, Bytes("stdole"));   // a reference's name, twice
    PutRecord(dir, 0x003E, Utf16("stdole"));
    PutRecord(dir, 0x000D, Bytes("*\\G{00020430-0000-0000-C000-000000000046}#2.0#0#stdole2.tlb#OLE Automation"));
    PutRecord(dir, 0x000F, Le(uint32_t(modules.size()), 2));
    PutRecord(dir, 0x0013, Le(0xFFFF, 2));     // cookie
    for (const VbaTestModule& m : modules) {
        PutRecord(dir, 0x0019, Bytes(m.name));
        PutRecord(dir, 0x0047, Utf16(m.name));
        PutRecord(dir, 0x001A, Bytes(m.stream));
        PutRecord(dir, 0x0032, Utf16(m.stream));
        PutRecord(dir, 0x001C, {});
        PutRecord(dir, 0x0048, {});
        PutRecord(dir, 0x0031, Le(uint32_t(m.cache.size()), 4));
        PutRecord(dir, 0x001E, Le(0, 4));
        PutRecord(dir, 0x002C, Le(0xFFFF, 2));
        PutRecord(dir, 0x0021, {});            // procedural module
        PutRecord(dir, 0x002B, {});            // the module's end
    }
    PutRecord(dir, 0x0010, {});
    return dir;
}

// The storage "VBA" of a project: its dir stream, _VBA_PROJECT and the module streams.
inline CfbNode VbaStorage(const std::vector<VbaTestModule>& modules, bool rawChunks = false)
{
    const std::vector<uint8_t> dirText = VbaDirStream(modules);
    std::vector<CfbNode> children;
    children.push_back(CfbNode::Stream("dir", LiteralVbaContainer(std::string(dirText.begin(), dirText.end()), rawChunks)));
    children.push_back(CfbNode::Stream("_VBA_PROJECT", {0xCC, 0x61, 0xFF, 0xFF, 0x00, 0x03, 0x00}));
    for (const VbaTestModule& m : modules) {
        std::vector<uint8_t> stream = m.cache;
        stream.insert(stream.end(), m.container.begin(), m.container.end());
        children.push_back(CfbNode::Stream(m.stream, stream));
    }
    return CfbNode::Storage("VBA", children);
}

}  // namespace orbvane
