// The mirrored records: views share the record they designate and never free it, a copy has a
// block of its own, the layouts are GMP's and the C library's of this build, and the digit-base
// entries read GMP's own table.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

#include "arithmetic/mpz/p_gmp_impl_static.h"
#include "arithmetic/records/pd_bases.h"
#include "arithmetic/records/pd_gmp_randstate_struct.h"
#include "arithmetic/records/pd_mp_algdata.h"
#include "arithmetic/records/pd_mpq_struct.h"
#include "arithmetic/records/pd_mpz_struct.h"
#include "arithmetic/records/pd_tmp_reentrant_t.h"
#include "arithmetic/records/sd_io_file.h"
#include "floor_test_support.h"
#include "gmp_floor_support.h"
#include "memory/kv_structure.h"
#include "runtime/creation.h"
#include "support/raised.h"

using namespace floor_test;
using arithmetic::MPZ_REF;
using arithmetic::P_GMP_IMPL_STATIC;
using arithmetic::PD_BASES;
using arithmetic::PD_GMP_RANDSTATE_STRUCT;
using arithmetic::PD_MP_ALGDATA;
using arithmetic::PD_MPQ_STRUCT;
using arithmetic::PD_MPZ_STRUCT;
using arithmetic::PD_TMP_REENTRANT_T;
using arithmetic::SD_IO_FILE;
using runtime::Ref;

namespace {

// Copies a T out of the raw bytes, so the tests can check a member's place without the record's
// own accessors and without reading the byte buffer through a pointer of another type. T has to be
// trivially copyable, and offset + sizeof (T) has to stay within the record, as nothing here
// checks it.
template <class T>
T member_at(const void* record, size_t offset) {
  T value;
  std::memcpy(&value, static_cast<const char*>(record) + offset, sizeof value);
  return value;
}

TEST(IntegerRecord, ViewsOnOneAddressShareTheMembers) {
  // The buffer will hold an address at offset 8, hence the alignment of 8; the zero fill gives
  // every member a defined value before the first write.
  alignas(8) unsigned char record[PD_MPZ_STRUCT::size] = {};
  LIMBS limbs{1, 2};
  PD_MPZ_STRUCT first = runtime::created<PD_MPZ_STRUCT>(&PD_MPZ_STRUCT::make_from_pointer, record);
  PD_MPZ_STRUCT second = runtime::created<PD_MPZ_STRUCT>(&PD_MPZ_STRUCT::make_from_pointer, record);
  EXPECT_EQ(first.c_pointer(), record);
  EXPECT_FALSE(first.is_allocated_memory());

  first.set_mp_alloc(5);
  first.set_mp_size(-3);
  first.set_mp_d(pointer_on(limbs));
  // All writes go through `first` and all reads through `second`, so a view that kept members of
  // its own instead of reading the record would fail here.
  EXPECT_EQ(second.mp_alloc(), 5);
  EXPECT_EQ(second.mp_size(), -3);
  EXPECT_EQ(second.mp_d().c_pointer(), limbs.data());
  // At GMP's offsets.
  EXPECT_EQ(member_at<int32_t>(record, 0), 5);
  // The size is signed: -3 stands for a negative value of three limbs. The two counts take four
  // bytes each, which puts the limb address at byte 8.
  EXPECT_EQ(member_at<int32_t>(record, 4), -3);
  EXPECT_EQ(member_at<void*>(record, 8), limbs.data());
}

TEST(IntegerRecord, ReleasingAViewLeavesTheRecordAndItsLimbs) {
  const auto x = variable({7, 9}, true);
  void* const record = x->c_pointer();
  void* const block = block_of(*x);
  {
    // One view lives on the heap behind a Ref and the other is a plain object from item (), so
    // both ways in which a view can end are covered when the block closes.
    Ref<PD_MPZ_STRUCT> view = runtime::create<PD_MPZ_STRUCT>(&PD_MPZ_STRUCT::make_from_pointer, record);
    PD_MPZ_STRUCT other = x->item();
    EXPECT_EQ(view->mp_size(), -2);
    other.set_mp_size(2);
    EXPECT_EQ(view->mp_size(), 2);
  }
  // Both views are gone; the variable still owns its record and limbs (freed once, by it).
  EXPECT_EQ(x->c_pointer(), record);
  EXPECT_EQ(block_of(*x), block);
  // The size was changed from -2 to 2 through `other`; it is still 2 here because the write went
  // into the variable's record, not into the view.
  EXPECT_EQ(size_of(*x), 2);
  EXPECT_EQ(alloc_of(*x), 2);
  EXPECT_EQ(limbs_of(*x), (LIMBS{7, 9}));
}

TEST(IntegerRecord, LimbPointerIsNewOnEveryReadWithTheExtentMarker) {
  alignas(8) unsigned char record[PD_MPZ_STRUCT::size] = {};
  LIMBS limbs{4, 5, 6};
  PD_MPZ_STRUCT view = runtime::created<PD_MPZ_STRUCT>(&PD_MPZ_STRUCT::make_from_pointer, record);
  view.set_mp_d(pointer_on(limbs));

  LIMB_POINTER first = view.mp_d();
  const LIMB_POINTER second = view.mp_d();
  // `first` is not const and `second` is, so one address is cast to give the list a single element
  // type; without that the loop's list would not compile.
  for (const LIMB_POINTER* p : {static_cast<const LIMB_POINTER*>(&first), &second}) {
    EXPECT_EQ(p->c_pointer(), limbs.data());
    // The record keeps an address and no length, so a pointer read from it carries the marker
    // instead of the 24 bytes that the three limbs really take.
    EXPECT_EQ(p->byte_count(), memory::EXTENT_MARKER);
  }
  // Changing one pointer object changes neither the member nor the other pointer.
  first.make_from_pointer(nullptr);
  EXPECT_EQ(second.c_pointer(), limbs.data());
  EXPECT_EQ(view.mp_d().c_pointer(), limbs.data());
  EXPECT_EQ(view.mp_d().i_th(2), 6u);

  // Any typed pointer or array may be stored.
  memory::KV_NATURAL_8_ARRAY bytes;
  // The array has 16 bytes, but the member stores only its address: the pointer read back points
  // at limbs and carries the marker, not 16.
  bytes.make(std::array{16});
  view.set_mp_d(bytes);
  EXPECT_EQ(view.mp_d().c_pointer(), bytes.c_pointer());
  EXPECT_EQ(view.mp_d().byte_count(), memory::EXTENT_MARKER);
}

TEST(IntegerRecord, CopyHasABlockOfItsOwnOnTheSameLimbs) {
  const auto x = variable({1, 2, 3}, true);
  const PD_MPZ_STRUCT view = x->item();
  const Ref<runtime::ANY> twin = runtime::duplicate(view);
  // The copy comes back as the general type, so the cast also checks that duplicating kept the
  // record's class. `copy` is only borrowed and is good for as long as `twin` lives.
  auto* copy = dynamic_cast<PD_MPZ_STRUCT*>(twin.ptr());
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->is_allocated_memory());
  EXPECT_NE(copy->c_pointer(), view.c_pointer());
  // All 16 bytes agree, the limb address among them, so the copy is shallow. Two records now name
  // the limbs of `x`, and growing them through one could leave a stale address in the other.
  EXPECT_EQ(std::memcmp(copy->c_pointer(), view.c_pointer(), PD_MPZ_STRUCT::size), 0);
  EXPECT_EQ(copy->mp_alloc(), 3);
  EXPECT_EQ(copy->mp_size(), -3);
  EXPECT_EQ(copy->mp_d().c_pointer(), block_of(*x));  // addresses inside are copied as they are
  // Equality is a member function of one side, so it is asked in both directions here and again
  // after the size has changed.
  EXPECT_TRUE(copy->is_equal(view));
  EXPECT_TRUE(view.is_equal(*copy));

  copy->set_mp_size(2);
  EXPECT_FALSE(copy->is_equal(view));
  EXPECT_FALSE(view.is_equal(*copy));
  EXPECT_EQ(size_of(*x), -3);  // the copied record is untouched
}

// is_equal looks at what the records hold, the limb address included, so two variables that both
// hold 12 are unequal. Comparing the numbers is the work of mpz_cmp.
TEST(IntegerRecord, EqualityComparesRecordsNotValues) {
  const auto a = variable({12});
  const auto b = variable({12});
  EXPECT_FALSE(a->item().is_equal(b->item()));  // different limb blocks
  EXPECT_TRUE(a->item().is_equal(a->item()));
}

TEST(RecordLayouts, StructureIsAMemberlessLayoutNewOnEveryCall) {
  const PD_BASES bases;
  const auto first = bases.structure();
  const auto second = bases.structure();
  // Both layouts are still held at this point, so neither address can have been reused, and
  // different addresses do prove two objects.
  EXPECT_NE(first.ptr(), second.ptr());
  for (const auto* layout : {first.ptr(), second.ptr()}) {
    EXPECT_TRUE(layout->is_struct());
    EXPECT_FALSE(layout->is_union());
    EXPECT_EQ(layout->alignment(), 8);
    EXPECT_TRUE(layout->fields().empty());
    // The layout has no fields to add up, so its own size is 0 although the record takes 40 bytes.
    // Code that needs the record's size has to ask structure_size ().
    EXPECT_EQ(layout->size(), 0);
  }

  const PD_MP_ALGDATA algdata;
  const auto union_first = algdata.structure();
  const auto union_second = algdata.structure();
  EXPECT_NE(union_first.ptr(), union_second.ptr());
  EXPECT_TRUE(union_first->is_union());
  EXPECT_FALSE(union_first->is_struct());
  EXPECT_EQ(union_first->alignment(), static_cast<int32_t>(alignof(void*)));
  EXPECT_TRUE(union_first->fields().empty());
  EXPECT_EQ(union_first->size(), 0);
}

// The sizes answer without memory, as the memory model asks a raw object for them.
TEST(RecordLayouts, SizesAndAlignmentsOfThisBuild) {
  const GMP_LAYOUTS gmp = gmp_layouts();
  struct ROW {
    const char* name;
    int32_t size, alignment;
    size_t expected_size, expected_alignment;
    bool is_union;
    bool has_memory;
  };
  // None of these objects is made or pointed at anything. Each row below asks for size and
  // alignment first and for the pointer last, in the order of its initialisers, so has_memory also
  // shows that the questions themselves allocated nothing.
  const PD_MPZ_STRUCT mpz;
  const PD_BASES bases;
  const PD_TMP_REENTRANT_T tmp;
  const PD_MPQ_STRUCT mpq;
  const PD_GMP_RANDSTATE_STRUCT randstate;
  const PD_MP_ALGDATA algdata;
  const SD_IO_FILE file;
  const ROW rows[] = {
      {"PD_MPZ_STRUCT", mpz.structure_size(), mpz.structure_alignment(), gmp.mpz_size, gmp.mpz_alignment, false,
       mpz.internal_c_pointer() != nullptr},
      {"PD_BASES", bases.structure_size(), bases.structure_alignment(), 40, 8, false,
       bases.internal_c_pointer() != nullptr},
      {"PD_TMP_REENTRANT_T", tmp.structure_size(), tmp.structure_alignment(), sizeof(void*) + sizeof(size_t),
       alignof(void*), false, tmp.internal_c_pointer() != nullptr},
      {"PD_MPQ_STRUCT", mpq.structure_size(), mpq.structure_alignment(), gmp.mpq_size, gmp.mpq_alignment, false,
       mpq.internal_c_pointer() != nullptr},
      {"PD_GMP_RANDSTATE_STRUCT", randstate.structure_size(), randstate.structure_alignment(), gmp.randstate_size,
       gmp.randstate_alignment, false, randstate.internal_c_pointer() != nullptr},
      {"PD_MP_ALGDATA", algdata.structure_size(), algdata.structure_alignment(), gmp.algdata_size,
       gmp.algdata_alignment, true, algdata.internal_c_pointer() != nullptr},
      {"SD_IO_FILE", file.structure_size(), file.structure_alignment(), sizeof(FILE), alignof(FILE), false,
       file.internal_c_pointer() != nullptr},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(static_cast<size_t>(row.size), row.expected_size);
    EXPECT_EQ(static_cast<size_t>(row.alignment), row.expected_alignment);
    EXPECT_FALSE(row.has_memory);
  }
  // The rows compare with what this build reports; the plain numbers pin the values as well, so a
  // platform with other pointer widths or another FILE fails here. The 16 is 4 + 4 + 8, and the 32
  // of PD_MPQ_STRUCT is two such records.
  EXPECT_EQ(mpz.structure_size(), 16);
  EXPECT_EQ(bases.structure_size(), 40);
  EXPECT_EQ(tmp.structure_size(), 16);
  EXPECT_EQ(mpq.structure_size(), 32);
  EXPECT_EQ(randstate.structure_size(), 32);
  EXPECT_EQ(algdata.structure_size(), 8);
  EXPECT_EQ(file.structure_size(), 216);
  EXPECT_TRUE(algdata.structure()->is_union());
  EXPECT_TRUE(file.structure()->is_struct());

  // The member offsets that the cached views use.
  EXPECT_EQ(static_cast<size_t>(PD_MPZ_STRUCT::size), gmp.mpq_den_offset);
  EXPECT_EQ(static_cast<size_t>(PD_GMP_RANDSTATE_STRUCT::alg_offset), gmp.randstate_alg_offset);
  EXPECT_EQ(static_cast<size_t>(PD_GMP_RANDSTATE_STRUCT::algdata_offset), gmp.randstate_algdata_offset);

  // The element size that record containers take from a raw object.
  EXPECT_EQ(P_GMP_IMPL_STATIC::mp_bases()->element_size(), 40);
  EXPECT_EQ(MPZ_REF::new_zero()->element_size(), 16);
}

TEST(RecordLayouts, MadeRecordsOwnAMallocedBlock) {
  PD_MPQ_STRUCT q;
  q.make();
  EXPECT_TRUE(q.is_allocated_memory());
  ASSERT_NE(q.c_pointer(), nullptr);
  // The fill leaves meaningless limb addresses in both halves of the record, so the end of `q` may
  // free the block but must not follow the members.
  std::memset(q.c_pointer(), 0xA5, PD_MPQ_STRUCT::size);  // all of its bytes are its own
}

// Made again on other memory, a record that owns its block would free memory it does not own.
TEST(RecordLayouts, MadeRecordsRefuseToBecomeViews) {
  // 64 bytes have room for either record, 16 or 32 bytes, so the refusal has to do with ownership
  // and not with space.
  alignas(8) unsigned char native[64] = {};
  PD_MPZ_STRUCT z;
  z.make();
  PD_MPQ_STRUCT q;
  q.make();
  // References to the common base let one loop drive both classes, and the checks then look at the
  // very objects and not at copies with blocks of their own.
  const struct {
    memory::KV_CLASS& record;
    const char* message;
  } cases[] = {{z, "PD_MPZ_STRUCT.make_from_pointer: the record owns its block"},
               {q, "PD_MPQ_STRUCT.make_from_pointer: the record owns its block"}};
  for (const auto& c : cases) {
    void* block = c.record.c_pointer();
    EXPECT_EQ(raised([&] { c.record.make_from_pointer(native); }).message(), c.message);
    // The refusal must come before anything changes: were the address replaced first, the old
    // block would be lost and `native` would be taken for an owned one.
    EXPECT_EQ(c.record.c_pointer(), block);
    EXPECT_TRUE(c.record.is_allocated_memory());
  }
}

// A record that owns its block is not made again, nor copied onto, since the first block would
// leak; a copy from a record of another class is refused. The record keeps its block.
TEST(RecordLayouts, CreationsOnAnOwnerAndCopiesFromAnotherClassAreRefused) {
  PD_MPZ_STRUCT owner;
  owner.make();
  PD_MPZ_STRUCT source;
  source.make();
  PD_BASES other_class;
  other_class.make();
  const struct {
    const char* label;
    std::function<void()> action;
    const char* message;
  } cases[] = {
      {"made twice", [&] { owner.make(); }, "PD_MPZ_STRUCT.make: the record owns its block"},
      {"copied onto", [&] { owner.copy(source); }, "PD_MPZ_STRUCT.make: the record owns its block"},
      {"copied from another class", [&] { PD_MPZ_STRUCT fresh; fresh.copy(other_class); },
       "PD_MPZ_STRUCT.copy: not possible from a PD_BASES"},
  };
  for (const auto& c : cases) {
    void* block = owner.c_pointer();
    EXPECT_EQ(raised(c.action).message(), c.message) << c.label;
    EXPECT_EQ(owner.c_pointer(), block) << c.label;
    EXPECT_TRUE(owner.is_allocated_memory()) << c.label;
  }
}

TEST(CachedMemberViews, AreMadeOncePerObject) {
  PD_MPQ_STRUCT q;
  q.make();
  const PD_MPZ_STRUCT& num = q.mp_num();
  const PD_MPZ_STRUCT& den = q.mp_den();
  // The addresses of the view objects are compared, not those of the records they show, because a
  // second view on the same record would have the same c_pointer ().
  EXPECT_EQ(&q.mp_num(), &num);
  EXPECT_EQ(&q.mp_den(), &den);
  EXPECT_EQ(num.c_pointer(), q.c_pointer());
  // The numerator starts at byte 0 and the denominator right after it, at byte 16.
  EXPECT_EQ(den.c_pointer(), static_cast<char*>(q.c_pointer()) + PD_MPZ_STRUCT::size);
  EXPECT_FALSE(num.is_allocated_memory());
  EXPECT_FALSE(den.is_allocated_memory());

  PD_MPQ_STRUCT other;
  other.make();
  EXPECT_NE(&other.mp_num(), &num);
  EXPECT_EQ(other.mp_num().c_pointer(), other.c_pointer());

  PD_GMP_RANDSTATE_STRUCT state;
  state.make();
  const auto& seed = state.mp_seed();
  // mp_seed hands out a Ref, so identity is checked on the object it holds. That object is an
  // array of one record, placed at the start of the state.
  EXPECT_EQ(state.mp_seed().ptr(), seed.ptr());
  EXPECT_EQ(seed->c_pointer(), state.c_pointer());
  EXPECT_EQ(seed->total_count(), 1);
  EXPECT_FALSE(seed->is_allocated_memory());
  const PD_MP_ALGDATA& algdata = state.mp_algdata();
  EXPECT_EQ(&state.mp_algdata(), &algdata);
  EXPECT_EQ(algdata.c_pointer(), static_cast<char*>(state.c_pointer()) + PD_GMP_RANDSTATE_STRUCT::algdata_offset);
  EXPECT_FALSE(algdata.is_allocated_memory());
}

TEST(DigitBases, EntriesReadGmpsTable) {
  const auto table = P_GMP_IMPL_STATIC::mp_bases();
  const PD_BASES ten = table->i_th(10);
  // The table is indexed by the base itself with no shift: entry 10 starts at byte 10 * 40 = 400.
  EXPECT_EQ(ten.c_pointer(), static_cast<char*>(table->c_pointer()) + 10 * PD_BASES::size);
  EXPECT_FALSE(ten.is_allocated_memory());
  EXPECT_NEAR(ten.chars_per_bit_exactly(), 0.30102999566398, 1e-14);
  // The tolerance above allows an error either way; this line rules out the lower side, since a
  // ratio that is too small could make a digit estimate one short.
  EXPECT_GE(ten.chars_per_bit_exactly(), std::log10(2.0));
  // For a base that is not a power of two this is the largest power that fits a limb: 10^19 fits
  // in 64 bits and 10^20 does not.
  EXPECT_EQ(ten.big_base(), 10'000'000'000'000'000'000u);
  // For a power of two the member holds the bits per digit instead, so 16 gives 4, 2 gives 1 and
  // 256 gives 8. Code that divides by big_base has to treat these bases apart.
  EXPECT_EQ(table->i_th(16).big_base(), 4u);
  EXPECT_EQ(table->i_th(2).big_base(), 1u);
  EXPECT_EQ(table->i_th(256).big_base(), 8u);
  EXPECT_EQ(table->i_th(3).big_base(), 12157665459056928801u);  // 3^40
}

// A digit estimate from chars_per_bit_exactly is never short: the value is never below
// log (2) / log (base), and only just above it.
TEST(DigitBases, CharsPerBitIsNeverBelowTheTrueRatio) {
  const auto table = P_GMP_IMPL_STATIC::mp_bases();
  for (int32_t base = 2; base <= 256; ++base) {
    // The ratio is computed in long double so that, where that type is wider, its own rounding
    // does not blur the comparison. For base 2 it is exactly 1.
    const long double exact = std::log(2.0L) / std::log(static_cast<long double>(base));
    const double value = table->i_th(base).chars_per_bit_exactly();
    EXPECT_GE(static_cast<long double>(value), exact) << base;
    // A double near 1 has steps of about 2.2e-16, so the table may lie only a few such steps above
    // the ratio.
    EXPECT_LT(static_cast<long double>(value) - exact, 1e-15L) << base;
  }
}

}  // namespace
