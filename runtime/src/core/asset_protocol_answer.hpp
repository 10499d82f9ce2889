// What the asset protocol answers one admitted request with, decided off the main thread: the status, the headers
// and either a file to stream or a short text. The backend (gtk/asset_protocol.cpp) only hands it to the engine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "asset_protocol_scope.hpp"

namespace rt {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// One answer. A file is never read here: `fd` is the file whose `length` bytes from `offset` the backend streams as
// the engine asks for them, so what the protocol holds at once does not grow with the size or number of requests.
struct AssetProtocolAnswer {
  int status = 500;
  std::string reason = "Internal Server Error";
  std::string content_type = "text/plain; charset=utf-8";
  std::string text;          // the body when there is no file
  int fd = -1;               // the file to stream (owned), or -1
  std::uint64_t offset = 0;  // of the file's bytes served
  // The body's length: the file's bytes served, or the text's size. Announced as Content-Length, by a HEAD too.
  std::uint64_t length = 0;
  std::string content_range;
  bool ranged = false;  // a file answer (range headers apply)
  bool head = false;    // the answer to a HEAD: the backend sends no body

  AssetProtocolAnswer() = default;
  AssetProtocolAnswer(const AssetProtocolAnswer&) = delete;
  AssetProtocolAnswer& operator=(const AssetProtocolAnswer&) = delete;
  AssetProtocolAnswer(AssetProtocolAnswer&& other) noexcept;
  AssetProtocolAnswer& operator=(AssetProtocolAnswer&& other) noexcept;
  ~AssetProtocolAnswer();

  // The descriptor, now the caller's.
  int take_fd() { return std::exchange(fd, -1); }
};

AssetProtocolAnswer asset_protocol_text_answer(int status, const char* reason, std::string text,
                                               std::string content_range = {});

// What a HEAD is answered with where a GET is answered with `get`: the same status and headers, the length the GET
// would send among them, and no body; no file is held.
AssetProtocolAnswer asset_protocol_head_answer(AssetProtocolAnswer get);

// The answer to a GET (or, with `head`, a HEAD) of `encoded_path` (the address's path, still percent-encoded)
// within `scope` and outside `deny`, with the request's Range header when it has one. Blocking: opens the file.
// A HEAD is answered as the GET would be, status and headers alike (asset_protocol_head_answer).
AssetProtocolAnswer answer_asset_protocol_request(const AssetScope& scope, const AssetScope& deny,
                                                  const std::string& encoded_path,
                                                  const std::optional<std::string>& range, bool head);

// The answer's headers besides its type, for a page of `origin`: the body's length, and what is served is never
// run as a document (no script, no same-origin reads of other files, even in a frame) nor sniffed, and the page may
// read its range headers.
HeaderList asset_protocol_headers(const AssetProtocolAnswer& answer, const std::string& origin);

}  // namespace rt
