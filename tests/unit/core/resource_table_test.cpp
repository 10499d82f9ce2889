/*
 * Checks the table that hands out numbered ids for resources, and the per-window set of such
 * tables. Counted adds one to an int the test owns in on_close, so each test counts how often
 * closing reaches an object, and Other gives a second kind for typed lookups. Ids are checked to
 * start at 1 and keep rising after a take. Closing through WindowResources is checked to reach
 * on_close only once the last id for an object, in any window, is gone.
 */
#include "resource_table.hpp"

#include <gtest/gtest.h>

namespace rt::plugins {
namespace {

// Counts its closes into an int the test owns; that int must outlive every table holding this
// object.
class Counted final : public Resource {
 public:
  explicit Counted(int* closes) : closes_(closes) {}
  std::string_view kind() const override { return "Counted"; }
  void on_close() override { ++*closes_; }

 private:
  int* closes_;
};

// Overrides only kind, so it is a resource whose kind differs from Counted's.
class Other final : public Resource {
 public:
  std::string_view kind() const override { return "Other"; }
};

TEST(ResourceTable, IdsStartAtOneAndAreNeverReused) {
  ResourceTable table;
  int closes = 0;
  const Rid a = table.add(std::make_shared<Counted>(&closes));
  const Rid b = table.add(std::make_shared<Counted>(&closes));
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(b, 2u);
  ASSERT_NE(table.take(a), nullptr);
  // A take removes the id, so a second take of the same id finds nothing.
  EXPECT_EQ(table.take(a), nullptr);
  // After id 1 was taken the next id is 3, not 1: a freed id is not handed out again, and size
  // counts the two still held.
  EXPECT_EQ(table.add(std::make_shared<Counted>(&closes)), 3u);
  EXPECT_EQ(table.size(), 2u);
}

TEST(ResourceTable, TypedLookupRefusesAnotherKindAndUnknownIds) {
  ResourceTable table;
  const Rid other = table.add(std::make_shared<Other>());
  // Asking for Counted at an Other's id fails with the same message as an unknown id would give.
  auto wrong = table.get_as<Counted>(other);
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error(), "resource id 1 is invalid");
  EXPECT_FALSE(table.get_as<Other>(42));
  EXPECT_TRUE(table.get_as<Other>(other));
}

TEST(WindowResources, TablesArePerWindow) {
  WindowResources all;
  int closes = 0;
  const Rid rid = all.table("main").add(std::make_shared<Counted>(&closes));
  // Ids are per window: id 1 of main is unknown to other, and closing it there fails without
  // calling on_close.
  EXPECT_EQ(all.table("other").get(rid), nullptr);
  auto refused = all.close("other", rid);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "resource id 1 is invalid");
  EXPECT_EQ(closes, 0);
  EXPECT_TRUE(all.close("main", rid));
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(all.close("main", rid));
  EXPECT_EQ(closes, 1);
}

// The same object under three ids in two windows is closed only when its last id goes, whichever
// window held that id.
TEST(WindowResources, AnObjectHeldTwiceClosesWithItsLastId) {
  WindowResources all;
  int closes = 0;
  auto shared = std::make_shared<Counted>(&closes);
  const Rid first = all.table("main").add(shared);
  const Rid second = all.table("main").add(shared);
  const Rid elsewhere = all.table("aux").add(shared);
  EXPECT_TRUE(all.close("main", first));
  EXPECT_TRUE(all.close("aux", elsewhere));
  EXPECT_EQ(closes, 0);
  EXPECT_TRUE(all.held_anywhere(shared.get()));
  EXPECT_TRUE(all.close("main", second));
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(all.held_anywhere(shared.get()));
}

TEST(WindowResources, ForgetEverywhereDropsEveryIdAndClosesOnce) {
  WindowResources all;
  int closes = 0;
  auto shared = std::make_shared<Counted>(&closes);
  const Rid a = all.table("main").add(shared);
  all.table("main").add(shared);
  all.table("aux").add(shared);
  const Rid keep = all.table("main").add(std::make_shared<Other>());
  // Drops all three ids of shared in both windows and closes it once, while Other's id in main
  // stays; the second call finds nothing and closes nothing.
  all.forget_everywhere(shared.get());
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(all.table("main").get(a), nullptr);
  EXPECT_EQ(all.table("aux").size(), 0u);
  EXPECT_NE(all.table("main").get(keep), nullptr);
  all.forget_everywhere(shared.get());
  EXPECT_EQ(closes, 1);
}

}  // namespace
}  // namespace rt::plugins
