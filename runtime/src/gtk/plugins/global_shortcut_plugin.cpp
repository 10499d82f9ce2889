// plugin:global-shortcut: system-wide shortcuts the page registers, in the same table as the program's own
// (the application state's rt::GlobalShortcuts), so a combination already taken is refused whoever took it.
// Presses and releases reach the registering window as "rt://global-shortcut" events. The page can unregister only
// what it registered itself.
#include <mutex>
#include <set>

#include "command_table.hpp"
#include "runtime/app.hpp"
#include "runtime/args.hpp"
#include "runtime/plugins.hpp"
#include "runtime/shortcut_x11.hpp"
#include "runtime/tasks.hpp"
#include "shortcut_request.hpp"

namespace rt::plugins {

namespace {

constexpr const char* kShortcutEvent = "rt://global-shortcut";

// Canonical ids of the page's shortcuts. Commands run on workers, so it has its own lock.
struct PageShortcuts {
  std::mutex mutex;
  std::set<std::string> ids;
};

using ShortcutList = std::vector<std::pair<std::string, Shortcut>>;

void register_all(const AppHandle& app, GlobalShortcuts& table, PageShortcuts& page, const ShortcutList& list,
                  const std::string& label, Responder& responder) {
  std::vector<Shortcut> added;
  for (const auto& [text, shortcut] : list) {
    AppHandle for_handler = app;
    // Runs on the listener thread with the table locked: only post the event.
    auto error =
        table.register_shortcut(shortcut, [for_handler, text = text, label](const Shortcut&, const ShortcutEvent& e) {
          for_handler.emit_to(label, kShortcutEvent, shortcut_event_payload(text, e));
        });
    if (error) {
      // All or nothing: a call that fails part-way leaves no shortcut of it behind.
      for (const auto& s : added) {
        (void)table.unregister_shortcut(s);
        std::lock_guard lock(page.mutex);
        page.ids.erase(s.to_string());
      }
      refuse(responder, *error);
      return;
    }
    added.push_back(shortcut);
    std::lock_guard lock(page.mutex);
    page.ids.insert(shortcut.to_string());
  }
  responder.resolve(nullptr);
}

void unregister_all(const AppHandle&, GlobalShortcuts& table, PageShortcuts& page, const ShortcutList& list,
                    const std::string&, Responder& responder) {
  {
    std::lock_guard lock(page.mutex);
    for (const auto& [text, shortcut] : list)
      if (page.ids.count(shortcut.to_string()) == 0) {
        refuse(responder, "shortcut \"" + shortcut.to_string() + "\" is not registered");
        return;
      }
  }
  for (const auto& [text, shortcut] : list) {
    auto error = table.unregister_shortcut(shortcut);
    std::lock_guard lock(page.mutex);
    page.ids.erase(shortcut.to_string());
    if (error) {
      refuse(responder, *error);
      return;
    }
  }
  responder.resolve(nullptr);
}

struct ShortcutCommand {
  std::string_view name;
  // Runs on a worker: the table waits for the listener thread's answer.
  void (*run)(const AppHandle& app, GlobalShortcuts& table, PageShortcuts& page, const ShortcutList& list,
              const std::string& label, Responder& responder);
};

const CommandTable<ShortcutCommand> kShortcutCommands{
    {"register", &register_all},
    {"unregister", &unregister_all},
};

class GlobalShortcutPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "global-shortcut"; }

  void setup(AppHandle& app) override {
    if (!app.try_state<GlobalShortcuts>()) app.manage(std::make_shared<GlobalShortcuts>(make_x11_shortcut_listener()));
  }

  bool handle(AppHandle& app, std::string_view command, Invocation& invocation, const AclScope*) override {
    const ShortcutCommand* entry = kShortcutCommands.find(command);
    if (entry == nullptr) return false;
    auto shortcuts = shortcuts_arg(invocation.args, std::string(command));
    if (!shortcuts) return refuse(invocation, shortcuts.error());
    auto table = app.try_state<GlobalShortcuts>();
    if (!table) return refuse(invocation, "the global shortcut table is not available");
    // The table waits for the listener thread's answer: never on the main thread.
    spawn([app, table, page = page_, run = entry->run, list = std::move(shortcuts.value()),
           label = invocation.window_label,
           responder = std::make_shared<Responder>(std::move(invocation.responder))]() mutable {
      run(app, *table, *page, list, label, *responder);
    });
    return true;
  }

 private:
  std::shared_ptr<PageShortcuts> page_ = std::make_shared<PageShortcuts>();
};

}  // namespace

std::unique_ptr<Plugin> global_shortcut() { return std::make_unique<GlobalShortcutPlugin>(); }

}  // namespace rt::plugins
