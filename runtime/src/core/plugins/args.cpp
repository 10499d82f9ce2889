/*
 * Typed reads of a command's JSON arguments, with every error message built by invalid_args. Each
 * Args getter looks the key up through find, then checks the JSON type and converts the value.
 * Required getters fail on a missing key, while the optional_* getters answer an empty value. Both
 * kinds fail when a value is present but has the wrong type.
 */
#include "runtime/args.hpp"

namespace rt {

std::string invalid_args(std::string_view key, std::string_view command, std::string_view reason) {
  std::string text = "invalid args `";
  text += key;
  text += "` for command `";
  text += command;
  text += "`: ";
  text += reason;
  return text;
}

// The reason repeats both names: key "title" and command "open" give "invalid args `title` for
// command `open`: command open missing required key title".
std::string missing_key(std::string_view key, std::string_view command) {
  return invalid_args(key, command, "command " + std::string(command) + " missing required key " + std::string(key));
}

namespace {
// Signed integers pass only when they are non-negative, so 0 and 5 are accepted and -1 is refused.
// Floats such as 1.0 fail both tests.
bool is_unsigned(const nlohmann::json& v) {
  return v.is_number_unsigned() || (v.is_number_integer() && v.get<std::int64_t>() >= 0);
}
}  // namespace

// A null value counts exactly like an absent key. For {"title": null}, optional getters answer
// empty and required ones report the key missing. Arguments that are not an object have no keys at
// all.
const nlohmann::json* Args::find(const char* key) const {
  if (!args_.is_object()) return nullptr;
  auto it = args_.find(key);
  if (it == args_.end() || it->is_null()) return nullptr;
  return &*it;
}

std::string Args::wrong_type(const char* key, const nlohmann::json& value, std::string_view expected) const {
  return invalid_args(key, command_,
                      "invalid type: " + std::string(value.type_name()) + ", expected " + std::string(expected));
}

Result<std::string> Args::string(const char* key) const {
  const auto* v = find(key);
  if (!v) return Error{missing_key(key, command_)};
  if (!v->is_string()) return Error{wrong_type(key, *v, "a string")};
  return v->get<std::string>();
}

Result<std::uint64_t> Args::uint(const char* key) const {
  const auto* v = find(key);
  if (!v) return Error{missing_key(key, command_)};
  if (!is_unsigned(*v)) return Error{wrong_type(key, *v, "an unsigned integer")};
  return v->get<std::uint64_t>();
}

Result<double> Args::number(const char* key) const {
  const auto* v = find(key);
  if (!v) return Error{missing_key(key, command_)};
  if (!v->is_number()) return Error{wrong_type(key, *v, "a number")};
  return v->get<double>();
}

Result<std::vector<std::string>> Args::strings(const char* key) const {
  const auto* v = find(key);
  if (!v) return Error{missing_key(key, command_)};
  // An empty array is valid and yields an empty vector. The first non-string element fails the
  // whole call, and the error reports that element's type rather than the array's.
  if (!v->is_array()) return Error{wrong_type(key, *v, "a sequence of strings")};
  std::vector<std::string> out;
  for (const auto& item : *v) {
    if (!item.is_string()) return Error{wrong_type(key, item, "a string")};
    out.push_back(item.get<std::string>());
  }
  return out;
}

Result<nlohmann::json> Args::value(const char* key) const {
  // This getter does not go through find, so a key present with null is returned as null instead
  // of being reported missing.
  if (!args_.is_object() || !args_.contains(key)) return Error{missing_key(key, command_)};
  return args_.at(key);
}

Result<std::optional<std::string>> Args::optional_string(const char* key) const {
  const auto* v = find(key);
  if (!v) return std::optional<std::string>();
  if (!v->is_string()) return Error{wrong_type(key, *v, "a string")};
  return std::optional<std::string>(v->get<std::string>());
}

Result<std::optional<bool>> Args::optional_bool(const char* key) const {
  const auto* v = find(key);
  if (!v) return std::optional<bool>();
  if (!v->is_boolean()) return Error{wrong_type(key, *v, "a boolean")};
  return std::optional<bool>(v->get<bool>());
}

Result<std::optional<std::uint64_t>> Args::optional_uint(const char* key) const {
  const auto* v = find(key);
  if (!v) return std::optional<std::uint64_t>();
  if (!is_unsigned(*v)) return Error{wrong_type(key, *v, "an unsigned integer")};
  return std::optional<std::uint64_t>(v->get<std::uint64_t>());
}

// The pointer refers into args_, so it is usable only while args_ lives. nullptr means the key is
// absent or null.
Result<const nlohmann::json*> Args::optional_object(const char* key) const {
  const auto* v = find(key);
  if (!v) return static_cast<const nlohmann::json*>(nullptr);
  if (!v->is_object()) return Error{wrong_type(key, *v, "a map")};
  return v;
}

}  // namespace rt
