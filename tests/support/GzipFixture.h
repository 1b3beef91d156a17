#pragma once
// gzip members built by hand, so that the header fields under test are exactly as wanted.
#include <zlib.h>

#include <string>

namespace orbvane {

inline std::string RawDeflate(const std::string& text)
{
    z_stream s{};
    deflateInit2(&s, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&s, uLong(text.size())) + 16, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    s.avail_in = uInt(text.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// flags: 8 puts `name` in the header.
inline std::string GzipMember(const std::string& text, const std::string& name = {})
{
    std::string g = {char(0x1F), char(0x8B), 8, char(name.empty() ? 0 : 8), 0, 0, 0, 0, 0, 3};
    if (!name.empty())
        g += name + '\0';
    g += RawDeflate(text);
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(text.data()), uInt(text.size()));
    for (int i = 0; i < 4; ++i)
        g += char((crc >> (8 * i)) & 0xFF);
    for (int i = 0; i < 4; ++i)
        g += char((text.size() >> (8 * i)) & 0xFF);
    return g;
}

}  // namespace orbvane
