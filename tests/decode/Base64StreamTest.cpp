// Base64 over long encoded text, wrapped as mail and tools wrap it, against Qt's encoder.
#include "decode/DecodeOperation.h"
#include "decode/RunDecode.h"

#include <QByteArray>
#include <gtest/gtest.h>

using namespace orbvane;

namespace {

TEST(Base64, DecodesWrappedTextOfEveryTailLength)
{
    for (int size : {3000, 3001, 3002}) {
        QByteArray data(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i) data[i] = char(i * 37 + (i >> 5));
        const QByteArray encoded = data.toBase64();
        std::vector<uint8_t> wrapped;
        for (int i = 0; i < encoded.size(); ++i) {
            if (i > 0 && i % 76 == 0) wrapped.insert(wrapped.end(), {'\r', '\n'});
            wrapped.push_back(uint8_t(encoded[i]));
        }
        const std::vector<uint8_t> decoded = RunDecode(wrapped, {}, DecodeBase64);
        EXPECT_EQ(decoded, std::vector<uint8_t>(data.begin(), data.end())) << size;
    }
}

} // namespace
