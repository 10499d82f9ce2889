/*
 * Produces Image values of tightly packed 8-bit RGBA from a resource id, a file, encoded bytes or
 * raw pixels, and decodes the page's byte arrays. Every source passes through size_refusal. Raw
 * pixels are checked before their length test, and files are checked by a header read before the
 * full load. Encoded bytes are checked by a size-prepared callback that shrinks a refused picture.
 * from_pixbuf then brings whatever the decoder returned to four channels and drops row padding.
 */
#include "image_data.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

#include "runtime/args.hpp"

namespace rt::plugins {

namespace {

// Decoded images are kept in memory and copied to the page on request: a small encoded file can claim a huge
// picture, so sizes are checked before any pixel memory is taken.
constexpr std::uint64_t kMaxSide = 16384;
// Example: 16384 x 1024 is exactly 16,777,216 pixels and passes, while 16384 x 1025 is refused.
constexpr std::uint64_t kMaxPixels = 4096ull * 4096ull;

std::optional<std::string> size_refusal(std::uint64_t width, std::uint64_t height) {
  // Each side is checked against kMaxSide before the product is formed, so the product is at most
  // 16384 squared and cannot overflow. Zero on either side is refused too.
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide || width * height > kMaxPixels)
    return "invalid image size " + std::to_string(width) + "x" + std::to_string(height) + " (at most " +
           std::to_string(kMaxSide) + " a side and " + std::to_string(kMaxPixels) + " pixels)";
  return std::nullopt;
}

// Carries the refusal out of the signal callback. It lives on image_from_bytes's stack for the
// whole decode.
struct Prepared {
  std::optional<std::string> refusal;
};

void on_size_prepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
  auto* prepared = static_cast<Prepared*>(data);
  // Negative sizes are clamped to 0, so they are refused as empty.
  prepared->refusal =
      size_refusal(static_cast<std::uint64_t>(std::max(width, 0)), static_cast<std::uint64_t>(std::max(height, 0)));
  // Decode a refused picture at one pixel: nothing large is allocated, and the answer is the refusal.
  if (prepared->refusal) gdk_pixbuf_loader_set_size(loader, 1, 1);
}

Result<Image> from_pixbuf(GdkPixbuf* source) {
  if (source == nullptr) return Error{"the image could not be decoded"};
  // Both branches leave exactly one owned reference for g_autoptr to drop. A kept source is ref'd,
  // and otherwise add_alpha returns a new pixbuf with an opaque alpha channel.
  g_autoptr(GdkPixbuf) pixbuf = gdk_pixbuf_get_has_alpha(source) ? GDK_PIXBUF(g_object_ref(source))
                                                                 : gdk_pixbuf_add_alpha(source, FALSE, 0, 0, 0);
  if (pixbuf == nullptr || gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || gdk_pixbuf_get_n_channels(pixbuf) != 4)
    return Error{"the image has a pixel format that cannot be converted to RGBA"};
  Image image;
  image.width = gdk_pixbuf_get_width(pixbuf);
  image.height = gdk_pixbuf_get_height(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);
  // Rows are copied one at a time because the rowstride may include padding. A 3-pixel row is 12
  // bytes, and any stride bytes past those are skipped.
  const std::size_t row = static_cast<std::size_t>(image.width) * 4;
  image.rgba.resize(row * static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y)
    std::memcpy(image.rgba.data() + row * static_cast<std::size_t>(y),
                pixels + static_cast<std::size_t>(stride) * static_cast<std::size_t>(y), row);
  return image;
}

}  // namespace

Result<Image> image_from_rgba(std::vector<std::uint8_t> rgba, std::uint64_t width, std::uint64_t height) {
  if (auto refusal = size_refusal(width, height)) return Error{*refusal};
  // The sizes are already bounded here, so width * height * 4 cannot overflow. A 2 x 2 image needs
  // exactly 16 bytes.
  if (rgba.size() != width * height * 4)
    return Error{"image data of " + std::to_string(rgba.size()) + " bytes does not match " + std::to_string(width) +
                 "x" + std::to_string(height) + " RGBA (" + std::to_string(width * height * 4) + " bytes)"};
  // Both sides are at most 16384 here, so the int casts keep their values.
  return Image{std::move(rgba), static_cast<int>(width), static_cast<int>(height)};
}

Result<Image> image_from_bytes(const std::vector<std::uint8_t>& bytes) {
  if (bytes.empty()) return Error{"the image could not be decoded: no bytes"};
  g_autoptr(GdkPixbufLoader) loader = gdk_pixbuf_loader_new();
  Prepared prepared;
  g_signal_connect(loader, "size-prepared", G_CALLBACK(on_size_prepared), &prepared);
  g_autoptr(GError) error = nullptr;
  if (!gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), &error) ||
      !gdk_pixbuf_loader_close(loader, &error)) {
    // A loader that failed mid-way still needs closing; its second error is of no interest.
    gdk_pixbuf_loader_close(loader, nullptr);
    // When the size was refused, the refusal is reported ahead of the loader's own error.
    if (prepared.refusal) return Error{*prepared.refusal};
    return Error{std::string("the image could not be decoded: ") + (error ? error->message : "unknown format")};
  }
  // Decoding can succeed at 1 x 1 after a refusal, so the refusal must be checked here as well.
  if (prepared.refusal) return Error{*prepared.refusal};
  return from_pixbuf(gdk_pixbuf_loader_get_pixbuf(loader));
}

Result<Image> image_from_path(const std::string& path) {
  int width = 0;
  int height = 0;
  // The header read gives the size without decoding pixels. If it fails, the check is skipped and
  // the outcome is left to the full load below.
  if (gdk_pixbuf_get_file_info(path.c_str(), &width, &height) != nullptr) {
    if (auto refusal = size_refusal(static_cast<std::uint64_t>(std::max(width, 0)),
                                    static_cast<std::uint64_t>(std::max(height, 0))))
      return Error{*refusal};
  }
  g_autoptr(GError) error = nullptr;
  g_autoptr(GdkPixbuf) pixbuf = gdk_pixbuf_new_from_file(path.c_str(), &error);
  if (pixbuf == nullptr)
    return Error{"failed to read the image " + path + ": " + (error ? error->message : "unknown error")};
  return from_pixbuf(pixbuf);
}

Result<std::vector<std::uint8_t>> bytes_arg(const nlohmann::json& args, const char* key, std::string_view command) {
  // Null counts as missing, as in Args::find.
  if (!args.is_object() || !args.contains(key) || args.at(key).is_null()) return Error{missing_key(key, command)};
  const auto& v = args.at(key);
  if (!v.is_array())
    return Error{invalid_args(key, command, std::string("invalid type: ") + v.type_name() + ", expected a byte array")};
  std::vector<std::uint8_t> out;
  out.reserve(v.size());
  for (const auto& b : v) {
    // Floats such as 1.0 and values such as 256 or -1 are refused, and the message quotes the
    // element's JSON text.
    if (!b.is_number_integer() || b.get<std::int64_t>() < 0 || b.get<std::int64_t>() > 255)
      return Error{invalid_args(key, command, "invalid value: " + b.dump() + ", expected a byte (0 to 255)")};
    out.push_back(static_cast<std::uint8_t>(b.get<std::int64_t>()));
  }
  return out;
}

Result<Image> image_arg(const nlohmann::json& value, const ResourceTable& table, const char* key,
                        std::string_view command) {
  // Forms are tried in order: a non-negative integer is a resource id, a string a path, an array
  // encoded bytes, and an object with rgba raw pixels. Anything else, including an object without
  // rgba, fails at the end.
  if (value.is_number_unsigned() || (value.is_number_integer() && value.get<std::int64_t>() >= 0)) {
    const auto rid = value.get<std::uint64_t>();
    if (rid > std::numeric_limits<Rid>::max()) return Error{bad_rid_message(0)};
    auto found = table.get_as<ImageResource>(static_cast<Rid>(rid));
    if (!found) return Error{found.error()};
    return found.value()->image;
  }
  if (value.is_string()) return image_from_path(value.get<std::string>());
  if (value.is_array()) {
    // The value is wrapped so bytes_arg can look it up under key and its errors name that key.
    nlohmann::json wrapped = {{key, value}};
    auto bytes = bytes_arg(wrapped, key, command);
    if (!bytes) return Error{bytes.error()};
    return image_from_bytes(bytes.value());
  }
  if (value.is_object() && value.contains("rgba")) {
    auto rgba = bytes_arg(value, "rgba", command);
    if (!rgba) return Error{rgba.error()};
    Args args(value, command);
    auto width = args.uint("width");
    auto height = args.uint("height");
    if (!width) return Error{width.error()};
    if (!height) return Error{height.error()};
    return image_from_rgba(std::move(rgba.value()), width.value(), height.value());
  }
  return Error{invalid_args(key, command,
                            std::string("invalid type: ") + value.type_name() +
                                ", expected an image id, a path, bytes or {rgba, width, height}")};
}

}  // namespace rt::plugins
