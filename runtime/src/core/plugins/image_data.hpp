// Images the page hands to menus and tray icons: RGBA pixels decoded from encoded bytes (PNG, JPEG, ICO, ...),
// from a file, or taken as they are. Uses GDK-Pixbuf only, so it runs without a display. Pictures above 16384 pixels a
// side or 4096 * 4096 pixels in all are refused before their pixels are decoded, whatever their source.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "resource_table.hpp"
#include "runtime/result.hpp"

namespace rt::plugins {

struct Image {
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom, no padding
  int width = 0;
  int height = 0;
};

class ImageResource final : public Resource {
 public:
  explicit ImageResource(Image image) : image(std::move(image)) {}
  std::string_view kind() const override { return "Image"; }
  Image image;
};

// Raw pixels: fails unless rgba holds exactly width * height * 4 bytes of a non-empty image.
Result<Image> image_from_rgba(std::vector<std::uint8_t> rgba, std::uint64_t width, std::uint64_t height);
// Decodes an encoded image (any format GDK-Pixbuf reads).
Result<Image> image_from_bytes(const std::vector<std::uint8_t>& bytes);
Result<Image> image_from_path(const std::string& path);

// A byte array argument: a JSON array of integers 0..255.
Result<std::vector<std::uint8_t>> bytes_arg(const nlohmann::json& args, const char* key, std::string_view command);

// An image argument as the page gives one: the id of an Image resource, a file path, encoded bytes, or
// {rgba, width, height}.
Result<Image> image_arg(const nlohmann::json& value, const ResourceTable& table, const char* key,
                        std::string_view command);

}  // namespace rt::plugins
