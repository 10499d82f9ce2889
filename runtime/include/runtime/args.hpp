// Reading a command's arguments (plugins' and the application's own) with the runtime's error texts:
// "invalid args `<key>` for command `<cmd>`: <reason>".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/result.hpp"

namespace rt {

std::string invalid_args(std::string_view key, std::string_view command, std::string_view reason);
std::string missing_key(std::string_view key, std::string_view command);

class Args {
 public:
  Args(const nlohmann::json& args, std::string_view command) : args_(args), command_(command) {}

  // Required: absent or null is a missing key; a wrong type is an invalid argument.
  Result<std::string> string(const char* key) const;
  Result<std::uint64_t> uint(const char* key) const;
  Result<double> number(const char* key) const;
  Result<std::vector<std::string>> strings(const char* key) const;
  Result<nlohmann::json> value(const char* key) const;  // any JSON, null included when present
  // Optional: absent or null gives nullopt.
  Result<std::optional<std::string>> optional_string(const char* key) const;
  Result<std::optional<std::uint64_t>> optional_uint(const char* key) const;
  Result<std::optional<bool>> optional_bool(const char* key) const;
  // An object, or null when absent or null; any other value is a wrong type.
  Result<const nlohmann::json*> optional_object(const char* key) const;

 private:
  const nlohmann::json* find(const char* key) const;
  std::string wrong_type(const char* key, const nlohmann::json& value, std::string_view expected) const;

  const nlohmann::json& args_;
  std::string command_;
};

}  // namespace rt
