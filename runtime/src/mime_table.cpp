// Content types by extension (after the last "."), case-insensitive, the first type of the standard table.
#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

#include "runtime/assets.hpp"

namespace rt {
namespace {

// Sorted by extension for binary search.
constexpr std::array<std::pair<std::string_view, std::string_view>, 58> kTypes{{
    {"7z", "application/x-7z-compressed"},
    {"aac", "audio/aac"},
    {"apng", "image/apng"},
    {"avif", "image/avif"},
    {"bin", "application/octet-stream"},
    {"bmp", "image/bmp"},
    {"css", "text/css"},
    {"csv", "text/csv"},
    {"doc", "application/msword"},
    {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"eot", "application/vnd.ms-fontobject"},
    {"flac", "audio/flac"},
    {"gif", "image/gif"},
    {"gz", "application/gzip"},
    {"htm", "text/html"},
    {"html", "text/html"},
    {"ico", "image/vnd.microsoft.icon"},
    {"ics", "text/calendar"},
    {"jpeg", "image/jpeg"},
    {"jpg", "image/jpeg"},
    {"js", "text/javascript"},
    {"json", "application/json"},
    {"jsonld", "application/ld+json"},
    {"map", "application/json"},
    {"md", "text/markdown"},
    {"mid", "audio/midi"},
    {"mjs", "text/javascript"},
    {"mp3", "audio/mpeg"},
    {"mp4", "video/mp4"},
    {"mpeg", "video/mpeg"},
    {"oga", "audio/ogg"},
    {"ogg", "audio/ogg"},
    {"ogv", "video/ogg"},
    {"opus", "audio/opus"},
    {"otf", "font/otf"},
    {"pdf", "application/pdf"},
    {"png", "image/png"},
    {"ppt", "application/vnd.ms-powerpoint"},
    {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
    {"rar", "application/vnd.rar"},
    {"rtf", "application/rtf"},
    {"svg", "image/svg+xml"},
    {"tar", "application/x-tar"},
    {"tif", "image/tiff"},
    {"tiff", "image/tiff"},
    {"ttf", "font/ttf"},
    {"txt", "text/plain"},
    {"wasm", "application/wasm"},
    {"wav", "audio/wav"},
    {"weba", "audio/webm"},
    {"webm", "video/webm"},
    {"webmanifest", "application/manifest+json"},
    {"webp", "image/webp"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
    {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"xml", "application/xml"},
    {"zip", "application/zip"},
}};

}  // namespace

// The suffix after the last "/" is the file name, so a dot in a directory name is ignored, and the
// suffix after that name's last "." is the extension. Example: "assets/App.JSON" gives "App.JSON",
// then "JSON", lowered to "json", found as "application/json". "x.tar.gz" gives "gz", so
// "application/gzip". A name ending in "." yields an empty extension, which no entry matches.
std::string_view mime_for_path(std::string_view path) {
  // The binary search below relies on this order, so a table entry out of place fails the build
  // rather than missing at run time; order is plain byte order, so "js" < "json" < "jsonld".
  static_assert(std::is_sorted(kTypes.begin(), kTypes.end(),
                               [](const auto& a, const auto& b) { return a.first < b.first; }));
  auto slash = path.find_last_of('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  auto dot = name.find_last_of('.');
  // A name with no dot, and any path ending in "/", gets the generic binary type.
  if (dot == std::string_view::npos) return "application/octet-stream";
  std::string ext(name.substr(dot + 1));
  // Lowering happens on a copy, since the input is a view that may not be modified. The cast to
  // unsigned char keeps tolower defined for bytes above 127.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  auto it = std::lower_bound(kTypes.begin(), kTypes.end(), std::string_view(ext),
                             [](const auto& entry, std::string_view k) { return entry.first < k; });
  // lower_bound only finds the first entry not less than the key, so "jso" would land on "json";
  // the equality test rejects such near misses. The returned view points at a string literal and
  // stays valid for the whole program.
  if (it == kTypes.end() || it->first != ext) return "application/octet-stream";
  return it->second;
}

}  // namespace rt
