/*
 * Parses one Range header against a known file size into Whole, Partial or Unsatisfiable. Anything
 * it cannot read falls back to Whole, so the full file is served.
 */
#include "asset_protocol_range.hpp"

#include <charconv>
#include <optional>

namespace rt {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::optional<std::uint64_t> number(std::string_view s) {
  if (s.empty()) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  // Trailing text, a sign or a value above 2^64 - 1 makes the number invalid.
  if (error != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

}  // namespace

ByteRange pick_byte_range(std::string_view header, std::uint64_t size) {
  ByteRange whole;
  header = trim(header);
  constexpr std::string_view unit = "bytes=";
  if (!header.starts_with(unit)) return whole;
  std::string_view spec = trim(header.substr(unit.size()));
  if (spec.find(',') != std::string_view::npos) return whole;
  auto dash = spec.find('-');
  if (dash == std::string_view::npos) return whole;
  std::string_view first = trim(spec.substr(0, dash)), last = trim(spec.substr(dash + 1));

  ByteRange range{ByteRange::Kind::Partial, 0, 0};
  if (first.empty()) {  // the last n bytes
    auto n = number(last);
    if (!n) return whole;
    if (*n == 0 || size == 0) return ByteRange{ByteRange::Kind::Unsatisfiable, 0, 0};
    // A suffix longer than the file takes the whole file: "bytes=-5000" of a 1000-byte file gives
    // start 0, length 1000, and "bytes=-100" gives start 900.
    range.length = *n < size ? *n : size;
    range.start = size - range.length;
    return range;
  }
  auto start = number(first);
  if (!start) return whole;
  std::optional<std::uint64_t> end;
  if (!last.empty()) {
    end = number(last);
    if (!end || *end < *start) return whole;
  }
  // This check runs before size - 1 is used below, so a zero-size file never underflows it.
  if (*start >= size) return ByteRange{ByteRange::Kind::Unsatisfiable, 0, 0};
  // An end past the file is clamped: "bytes=200-5000" of a 1000-byte file gives start 200, length
  // 800.
  const std::uint64_t stop = end && *end < size - 1 ? *end : size - 1;
  range.start = *start;
  range.length = stop - *start + 1;
  return range;
}

}  // namespace rt
