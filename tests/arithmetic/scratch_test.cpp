// Scratch memory of one routine call: small blocks from the call's factory, blocks from 65,536
// bytes on from GMP's chain, which the release step frees, or the state when it goes without one.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "arithmetic/tmp_scratch.h"
#include "floor_test_support.h"
#include "gmp_floor_support.h"
#include "support/raised.h"

using namespace floor_test;
using arithmetic::PD_TMP_REENTRANT_T;
using arithmetic::TMP_SCRATCH;
using KIND = MEMORY_CALL::KIND;

namespace {

// Each block of the chain starts with a record of this size, 16 bytes here, so a request for 65536
// bytes asks GMP's function for 65552.
constexpr size_t HEADER = PD_TMP_REENTRANT_T::size;

// The chain head is a one-element array holding a pointer to the newest block's record; this gives
// that record's address, or null while the chain is empty.
void* chain_start(const TMP_SCRATCH& scratch) { return scratch.chain_head().item()->c_pointer(); }

// Writes the whole requested length to show that it is usable. The caller passes `n` because a
// chain block's pointer carries the marker and not its length.
void fill(const LIMB_POINTER& block, size_t n) { std::memset(block.c_pointer(), 0xC3, n); }

TEST(Scratch, AnOpenedStateHasAnEmptyChainHeadAndFactory) {
  TMP_SCRATCH scratch;
  scratch.open();
  EXPECT_EQ(scratch.chain_head().total_count(), 1);
  EXPECT_TRUE(scratch.chain_head().is_allocated_memory());
  EXPECT_EQ(chain_start(scratch), nullptr);
  EXPECT_TRUE(scratch.factory().allocated().empty());
  scratch.release();
}

TEST(Scratch, RequestsBelowSixtyFourKibibytesComeFromTheFactory) {
  // Declared outside the inner block so that the counting is still in force when the state goes,
  // and a late call would be seen after it.
  COUNTING_MEMORY_FUNCTIONS memory;
  {
    TMP_SCRATCH scratch;
    scratch.open();
    const LIMB_POINTER small = scratch.TMP_ALLOC(8);
    const LIMB_POINTER largest = scratch.TMP_ALLOC(65535);
    EXPECT_TRUE(memory.calls().empty());
    ASSERT_EQ(scratch.factory().allocated().size(), 2u);
    // The factory lists its blocks in the order of the requests, so the front is the 8-byte one
    // and the back the largest.
    EXPECT_EQ(small.c_pointer(), scratch.factory().allocated().front()->item());
    EXPECT_EQ(largest.c_pointer(), scratch.factory().allocated().back()->item());
    EXPECT_EQ(largest.byte_count(), 65535);
    // Limb 8190 takes bytes 65520 to 65527 and is the last whole one; limb 8191 would end one byte
    // past the 65535.
    EXPECT_EQ(largest.i_th(8190), 0u);  // zero-filled
    fill(largest, 65535);
    EXPECT_EQ(chain_start(scratch), nullptr);
    scratch.release();
  }
  EXPECT_TRUE(memory.calls().empty());
}

TEST(Scratch, RequestsFromSixtyFourKibibytesOnGoToGmpsChain) {
  COUNTING_MEMORY_FUNCTIONS memory;
  {
    TMP_SCRATCH scratch;
    scratch.open();
    const LIMB_POINTER first = scratch.TMP_ALLOC(65536);
    ASSERT_EQ(memory.calls().size(), 1u);
    EXPECT_EQ(memory.calls()[0].kind, KIND::ALLOCATE);
    EXPECT_EQ(memory.calls()[0].size, 65536 + HEADER);
    void* const first_header = memory.calls()[0].result;
    // The caller gets the address behind the record, so its writes cannot touch the link and size
    // that the release needs.
    EXPECT_EQ(first.c_pointer(), static_cast<char*>(first_header) + HEADER);
    EXPECT_EQ(first.byte_count(), memory::EXTENT_MARKER);
    EXPECT_EQ(chain_start(scratch), first_header);
    EXPECT_TRUE(scratch.factory().allocated().empty());

    const LIMB_POINTER second = scratch.TMP_ALLOC(100000);
    ASSERT_EQ(memory.calls().size(), 2u);
    EXPECT_EQ(memory.calls()[1].size, 100000 + HEADER);
    void* const second_header = memory.calls()[1].result;
    EXPECT_EQ(chain_start(scratch), second_header);  // the newest block heads the chain
    fill(first, 65536);
    fill(second, 100000);

    // Dropping the allocations makes call 0 below the first free.
    memory.forget_calls();
    scratch.release();
    ASSERT_EQ(memory.calls().size(), 2u);
    for (const MEMORY_CALL& call : memory.calls()) EXPECT_EQ(call.kind, KIND::FREE);
    // The release starts at the head, so the newest block goes first, and each size includes the
    // record: 100016, then 65552.
    EXPECT_EQ(memory.calls()[0].block, second_header);
    EXPECT_EQ(memory.calls()[0].size, 100000 + HEADER);
    EXPECT_EQ(memory.calls()[1].block, first_header);
    EXPECT_EQ(memory.calls()[1].size, 65536 + HEADER);
    memory.forget_calls();
  }
  EXPECT_TRUE(memory.calls().empty());  // released once
}

TEST(Scratch, AStateThatGoesWithoutReleaseStillFreesItsChain) {
  COUNTING_MEMORY_FUNCTIONS memory;
  void* header = nullptr;
  // The state is declared inside the try block, so unwinding has already ended it when the handler
  // runs; its chain address is saved in `header` for the checks.
  try {
    TMP_SCRATCH scratch;
    scratch.open();
    (void)scratch.TMP_ALLOC(10);
    (void)scratch.TMP_ALLOC(70000);
    header = chain_start(scratch);
    runtime::raise("interrupted");
  } catch (const runtime::EXCEPTION& e) {
    EXPECT_EQ(e.message(), "interrupted");
  }
  // The 10-byte request came from the factory and made no call, which leaves one allocation and
  // one free.
  ASSERT_EQ(memory.calls().size(), 2u);
  EXPECT_EQ(memory.calls()[1].kind, KIND::FREE);
  EXPECT_EQ(memory.calls()[1].block, header);
  EXPECT_EQ(memory.calls()[1].size, 70000 + HEADER);
}

// Mixed requests, as a routine's scratch is: each block is apart from the others.
TEST(Scratch, MixedBlocksDoNotOverlap) {
  TMP_SCRATCH scratch;
  scratch.open();
  const uint32_t sizes[] = {16, 65536, 800, 131072, 65535, 8};
  std::vector<LIMB_POINTER> blocks;
  for (uint32_t n : sizes) blocks.push_back(scratch.TMP_ALLOC(n));
  // All blocks are filled before any is checked, each with its own value from 1 to 6, so a block
  // that overlapped an earlier one would spoil that one's first or last byte.
  for (size_t k = 0; k < blocks.size(); ++k) std::memset(blocks[k].c_pointer(), static_cast<int>(k + 1), sizes[k]);
  for (size_t k = 0; k < blocks.size(); ++k) {
    const auto* bytes = static_cast<const unsigned char*>(blocks[k].c_pointer());
    EXPECT_EQ(bytes[0], k + 1);
    EXPECT_EQ(bytes[sizes[k] - 1], k + 1);
  }
  // 65536 and 131072 went to the chain; 16, 800, 65535 and 8 are the four from the factory.
  EXPECT_EQ(scratch.factory().allocated().size(), 4u);
  scratch.release();
}


// A release without an open state frees nothing, one release frees the chain once and leaves its
// head empty, and a large block asked for before the opening is refused.
TEST(Scratch, ReleasesFreeTheChainOnceAndALargeBlockNeedsTheOpening) {
  struct STEP {
    enum { OPEN, SMALL, LARGE, RELEASE } action;
  };
  const struct {
    const char* label;
    std::vector<STEP> steps;
    size_t frees;
  } cases[] = {
      {"released twice", {{STEP::OPEN}, {STEP::LARGE}, {STEP::RELEASE}, {STEP::RELEASE}}, 1},
      {"released before the opening", {{STEP::RELEASE}, {STEP::OPEN}, {STEP::LARGE}, {STEP::RELEASE}}, 1},
      {"opened again", {{STEP::OPEN}, {STEP::LARGE}, {STEP::RELEASE}, {STEP::OPEN}, {STEP::LARGE}, {STEP::RELEASE}}, 2},
      {"released without blocks", {{STEP::RELEASE}, {STEP::OPEN}, {STEP::SMALL}, {STEP::RELEASE}, {STEP::RELEASE}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    COUNTING_MEMORY_FUNCTIONS memory;
    {
      TMP_SCRATCH scratch;
      for (const STEP& step : c.steps) {
        switch (step.action) {
          case STEP::OPEN: scratch.open(); break;
          case STEP::SMALL: (void)scratch.TMP_ALLOC(100); break;
          case STEP::LARGE: (void)scratch.TMP_ALLOC(100000); break;
          case STEP::RELEASE:
            scratch.release();
            EXPECT_EQ(chain_start(scratch), nullptr);
            break;
        }
      }
    }
    size_t frees = 0;
    for (const MEMORY_CALL& call : memory.calls()) frees += call.kind == KIND::FREE ? 1 : 0;
    EXPECT_EQ(frees, c.frees);
  }

  COUNTING_MEMORY_FUNCTIONS memory;
  TMP_SCRATCH unopened;
  EXPECT_EQ(raised([&] { (void)unopened.TMP_ALLOC(100000); }).message(),
            "TMP_SCRATCH.TMP_ALLOC: a block of 100000 bytes before the opening step");
  EXPECT_TRUE(memory.calls().empty());
}

}  // namespace
