// The headless store keeps the byte-store contract.
#include "ByteStoreContract.h"
#include "HeadlessByteStore.h"

namespace {
struct MakeHeadless {
    static std::unique_ptr<IByteStore> Make() { return std::make_unique<HeadlessByteStore>(); }
};
}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Headless, ByteStoreContract, ::testing::Types<MakeHeadless>);
