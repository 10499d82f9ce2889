// The Range header of an asset request (media elements seek with it): one byte range, or the whole file.
#pragma once

#include <cstdint>
#include <string_view>

namespace rt {

struct ByteRange {
  enum class Kind { Whole, Partial, Unsatisfiable } kind = Kind::Whole;
  std::uint64_t start = 0;
  std::uint64_t length = 0;  // Partial: bytes from start
};

// "bytes=a-b", "bytes=a-" and "bytes=-n" over a file of `size` bytes. No header, several ranges or a malformed one
// give Whole (the header is ignored, as a server may); a well-formed range that starts past the end is
// Unsatisfiable.
ByteRange pick_byte_range(std::string_view header, std::uint64_t size);

}  // namespace rt
