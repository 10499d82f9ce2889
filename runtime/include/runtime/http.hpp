// A small blocking HTTP client over libcurl. One Client per command call; its requests share connections.
// Only http:// and https:// addresses are accepted (no scheme guessing), redirects stay on those schemes (and a
// form never leaves its origin), proxies come from the environment and TLS roots from libcurl's default bundle.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/result.hpp"

namespace rt::http {

struct Failure {
  enum class Kind {
    Transport,  // the request could not be made or sent; `message` is the client's description
    BodyRead,   // the streamed body source failed; `message` is the source's own description
  };
  Kind kind = Kind::Transport;
  std::string message;
};

struct Header {
  std::string name;
  std::string value;
};

struct Limits {
  std::chrono::milliseconds connect{10'000};
  // The whole call, every redirect followed included; 0: none. An upload's grows with its body, so that a large
  // file is not cut. The connect and inactivity limits apply to each request of the call.
  std::chrono::milliseconds total{0};
  std::chrono::seconds low_speed_time{0};     // 0: none; else fail after this long below 1 byte/s
  std::size_t max_response_body = 16u << 20;  // larger answers fail instead of filling memory
  long max_redirects = 10;
};

// A body part streamed from a source of known size. `read` fills up to `len` bytes at `offset` and returns the number
// read (0 means the source ended early), or nullopt after storing its description in `error`.
struct StreamPart {
  std::string name;
  std::string filename;
  std::string content_type;
  std::uint64_t size = 0;
  std::function<std::optional<std::size_t>(std::uint64_t offset, char* buffer, std::size_t len, std::string& error)>
      read;
};

struct TextPart {
  std::string name;
  std::string value;
};

struct Response {
  long status = 0;
  std::string body;
};

struct Head {
  long status = 0;
  std::chrono::steady_clock::time_point arrived;  // when the head of the last answer was complete
};

// Error text for an address this client will not use, or nullopt when it is acceptable.
std::optional<std::string> check_url(std::string_view url);
// True when the value may stand in a header: no CR, LF or NUL.
bool header_value_ok(std::string_view value);

class Client {
 public:
  Client();
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // GET without headers of our own; redirects followed; the body is not read.
  Result<Head, Failure> get_head(const std::string& url, const Limits& limits);

  // POST multipart/form-data: the streamed part first, then the text parts, in order. Content-Length is known.
  // Only a 307 or 308 to the same origin is followed (with the same form); any other redirect is the answer.
  // In the file name, backslash and double quote get a backslash before them; CR and LF are written as %0D and
  // %0A so that a file name can never break the part's header line.
  Result<Response, Failure> post_form(const std::string& url, const std::vector<Header>& headers,
                                      const StreamPart& file, const std::vector<TextPart>& texts, const Limits& limits);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace rt::http
