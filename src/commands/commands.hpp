// The native commands as plain blocking functions of their argument object. dispatch.cpp runs them as tasks;
// tests and benchmarks call them directly.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "commands/records.hpp"

namespace varnu::commands {

// The command's JSON value, or its CommandError text.
using Outcome = rt::Result<ordered_json, std::string>;

inline constexpr std::string_view kProjectRequired = "projectId required for artifact upload";
inline constexpr std::string_view kScreenshotUnavailable =
    "screenshot capture is only available on macOS in this build";
inline constexpr std::string_view kOpenRefused =
    "refused to open the address: only http://, https://, mailto: and tel: addresses are opened";
inline constexpr std::string_view kNulInPath = "file name contained an unexpected NUL byte";
inline constexpr std::uint64_t kDefaultReadLimit = 65'536;
inline constexpr std::uint64_t kMaxReadChunk = 2'097'152;
// Files without a usable length (pipes, devices, regular files stating size 0) are read whole first; beyond this
// they are refused.
inline constexpr std::uint64_t kMaxUnsizedFile = 64u << 20;

class ReadBudget;

struct UploadLimits {
  std::chrono::milliseconds connect{15'000};
  std::chrono::seconds inactivity{60};
  // The whole request of one file may take deadline_floor plus deadline_per_mib for every MiB of the body. The
  // inactivity limit alone lets a service that trickles a byte now and then hold the command for ever; a total
  // limit must not cut a large file on a slow link, so it grows with the size: 2 minutes plus 4 s a MiB allows
  // 256 KiB/s (about 2 Mbit/s) on average, and a 1 GiB file gets more than an hour (it takes under a second on
  // loopback).
  std::chrono::milliseconds deadline_floor{120'000};
  std::chrono::milliseconds deadline_per_mib{4'000};
  std::uint64_t max_unsized_file = kMaxUnsizedFile;
  // Reading a file without a usable length ends within this time (a pipe whose writer never writes or ends).
  std::chrono::milliseconds unsized_read_time{30'000};
  ReadBudget* budget = nullptr;  // null: the process-wide budget
};

struct ReadLimits {
  std::chrono::milliseconds unsized_read_time{30'000};
  ReadBudget* budget = nullptr;  // null: the process-wide budget
};

struct PingLimits {
  std::chrono::milliseconds connect{5'000};
  std::chrono::milliseconds total{10'000};
};

Outcome upload_drop(const nlohmann::json& args, const UploadLimits& limits = {});
// The total limit of one file's request under `limits`.
std::chrono::milliseconds upload_deadline(std::uint64_t body_size, const UploadLimits& limits);
Outcome ping_backend(const nlohmann::json& args, const PingLimits& limits = {});
Outcome read_dropped_file(const nlohmann::json& args);
Outcome read_dropped_file(const nlohmann::json& args, const ReadLimits& limits);
Outcome open_url(const nlohmann::json& args);
Outcome capture_screenshot(const nlohmann::json& args);

// Strict UTF-8 check; the reason names the first bad sequence ("invalid utf-8 sequence of 1 bytes from index 3",
// "incomplete utf-8 byte sequence from index 5"), nullopt when valid.
std::optional<std::string> utf8_error(std::string_view bytes);

}  // namespace varnu::commands
