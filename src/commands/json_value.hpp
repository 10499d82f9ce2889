// A JSON tree that keeps object members in order and duplicates intact, so decoders can reject a key given twice
// (nlohmann's own object type silently keeps the last one).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace varnu::commands {

struct Member;

struct Value {
  enum class Type { Null, Bool, Int, UInt, Float, String, Array, Object };
  Type type = Type::Null;
  bool boolean = false;
  std::int64_t integer = 0;
  std::uint64_t unsigned_integer = 0;
  double floating = 0;
  std::string string;
  std::vector<Value> items;
  std::vector<Member> members;  // in document order, duplicates kept
};

struct Member {
  std::string key;
  Value value;
};

inline constexpr int kMaxDepth = 128;

struct ParseResult {
  std::optional<Value> value;
  std::string error;  // the parser's description when value is empty
};

// Parses a whole JSON text (nesting limited to kMaxDepth).
ParseResult parse_json(std::string_view text);
// Converts an already parsed value (no duplicates can remain in it); nullopt when nested deeper than kMaxDepth.
std::optional<Value> from_json(const nlohmann::json& json);

// serde-style description of a value's kind for "invalid type" reasons: "integer `5`", "string \"x\"", "map"...
std::string describe(const Value& value);

}  // namespace varnu::commands
