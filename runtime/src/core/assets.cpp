// The embedded asset table and the custom scheme's fallback rules.
#include <brotli/decode.h>

#include <algorithm>
#include <memory>

#include "runtime/assets.hpp"

namespace rt {

// Decodes one brotli stream in 64 KiB chunks, appending each chunk's output. It fails if the
// decoder cannot be created, if the stream is truncated or corrupt, or if bytes are left over
// after the stream ends.
std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> compressed) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!state) return std::nullopt;
  std::vector<std::uint8_t> out;
  std::size_t avail_in = compressed.size();
  const std::uint8_t* next_in = compressed.data();
  std::uint8_t buffer[64 * 1024];
  for (;;) {
    std::size_t avail_out = sizeof buffer;
    std::uint8_t* next_out = buffer;
    BrotliDecoderResult r =
        BrotliDecoderDecompressStream(state.get(), &avail_in, &next_in, &avail_out, &next_out, nullptr);
    out.insert(out.end(), buffer, next_out);
    if (r == BROTLI_DECODER_RESULT_SUCCESS) return avail_in == 0 ? std::optional(std::move(out)) : std::nullopt;
    if (r == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
    // Needs more input with none left (a truncated stream), or a corrupt stream.
    return std::nullopt;
  }
}

// This is a binary search, so entries_ must be sorted by key in the order of string_view's
// operator<.
const AssetEntry* StaticAssetTable::find(std::string_view key) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                             [](const AssetEntry& e, std::string_view k) { return e.key < k; });
  if (it == entries_.end() || it->key != key) return nullptr;
  return &*it;
}

std::optional<std::vector<std::uint8_t>> StaticAssetTable::get(std::string_view key) const {
  const AssetEntry* entry = find(key);
  if (!entry) return std::nullopt;
  // Each call decompresses afresh, and a corrupt entry reads the same as a missing one.
  return brotli_decompress({entry->data, entry->size});
}

std::vector<std::string_view> StaticAssetTable::keys() const {
  std::vector<std::string_view> out;
  out.reserve(entries_.size());
  for (const auto& e : entries_) out.push_back(e.key);
  return out;
}

AssetAnswer resolve_asset(const Assets& assets, std::string_view path) {
  std::string key;
  if (path.empty() || path == "/") {
    key = "/index.html";
  } else {
    key = path.front() == '/' ? std::string(path) : "/" + std::string(path);
  }
  std::string dir = key.back() == '/' ? key : key + "/";
  // Fallbacks are tried in order: "/about" tries "/about", "/about.html", "/about/index.html",
  // then "/index.html". A path ending in "/", such as "/docs/", tries "/docs/index.html" third.
  const std::string candidates[] = {key, key + ".html", dir + "index.html", "/index.html"};
  for (const auto& candidate : candidates) {
    // A corrupt entry, like a missing one, falls through to the next candidate.
    if (auto body = assets.get(candidate)) {
      AssetAnswer answer;
      answer.key = candidate;
      answer.content_type = std::string(mime_for_path(candidate));
      answer.body = std::move(*body);
      return answer;
    }
  }
  // Reached only when even "/index.html" is absent or cannot be decoded.
  AssetAnswer failure;
  failure.status = 500;
  failure.content_type = "text/plain";
  std::string text = "asset not found: " + std::string(path);
  failure.body.assign(text.begin(), text.end());
  return failure;
}

}  // namespace rt
