/*
 * Decodes command arguments and the upload service's answer into the records of records.hpp, and
 * turns result records back into JSON. decode_record is table-driven: each record has an array of
 * Field entries whose functions write into the record, plus a parallel array of required flags. It
 * accepts either an object keyed by name or an array in field order. The argument readers fetch a
 * top-level key through the runtime's reader, then convert it to a Value so that reasons read
 * "invalid type: ..., expected ...".
 */
#include "commands/records.hpp"

#include <array>

#include "runtime/args.hpp"

namespace varnu::commands {
namespace {

// Example: an integer 5 where a string is expected gives "invalid type: integer `5`, expected a
// string".
std::string invalid_type(const Value& v, std::string_view expected) {
  return "invalid type: " + describe(v) + ", expected " + std::string(expected);
}

// One field of a record: its key and how to decode it into the record under construction.
template <class R>
struct Field {
  std::string_view key;
  std::optional<std::string> (*decode)(const Value& v, R& out);
};

// Null and absence both leave the field empty; any other kind that is not a string is refused.
std::optional<std::string> opt_string(const Value& v, std::optional<std::string>& out) {
  if (v.type == Value::Type::Null) {
    out.reset();
    return std::nullopt;
  }
  if (v.type != Value::Type::String) return invalid_type(v, "a string");
  out = v.string;
  return std::nullopt;
}

// Null is refused here too: "invalid type: null, expected a string".
std::optional<std::string> req_string(const Value& v, std::string& out) {
  if (v.type != Value::Type::String) return invalid_type(v, "a string");
  out = v.string;
  return std::nullopt;
}

// An empty array is accepted; the first element that is not a string ends decoding with that
// element's own reason.
std::optional<std::string> string_list(const Value& v, std::vector<std::string>& out) {
  if (v.type != Value::Type::Array) return invalid_type(v, "a sequence");
  out.clear();
  out.reserve(v.items.size());
  for (const Value& item : v.items) {
    if (item.type != Value::Type::String) return invalid_type(item, "a string");
    out.push_back(item.string);
  }
  return std::nullopt;
}

// Decodes a record from its object form (exact keys, unknown keys ignored, a read key twice refused, required keys
// checked last) or from its array form (the fields in order, exactly as many).
template <class R, std::size_t N>
Decoded<R> decode_record(const Value& v, std::string_view record_name, const std::array<Field<R>, N>& fields,
                         const std::array<bool, N>& required) {
  R out{};
  if (v.type == Value::Type::Array) {
    // Example: five elements for UploadArgs give "invalid length 5, expected struct UploadArgs
    // with 6 elements".
    if (v.items.size() != N) {
      return "invalid length " + std::to_string(v.items.size()) + ", expected struct " + std::string(record_name) +
             " with " + std::to_string(N) + (N == 1 ? " element" : " elements");
    }
    for (std::size_t i = 0; i < N; ++i) {
      if (auto err = fields[i].decode(v.items[i], out)) return *err;
    }
    return out;
  }
  if (v.type != Value::Type::Object) return invalid_type(v, "struct " + std::string(record_name));
  std::array<bool, N> seen{};
  // Only keys that match a field are tracked, so an unknown key may repeat freely; the first
  // decode error returns at once, before later members are looked at.
  for (const auto& [key, member] : v.members) {  // Member{key, value}
    for (std::size_t i = 0; i < N; ++i) {
      if (key.size() != fields[i].key.size() || key != fields[i].key) continue;
      // Example: {"paths":[],"paths":[]} gives "duplicate field `paths`". Only a Value from
      // parse_json can carry such duplicates, since from_json input holds none.
      if (seen[i]) return "duplicate field `" + key + "`";
      seen[i] = true;
      if (auto err = fields[i].decode(member, out)) return *err;
      break;
    }
  }
  // Required keys are checked only after every member has decoded, so a wrong type is reported
  // before a missing field.
  for (std::size_t i = 0; i < N; ++i) {
    if (required[i] && !seen[i]) return "missing field `" + std::string(fields[i].key) + "`";
  }
  return out;
}

const std::array<Field<UploadArgs>, 6> kUploadArgsFields{{
    {"paths", [](const Value& v, UploadArgs& o) { return string_list(v, o.paths); }},
    {"backendUrl", [](const Value& v, UploadArgs& o) { return req_string(v, o.backend_url); }},
    {"sessionId", [](const Value& v, UploadArgs& o) { return opt_string(v, o.session_id); }},
    {"projectId", [](const Value& v, UploadArgs& o) { return opt_string(v, o.project_id); }},
    {"authToken", [](const Value& v, UploadArgs& o) { return opt_string(v, o.auth_token); }},
    {"csrfToken", [](const Value& v, UploadArgs& o) { return opt_string(v, o.csrf_token); }},
}};
// Only paths and backendUrl must be present; the ids and tokens may be absent or null.
constexpr std::array<bool, 6> kUploadArgsRequired{true, true, false, false, false, false};

const std::array<Field<UploadData>, 1> kUploadDataFields{{
    {"id", [](const Value& v, UploadData& o) { return opt_string(v, o.id); }},
}};

const std::array<Field<UploadResp>, 4> kUploadRespFields{{
    {"success",
     [](const Value& v, UploadResp& o) -> std::optional<std::string> {
       // Null leaves success empty, the same as leaving the key out.
       if (v.type == Value::Type::Null) return std::nullopt;
       if (v.type != Value::Type::Bool) return invalid_type(v, "a boolean");
       o.success = v.boolean;
       return std::nullopt;
     }},
    {"data",
     [](const Value& v, UploadResp& o) -> std::optional<std::string> {
       if (v.type == Value::Type::Null) return std::nullopt;
       // A nested reason comes back unframed; for example "data": 1 gives "invalid type: integer
       // `1`, expected struct UploadData".
       auto d = decode_record(v, "UploadData", kUploadDataFields, std::array<bool, 1>{false});
       if (!d) return d.error();
       o.data = std::move(d).value();
       return std::nullopt;
     }},
    {"fileId", [](const Value& v, UploadResp& o) { return opt_string(v, o.file_id); }},
    {"id", [](const Value& v, UploadResp& o) { return opt_string(v, o.id); }},
}};

// Absent optionals become JSON null, so to_json(UploadItem) always writes all six keys, while
// to_json(ScreenshotResult) leaves absent ones out.
template <class T>
ordered_json opt(const std::optional<T>& v) {
  return v ? ordered_json(*v) : ordered_json(nullptr);
}

// The key's value as the runtime's argument reader finds it: an absent key (or arguments that are no object) is the
// reader's missing-key text; a null that is given counts as given. The reasons for a value of the wrong kind are the
// commands' own, "invalid type: integer `5`, expected a string" (the reader's typed getters would say "number" and
// take null for absent), framed by the reader's invalid_args.
rt::Result<nlohmann::json> given(const nlohmann::json& args, std::string_view key, std::string_view command) {
  // The key is copied into a std::string because a string_view need not end in NUL; the temporary
  // lives until the call returns.
  return rt::Args(args, command).value(std::string(key).c_str());
}

std::string wrong_kind(const nlohmann::json& j, std::string_view key, std::string_view command,
                       std::string_view expected) {
  auto v = from_json(j);
  // Converting to Value lets the reason reuse describe; a value that from_json cannot convert,
  // such as one nested past kMaxDepth, is reported as too deep.
  return rt::invalid_args(key, command, v ? invalid_type(*v, expected) : "recursion limit exceeded");
}

}  // namespace

Decoded<UploadArgs> decode_upload_args(const Value& v) {
  return decode_record(v, "UploadArgs", kUploadArgsFields, kUploadArgsRequired);
}

Decoded<UploadResp> decode_upload_resp(const Value& v) {
  return decode_record(v, "UploadResp", kUploadRespFields, std::array<bool, 4>{});
}

Decoded<UploadResp> decode_upload_resp_text(std::string_view body) {
  ParseResult parsed = parse_json(body);
  // Example: a body of plain text gives "error decoding response body: " followed by the parser's
  // message.
  if (!parsed.value) return "error decoding response body: " + parsed.error;
  auto r = decode_upload_resp(*parsed.value);
  if (!r) return "error decoding response body: " + r.error();
  return r;
}

ordered_json to_json(const UploadItem& item) {
  // ordered_json keeps insertion order, so the keys appear exactly in the order written here.
  ordered_json j = ordered_json::object();
  j["kind"] = item.kind;
  j["name"] = opt(item.name);
  j["mime"] = opt(item.mime);
  j["size"] = opt(item.size);
  j["server_id"] = opt(item.server_id);
  j["local_path"] = opt(item.local_path);
  return j;
}

ordered_json to_json(const PingResult& ping) {
  ordered_json j = ordered_json::object();
  j["ok"] = ping.ok;
  j["latency_ms"] = ping.latency_ms;
  j["status"] = ping.status;
  return j;
}

ordered_json to_json(const ScreenshotResult& shot) {
  ordered_json j = ordered_json::object();
  j["local_path"] = shot.local_path;
  if (shot.name) j["name"] = *shot.name;
  if (shot.mime) j["mime"] = *shot.mime;
  if (shot.size) j["size"] = *shot.size;
  return j;
}

rt::Result<std::string, ArgError> required_string(const nlohmann::json& args, std::string_view key,
                                                  std::string_view command) {
  auto j = given(args, key, command);
  if (!j) return ArgError{j.error()};
  if (!j->is_string()) return ArgError{wrong_kind(j.value(), key, command, "a string")};
  return std::move(j->get_ref<std::string&>());
}

Decoded<std::optional<std::uint64_t>> optional_u64(const nlohmann::json& args, std::string_view key,
                                                   std::string_view command) {
  auto j = given(args, key, command);
  // An absent key, arguments that are no object, and an explicit null all give an empty value
  // rather than an error.
  if (!j || j->is_null()) return std::optional<std::uint64_t>{};
  // nlohmann stores non-negative integers parsed from text as unsigned. The signed branch covers
  // values held as signed; for example -1 gives "invalid value: integer `-1`, expected u64".
  if (j->is_number_unsigned()) return std::optional<std::uint64_t>{j->get<std::uint64_t>()};
  if (j->is_number_integer()) {
    const auto signed_value = j->get<std::int64_t>();
    if (signed_value >= 0) return std::optional<std::uint64_t>{static_cast<std::uint64_t>(signed_value)};
    return rt::invalid_args(key, command,
                            "invalid value: integer `" + std::to_string(signed_value) + "`, expected u64");
  }
  // Floats, strings and other kinds end up here; for example 1.5 gives "invalid type: floating
  // point `1.5`, expected u64".
  return wrong_kind(j.value(), key, command, "u64");
}

Decoded<UploadArgs> required_upload_args(const nlohmann::json& args, std::string_view key, std::string_view command) {
  auto j = given(args, key, command);
  if (!j) return j.error();
  auto v = from_json(j.value());
  // nlohmann has already collapsed any duplicate keys, so this path can only yield type, length or
  // missing-field reasons, each framed by invalid_args.
  if (!v) return rt::invalid_args(key, command, "recursion limit exceeded");
  auto r = decode_upload_args(*v);
  if (!r) return rt::invalid_args(key, command, r.error());
  return r;
}

}  // namespace varnu::commands
