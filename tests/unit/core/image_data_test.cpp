/*
 * Checks the helpers that turn image input into an Image of width, height and tight RGBA rows.
 * image_from_bytes and image_from_path decode encoded files, and image_from_rgba wraps raw pixels
 * after checking their count. bytes_arg and image_arg read command arguments, and image_arg also
 * resolves ids through a ResourceTable. A picture whose header claims more than 16384 pixels a
 * side or 16777216 pixels in all is refused before decoding.
 */
#include "image_data.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

namespace rt::plugins {
namespace {

// A 3x2 picture without alpha, encoded as `format`: the decoder must answer it as tight RGBA rows with an opaque
// alpha byte added to every pixel.
std::vector<std::uint8_t> encoded(const char* format) {
  // The pixbuf has no alpha and its rows may be padded, so pixels are addressed through the row
  // stride rather than width times three.
  g_autoptr(GdkPixbuf) pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 3, 2);
  guchar* px = gdk_pixbuf_get_pixels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  // Indexed as colours[row][column][channel].
  const guint8 colours[2][3][3] = {{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      for (int c = 0; c < 3; ++c) px[y * stride + x * 3 + c] = colours[y][x][c];
  gchar* buffer = nullptr;
  gsize size = 0;
  // The encoded buffer is allocated by gdk-pixbuf and freed with g_free once it has been copied
  // out.
  EXPECT_TRUE(gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, format, nullptr, nullptr));
  std::vector<std::uint8_t> out(buffer, buffer + size);
  g_free(buffer);
  return out;
}

// 3 by 2 pixels at 4 bytes each make 24 bytes: every pixel's three colours followed by an alpha of
// 255.
const std::vector<std::uint8_t> kExpectedRgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                                                 1,   2, 3, 255, 4, 5,   6, 255, 7, 8, 9,   255};

TEST(ImageData, DecodesEncodedBytesToTightRgbaWithOpaqueAlpha) {
  auto image = image_from_bytes(encoded("png"));
  ASSERT_TRUE(image) << image.error();
  EXPECT_EQ(image->width, 3);
  EXPECT_EQ(image->height, 2);
  EXPECT_EQ(image->rgba, kExpectedRgba);
  // BMP, like PNG, keeps the pixels exactly, so both must decode to the same bytes.
  auto bmp = image_from_bytes(encoded("bmp"));
  ASSERT_TRUE(bmp) << bmp.error();
  EXPECT_EQ(bmp->rgba, kExpectedRgba);
}

TEST(ImageData, RefusesBytesThatAreNoImage) {
  for (const auto& bytes : {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{1, 2, 3, 4},
                            std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0, 0}}) {
    auto image = image_from_bytes(bytes);
    ASSERT_FALSE(image) << bytes.size();
    // rfind(prefix, 0) == 0 checks that the error starts with that text.
    EXPECT_EQ(image.error().rfind("the image could not be decoded", 0), 0u) << image.error();
  }
}

TEST(ImageData, RawPixelsMustMatchTheirSize) {
  struct Case {
    std::size_t bytes;
    std::uint64_t width, height;
    bool ok;
  };
  // 2x1 needs 2*1*4 = 8 bytes, so 7 and 9 fail, and a zero dimension fails. 100000 and 16385
  // exceed the 16384 side limit, and 8192x4096 is 33554432 pixels, over 16777216. These oversized
  // cases also supply only 4 bytes, so they show refusal, not which check refuses them.
  const Case cases[] = {{8, 2, 1, true},  {7, 2, 1, false},      {9, 2, 1, false},       {0, 0, 0, false},
                        {4, 1, 0, false}, {4, 100000, 1, false}, {4, 8192, 4096, false}, {4, 16385, 1, false}};
  for (const auto& c : cases) {
    auto image = image_from_rgba(std::vector<std::uint8_t>(c.bytes, 7), c.width, c.height);
    EXPECT_EQ(static_cast<bool>(image), c.ok) << c.bytes << " " << c.width << "x" << c.height;
  }
}

// A BMP header that claims width x height, with no pixels after it.
std::vector<std::uint8_t> bmp_header(std::uint32_t width, std::uint32_t height) {
  // 54 bytes form a 14-byte file header and a 40-byte info header, with no pixel data after them.
  std::vector<std::uint8_t> b(54, 0);
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    // Writes the value little-endian, low byte first, as the BMP header fields expect.
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, 54);
  put32(10, 54);
  put32(14, 40);
  put32(18, width);
  put32(22, height);
  b[26] = 1;   // planes
  b[28] = 24;  // bits per pixel
  return b;
}

TEST(ImageData, APictureClaimingAHugeSizeIsRefusedBeforeDecoding) {
  // 20000x20000 breaks the side limit. 5000x4000 stays within it, but its 20000000 pixels exceed
  // 16777216.
  for (auto [w, h] : {std::pair<std::uint32_t, std::uint32_t>{20000, 20000}, {5000, 4000}}) {
    auto image = image_from_bytes(bmp_header(w, h));
    ASSERT_FALSE(image) << w << "x" << h;
    EXPECT_EQ(image.error(), "invalid image size " + std::to_string(w) + "x" + std::to_string(h) +
                                 " (at most 16384 a side and 16777216 pixels)");
  }
  // The same header written to a file must be refused by image_from_path with the same leading
  // text.
  g_autofree char* dir = g_dir_make_tmp("image-data-XXXXXX", nullptr);
  g_autofree char* path = g_build_filename(dir, "huge.bmp", nullptr);
  auto bytes = bmp_header(20000, 20000);
  ASSERT_TRUE(g_file_set_contents(path, reinterpret_cast<const char*>(bytes.data()), static_cast<gssize>(bytes.size()),
                                  nullptr));
  auto from_file = image_from_path(path);
  ASSERT_FALSE(from_file);
  EXPECT_EQ(from_file.error().rfind("invalid image size 20000x20000", 0), 0u) << from_file.error();
  g_unlink(path);
  g_rmdir(dir);
}

TEST(ImageData, ReadsAFileAndNamesAMissingOne) {
  g_autofree char* dir = g_dir_make_tmp("image-data-XXXXXX", nullptr);
  ASSERT_NE(dir, nullptr);
  g_autofree char* path = g_build_filename(dir, "pic.png", nullptr);
  auto bytes = encoded("png");
  ASSERT_TRUE(g_file_set_contents(path, reinterpret_cast<const char*>(bytes.data()), static_cast<gssize>(bytes.size()),
                                  nullptr));
  auto image = image_from_path(path);
  ASSERT_TRUE(image) << image.error();
  EXPECT_EQ(image->rgba, kExpectedRgba);
  g_unlink(path);
  // Once the file is gone, the error starts with "failed to read the image ", the path and a
  // colon, followed by the system's reason.
  auto missing = image_from_path(path);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().rfind(std::string("failed to read the image ") + path + ": ", 0), 0u);
  g_rmdir(dir);
}

TEST(ImageData, ByteArraysAreCheckedByValue) {
  struct Case {
    const char* json;
    const char* error;  // nullptr: accepted
  };
  // Each element must be an integer from 0 to 255, so 256, -1 and 1.5 are each named in the error.
  // An empty array is accepted.
  const Case cases[] = {
      {R"({"bytes": [0, 255, 7]})", nullptr},
      {R"({"bytes": []})", nullptr},
      {R"({})", "invalid args `bytes` for command `from_bytes`: command from_bytes missing required key bytes"},
      {R"({"bytes": "abc"})",
       "invalid args `bytes` for command `from_bytes`: invalid type: string, expected a byte array"},
      {R"({"bytes": [1, 256]})",
       "invalid args `bytes` for command `from_bytes`: invalid value: 256, expected a byte (0 to 255)"},
      {R"({"bytes": [-1]})",
       "invalid args `bytes` for command `from_bytes`: invalid value: -1, expected a byte (0 to 255)"},
      {R"({"bytes": [1.5]})",
       "invalid args `bytes` for command `from_bytes`: invalid value: 1.5, expected a byte (0 to 255)"},
  };
  for (const auto& c : cases) {
    auto bytes = bytes_arg(nlohmann::json::parse(c.json), "bytes", "from_bytes");
    if (c.error == nullptr) {
      EXPECT_TRUE(bytes) << c.json;
    } else {
      ASSERT_FALSE(bytes) << c.json;
      EXPECT_EQ(bytes.error(), c.error);
    }
  }
}

TEST(ImageData, AnImageArgumentIsAnIdBytesPixelsOrAPath) {
  // The second resource is added and then taken back out, so its id, 2 in the expected error, no
  // longer resolves.
  ResourceTable table;
  const Rid rid = table.add(std::make_shared<ImageResource>(Image{{9, 9, 9, 9}, 1, 1}));
  const Rid not_image = table.add(std::make_shared<ImageResource>(Image{}));
  table.take(not_image);

  // image_arg chooses by the JSON form: a number is a resource id, an array of numbers is encoded
  // bytes, an object gives raw pixels, and a string is a file path.
  auto by_id = image_arg(nlohmann::json(rid), table, "icon", "new");
  ASSERT_TRUE(by_id);
  EXPECT_EQ(by_id->rgba, (std::vector<std::uint8_t>{9, 9, 9, 9}));
  EXPECT_EQ(image_arg(nlohmann::json(not_image), table, "icon", "new").error(), "resource id 2 is invalid");

  nlohmann::json bytes = encoded("png");
  auto decoded = image_arg(bytes, table, "icon", "new");
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(decoded->width, 3);

  auto pixels =
      image_arg(nlohmann::json{{"rgba", {1, 2, 3, 4, 5, 6, 7, 8}}, {"width", 1}, {"height", 2}}, table, "icon", "new");
  ASSERT_TRUE(pixels) << pixels.error();
  EXPECT_EQ(pixels->height, 2);

  // An object without height, a path to no file and a boolean are refused. The boolean gets a type
  // error naming the key and command.
  EXPECT_FALSE(image_arg(nlohmann::json{{"rgba", {1, 2, 3, 4}}, {"width", 1}}, table, "icon", "new"));
  EXPECT_FALSE(image_arg(nlohmann::json("/nonexistent/icon.png"), table, "icon", "new"));
  auto wrong = image_arg(nlohmann::json(true), table, "icon", "new");
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error().rfind("invalid args `icon` for command `new`: invalid type: boolean", 0), 0u);
}

}  // namespace
}  // namespace rt::plugins
