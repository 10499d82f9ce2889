// The five native commands as plain blocking functions of their argument object. dispatch.cpp runs them as tasks;
// tests and benchmarks call them directly.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "commands/records.hpp"

namespace varnu::commands {

// The command's JSON value, or its CommandError text.
using Outcome = std::variant<ordered_json, std::string>;

inline constexpr std::string_view kProjectRequired = "projectId required for artifact upload";
inline constexpr std::string_view kScreenshotUnavailable = "screenshot capture is only available on macOS in this build";
inline constexpr std::string_view kOpenRefused =
    "refused to open the address: only http://, https://, mailto: and tel: addresses are opened";
inline constexpr std::string_view kNulInPath = "file name contained an unexpected NUL byte";
inline constexpr std::uint64_t kDefaultReadLimit = 65'536;
inline constexpr std::uint64_t kMaxReadChunk = 2'097'152;
// Non-regular files (pipes, devices) have no known length and are read whole; beyond this they are refused.
inline constexpr std::uint64_t kMaxUnsizedFile = 64u << 20;

struct UploadLimits {
  std::chrono::milliseconds connect{15'000};
  std::chrono::seconds inactivity{60};
  std::uint64_t max_unsized_file = kMaxUnsizedFile;
};

struct PingLimits {
  std::chrono::milliseconds connect{5'000};
  std::chrono::milliseconds total{10'000};
};

Outcome upload_drop(const nlohmann::json& args, const UploadLimits& limits = {});
Outcome ping_backend(const nlohmann::json& args, const PingLimits& limits = {});
Outcome read_dropped_file(const nlohmann::json& args);
Outcome open_url(const nlohmann::json& args);
Outcome capture_screenshot(const nlohmann::json& args);

// Strict UTF-8 check; the reason names the first bad sequence ("invalid utf-8 sequence of 1 bytes from index 3",
// "incomplete utf-8 byte sequence from index 5"), nullopt when valid.
std::optional<std::string> utf8_error(std::string_view bytes);

}  // namespace varnu::commands
