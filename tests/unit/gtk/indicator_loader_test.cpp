/*
 * Tests the search for an appindicator library through a fake LibraryLoader whose loadable names
 * and missing symbols each test sets. The four names are tried in a fixed order, and the first one
 * that opens and offers the required symbols is taken. A failed open or a missing symbol adds one
 * line to the failure message, under a fixed heading. app_indicator_set_title is the one symbol
 * that may be absent, require_indicator_library dies with the whole message when nothing loads,
 * and the last test goes through the real system loader.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "indicator_loader.hpp"

namespace {

// Loads only the names it is told to, offering the symbols it is told to.
class FakeLoader final : public rt::detail::LibraryLoader {
 public:
  // Names open() succeeds for; empty by default, so a fresh FakeLoader fails every open.
  std::set<std::string> loadable;
  // Symbol names symbol() returns null for; every other name resolves to the address of dummy.
  std::set<std::string> missing_symbols;
  // Every name open() was asked for, in call order, so a test can check both the order and the
  // number of attempts.
  std::vector<std::string> tried;

  // A loadable name gets the address of handle_ as its handle; any other sets last_ to a message
  // shaped like a dynamic loader's, which error() returns afterwards.
  void* open(const char* name) override {
    tried.emplace_back(name);
    if (loadable.count(name) == 0) {
      last_ = std::string(name) + ": cannot open shared object file: No such file or directory";
      return nullptr;
    }
    return &handle_;
  }
  // The handle is ignored: every loaded name is treated as the same library with the same symbols.
  void* symbol(void*, const char* name) override {
    if (missing_symbols.count(name) != 0) {
      last_ = std::string("undefined symbol: ") + name;
      return nullptr;
    }
    return reinterpret_cast<void*>(&dummy);
  }
  // Returns the last failure, which is never cleared, so it is only meaningful right after a null
  // from open() or symbol().
  std::string error() override { return last_; }

 private:
  static void dummy() {}
  int handle_ = 0;
  std::string last_;
};

// With nothing loadable, all four names are tried and each one's error appears, after the heading,
// in the order it was tried.
TEST(IndicatorLoader, FailureListsTheFourLoadErrorsInOrder) {
  FakeLoader loader;
  auto load = rt::detail::load_indicator_library(loader);
  ASSERT_FALSE(load.ok);
  EXPECT_EQ(load.error,
            "Failed to load ayatana-appindicator3 or appindicator3 dynamic library\n"
            "libayatana-appindicator3.so.1: cannot open shared object file: No such file or directory\n"
            "libappindicator3.so.1: cannot open shared object file: No such file or directory\n"
            "libayatana-appindicator3.so: cannot open shared object file: No such file or directory\n"
            "libappindicator3.so: cannot open shared object file: No such file or directory");
  EXPECT_EQ(loader.tried, (std::vector<std::string>{"libayatana-appindicator3.so.1", "libappindicator3.so.1",
                                                    "libayatana-appindicator3.so", "libappindicator3.so"}));
}

// The heading and the errors are joined by single newlines, with no newline at the end.
TEST(IndicatorLoader, FailureMessageIsOneLinePerError) {
  EXPECT_EQ(rt::detail::indicator_load_failure_message({"a", "b", "c", "d"}),
            "Failed to load ayatana-appindicator3 or appindicator3 dynamic library\na\nb\nc\nd");
}

// tries is the number of open() calls expected; the third case makes only the last name loadable,
// so all 4 are tried.
TEST(IndicatorLoader, TakesTheFirstNameThatLoads) {
  struct Case {
    std::set<std::string> loadable;
    const char* expected;
    std::size_t tries;
  };
  const Case cases[] = {
      {{"libayatana-appindicator3.so.1", "libappindicator3.so.1"}, "libayatana-appindicator3.so.1", 1},
      {{"libappindicator3.so.1", "libappindicator3.so"}, "libappindicator3.so.1", 2},
      {{"libappindicator3.so"}, "libappindicator3.so", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    FakeLoader loader;
    loader.loadable = c.loadable;
    auto load = rt::detail::load_indicator_library(loader);
    ASSERT_TRUE(load.ok) << load.error;
    EXPECT_EQ(load.api.library, c.expected);
    EXPECT_EQ(loader.tried.size(), c.tries);
    EXPECT_NE(load.api.make, nullptr);
    EXPECT_NE(load.api.set_menu, nullptr);
  }
}

// The only library that opens lacks app_indicator_set_menu, so nothing loads; its line reads
// "<name>: missing symbol: " followed by the loader's own error.
TEST(IndicatorLoader, ALibraryWithoutTheApiIsSkipped) {
  FakeLoader loader;
  loader.loadable = {"libayatana-appindicator3.so.1"};
  loader.missing_symbols = {"app_indicator_set_menu"};
  auto load = rt::detail::load_indicator_library(loader);
  ASSERT_FALSE(load.ok);
  EXPECT_NE(
      load.error.find("\nlibayatana-appindicator3.so.1: missing symbol: undefined symbol: app_indicator_set_menu\n"),
      std::string::npos)
      << load.error;
}

// A library without app_indicator_set_title still loads, and api.set_title is left null.
TEST(IndicatorLoader, TitleSymbolIsOptional) {
  FakeLoader loader;
  loader.loadable = {"libayatana-appindicator3.so.1"};
  loader.missing_symbols = {"app_indicator_set_title"};
  auto load = rt::detail::load_indicator_library(loader);
  ASSERT_TRUE(load.ok);
  EXPECT_EQ(load.api.set_title, nullptr);
}

// The threadsafe style re-executes the test binary for the death test; the matcher is a regex, so
// the middle lines are matched loosely with .*.
TEST(IndicatorLoaderDeathTest, NoLibraryAbortsWithTheMessageAndEveryError) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        FakeLoader loader;
        rt::detail::require_indicator_library(loader);
      },
      "Failed to load ayatana-appindicator3 or appindicator3 dynamic library\n"
      "libayatana-appindicator3.so.1: cannot open shared object file: No such file or directory\n"
      "libappindicator3.so.1: .*\n"
      "libayatana-appindicator3.so: .*\n"
      "libappindicator3.so: cannot open shared object file");
}

TEST(IndicatorLoader, RequireReturnsTheLoadedApi) {
  FakeLoader loader;
  loader.loadable = {"libappindicator3.so"};
  EXPECT_EQ(rt::detail::require_indicator_library(loader).library, "libappindicator3.so");
}

// Depends on the host having libayatana-appindicator3.so.1 installed, since it is the first name
// tried.
TEST(IndicatorLoader, TheRealLibraryOfThisSystemLoads) {
  auto load = rt::detail::load_indicator_library(rt::detail::system_library_loader());
  ASSERT_TRUE(load.ok) << load.error;
  EXPECT_EQ(load.api.library, "libayatana-appindicator3.so.1");
}

}  // namespace
