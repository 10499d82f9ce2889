// Jobs for the main loop are handed over one per turn, in order, after work of default priority.
#include <glib.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "main_turns.hpp"

namespace {

void drain() {
  while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
}

TEST(MainTurns, OneJobPerTurnInOrderAfterDefaultPriorityWork) {
  drain();
  std::vector<int> ran;
  std::thread poster([&] {
    for (int i = 0; i < 3; ++i) rt::post_per_turn([&ran, i] { ran.push_back(i); });
  });
  poster.join();
  bool urgent = false;
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &urgent, nullptr);
  g_main_context_iteration(nullptr, FALSE);
  EXPECT_TRUE(urgent) << "default priority first";
  EXPECT_TRUE(ran.empty());
  for (std::size_t turn = 1; turn <= 3; ++turn) {
    g_main_context_iteration(nullptr, FALSE);
    EXPECT_EQ(ran.size(), turn) << "one job a turn";
  }
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
  // A job posted once the queue ran dry is handed over too.
  rt::post_per_turn([&ran] { ran.push_back(3); });
  drain();
  EXPECT_EQ(ran.back(), 3);
}

}  // namespace
