// Content types by extension, from the usual extension-to-type table (the first type listed for each).
// One table for the whole program: the app's scheme, the asset protocol and the application's commands all use it.
#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

#include "runtime/assets.hpp"

namespace rt {
namespace {

// Sorted by extension (lower case) for binary search.
constexpr std::array<std::pair<std::string_view, std::string_view>, 121> kTypes{{
    {"3gp", "video/3gpp"},
    {"7z", "application/x-7z-compressed"},
    {"aac", "audio/aac"},
    {"ai", "application/postscript"},
    {"aif", "audio/x-aiff"},
    {"aiff", "audio/x-aiff"},
    {"apk", "application/vnd.android.package-archive"},
    {"apng", "image/apng"},
    {"avi", "video/x-msvideo"},
    {"avif", "image/avif"},
    {"bin", "application/octet-stream"},
    {"bmp", "image/bmp"},
    {"bz2", "application/x-bzip2"},
    {"c", "text/x-c"},
    {"cc", "text/x-c"},
    {"conf", "text/plain"},
    {"cpp", "text/x-c"},
    {"crt", "application/x-x509-ca-cert"},
    {"css", "text/css"},
    {"csv", "text/csv"},
    {"deb", "application/x-debian-package"},
    {"doc", "application/msword"},
    {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"eml", "message/rfc822"},
    {"eot", "application/vnd.ms-fontobject"},
    {"eps", "application/postscript"},
    {"epub", "application/epub+zip"},
    {"flac", "audio/flac"},
    {"gif", "image/gif"},
    {"go", "text/x-go"},
    {"gz", "application/gzip"},
    {"h", "text/x-c"},
    {"heic", "image/heic"},
    {"heif", "image/heif"},
    {"hpp", "text/x-c"},
    {"htm", "text/html"},
    {"html", "text/html"},
    {"ico", "image/x-icon"},
    {"ics", "text/calendar"},
    {"ini", "text/plain"},
    {"jar", "application/java-archive"},
    {"java", "text/x-java-source"},
    {"jpe", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"jpg", "image/jpeg"},
    {"js", "text/javascript"},
    {"json", "application/json"},
    {"jsonl", "application/jsonl"},
    {"jsonld", "application/ld+json"},
    {"key", "application/x-iwork-keynote-sffkey"},
    {"log", "text/plain"},
    {"m4a", "audio/mp4"},
    {"m4v", "video/x-m4v"},
    {"map", "application/json"},
    {"md", "text/markdown"},
    {"mid", "audio/midi"},
    {"midi", "audio/midi"},
    {"mjs", "text/javascript"},
    {"mkv", "video/x-matroska"},
    {"mov", "video/quicktime"},
    {"mp3", "audio/mpeg"},
    {"mp4", "video/mp4"},
    {"mpeg", "video/mpeg"},
    {"mpg", "video/mpeg"},
    {"numbers", "application/x-iwork-numbers-sffnumbers"},
    {"odp", "application/vnd.oasis.opendocument.presentation"},
    {"ods", "application/vnd.oasis.opendocument.spreadsheet"},
    {"odt", "application/vnd.oasis.opendocument.text"},
    {"oga", "audio/ogg"},
    {"ogg", "audio/ogg"},
    {"ogv", "video/ogg"},
    {"opus", "audio/opus"},
    {"otf", "font/otf"},
    {"pages", "application/x-iwork-pages-sffpages"},
    {"pdf", "application/pdf"},
    {"pem", "application/x-x509-ca-cert"},
    {"php", "application/x-httpd-php"},
    {"pl", "text/x-perl"},
    {"png", "image/png"},
    {"ppt", "application/vnd.ms-powerpoint"},
    {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
    {"ps", "application/postscript"},
    {"psd", "image/vnd.adobe.photoshop"},
    {"py", "text/x-python"},
    {"rar", "application/vnd.rar"},
    {"rb", "text/x-ruby"},
    {"rpm", "application/x-rpm"},
    {"rs", "text/x-rust"},
    {"rtf", "application/rtf"},
    {"sh", "application/x-sh"},
    {"sql", "application/sql"},
    {"svg", "image/svg+xml"},
    {"svgz", "image/svg+xml"},
    {"swift", "text/x-swift"},
    {"tar", "application/x-tar"},
    {"tgz", "application/gzip"},
    {"tif", "image/tiff"},
    {"tiff", "image/tiff"},
    {"toml", "application/toml"},
    {"ts", "video/mp2t"},
    {"tsv", "text/tab-separated-values"},
    {"ttf", "font/ttf"},
    {"txt", "text/plain"},
    {"vcf", "text/vcard"},
    {"wasm", "application/wasm"},
    {"wav", "audio/wav"},
    {"weba", "audio/webm"},
    {"webm", "video/webm"},
    {"webmanifest", "application/manifest+json"},
    {"webp", "image/webp"},
    {"wmv", "video/x-ms-wmv"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
    {"xhtml", "application/xhtml+xml"},
    {"xls", "application/vnd.ms-excel"},
    {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"xml", "text/xml"},
    {"xz", "application/x-xz"},
    {"yaml", "text/x-yaml"},
    {"yml", "text/x-yaml"},
    {"zip", "application/zip"},
}};

}  // namespace

// Finds the type from the extension of the last path component, lowercased, by binary search in
// kTypes. Unknown or missing extensions give application/octet-stream. For example, "/x/Photo.JPG"
// gives "jpg" and image/jpeg, and "a.tar.gz" gives "gz" and application/gzip.
std::string_view mime_for_path(std::string_view path) {
  // An entry added out of order breaks the build here instead of making lookups miss. A slot left
  // empty by a count larger than the entries would also sort last and fail.
  static_assert(
      std::is_sorted(kTypes.begin(), kTypes.end(), [](const auto& a, const auto& b) { return a.first < b.first; }));
  auto slash = path.find_last_of('/');
  // Only "/" separates components, so "dir.d/file" looks at "file", which has no extension.
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // The extension is what follows the last "."; a name whose only "." is its first character (".bashrc") has none.
  auto dot = name.find_last_of('.');
  // A name ending in "." gives an empty extension; it matches no entry and falls through to the
  // default below.
  if (dot == std::string_view::npos || dot == 0) return "application/octet-stream";
  std::string ext(name.substr(dot + 1));
  // The conversion goes through unsigned char so that bytes above 0x7f do not reach tolower as
  // negative values.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  // This is a byte-wise comparison, the same order the static_assert checks the table against.
  auto it = std::lower_bound(kTypes.begin(), kTypes.end(), std::string_view(ext),
                             [](const auto& entry, std::string_view k) { return entry.first < k; });
  // lower_bound returns the first entry not less than the key, which need not be equal. For
  // example, "jp" lands on "jpe", so this equality test is what turns a near miss into the
  // default.
  if (it == kTypes.end() || it->first != ext) return "application/octet-stream";
  return it->second;
}

}  // namespace rt
