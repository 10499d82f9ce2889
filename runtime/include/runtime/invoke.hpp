// One call from the page: its command, arguments, caller and the reply channel.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace rt {

class AppHandle;

using ordered_json = nlohmann::ordered_json;

// Delivers exactly one reply to the page's pending call. Thread-safe: may be used from any thread; the reply itself is
// posted to the main thread. A Responder dropped without replying rejects the call with "command dropped without
// reply", so the page never waits forever.
class Responder {
 public:
  struct Sink {
    virtual ~Sink() = default;
    virtual void resolve_json(std::string json_text) = 0;  // a serialised JSON value
    virtual void reject(std::string message) = 0;          // a plain string for the page
  };

  Responder() = default;
  explicit Responder(std::shared_ptr<Sink> sink);
  Responder(Responder&&) noexcept;
  Responder& operator=(Responder&&) noexcept;
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;
  ~Responder();

  void resolve(const ordered_json& value);  // serialised with the object's own key order
  void resolve_raw(std::string json_text);
  void reject(std::string message);
  bool replied() const { return sink_ == nullptr; }

 private:
  std::shared_ptr<Sink> sink_;
};

struct Invocation {
  std::string command;  // an application command's own name, or a plugin's as "plugin:window|set_title"
  nlohmann::json args;  // always an object (an absent argument object is {})
  std::string window_label;
  std::string webview_label;
  std::string origin;  // origin of the calling page, e.g. "app://localhost"
  Responder responder;
};

// The application's own command handler. Returns true when it has taken the call (a reply will follow),
// false when the name is unknown (the runtime then answers "Command <name> not found").
using CommandHandler = std::function<bool(AppHandle& app, Invocation& invocation)>;

}  // namespace rt
