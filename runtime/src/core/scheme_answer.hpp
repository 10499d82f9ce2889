// What a request of one of the runtime's schemes (the app's own and the asset protocol) is answered with: the status,
// the type, the headers and either a file to stream or bytes held in memory. Decided without the toolkit; the backend
// (gtk/scheme_response.cpp) only hands it to the engine.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace rt {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// One answer. A file is never read here: `fd` is the file whose `length` bytes from `offset` the backend streams as
// the engine asks for them, so what a scheme holds at once does not grow with the size or number of requests.
struct SchemeAnswer {
  int status = 500;
  std::string reason = "Internal Server Error";
  std::string content_type = "text/plain; charset=utf-8";
  std::string text;          // the body when there is no file (any bytes)
  int fd = -1;               // the file to stream (owned), or -1
  std::uint64_t offset = 0;  // of the file's bytes served
  // The body's length: the file's bytes served, or the text's size. Announced as Content-Length, by a HEAD too.
  std::uint64_t length = 0;
  std::string content_range;
  bool ranged = false;  // a file answer (range headers apply)
  bool head = false;    // the answer to a HEAD: the backend sends no body

  SchemeAnswer() = default;
  SchemeAnswer(const SchemeAnswer&) = delete;
  SchemeAnswer& operator=(const SchemeAnswer&) = delete;
  SchemeAnswer(SchemeAnswer&& other) noexcept;
  SchemeAnswer& operator=(SchemeAnswer&& other) noexcept;
  ~SchemeAnswer();

  // The descriptor, now the caller's.
  int take_fd() { return std::exchange(fd, -1); }
};

// An answer whose body is `text`, held in memory; its length is the text's.
SchemeAnswer scheme_text_answer(int status, const char* reason, std::string text, std::string content_range = {});

// What a HEAD is answered with where a GET is answered with `get`: the same status and headers, the length the GET
// would send among them, and no body; no file is held.
SchemeAnswer scheme_head_answer(SchemeAnswer get);

// `headers` followed by the answer's Content-Length. Given by us, not left to the engine: it takes the length it
// announces from the headers it is given (0 without one), and a HEAD's body is empty.
HeaderList with_content_length(HeaderList headers, const SchemeAnswer& answer);

}  // namespace rt
