// Argument and result records of the native commands, with their strict decoders.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/json_value.hpp"
#include "runtime/result.hpp"

namespace varnu::commands {

using ordered_json = nlohmann::ordered_json;

struct UploadArgs {
  std::vector<std::string> paths;
  std::string backend_url;
  std::optional<std::string> session_id;
  std::optional<std::string> project_id;
  std::optional<std::string> auth_token;
  std::optional<std::string> csrf_token;
};

struct UploadItem {
  std::string kind = "file";
  std::optional<std::string> name;
  std::optional<std::string> mime;
  std::optional<std::uint64_t> size;
  std::optional<std::string> server_id;
  std::optional<std::string> local_path;
};

struct UploadData {
  std::optional<std::string> id;
};

struct UploadResp {
  std::optional<bool> success;
  std::optional<UploadData> data;
  std::optional<std::string> file_id;
  std::optional<std::string> id;
};

struct PingResult {
  bool ok = false;
  std::uint64_t latency_ms = 0;
  std::uint16_t status = 0;
};

struct ScreenshotResult {
  std::string local_path;
  std::optional<std::string> name;
  std::optional<std::string> mime;
  std::optional<double> size;
};

// A decoded value, or the decoder's reason.
template <class T>
using Decoded = rt::Result<T, std::string>;

Decoded<UploadArgs> decode_upload_args(const Value& v);
Decoded<UploadResp> decode_upload_resp(const Value& v);
// The service's answer body as the upload reads it: not JSON, a duplicate read key or a read key of another type
// is a decoding error.
Decoded<UploadResp> decode_upload_resp_text(std::string_view body);

ordered_json to_json(const UploadItem& item);
ordered_json to_json(const PingResult& ping);
ordered_json to_json(const ScreenshotResult& shot);

// Top-level command arguments, read from the invocation's argument object by exact key with the runtime's argument
// reader (runtime/args.hpp). Each returns the reader's text on failure:
// "invalid args `<key>` for command `<cmd>`: <reason>".
struct ArgError {
  std::string text;
};
rt::Result<std::string, ArgError> required_string(const nlohmann::json& args, std::string_view key,
                                                  std::string_view command);
Decoded<std::optional<std::uint64_t>> optional_u64(const nlohmann::json& args, std::string_view key,
                                                   std::string_view command);
Decoded<UploadArgs> required_upload_args(const nlohmann::json& args, std::string_view key, std::string_view command);

}  // namespace varnu::commands
