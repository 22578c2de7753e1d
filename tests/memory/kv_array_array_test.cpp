// Multi-dimensional arrays: one row-major block, rows as kept views of the row class, the shared
// element-type table, duplicates and the refusals.
#include "memory/kv_array_array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <tuple>
#include <vector>

#include "container_test_records.h"
#include "memory/kv_va_list.h"
#include "runtime/creation.h"
#include "support/raised.h"

using namespace memory;
using runtime::create;
using runtime::created;
using runtime::type_id_of;

namespace {

using INTEGER_32_MATRIX = KV_ARRAY_ARRAY<int32_t>;
using INTEGER_32_CUBE = KV_ARRAY_ARRAY<KV_ARRAY<int32_t>>;

// A record class of these tests only: 24 bytes.
class CELL_RECORD final : public container_test::FIXED_SIZE_RECORD<CELL_RECORD, 24> {
 public:
  // The registered name turns up in the expected messages, as in "KV_CLASS_ARRAY
  // [CELL_RECORD].make", so renaming it breaks the refusal tests.
  static TYPE_DESCRIPTION describe_type() {
    return runtime::describe_class<CELL_RECORD>("CELL_RECORD", {type_id_of<KV_CLASS>()});
  }
  RUNTIME_TYPE(CELL_RECORD)
};

// The offset counts bytes, not elements: row 1 of a 2 by 3 matrix of 4-byte integers is at 1 * 3 *
// 4 = 12.
char* at(const KV_POINTER_ANY& p, ptrdiff_t offset) { return static_cast<char*>(p.c_pointer()) + offset; }

// Reads the block itself instead of going through `i_th`, so a wrong row offset in the array class
// cannot hide behind the same mistake here.
int32_t integer_at(const KV_POINTER_ANY& p, ptrdiff_t offset) {
  int32_t v;
  std::memcpy(&v, at(p, offset), sizeof v);
  return v;
}

// The caller passes the block's full size, such as 6 * 4 = 24; `byte_count` will not do, since for
// an array of arrays it covers rows times element size.
bool all_zero(const KV_POINTER_ANY& p, size_t bytes) {
  const char* first = at(p, 0);
  return std::all_of(first, first + bytes, [](char c) { return c == 0; });
}

// Takes the run time's exceptions alone; another exception type passes through and fails the test
// in the framework. A missing refusal is recorded without stopping, so the remaining cases of a
// table still run.
void expect_message(const std::function<void()>& operation, const std::string& message, const char* label) {
  try {
    operation();
    ADD_FAILURE() << label << ": not refused";
  } catch (const runtime::EXCEPTION& e) {
    EXPECT_EQ(e.message(), message) << label;
  }
}

TEST(ArrayArray, TwoDimensionsMakeOneZeroFilledBlock) {
  auto matrix = create<INTEGER_32_MATRIX>(&INTEGER_32_MATRIX::make, std::array{2, 3});
  EXPECT_EQ(matrix->type_name(), "KV_ARRAY_ARRAY [INTEGER_32]");
  // All innermost elements are counted here, 2 * 3 = 6, whereas `count` below gives the rows: 8
  // bytes / 4 bytes per element = 2.
  EXPECT_EQ(matrix->total_count(), 6);
  EXPECT_EQ(matrix->byte_count(), 8);  // rows × innermost element size, not the block's size
  EXPECT_EQ(matrix->count(), 2);
  EXPECT_EQ(matrix->element_size(), 4);
  // The first dimension is left out, because the rows have just the remaining ones.
  EXPECT_EQ(matrix->subarray_dimensions(), std::vector<int32_t>{3});
  EXPECT_EQ(matrix->element_type_id(), type_id_of<KV_INTEGER_32_ARRAY>());
  EXPECT_TRUE(matrix->is_allocated_memory());
  // 24 bytes is the real block, 6 elements of 4 bytes.
  EXPECT_TRUE(all_zero(*matrix, 24));
  // There is one slot per row, empty until that row is first read. The size is asserted because
  // the next lines index the cache.
  ASSERT_EQ(matrix->subarray_cache().size(), 2u);
  EXPECT_FALSE(matrix->subarray_cache()[0]);
  EXPECT_FALSE(matrix->subarray_cache()[1]);
}

TEST(ArrayArray, RowsAreKeptViewsIntoTheParentsBlock) {
  auto matrix = create<INTEGER_32_MATRIX>(&INTEGER_32_MATRIX::make, std::array{2, 3});
  Ref<KV_ARRAY<int32_t>> row = matrix->i_th(1);
  EXPECT_EQ(row->dynamic_type_id(), type_id_of<KV_INTEGER_32_ARRAY>());
  // One row of three 4-byte integers precedes row 1, hence byte 12.
  EXPECT_EQ(row->c_pointer(), at(*matrix, 12));
  EXPECT_EQ(row->total_count(), 3);
  EXPECT_EQ(row->byte_count(), 12);
  // The matrix alone frees the block; a row that owned its part would free an address inside it.
  EXPECT_FALSE(row->is_allocated_memory());
  // The identical object on every read, kept in the cache.
  EXPECT_EQ(matrix->i_th(1).ptr(), row.ptr());
  EXPECT_EQ(matrix->subarray_cache()[1].ptr(), row.ptr());
  // Reading row 1 fills slot 1 and leaves the other rows unmade.
  EXPECT_FALSE(matrix->subarray_cache()[0]);

  // Element 2 of row 1 lies at 12 + 2 * 4 = 20, the last integer of the block. The loop checks
  // that the other five are still zero.
  row->set_i_th(-77, 2);
  for (ptrdiff_t offset = 0; offset < 24; offset += 4) {
    EXPECT_EQ(integer_at(*matrix, offset), offset == 20 ? -77 : 0) << "offset " << offset;
  }
  // Row 0 through `item`, at the block's start.
  EXPECT_EQ(matrix->item()->c_pointer(), matrix->c_pointer());
  // Both ways of reading row 0 go through the same cache slot, so they return the same object.
  EXPECT_EQ(matrix->item().ptr(), matrix->i_th(0).ptr());
}

TEST(ArrayArray, ThreeDimensionsHaveRowsOfTwoDimensions) {
  auto cube = create<INTEGER_32_CUBE>(&INTEGER_32_CUBE::make, std::array{2, 3, 4});
  EXPECT_EQ(cube->type_name(), "KV_ARRAY_ARRAY [KV_ARRAY [INTEGER_32]]");
  // The row class of a cube is itself an array of arrays, with one dimension fewer.
  EXPECT_EQ(runtime::TYPE_REGISTRY::instance().name(cube->element_type_id()), "KV_ARRAY_ARRAY [INTEGER_32]");
  EXPECT_EQ(cube->element_size(), 4);  // the innermost element
  EXPECT_EQ(cube->total_count(), 24);
  EXPECT_EQ(cube->count(), 2);
  // The dimensions {2, 3, 4} lose their first at each level: a plane has {3, 4}, a row of that
  // plane has {4}.
  EXPECT_EQ(cube->subarray_dimensions(), (std::vector<int32_t>{3, 4}));
  EXPECT_TRUE(all_zero(*cube, 96));

  Ref<KV_ARRAY<KV_ARRAY<int32_t>>> plane = cube->i_th(1);
  // The static type of a plane is the general array class; the cast shows that the object made is
  // the multi-dimensional one. A wrong class throws std::bad_cast and fails the test.
  auto& matrix = dynamic_cast<INTEGER_32_MATRIX&>(*plane);
  // A plane holds 3 * 4 = 12 integers, so plane 1 starts at byte 48.
  EXPECT_EQ(matrix.c_pointer(), at(*cube, 48));
  EXPECT_EQ(matrix.subarray_dimensions(), std::vector<int32_t>{4});
  EXPECT_EQ(matrix.count(), 3);
  EXPECT_EQ(matrix.total_count(), 12);
  EXPECT_FALSE(matrix.is_allocated_memory());

  Ref<KV_ARRAY<int32_t>> row = matrix.i_th(2);
  EXPECT_EQ(row->dynamic_type_id(), type_id_of<KV_INTEGER_32_ARRAY>());
  // Inside the plane a row takes 4 * 4 = 16 bytes, so row 2 is 32 bytes from the plane's start,
  // not from the cube's.
  EXPECT_EQ(row->c_pointer(), at(matrix, 32));
  EXPECT_EQ(row->total_count(), 4);
  row->set_i_th(5, 3);
  // Plane, row and element offsets add up to 92, the last integer of the 96-byte block. Reading it
  // from the cube shows that all three levels share one block.
  EXPECT_EQ(integer_at(*cube, 48 + 32 + 12), 5);
  // The plane is kept by the cube and the row by the plane, so the whole chain yields the
  // identical object again.
  EXPECT_EQ(cube->i_th(1)->i_th(2).ptr(), row.ptr());
}

// Row offsets of further element types: records, pointers and long doubles as innermost elements, and four
// dimensions. Record rows learn their element size from their own creation.
TEST(ArrayArray, RowOffsetsByElementType) {
  auto records = create<KV_ARRAY_ARRAY<CELL_RECORD>>(&KV_ARRAY_ARRAY<CELL_RECORD>::make, std::array{2, 3});
  EXPECT_EQ(records->element_size(), 24);
  EXPECT_EQ(records->element_type_id(), type_id_of<KV_CLASS_ARRAY<CELL_RECORD>>());
  Ref<KV_ARRAY<CELL_RECORD>> record_row = records->i_th(1);
  // Three records of 24 bytes precede row 1: 3 * 24 = 72.
  EXPECT_EQ(record_row->c_pointer(), at(*records, 72));
  // Record 2 of that row is 2 * 24 = 48 bytes further on, at 120, the last record of the 144-byte
  // block.
  EXPECT_EQ(record_row->i_th(2).c_pointer(), at(*records, 72 + 48));

  using POINTER_MATRIX = KV_ARRAY_ARRAY<KV_POINTER<uint64_t>>;
  auto pointers = create<POINTER_MATRIX>(&POINTER_MATRIX::make, std::array{3, 2});
  EXPECT_EQ(pointers->element_size(), 8);
  EXPECT_EQ(pointers->i_th(2)->type_name(), "KV_POINTER_ARRAY [NATURAL_64]");
  // Two pointers of 8 bytes make a 16-byte row, so row 2 starts at 32.
  EXPECT_EQ(pointers->i_th(2)->c_pointer(), at(*pointers, 32));

  using REAL_96_MATRIX = KV_ARRAY_ARRAY<REAL_96>;
  auto reals = create<REAL_96_MATRIX>(&REAL_96_MATRIX::make, std::array{2, 2});
  // An element takes 12 bytes in the block whatever size the host gives a long double, so a row of
  // two takes 24.
  EXPECT_EQ(reals->element_size(), 12);
  EXPECT_EQ(reals->i_th(1)->type_name(), "KV_REAL_96_ARRAY");
  EXPECT_EQ(reals->i_th(1)->c_pointer(), at(*reals, 24));

  using HYPERCUBE = KV_ARRAY_ARRAY<KV_ARRAY<KV_ARRAY<int8_t>>>;
  auto four = create<HYPERCUBE>(&HYPERCUBE::make, std::array{2, 2, 2, 2});
  EXPECT_EQ(four->element_size(), 1);
  EXPECT_EQ(four->total_count(), 16);
  Ref<KV_ARRAY<int8_t>> innermost = four->i_th(1)->i_th(1)->i_th(1);
  EXPECT_EQ(innermost->type_name(), "KV_INTEGER_8_ARRAY");
  // With four dimensions of 2 and 1-byte elements, the steps are 8, 4 and 2 bytes, which puts the
  // last innermost row at 14 of 16.
  EXPECT_EQ(innermost->c_pointer(), at(*four, 8 + 4 + 2));
  EXPECT_EQ(innermost->total_count(), 2);
}

TEST(ArrayArray, DuplicateOwnsABlockOfItsOwnWithAnEmptyCache) {
  auto cube = create<INTEGER_32_CUBE>(&INTEGER_32_CUBE::make, std::array{2, 3, 4});
  // This write goes to byte 92 and the next to byte 0, so the later comparison has a nonzero value
  // at each end of the block. Both also fill the source's row cache, without which the empty cache
  // of the duplicate would prove nothing.
  cube->i_th(1)->i_th(2)->set_i_th(9, 3);
  cube->i_th(0)->i_th(0)->set_i_th(-1, 0);

  Ref<ANY> twin = runtime::duplicate(*cube);
  // `copy` is a plain reference into the object held by `twin`, so `twin` has to live as long as
  // it is used.
  auto& copy = dynamic_cast<INTEGER_32_CUBE&>(*twin);
  EXPECT_TRUE(copy.is_allocated_memory());
  EXPECT_NE(copy.c_pointer(), cube->c_pointer());
  EXPECT_EQ(std::memcmp(copy.c_pointer(), cube->c_pointer(), 96), 0);
  EXPECT_EQ(copy.count(), 2);
  EXPECT_EQ(copy.total_count(), 24);
  EXPECT_EQ(copy.subarray_dimensions(), (std::vector<int32_t>{3, 4}));
  ASSERT_EQ(copy.subarray_cache().size(), 2u);
  // Had the cached rows been carried over, reads of the duplicate would return views of the
  // source's block.
  EXPECT_FALSE(copy.subarray_cache()[0]);
  EXPECT_FALSE(copy.subarray_cache()[1]);
  EXPECT_TRUE(copy.is_equal(*cube));
  EXPECT_TRUE(cube->is_equal(copy));

  // The duplicate's rows view the duplicate's block.
  Ref<KV_ARRAY<int32_t>> row = copy.i_th(1)->i_th(2);
  // Plane 1 and row 2 give 48 + 32 = 80, measured from the duplicate's own block.
  EXPECT_EQ(row->c_pointer(), at(copy, 80));
  EXPECT_EQ(row->i_th(3), 9);
  // The write goes to the duplicate alone: the source still holds 9, and the two stop being equal.
  row->set_i_th(10, 3);
  EXPECT_EQ(cube->i_th(1)->i_th(2)->i_th(3), 9);
  EXPECT_FALSE(copy.is_equal(*cube));
}

TEST(ArrayArray, EqualityComparesTheWholeBlock) {
  auto a = create<INTEGER_32_MATRIX>(&INTEGER_32_MATRIX::make, std::array{2, 3});
  auto b = create<INTEGER_32_MATRIX>(&INTEGER_32_MATRIX::make, std::array{2, 3});
  auto other_shape = create<INTEGER_32_MATRIX>(&INTEGER_32_MATRIX::make, std::array{3, 2});
  EXPECT_TRUE(a->is_equal(*b));
  EXPECT_TRUE(a->is_equal(*other_shape));  // as many elements, the same bytes
  b->i_th(1)->set_i_th(1, 2);              // the last element of the block
  EXPECT_FALSE(a->is_equal(*b));
  auto wider = create<INTEGER_32_MATRIX>(&INTEGER_32_MATRIX::make, std::array{2, 4});
  // Eight elements against six: the counts differ, so zeros on both sides do not make them equal.
  EXPECT_FALSE(a->is_equal(*wider));
  // A pointer at the same address is equal; the cast takes the extent of the whole block.
  auto cast = created<KV_INTEGER_32_POINTER>(&KV_INTEGER_32_POINTER::make_from_other, *a);
  // The array's own `byte_count` is 8, yet the cast has 6 * 4 = 24 bytes and can therefore reach
  // each element.
  EXPECT_EQ(cast.byte_count(), 24);
  EXPECT_EQ(cast.count(), 6);
  EXPECT_TRUE(a->is_equal(cast));
}

TEST(ArrayArray, ViewsOfForeignMemoryFreeNothing) {
  std::array<int32_t, 6> block{1, 2, 3, 4, 5, 6};
  auto view = create<INTEGER_32_MATRIX>(&INTEGER_32_MATRIX::make_from_pointer_and_dimensions, block.data(),
                                        std::array{3, 2});
  EXPECT_FALSE(view->is_allocated_memory());
  // With rows of two, row 2 begins at element 4, so its element 1 is block[5], which holds 6.
  EXPECT_EQ(view->i_th(2)->i_th(1), 6);
  view->i_th(1)->set_i_th(40, 0);
  // Row 1 of the 3 by 2 view starts at block[2]; the write went into the native array, not into a
  // copy.
  EXPECT_EQ(block[2], 40);
  // Made again, the view has new dimensions and a new, empty cache.
  Ref<KV_ARRAY<int32_t>> old_row = view->i_th(1);
  // `old_row` stays referenced across this call, so its storage cannot be reused for the new row
  // and the pointer comparison below is meaningful.
  view->make_from_pointer_and_dimensions(block.data(), std::array{2, 3});
  ASSERT_EQ(view->subarray_cache().size(), 2u);
  EXPECT_FALSE(view->subarray_cache()[1]);
  EXPECT_NE(view->i_th(1).ptr(), old_row.ptr());
  // Rows now have three elements, so row 1 begins at block[3], which holds 4.
  EXPECT_EQ(view->i_th(1)->item(), 4);
  EXPECT_FALSE(view->is_allocated_memory());
}

TEST(ArrayArray, ReleasingRowsFreesNothing) {
  // The rows of an owner free nothing, whether released with the parent or after it; the owner
  // frees its block once (the sanitizer build checks both).
  RefPtr<KV_ARRAY<int32_t>> kept;
  {
    auto matrix = create<INTEGER_32_MATRIX>(&INTEGER_32_MATRIX::make, std::array{4, 2});
    for (int32_t i = 0; i < 4; ++i) matrix->i_th(i)->set_i_th(i, 1);
    // This reference outlives the matrix, whose cache drops its own when the inner scope ends.
    kept = matrix->i_th(3);
    EXPECT_EQ(kept->ref_count(), 2u);  // the cache and this reference
  }
  // The block is gone by now. The row object is still valid, but its elements must not be read, so
  // just its own fields are checked.
  EXPECT_EQ(kept->ref_count(), 1u);
  EXPECT_FALSE(kept->is_allocated_memory());
}

TEST(ArrayArray, Refusals) {
  auto matrix = create<INTEGER_32_MATRIX>(&INTEGER_32_MATRIX::make, std::array{2, 3});
  // Address and cached row are noted before the refused calls and compared after them: a refusal
  // has to come before any change to the array.
  void* const block = matrix->c_pointer();
  Ref<KV_ARRAY<int32_t>> row = matrix->i_th(0);
  // The operations capture by reference and run in the loop below, while `matrix` and `row` are
  // still alive. Two messages are told apart: one for what a multi-dimensional array refuses, one
  // for what arrays refuse in general.
  const std::vector<std::tuple<const char*, std::function<void()>, const char*>> cases{
      {"make_from_pointer", [&] { matrix->make_from_pointer(nullptr); }, "Not possible for multi-dimension arrays."},
      {"set_i_th", [&] { matrix->set_i_th(row, 1); }, "Not possible for multi-dimension arrays."},
      {"set_item", [&] { matrix->set_item(row); }, "Not possible for multi-dimension arrays."},
      {"make_from_pointer_and_count", [&] { matrix->make_from_pointer_and_count(nullptr, 2); },
       "Not possible for arrays."},
      {"make_from_other", [&] { matrix->make_from_other(*row); }, "Not possible for arrays."},
  };
  for (const auto& [label, operation, message] : cases) expect_message(operation, message, label);
  EXPECT_EQ(matrix->c_pointer(), block);
  EXPECT_EQ(matrix->byte_count(), 8);
  EXPECT_EQ(matrix->total_count(), 6);
  EXPECT_EQ(matrix->i_th(0).ptr(), row.ptr());
}

// Dimension lists and indexes that name no element are refused with the run time's exception,
// naming the class and the operation; no exception of the standard library escapes.
TEST(ArrayArray, DimensionsAndIndexesOutsideTheArrayAreRefused) {
  using CELLS = KV_CLASS_ARRAY<CELL_RECORD>;
  std::array<int32_t, 4> native{};
  auto matrix = create<INTEGER_32_MATRIX>(&INTEGER_32_MATRIX::make, std::array{2, 3});
  // Two 4-byte arguments behind the index 2 give the valid positions 2 and 3, the range that the
  // messages below quote.
  auto list = create<KV_VA_LIST>(&KV_VA_LIST::make_from_args, runtime::TUPLE::of(int32_t{1}, int32_t{2}), 2);
  // Each message names the class and the operation that refuses. For a one-dimension list that is
  // `make`, so the `i_th` chained to it is never reached.
  const struct {
    std::function<void()> action;
    const char* message;
  } cases[] = {
      {[] { (void)create<KV_INTEGER_32_ARRAY>(&KV_INTEGER_32_ARRAY::make, DIMENSIONS{}); },
       "KV_INTEGER_32_ARRAY.make: empty dimension list"},
      {[&] {
         (void)create<KV_INTEGER_32_ARRAY>(&KV_INTEGER_32_ARRAY::make_from_pointer_and_dimensions, native.data(),
                                           DIMENSIONS{});
       },
       "KV_INTEGER_32_ARRAY.make_from_pointer_and_dimensions: empty dimension list"},
      {[] { (void)create<CELLS>(&CELLS::make, DIMENSIONS{}); }, "KV_CLASS_ARRAY [CELL_RECORD].make: empty dimension list"},
      {[] { (void)create<INTEGER_32_MATRIX>(&INTEGER_32_MATRIX::make, DIMENSIONS{}); },
       "KV_ARRAY_ARRAY [INTEGER_32].make: fewer than two dimensions"},
      {[&] { (void)create<INTEGER_32_MATRIX>(&INTEGER_32_MATRIX::make, std::array{2})->i_th(0); },
       "KV_ARRAY_ARRAY [INTEGER_32].make: fewer than two dimensions"},
      {[&] {
         (void)create<INTEGER_32_MATRIX>(&INTEGER_32_MATRIX::make_from_pointer_and_dimensions, native.data(),
                                         std::array{4});
       },
       "KV_ARRAY_ARRAY [INTEGER_32].make_from_pointer_and_dimensions: fewer than two dimensions"},
      {[&] { (void)matrix->i_th(2); }, "KV_ARRAY_ARRAY [INTEGER_32].i_th: no row 2 of 2"},
      {[&] { (void)matrix->i_th(-1); }, "KV_ARRAY_ARRAY [INTEGER_32].i_th: no row -1 of 2"},
      {[&] {
         // Moving past the end is accepted; the refusal comes when the address is asked for, as
         // the operation named in the message shows.
         list->go_to(4);
         (void)list->c_pointer();
       },
       "KV_VA_LIST.c_pointer: index 4 outside 2 to 3"},
      {[&] {
         // The lower bound is checked as well: 1 is one before the first valid index.
         list->go_to(1);
         (void)list->c_pointer();
       },
       "KV_VA_LIST.c_pointer: index 1 outside 2 to 3"},
  };
  for (const auto& c : cases) EXPECT_EQ(raised(c.action).message(), c.message);
  // The arrays and the list are as they were.
  EXPECT_EQ(matrix->i_th(1)->c_pointer(), at(*matrix, 12));
  // The last refused case left the index at 1, so it is moved back into range. Index 2 is at
  // offset 0, which puts index 3 one integer further, at 4.
  list->go_to(3);
  EXPECT_EQ(list->c_pointer(), static_cast<char*>(list->va_list()) + 4);
}

TEST(ArrayArray, ElementTypesWithoutAnArrayClassAreRefused) {
  // Every attempt asks the lookup again and fails the same way: nothing was cached.
  for (int attempt = 0; attempt < 2; ++attempt) {
    expect_message([] { (void)create<KV_ARRAY_ARRAY<bool>>(&KV_ARRAY_ARRAY<bool>::make, std::array{2, 2}); },
                   "effective_type_id: BOOLEAN", "BOOLEAN");
    expect_message([] { (void)create<KV_ARRAY_ARRAY<ANY>>(&KV_ARRAY_ARRAY<ANY>::make, std::array{2, 2}); },
                   "effective_type_id: ANY", "ANY");
  }
  // One dimension further, the row class exists but cannot make its own rows.
  using BOOLEAN_CUBE = KV_ARRAY_ARRAY<KV_ARRAY<bool>>;
  // The refusal already comes from `make`, before a plane is read, and names the innermost element
  // type, not the row class.
  expect_message([] { (void)create<BOOLEAN_CUBE>(&BOOLEAN_CUBE::make, std::array{2, 2, 2}); },
                 "effective_type_id: BOOLEAN", "array of BOOLEAN");
}

// The shared table: many arrays of one element type cause one lookup by name, made by the first
// of them (none when an earlier run in this process made it).
TEST(ArrayArray, OneLookupPerElementType) {
  using NATURAL_16_CUBE = KV_ARRAY_ARRAY<KV_ARRAY<uint16_t>>;
  const auto& registry = runtime::TYPE_REGISTRY::instance();
  const uint64_t before = registry.name_lookups();
  auto first = create<NATURAL_16_CUBE>(&NATURAL_16_CUBE::make, std::array{2, 2, 3});
  // This is the baseline for the loop: the first cube has settled the element type, so the count
  // must not move from here on.
  const uint64_t after_first = registry.name_lookups();
  EXPECT_LE(after_first - before, 1u);
  EXPECT_EQ(registry.name(first->element_type_id()), "KV_ARRAY_ARRAY [NATURAL_16]");
  for (int k = 0; k < 10; ++k) {
    auto cube = create<NATURAL_16_CUBE>(&NATURAL_16_CUBE::make, std::array{3, 2, 2});
    // The view's 1 * 3 * 4 = 12 elements are exactly the cube's 3 * 2 * 2, so it stays inside the
    // block despite its other shape.
    auto view = create<NATURAL_16_CUBE>(&NATURAL_16_CUBE::make_from_pointer_and_dimensions, cube->c_pointer(),
                                        std::array{1, 3, 4});
    // A plane has 2 * 2 elements of 2 bytes, so plane 2 is at 16 and its row 1 another 4 bytes on.
    EXPECT_EQ(cube->i_th(2)->i_th(1)->c_pointer(), at(*cube, 16 + 4));
    EXPECT_EQ(view->element_size(), 2);
    Ref<ANY> twin = runtime::duplicate(*cube);
    EXPECT_TRUE(twin->is_equal(*cube));
  }
  // Covers ten rounds of owners, views, rows and duplicates, none of which may look a name up
  // again.
  EXPECT_EQ(registry.name_lookups(), after_first);
}

}  // namespace
