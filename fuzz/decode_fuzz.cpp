// libFuzzer target: argument decoding of the native commands and the upload answer decoding.
// The first byte picks the decoder; the rest is the JSON text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "commands/commands.hpp"
#include "commands/records.hpp"
#include "runtime/open_pattern.hpp"

using namespace varnu::commands;

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 4) {
    case 0: {
      auto r = decode_upload_resp_text(text);
      // Whatever our strict parser accepts, the ordinary parser accepts too.
      if (r.ok()) check(nlohmann::json::accept(text));
      break;
    }
    case 1: {
      auto parsed = parse_json(text);
      if (parsed.value) {
        auto a = decode_upload_args(*parsed.value);
        // A decoded record always carries its required fields; an error always names a reason.
        if (!a) check(!a.error().empty());
      }
      break;
    }
    case 2: {
      // Arguments as the runtime hands them over: an already parsed object.
      auto j = nlohmann::json::parse(text, nullptr, false);
      if (j.is_discarded()) break;
      auto u = required_upload_args(j, "args", "upload_drop");
      if (!u) check(u.error().rfind("invalid args `args` for command `upload_drop`: ", 0) == 0);
      auto s = required_string(j, "url", "ping_backend");
      if (!s) check(s.error().text.rfind("invalid args `url` for command `ping_backend`: ", 0) == 0);
      (void)optional_u64(j, "maxBytes", "read_dropped_file");
      break;
    }
    case 3: {
      // A NUL would cut the address short on its way to an opener: no text holding one ever matches.
      if (rt::matches_open_pattern(text)) check(text.find('\0') == std::string_view::npos);
      (void)utf8_error(text);
      break;
    }
  }
  return 0;
}
