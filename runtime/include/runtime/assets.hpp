// The embedded web assets: an immutable table of Brotli-compressed files keyed by their absolute path ("/index.html").
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class Assets {
 public:
  virtual ~Assets() = default;
  // The uncompressed contents of the entry whose key equals `key` exactly, decompressed anew at every call.
  virtual std::optional<std::vector<std::uint8_t>> get(std::string_view key) const = 0;
  virtual bool contains(std::string_view key) const = 0;
  virtual std::vector<std::string_view> keys() const = 0;
};

// One generated entry. Arrays of these are emitted sorted by key (bytewise) so that lookup is a binary search.
struct AssetEntry {
  std::string_view key;
  const std::uint8_t* data;  // Brotli stream of the whole file
  std::size_t size;
};

class StaticAssetTable final : public Assets {
 public:
  // `entries` must be sorted by key and outlive the table (generated tables are static data).
  explicit StaticAssetTable(std::span<const AssetEntry> entries) : entries_(entries) {}
  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const override;
  bool contains(std::string_view key) const override { return find(key) != nullptr; }
  std::vector<std::string_view> keys() const override;
  const AssetEntry* find(std::string_view key) const;

 private:
  std::span<const AssetEntry> entries_;
};

// Decompresses one Brotli stream; nullopt when it is not a complete, valid stream.
std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> compressed);

// The asset descriptor handed to the manifest: the table, the CSP hashes of inline scripts, per-page hashes.
struct EmbeddedAssets {
  std::shared_ptr<const Assets> table;
  std::vector<std::string> script_hashes;  // "'sha256-<base64>'"
  std::vector<std::pair<std::string, std::vector<std::string>>> page_hashes;
};

// The answer to a request on the custom scheme: which asset serves `path`, following the fallbacks
// path, path + ".html", path + "/index.html", "/index.html".
struct AssetAnswer {
  int status = 200;
  std::string key;           // the key that answered (empty on failure)
  std::string content_type;  // by the key's extension
  std::vector<std::uint8_t> body;
};
AssetAnswer resolve_asset(const Assets& assets, std::string_view path);

// MIME type for a file name, by the extension after the last "." of its last component (case-insensitive; a name
// whose only "." is its first character has none); "application/octet-stream" when unknown.
std::string_view mime_for_path(std::string_view path);

}  // namespace rt
