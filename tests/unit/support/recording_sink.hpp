// A sink that records the replies the real Responder delivers, so a test sees exactly what the page would be
// answered. The Responder hands over one reply at most (the first resolve or reject; it drops any later one itself:
// responder_test.cpp), so `replies` tells whether the call has been answered yet, not whether a command tried to
// answer twice.
#pragma once

#include <string>
#include <utility>

#include "runtime/invoke.hpp"

namespace testsupport {

struct RecordingSink : rt::Responder::Sink {
  int replies = 0;
  bool resolved = false;
  std::string text;  // the JSON text or the rejection
  void resolve_json(std::string json_text) override {
    ++replies;
    resolved = true;
    text = std::move(json_text);
  }
  void reject(std::string message) override {
    ++replies;
    resolved = false;
    text = std::move(message);
  }
};

}  // namespace testsupport
