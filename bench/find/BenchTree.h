#pragma once
// The generated tree the find-in-folders benchmarks search: about 1.6 GiB in 3000 files of
// executable-like bytes, one in twenty holding kSignature. Made once under the folder given.
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

namespace orbvane {

namespace {

constexpr int kFiles = 3000;
const char* const kSignature = "Orbvane_Sig_47d1";

uint64_t Next(uint64_t& s)
{
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
}

// A pool of executable-like bytes; each file is a slice of it, some with the signature.
void MakeTree(const std::string& root)
{
    if (QFile::exists(QString::fromStdString(root + "/complete"))) return;
    std::printf("making the tree under %s ...\n", root.c_str());
    std::fflush(stdout);
    QDir(QString::fromStdString(root)).removeRecursively();
    std::string pool(size_t(64) << 20, '\0');
    uint64_t s = 0x2545F4914F6CDD1Dull;
    for (char& c : pool) {
        const uint8_t r = uint8_t(Next(s));
        c = char(r < 96 ? 0 : r < 150 ? 'a' + r % 26 : r < 176 ? 'A' + r % 26 : r);
    }
    for (int i = 0; i < kFiles; ++i) {
        const uint64_t r = Next(s);
        // Mostly small files and a few large ones, as in a folder of samples.
        const size_t size = (r % 10 == 0) ? size_t(1 << 20) + r % (size_t(4) << 20) : size_t(4096) + r % (size_t(600) << 10);
        const size_t offset = Next(s) % (pool.size() - size);
        std::string bytes = pool.substr(offset, size);
        if (i % 20 == 7) bytes.replace(Next(s) % (size - 64), 16, kSignature);
        const std::string dir = root + "/d" + std::to_string(i % 17) + "/e" + std::to_string(i % 5);
        QDir().mkpath(QString::fromStdString(dir));
        std::ofstream(dir + "/sample" + std::to_string(i) + ".bin", std::ios::binary) << bytes;
    }
    std::ofstream(root + "/complete") << "";
}

}  // namespace

}  // namespace orbvane
