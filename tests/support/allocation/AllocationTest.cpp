// The replaced allocation functions: every form of operator new goes through the admission, the
// failure point and the count of live blocks, and every form of operator delete gives its block
// back to the count. A form that went around them would let the programs that rely on them miss
// an allocation they mean to fail or a block they mean to see given back.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <ostream>
#include <string>

#include "tests/support/allocation/Allocation.h"

namespace {

using allocation::Failing;

// One form of operator new and a form of operator delete that matches it: every form of each
// appears in the table.
struct Form {
  const char* name;
  bool nothrow;  // fails with NULL rather than std::bad_alloc
  std::size_t alignment;
  void* (*allocate)(std::size_t size);
  void (*release)(void* memory, std::size_t size);
};

// Named in the test's name, rather than as the bytes of the row.
void PrintTo(const Form& form, std::ostream* out) { *out << form.name; }

constexpr std::size_t kUsual = alignof(std::max_align_t);
constexpr std::size_t kWide = 256;
constexpr std::align_val_t kWideAlign{kWide};

const Form kForms[] = {
    {"New_Delete", false, kUsual, [](std::size_t size) { return ::operator new(size); },
     [](void* memory, std::size_t) { ::operator delete(memory); }},
    {"New_SizedDelete", false, kUsual, [](std::size_t size) { return ::operator new(size); },
     [](void* memory, std::size_t size) { ::operator delete(memory, size); }},
    {"NothrowNew_NothrowDelete", true, kUsual,
     [](std::size_t size) { return ::operator new(size, std::nothrow); },
     [](void* memory, std::size_t) { ::operator delete(memory, std::nothrow); }},
    {"ArrayNew_ArrayDelete", false, kUsual, [](std::size_t size) { return ::operator new[](size); },
     [](void* memory, std::size_t) { ::operator delete[](memory); }},
    {"ArrayNew_SizedArrayDelete", false, kUsual,
     [](std::size_t size) { return ::operator new[](size); },
     [](void* memory, std::size_t size) { ::operator delete[](memory, size); }},
    {"NothrowArrayNew_NothrowArrayDelete", true, kUsual,
     [](std::size_t size) { return ::operator new[](size, std::nothrow); },
     [](void* memory, std::size_t) { ::operator delete[](memory, std::nothrow); }},
    {"AlignedNew_AlignedDelete", false, kWide,
     [](std::size_t size) { return ::operator new(size, kWideAlign); },
     [](void* memory, std::size_t) { ::operator delete(memory, kWideAlign); }},
    {"AlignedNew_SizedAlignedDelete", false, kWide,
     [](std::size_t size) { return ::operator new(size, kWideAlign); },
     [](void* memory, std::size_t size) { ::operator delete(memory, size, kWideAlign); }},
    {"NothrowAlignedNew_NothrowAlignedDelete", true, kWide,
     [](std::size_t size) { return ::operator new(size, kWideAlign, std::nothrow); },
     [](void* memory, std::size_t) { ::operator delete(memory, kWideAlign, std::nothrow); }},
    {"AlignedArrayNew_AlignedArrayDelete", false, kWide,
     [](std::size_t size) { return ::operator new[](size, kWideAlign); },
     [](void* memory, std::size_t) { ::operator delete[](memory, kWideAlign); }},
    {"AlignedArrayNew_SizedAlignedArrayDelete", false, kWide,
     [](std::size_t size) { return ::operator new[](size, kWideAlign); },
     [](void* memory, std::size_t size) { ::operator delete[](memory, size, kWideAlign); }},
    {"NothrowAlignedArrayNew_NothrowAlignedArrayDelete", true, kWide,
     [](std::size_t size) { return ::operator new[](size, kWideAlign, std::nothrow); },
     [](void* memory, std::size_t) { ::operator delete[](memory, kWideAlign, std::nothrow); }},
};

constexpr std::size_t kSmall = 40;

// What one allocation gave: its memory, or how it failed.
struct Attempt {
  void* memory = nullptr;
  bool threw = false;
};

Attempt Try(const Form& form, std::size_t size) {
  try {
    return {form.allocate(size), false};
  } catch (const std::bad_alloc&) {
    return {nullptr, true};
  }
}

// Leaves no failure or admission behind for the next test, whatever this one did.
class Replaced : public ::testing::Test {
 protected:
  void TearDown() override {
    allocation::StopFailing();
    allocation::SetAdmission(nullptr);
  }
};

class EveryForm : public Replaced, public ::testing::WithParamInterface<Form> {
 protected:
  // Made, aligned as the form promises; given back with the form's delete.
  void ExpectMadeAndRelease(const Attempt& attempt) {
    const Form& form = GetParam();
    EXPECT_FALSE(attempt.threw);
    ASSERT_NE(attempt.memory, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(attempt.memory) % form.alignment, 0u);
    form.release(attempt.memory, kSmall);
  }
  void ExpectFailed(const Attempt& attempt) {
    EXPECT_EQ(attempt.memory, nullptr);
    EXPECT_EQ(attempt.threw, !GetParam().nothrow) << "failed the wrong way";
  }
};

TEST_P(EveryForm, CountsItsBlockUntilTheMatchingDelete) {
  const Form& form = GetParam();
  const long before = allocation::LiveBlocks();
  void* memory = form.allocate(kSmall);
  const long held = allocation::LiveBlocks();
  form.release(memory, kSmall);
  EXPECT_EQ(held, before + 1) << "the allocation went uncounted";
  EXPECT_EQ(allocation::LiveBlocks(), before) << "the delete went uncounted";
}

// Failing the second allocation from the start: the first and third are made.
TEST_P(EveryForm, FailsAtTheFailurePoint) {
  const Form& form = GetParam();
  const long before = allocation::LiveBlocks();
  allocation::StartFailing(Failing::OnlyNth, 1);
  const Attempt first = Try(form, kSmall);
  const Attempt second = Try(form, kSmall);
  const Attempt third = Try(form, kSmall);
  const bool failed = allocation::StopFailing();
  EXPECT_TRUE(failed);
  ExpectFailed(second);
  ExpectMadeAndRelease(first);
  ExpectMadeAndRelease(third);
  EXPECT_EQ(allocation::LiveBlocks(), before);
}

// A refused request fails without spending the failure point, and is recorded all the same.
TEST_P(EveryForm, RefusedByTheAdmission) {
  const Form& form = GetParam();
  constexpr std::size_t kRefused = std::size_t{1} << 40;
  allocation::SetAdmission([](std::size_t size) noexcept { return size < kRefused; });
  allocation::ForgetLargestRequest();
  allocation::StartFailing(Failing::OnlyNth, 1);
  const Attempt refused = Try(form, kRefused);
  const Attempt counted = Try(form, kSmall);
  const Attempt failing = Try(form, kSmall);
  const bool failed = allocation::StopFailing();
  allocation::SetAdmission(nullptr);
  EXPECT_TRUE(failed);
  EXPECT_EQ(allocation::LargestRequest(), kRefused);
  ExpectFailed(refused);
  ExpectMadeAndRelease(counted);
  ExpectFailed(failing);
}

INSTANTIATE_TEST_SUITE_P(Allocation, EveryForm, ::testing::ValuesIn(kForms),
                         [](const auto& info) { return std::string(info.param.name); });

// Which of a run of allocations are made ('+') and which fail ('-'), by failure point.
struct Point {
  const char* name;
  Failing how;
  long n;
  const char* made;
};

void PrintTo(const Point& point, std::ostream* out) { *out << point.name; }

const Point kPoints[] = {
    {"None", Failing::None, 0, "+++++"},
    {"FromTheFirst", Failing::FromNth, 0, "-----"},
    {"FromTheThird", Failing::FromNth, 2, "++---"},
    {"OnlyTheFirst", Failing::OnlyNth, 0, "-++++"},
    {"OnlyTheThird", Failing::OnlyNth, 2, "++-++"},
    {"PastTheRun", Failing::FromNth, 5, "+++++"},
};

class FailurePoint : public Replaced, public ::testing::WithParamInterface<Point> {};

TEST_P(FailurePoint, FailsTheAllocationsItNames) {
  const Point& point = GetParam();
  const std::string expected = point.made;
  std::string made(expected.size(), '?');
  void* blocks[8] = {};
  allocation::StartFailing(point.how, point.n);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    blocks[i] = ::operator new(kSmall, std::nothrow);
    made[i] = blocks[i] != nullptr ? '+' : '-';
  }
  const bool failed = allocation::StopFailing();
  void* after = ::operator new(kSmall, std::nothrow);
  EXPECT_EQ(made, expected);
  EXPECT_EQ(failed, expected.find('-') != std::string::npos);
  EXPECT_NE(after, nullptr) << "an allocation failed after the failures stopped";
  ::operator delete(after);
  for (void* block : blocks) ::operator delete(block);
}

INSTANTIATE_TEST_SUITE_P(Allocation, FailurePoint, ::testing::ValuesIn(kPoints),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
