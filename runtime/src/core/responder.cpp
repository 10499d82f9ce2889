// Exactly one reply per call: the first resolve/reject wins, a dropped Responder rejects.
#include "runtime/invoke.hpp"

namespace rt {

namespace {
constexpr const char* kDropped = "command dropped without reply";
}

Responder::Responder(std::shared_ptr<Sink> sink) : sink_(std::move(sink)) {}

Responder::Responder(Responder&& other) noexcept : sink_(std::move(other.sink_)) {}

Responder& Responder::operator=(Responder&& other) noexcept {
  if (this != &other) {
    if (sink_) std::exchange(sink_, nullptr)->reject(kDropped);
    sink_ = std::move(other.sink_);
  }
  return *this;
}

Responder::~Responder() {
  if (sink_) std::exchange(sink_, nullptr)->reject(kDropped);
}

void Responder::resolve(const ordered_json& value) {
  if (!sink_) return;
  // Invalid UTF-8 in a text is replaced rather than thrown: a reply must always go out.
  std::string text = value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
  std::exchange(sink_, nullptr)->resolve_json(std::move(text));
}

void Responder::resolve_raw(std::string json_text) {
  if (!sink_) return;
  std::exchange(sink_, nullptr)->resolve_json(std::move(json_text));
}

void Responder::reject(std::string message) {
  if (!sink_) return;
  std::exchange(sink_, nullptr)->reject(std::move(message));
}

}  // namespace rt
