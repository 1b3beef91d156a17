// decode reads standard input whether it is a file (taken from where the descriptor stands)
// or a pipe, large or empty, and says why when nothing comes out.
#include "tests/cli/CliRunner.h"

#include "decode/DecodeOperation.h"
#include "decode/RunDecode.h"

#include <gtest/gtest.h>
#include <zlib.h>

using namespace orbvane;

namespace {

// Produces the same pseudo-random bytes on every run from a fixed seed and three shift-xor steps.
// Each output byte is the low eight bits of the state, so inputs and expected outputs are fixed.
std::string Noise(size_t size)
{
    std::string data(size, '\0');
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (char& c : data) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        c = char(state);
    }
    return data;
}

// Every 3 input bytes become 4 characters. A line feed follows the group that starts at offset 54,
// 111 and so on, so each full line holds 19 groups: 76 characters for 57 bytes. The decoder
// therefore has to skip line feeds.
std::string Base64Lines(const std::string& data)
{
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t i = 0; i < data.size(); i += 3) {
        const uint32_t a = uint8_t(data[i]), b = i + 1 < data.size() ? uint8_t(data[i + 1]) : 0,
                       c = i + 2 < data.size() ? uint8_t(data[i + 2]) : 0;
        const uint32_t bits = a << 16 | b << 8 | c;
        text += alphabet[bits >> 18];
        text += alphabet[(bits >> 12) & 63];
        // With one byte left, both trailing characters are '='. With two left, only the last is.
        text += i + 1 < data.size() ? alphabet[(bits >> 6) & 63] : '=';
        text += i + 2 < data.size() ? alphabet[bits & 63] : '=';
        if (i % 57 == 54)
            text += '\n';
    }
    return text;
}

std::string Gzip(const std::string& data)
{
    z_stream s{};
    // A window-bits value of 31, that is 15 plus 16, selects the gzip wrapper rather than a bare
    // zlib stream. deflateBound sizes the output so a single Z_FINISH call can finish, and the
    // result is trimmed to total_out.
    deflateInit2(&s, 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&s, uLong(data.size())), '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    s.avail_in = uInt(data.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// Runs the same decoding in process to give the exact bytes the command must print.
std::string Library(const std::string& input, int operation, std::vector<uint8_t> key = {})
{
    const std::vector<uint8_t> in(input.begin(), input.end());
    const std::vector<uint8_t> out = RunDecode(in, key, operation);
    return std::string(out.begin(), out.end());
}

// The same bytes through a file and through a pipe give the same result.
TEST(CliDecodeInput, FilesAndPipesOfAnySizeGiveTheLibraryResult)
{
    ScratchDir dir;
    // The input is 3 MiB of noise. The inflate text is a 200000-byte run of 'z' followed by 100000
    // noise bytes.
    const std::string data = Noise(3 << 20);
    const std::string text = std::string(200000, 'z') + data.substr(0, 100000);
    const struct {
        std::vector<std::string> args;
        std::string input, output;
    } cases[] = {
        {{"decode", "md5"}, data, Library(data, DecodeComputeMd5)},
        {{"decode", "md5"}, data.substr(0, 1), Library(data.substr(0, 1), DecodeComputeMd5)},
        {{"decode", "base64"}, Base64Lines(data), data},
        {{"decode", "inflate"}, Gzip(text), text},
        {{"decode", "xor", "0x0102A8"}, data, Library(data, DecodeXor, {0xA8, 0x02, 0x01})},
        {{"decode", "ascii_to_hex"}, data.substr(0, 70000), Library(data.substr(0, 70000), DecodeAsciiToHex)},
    };
    for (const auto& c : cases) {
        CliOptions file;
        file.stdinFile = dir.write("in", c.input);
        CliOptions pipe;
        pipe.useStdinPipe = true;
        pipe.stdinBytes = c.input;
        for (const CliOptions& options : {file, pipe}) {
            const CliRun run = RunCli(c.args, options);
            SCOPED_TRACE(c.args[1] + (options.useStdinPipe ? " through a pipe" : " from a file"));
            EXPECT_EQ(run.status, 0) << Describe(run);
            EXPECT_EQ(run.err, "");
            // The sizes are compared first and then the contents with ==. A mismatch in megabytes
            // of output is then reported without printing both strings.
            EXPECT_EQ(run.out.size(), c.output.size());
            EXPECT_TRUE(run.out == c.output);
        }
    }
}

// A file descriptor that others have read from already is read on from where it stands.
TEST(CliDecodeInput, StandardInputIsReadFromItsCurrentPosition)
{
    ScratchDir dir;
    for (const char* method : {"base64", "md5"}) {
        CliOptions options;
        options.stdinFile = dir.write("in", "QUJDREVG");
        // The shell's dd consumes the first 4 bytes, "QUJD", from the shared descriptor. exec
        // hands the same descriptor to the CLI, which sees only "REVG": base64 turns that into
        // "DEF", and the digest covers those 4 bytes alone.
        options.executable = "/bin/sh";
        const CliRun run = RunCli({"-c", std::string("dd bs=1 count=4 of=/dev/null 2>/dev/null; exec '") + ORBVANE_CLI +
                                             "' decode " + method},
                                  options);
        EXPECT_EQ(run.status, 0) << Describe(run);
        EXPECT_EQ(run.out, method == std::string("base64") ? "DEF" : Library("REVG", DecodeComputeMd5)) << method;
    }
}

TEST(CliDecodeInput, EmptyInputHasADigestAndNothingElseToDecode)
{
    // Each run passes no input bytes at all, once with a pipe and once without.
    for (bool usePipe : {false, true}) {
        CliOptions options;
        options.useStdinPipe = usePipe;
        const CliRun md5 = RunCli({"decode", "md5"}, options);
        EXPECT_EQ(md5.status, 0) << Describe(md5);
        // The digest of zero bytes is still printed and the exit status is 0. Every other method
        // exits with 1 and names the empty input.
        EXPECT_EQ(md5.out, "d41d8cd98f00b204e9800998ecf8427e");
        for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
                 {"decode", "invert"}, {"decode", "base64"}, {"decode", "inflate"}, {"decode", "xor", "0x01"}}) {
            const CliRun run = RunCli(args, options);
            EXPECT_EQ(run.status, 1) << args[1];
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, "orbvane-cli decode: standard input is empty: nothing to decode\n") << args[1];
        }
    }
}

TEST(CliDecodeInput, InputThatGivesNothingIsReported)
{
    const struct {
        std::vector<std::string> args;
        std::string input, err;
    } cases[] = {
        {{"decode", "base64"}, "!!", "orbvane-cli decode: base64 produced nothing from 2 input bytes\n"},
        {{"decode", "utf16_to_utf8"}, "A", "orbvane-cli decode: utf16_to_utf8 produced nothing from 1 input bytes\n"},
        {{"decode", "inflate"}, "plain text", "ZLib Error: data error\n"},
    };
    for (const auto& c : cases) {
        CliOptions options;
        options.useStdinPipe = true;
        options.stdinBytes = c.input;
        const CliRun run = RunCli(c.args, options);
        EXPECT_EQ(run.status, 1) << c.args[1];
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
    }
}

} // namespace
