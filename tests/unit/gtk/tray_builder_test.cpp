// The tray icon's builder refuses bad input before it puts anything on the desktop.
#include <gtest/gtest.h>

#include "runtime/tray.hpp"

namespace {

TEST(TrayBuilder, ImageThatDoesNotMatchItsSizeIsAnError) {
  // Checked before any indicator is made, so this runs without a desktop.
  rt::TrayImage img{std::vector<std::uint8_t>(10, 0), 2, 2};
  auto built = rt::TrayIconBuilder("bad").icon(img).build();
  ASSERT_FALSE(built.ok());
  EXPECT_NE(built.error().find("does not match 2x2 RGBA"), std::string::npos) << built.error();
}

}  // namespace
