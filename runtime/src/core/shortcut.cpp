// Shortcut text parsing and the process's shortcut table.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <future>

#include "runtime/global_shortcut.hpp"

namespace rt {
namespace {

// Lowers byte by byte through unsigned char; every name compared below is lowered this way first.
std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// Strips only spaces and tabs; a part made only of them becomes empty, which parse then refuses.
std::string trim(std::string_view s) {
  auto b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  auto e = s.find_last_not_of(" \t");
  return std::string(s.substr(b, e - b + 1));
}

// Takes a lowered name; all spellings of control, the cmd-or-ctrl forms included, give the same
// bit, while cmd and command give the super bit.
std::optional<std::uint32_t> modifier_for(const std::string& lowered) {
  if (lowered == "shift") return kModShift;
  if (lowered == "ctrl" || lowered == "control" || lowered == "commandorcontrol" || lowered == "cmdorctrl" ||
      lowered == "cmdorcontrol" || lowered == "commandorctrl")
    return kModControl;
  if (lowered == "alt" || lowered == "option") return kModAlt;
  if (lowered == "super" || lowered == "meta" || lowered == "cmd" || lowered == "command") return kModSuper;
  return std::nullopt;
}

// One named key: the code kept in the Shortcut and its id, and its keysym.
struct KeyName {
  const char* code;
  const char* keysym;
  const char* alias;  // another accepted spelling, or nullptr
};

// Searched in order, ignoring case for both the code and the alias.
constexpr KeyName kNamedKeys[] = {
    {"Space", "space", nullptr},
    {"Enter", "Return", "Return"},
    {"Escape", "Escape", "Esc"},
    {"Tab", "Tab", nullptr},
    {"Backspace", "BackSpace", nullptr},
    {"Delete", "Delete", "Del"},
    {"Insert", "Insert", nullptr},
    {"Home", "Home", nullptr},
    {"End", "End", nullptr},
    {"PageUp", "Prior", nullptr},
    {"PageDown", "Next", nullptr},
    {"ArrowUp", "Up", "Up"},
    {"ArrowDown", "Down", "Down"},
    {"ArrowLeft", "Left", "Left"},
    {"ArrowRight", "Right", "Right"},
    {"Minus", "minus", "-"},
    {"Equal", "equal", "="},
    {"Comma", "comma", ","},
    {"Period", "period", "."},
    {"Slash", "slash", "/"},
    {"Backslash", "backslash", "\\"},
    {"Semicolon", "semicolon", ";"},
    {"Quote", "apostrophe", "'"},
    {"Backquote", "grave", "`"},
    {"BracketLeft", "bracketleft", "["},
    {"BracketRight", "bracketright", "]"},
    {"PrintScreen", "Print", nullptr},
};

// On true fills code and keysym; on false neither is touched. "a" or "KeyA" give code KeyA and
// keysym a, "7" or "Digit7" give Digit7 and 7, "numpad4" gives Numpad4 and KP_4.
bool key_for(const std::string& text, std::string& code, std::string& keysym) {
  const std::string l = lower(text);
  auto letter = [&](char c) {
    code = std::string("Key") + static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    keysym = std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return true;
  };
  auto digit = [&](char c) {
    code = std::string("Digit") + c;
    keysym = std::string(1, c);
    return true;
  };
  if (l.size() == 1 && std::isalpha(static_cast<unsigned char>(l[0]))) return letter(l[0]);
  if (l.size() == 1 && std::isdigit(static_cast<unsigned char>(l[0]))) return digit(l[0]);
  if (l.size() == 4 && l.rfind("key", 0) == 0 && std::isalpha(static_cast<unsigned char>(l[3]))) return letter(l[3]);
  if (l.size() == 6 && l.rfind("digit", 0) == 0 && std::isdigit(static_cast<unsigned char>(l[5]))) return digit(l[5]);
  if (l.size() == 7 && l.rfind("numpad", 0) == 0 && std::isdigit(static_cast<unsigned char>(l[6]))) {
    code = std::string("Numpad") + l[6];
    keysym = std::string("KP_") + l[6];
    return true;
  }
  // "f12" gives F12 for both; "f0", "f05" and "f25" are refused without reaching the table, as the
  // number must be 1 to 24 with no leading zero.
  if (l.size() >= 2 && l.size() <= 3 && l[0] == 'f' &&
      std::all_of(l.begin() + 1, l.end(), [](unsigned char c) { return std::isdigit(c); })) {
    int n = std::stoi(l.substr(1));
    if (n >= 1 && n <= 24 && l[1] != '0') {
      code = keysym = "F" + std::to_string(n);
      return true;
    }
    return false;
  }
  // "-" reaches here, being neither letter nor digit, and matches Minus by its alias.
  for (const auto& k : kNamedKeys) {
    if (l == lower(k.code) || (k.alias != nullptr && l == lower(k.alias))) {
      code = k.code;
      keysym = k.keysym;
      return true;
    }
  }
  return false;
}

}  // namespace

// All parts but the last are modifiers, the last is the key. " Ctrl + Shift + k " gives parts
// Ctrl, Shift and k, and code KeyK with keysym k.
Result<Shortcut> Shortcut::parse(std::string_view text) {
  const std::string whole(text);
  auto fail = [&](const std::string& why) {
    return Result<Shortcut>::failure("invalid shortcut \"" + whole + "\": " + why);
  };
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    auto plus = text.find('+', start);
    // A trailing "+" after a separator names the plus key itself, which we do not offer: treat as empty part.
    parts.push_back(trim(text.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start)));
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }
  Shortcut s;
  // Each bit may be set once, so "ctrl+control+a" fails as given twice though the spellings
  // differ.
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    if (parts[i].empty()) return fail("empty part before \"+\"");
    auto mod = modifier_for(lower(parts[i]));
    if (!mod) return fail("unknown modifier \"" + parts[i] + "\"");
    if ((s.modifiers & *mod) != 0) return fail("modifier \"" + parts[i] + "\" given twice");
    s.modifiers |= *mod;
  }
  const std::string& key = parts.back();
  // Empty input and "ctrl+" stop here; "ctrl++" already stopped at the empty-part check.
  if (key.empty()) return fail("missing key");
  if (modifier_for(lower(key))) return fail("missing key after modifier \"" + key + "\"");
  if (!key_for(key, s.code, s.keysym)) return fail("unknown key \"" + key + "\"");
  return s;
}

// Modifiers in a fixed order, then the code: "Ctrl+Shift+a" and "shift+control+KeyA" both give
// "shift+control+KeyA", so the table treats them as one shortcut.
std::string Shortcut::to_string() const {
  std::string out;
  if (modifiers & kModShift) out += "shift+";
  if (modifiers & kModControl) out += "control+";
  if (modifiers & kModAlt) out += "alt+";
  if (modifiers & kModSuper) out += "super+";
  return out + code;
}

GlobalShortcuts::GlobalShortcuts(std::unique_ptr<ShortcutListener> listener) : listener_(std::move(listener)) {
  listener_->start([this](const std::string& id, ShortcutState state) { dispatch(id, state); });
}

GlobalShortcuts::~GlobalShortcuts() { listener_.reset(); }  // joins the listener before the table goes

// The handler runs with table_mutex_ held, so nothing it calls may lock the table again; unknown
// ids and empty handlers are ignored.
void GlobalShortcuts::dispatch(const std::string& id, ShortcutState state) {
  std::lock_guard lock(table_mutex_);
  auto it = table_.find(id);
  if (it == table_.end() || !it->second.handler) return;
  it->second.handler(it->second.shortcut, ShortcutEvent{id, state});
}

// Duplicates are refused before any grab; a failed grab returns its error before anything is
// recorded, and the stored grab flag tells remove_entry what to ungrab.
std::optional<std::string> GlobalShortcuts::add_entry(const Shortcut& shortcut, ShortcutHandler handler, bool grab) {
  const std::string id = shortcut.to_string();
  std::lock_guard lock(table_mutex_);
  if (table_.count(id) != 0) return "shortcut \"" + id + "\" is already registered";
  if (grab) {
    if (auto err = listener_->grab(shortcut)) return err;
  }
  table_.emplace(id, Entry{shortcut, std::move(handler), grab});
  // ids_ mirrors the table under its own mutex, taken after table_mutex_ wherever both are held,
  // so is_registered never waits on a running handler.
  std::lock_guard ids(ids_mutex_);
  ids_.push_back(id);
  return std::nullopt;
}

std::optional<std::string> GlobalShortcuts::remove_entry(const Shortcut& shortcut, bool ungrab) {
  const std::string id = shortcut.to_string();
  std::lock_guard lock(table_mutex_);
  auto it = table_.find(id);
  if (it == table_.end()) return "shortcut \"" + id + "\" is not registered";
  if (ungrab && it->second.grabbed) listener_->ungrab(shortcut);
  table_.erase(it);
  std::lock_guard ids(ids_mutex_);
  ids_.erase(std::remove(ids_.begin(), ids_.end(), id), ids_.end());
  return std::nullopt;
}

// Runs job on the listener's thread and waits for its answer, or runs fallback on this thread when
// the listener takes no posts.
std::optional<std::string> GlobalShortcuts::on_listener(std::function<std::optional<std::string>()> job,
                                                        std::function<std::optional<std::string>()> fallback) {
  // A job posted from the listener's own thread could not run while that thread waits for it.
  if (listener_->on_listener_thread()) return "shortcuts cannot be changed from a shortcut handler";
  auto promise = std::make_shared<std::promise<std::optional<std::string>>>();
  // Shared with the posted closure, so it can still set them after this call has timed out and
  // returned.
  auto abandoned = std::make_shared<std::atomic<bool>>(false);
  auto answer = promise->get_future();
  if (!listener_->post([promise, abandoned, job = std::move(job)] {
        // A caller that gave up has already reported failure: do not change the table behind its back.
        promise->set_value(abandoned->load() ? std::optional<std::string>("abandoned") : job());
      })) {
    // No listener (no X display): the table still records the shortcut, it simply never fires.
    return fallback();
  }
  // A handler blocked on the main thread could hold the listener; do not wait forever on it.
  if (answer.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    abandoned->store(true);
    return "the shortcut listener did not answer";
  }
  return answer.get();
}

std::optional<std::string> GlobalShortcuts::register_shortcut(const Shortcut& shortcut, ShortcutHandler handler) {
  // Moved once into shared storage so the job and the fallback can both capture it; at most one of
  // them runs.
  auto shared = std::make_shared<ShortcutHandler>(std::move(handler));
  return on_listener([this, shortcut, shared] { return add_entry(shortcut, *shared, true); },
                     [this, shortcut, shared] { return add_entry(shortcut, *shared, false); });
}

// Through the listener a grabbed entry is also ungrabbed; the fallback only erases it.
std::optional<std::string> GlobalShortcuts::unregister_shortcut(const Shortcut& shortcut) {
  return on_listener([this, shortcut] { return remove_entry(shortcut, true); },
                     [this, shortcut] { return remove_entry(shortcut, false); });
}

// Without a listener there is nothing to sync, and any error is dropped.
void GlobalShortcuts::sync() {
  on_listener(
      [this]() -> std::optional<std::string> {
        listener_->sync();
        return std::nullopt;
      },
      []() -> std::optional<std::string> { return std::nullopt; });
}

// Reads only the ids_ mirror, so handlers may call it.
bool GlobalShortcuts::is_registered(const Shortcut& shortcut) const {
  const std::string id = shortcut.to_string();
  std::lock_guard ids(ids_mutex_);
  return std::find(ids_.begin(), ids_.end(), id) != ids_.end();
}

}  // namespace rt
