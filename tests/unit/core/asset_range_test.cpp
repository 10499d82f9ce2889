#include <gtest/gtest.h>

#include "asset_protocol_range.hpp"

namespace {

TEST(AssetRange, PicksOneRangeOrTheWholeFile) {
  using K = rt::ByteRange::Kind;
  struct Case {
    const char* header;
    std::uint64_t size;
    K kind;
    std::uint64_t start, length;
  } cases[] = {
      {"bytes=0-9", 100, K::Partial, 0, 10},
      {"bytes=10-", 100, K::Partial, 10, 90},
      {"bytes=-10", 100, K::Partial, 90, 10},
      {"bytes=-1000", 100, K::Partial, 0, 100},
      {"bytes=90-1000", 100, K::Partial, 90, 10},  // clipped to the end
      {"bytes=99-99", 100, K::Partial, 99, 1},
      {" bytes= 5 - 6 ", 100, K::Partial, 5, 2},
      {"bytes=100-", 100, K::Unsatisfiable, 0, 0},
      {"bytes=100-200", 100, K::Unsatisfiable, 0, 0},
      {"bytes=-0", 100, K::Unsatisfiable, 0, 0},
      {"bytes=0-", 0, K::Unsatisfiable, 0, 0},
      {"bytes=5-2", 100, K::Whole, 0, 0},      // malformed: ignored
      {"bytes=0-1,5-6", 100, K::Whole, 0, 0},  // several: the whole file
      {"items=0-1", 100, K::Whole, 0, 0},
      {"bytes=a-b", 100, K::Whole, 0, 0},
      {"bytes=-", 100, K::Whole, 0, 0},
      {"bytes=18446744073709551616-", 100, K::Whole, 0, 0},  // overflows: ignored
      {"", 100, K::Whole, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    auto r = rt::pick_byte_range(c.header, c.size);
    EXPECT_EQ(r.kind, c.kind);
    if (c.kind == K::Partial) {
      EXPECT_EQ(r.start, c.start);
      EXPECT_EQ(r.length, c.length);
    }
  }
}

}  // namespace
