#include "memory/kv_alloca_factory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "support/heap.h"
#include "support/raised.h"

using namespace memory;

namespace {

// A block of zero bytes passes, as all_of is true for an empty range.
bool all_zero(const KV_VOID_POINTER& block) {
  const auto* bytes = static_cast<const unsigned char*>(block.c_pointer());
  return std::all_of(bytes, bytes + block.byte_count(), [](unsigned char b) { return b == 0; });
}

TEST(AllocaFactory, NewFactoryHasAnEmptyList) {
  KV_ALLOCA_FACTORY factory;
  EXPECT_TRUE(factory.allocated().empty());
}

TEST(AllocaFactory, BlocksAreZeroFilledAndApart) {
  KV_ALLOCA_FACTORY factory;
  std::vector<KV_VOID_POINTER> blocks;
  // Two requests for 0 bytes are included: each must still give a non-null block of its own.
  for (int32_t n : {0, 24, 0, 1, 65535}) blocks.push_back(factory.alloca(n));
  ASSERT_EQ(factory.allocated().size(), blocks.size());
  auto buffer = factory.allocated().begin();
  for (const KV_VOID_POINTER& block : blocks) {
    EXPECT_FALSE(block.is_null());
    EXPECT_EQ(block.c_pointer(), (*buffer++)->item());  // kept in the order handed out
    EXPECT_EQ(block.count(), block.byte_count());
    EXPECT_TRUE(all_zero(block));
  }
  EXPECT_EQ(blocks[0].byte_count(), 0);
  EXPECT_EQ(blocks[4].byte_count(), 65535);
  // Fill every block to its end; no block overlaps another, so none changes another's bytes.
  for (size_t k = 0; k < blocks.size(); ++k) {
    std::fill_n(static_cast<unsigned char*>(blocks[k].c_pointer()), blocks[k].byte_count(), static_cast<unsigned char>(k + 1));
  }
  for (size_t k = 0; k < blocks.size(); ++k) {
    const auto* bytes = static_cast<const unsigned char*>(blocks[k].c_pointer());
    EXPECT_TRUE(std::all_of(bytes, bytes + blocks[k].byte_count(), [k](unsigned char b) { return b == k + 1; })) << k;
    // Filling cannot reveal two empty blocks at one address, so the addresses are compared too.
    for (size_t j = 0; j < k; ++j) EXPECT_NE(blocks[j].c_pointer(), blocks[k].c_pointer());
  }
}

TEST(AllocaFactory, CopiesShareTheBlocks) {
  auto original = std::make_unique<KV_ALLOCA_FACTORY>();
  (void)original->alloca(8);
  KV_ALLOCA_FACTORY copy = *original;
  KV_VOID_POINTER block = copy.alloca(16);
  EXPECT_EQ(original->allocated().size(), 2u);
  EXPECT_EQ(original->allocated().back()->item(), block.c_pointer());

  original.reset();
  // The block stays valid while the copy exists.
  static_cast<unsigned char*>(block.c_pointer())[15] = 0xAB;
  // Index 15 is the last byte of the 16-byte block, read here through the list's own buffer.
  EXPECT_EQ(copy.allocated().back()->item()[15], std::byte{0xAB});
  EXPECT_EQ(copy.allocated().size(), 2u);
}

TEST(AllocaFactory, BlocksGoWithTheLastCopy) {
  RefPtr<runtime::BYTE_BUFFER> kept;
  {
    KV_ALLOCA_FACTORY factory;
    KV_ALLOCA_FACTORY copy = factory;
    (void)factory.alloca(4);
    kept = copy.allocated().front();
    // One reference from the shared list and one from kept; a second factory adds none, since it
    // shares the list and not a copy of it.
    EXPECT_EQ(kept->ref_count(), 2u);
  }
  // The list has let go of the block: only this reference holds it.
  EXPECT_EQ(kept->ref_count(), 1u);
}

TEST(AllocaFactory, MakeStartsANewList) {
  KV_ALLOCA_FACTORY factory;
  KV_ALLOCA_FACTORY copy = factory;
  (void)factory.alloca(4);
  // make gives this factory a new list instead of clearing the shared one, so the copy still holds
  // its block.
  factory.make();
  EXPECT_TRUE(factory.allocated().empty());
  EXPECT_EQ(copy.allocated().size(), 1u);
}


// A negative byte count is refused before anything is allocated; the list keeps its blocks.
TEST(AllocaFactory, NegativeCountsAreRefused) {
  KV_ALLOCA_FACTORY factory;
  (void)factory.alloca(8);
  for (const int32_t n : {-1, INT32_MIN}) {
    EXPECT_EQ(raised([&] { (void)factory.alloca(n); }).message(),
              "KV_ALLOCA_FACTORY.alloca: negative byte count " + std::to_string(n));
    EXPECT_EQ(factory.allocated().size(), 1u);
  }
}

// 2147483647 bytes would read as the extent marker in the block's byte_count: the count is refused
// before anything is allocated, and the list keeps its blocks.
TEST(AllocaFactory, TheExtentMarkerIsRefusedBeforeAnythingIsAllocated) {
  KV_ALLOCA_FACTORY factory;
  const KV_VOID_POINTER kept = factory.alloca(8);
  // Refused once before counting: the first exception of a process may keep memory of its own.
  (void)raised([&] { (void)factory.alloca(-1); });
  const size_t before = heap_bytes_in_use();
  EXPECT_EQ(raised([&] { (void)factory.alloca(EXTENT_MARKER); }).message(),
            "KV_ALLOCA_FACTORY.alloca: byte count 2147483647 exceeds the largest byte count, 2147483646");
  EXPECT_EQ(heap_bytes_in_use(), before);
  ASSERT_EQ(factory.allocated().size(), 1u);
  EXPECT_EQ(factory.allocated().front()->item(), kept.c_pointer());
  static_cast<unsigned char*>(kept.c_pointer())[7] = 0xAB;
  EXPECT_EQ(factory.allocated().front()->item()[7], std::byte{0xAB});
}

}  // namespace
