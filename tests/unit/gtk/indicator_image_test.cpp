// The indicator's image folder: made under the requested parent, one current image, old images and folders removed.
// No indicator is put on the bus here, so no indicator library is needed.
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "indicator.hpp"

namespace {

bool exists(const std::string& path) { return g_file_test(path.c_str(), G_FILE_TEST_EXISTS); }

std::string dir_of(const std::string& path) {
  g_autofree char* dir = g_path_get_dirname(path.c_str());
  return dir;
}

struct TempDir {
  std::string path;
  TempDir() {
    g_autofree char* made = g_dir_make_tmp("indicator-test-XXXXXX", nullptr);
    path = made;
  }
  ~TempDir() { g_rmdir(path.c_str()); }
};

TEST(IndicatorImage, KeepsOneCurrentImageAndRemovesItsFoldersWhenDropped) {
  TempDir first, second;
  const std::vector<std::uint8_t> red = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
  const rt::detail::ImagePixels pixels{red.data(), 2, 2};
  std::string first_path, second_path, moved_path;
  {
    rt::detail::Indicator indicator("tray_icon_test");
    ASSERT_TRUE(indicator.write_image(pixels, first.path, "a.png").ok());
    first_path = indicator.icon_path();
    EXPECT_EQ(dir_of(dir_of(first_path)), first.path);
    EXPECT_TRUE(exists(first_path));

    // A new name in the same folder: the previous image goes.
    ASSERT_TRUE(indicator.write_image(pixels, first.path, "b.png").ok());
    second_path = indicator.icon_path();
    EXPECT_EQ(dir_of(second_path), dir_of(first_path));
    EXPECT_TRUE(exists(second_path));
    EXPECT_FALSE(exists(first_path));

    // No image: the path is kept for the indicator, no file is written.
    ASSERT_TRUE(indicator.write_image(std::nullopt, first.path, "c.png").ok());
    EXPECT_FALSE(exists(indicator.icon_path()));
    EXPECT_FALSE(exists(second_path));

    // Another parent: a folder there, the old folder removed.
    ASSERT_TRUE(indicator.write_image(pixels, second.path, "d.png").ok());
    moved_path = indicator.icon_path();
    EXPECT_EQ(dir_of(dir_of(moved_path)), second.path);
    EXPECT_TRUE(exists(moved_path));
    EXPECT_FALSE(exists(dir_of(first_path)));
  }
  EXPECT_FALSE(exists(moved_path));
  EXPECT_FALSE(exists(dir_of(moved_path)));
}

TEST(IndicatorImage, ReportsAFolderThatCannotBeMade) {
  rt::detail::Indicator indicator("tray_icon_test");
  auto written = indicator.write_image(std::nullopt, "/nonexistent-parent/for/tray", "a.png");
  ASSERT_FALSE(written.ok());
  EXPECT_NE(written.error().find("failed to create a folder for the tray icon in /nonexistent-parent/for/tray"),
            std::string::npos);
  EXPECT_TRUE(indicator.icon_path().empty());
}

}  // namespace
