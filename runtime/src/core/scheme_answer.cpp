/*
 * Keeps each answer's descriptor owned by exactly one object across moves, closing it when
 * replaced or destroyed, and builds text and HEAD answers on top of that ownership.
 */
#include "scheme_answer.hpp"

#include <unistd.h>

namespace rt {

// Members start at their defaults, fd at -1, so the assignment closes nothing before taking
// other's.
SchemeAnswer::SchemeAnswer(SchemeAnswer&& other) noexcept { *this = std::move(other); }

SchemeAnswer& SchemeAnswer::operator=(SchemeAnswer&& other) noexcept {
  if (this != &other) {
    status = other.status;
    reason = std::move(other.reason);
    content_type = std::move(other.content_type);
    text = std::move(other.text);
    // A descriptor already held is closed before other's replaces it; other is left at -1, so its
    // destructor leaves that one open.
    if (fd >= 0) close(fd);
    fd = std::exchange(other.fd, -1);
    offset = other.offset;
    length = other.length;
    content_range = std::move(other.content_range);
    ranged = other.ranged;
    head = other.head;
  }
  return *this;
}

SchemeAnswer::~SchemeAnswer() {
  if (fd >= 0) close(fd);
}

SchemeAnswer scheme_text_answer(int status, const char* reason, std::string text, std::string content_range) {
  SchemeAnswer a;
  a.status = status;
  a.reason = reason;
  a.text = std::move(text);
  a.length = a.text.size();
  a.content_range = std::move(content_range);
  return a;
}

SchemeAnswer scheme_head_answer(SchemeAnswer get) {
  // The file was opened and checked as for a GET; nothing of it is read, and `length` stays the GET's.
  get.head = true;
  get.text.clear();
  if (get.fd >= 0) close(get.take_fd());
  return get;
}

HeaderList with_content_length(HeaderList headers, const SchemeAnswer& answer) {
  headers.emplace_back("Content-Length", std::to_string(answer.length));
  return headers;
}

}  // namespace rt
