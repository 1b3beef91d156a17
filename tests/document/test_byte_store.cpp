// The headless store keeps the byte-store contract.
#include "document/HeadlessByteStore.h"
#include "tests/support/ByteStoreContract.h"

using namespace orbvane;

namespace {
// Supplies the factory each typed contract suite takes as its parameter; every Make call builds a
// new headless store through its default constructor.
struct MakeHeadless {
    static std::unique_ptr<IByteStore> Make() { return std::make_unique<HeadlessByteStore>(); }
};
}  // namespace

// Runs every contract test against the headless store.
INSTANTIATE_TYPED_TEST_SUITE_P(Headless, ByteStoreContract, ::testing::Types<MakeHeadless>);

#include "tests/support/SnapshotContract.h"
// Runs the snapshot checks with the same factory.
INSTANTIATE_TYPED_TEST_SUITE_P(Headless, SnapshotContract, ::testing::Types<MakeHeadless>);
