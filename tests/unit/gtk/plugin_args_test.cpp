// Every plugin command's argument reading, without a display: a value of the wrong type is refused with a text that
// names the key and the command (never the work done anyway), and a missing required key is named as missing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core.hpp"
#include "core_plugins.hpp"
#include "runtime/app.hpp"
#include "runtime/plugins.hpp"
#include "support/recording_sink.hpp"

namespace {

using nlohmann::json;

using Recorder = testsupport::RecordingSink;

// WrongType requires the refusal text not to contain "missing required key"; Missing requires that
// it does.
enum class Fault { WrongType, Missing };

// One call of one command with bad arguments; the row passes only if the refusal names key.
struct Case {
  const char* plugin;
  const char* command;
  json args;
  const char* key;  // the key the refusal names
  Fault fault;
};

// Builds a fresh plugin for a row's plugin name; an unknown name gives null, which the test
// asserts against, so a misspelt row fails instead of being skipped.
std::unique_ptr<rt::Plugin> make(std::string_view plugin) {
  namespace p = rt::plugins;
  if (plugin == "dialog") return p::dialog();
  if (plugin == "fs") return p::fs();
  if (plugin == "http") return p::http();
  if (plugin == "notification") return p::notification();
  if (plugin == "shell") return p::shell();
  if (plugin == "global-shortcut") return p::global_shortcut();
  if (plugin == "app") return p::app();
  if (plugin == "event") return p::event();
  if (plugin == "window") return p::window();
  if (plugin == "webview") return p::webview();
  if (plugin == "path") return p::path();
  if (plugin == "image") return p::image();
  if (plugin == "menu") return p::menu();
  if (plugin == "tray") return p::tray();
  if (plugin == "resources") return p::resources();
  return nullptr;
}

// A fault in every argument each command reads before it does anything; a Window or a web view commands work on
// is found by `label` first, so theirs is the label's.
std::vector<Case> cases() {
  // Single-letter aliases keep each table row on one line.
  const auto W = Fault::WrongType;
  const auto M = Fault::Missing;
  // A fault inside a nested object names the inner key, not its parent: dialog|open with options
  // {title: 5} must name `title`, not `options`. A string where an object belongs ("tray" as tray
  // options) counts as a wrong type, and so do -1 for event handler and "x" for directory, while 1
  // for directory is accepted in the following path row.
  std::vector<Case> out = {
      {"dialog", "message", {{"message", 5}}, "message", W},
      {"dialog", "message", json::object(), "message", M},
      {"dialog", "message", {{"message", "m"}, {"title", 5}}, "title", W},
      {"dialog", "message", {{"message", "m"}, {"kind", 5}}, "kind", W},
      {"dialog", "open", {{"options", 5}}, "options", W},
      {"dialog", "save", {{"options", "x"}}, "options", W},
      {"dialog", "open", {{"options", {{"title", 5}}}}, "title", W},
      {"dialog", "open", {{"options", {{"filters", 5}}}}, "filters", W},
      {"http", "fetch", {{"clientConfig", 5}}, "clientConfig", W},
      {"http", "fetch", json::object(), "clientConfig", M},
      {"http", "fetch", {{"clientConfig", {{"url", 5}}}}, "url", W},
      {"notification", "notify", {{"options", 5}}, "options", W},
      {"notification", "show", json::object(), "options", M},
      {"notification", "notify", {{"options", {{"title", 5}}}}, "title", W},
      {"notification", "notify", {{"options", {{"title", "t"}, {"silent", "x"}}}}, "silent", W},
      {"notification", "batch", {{"notifications", 5}}, "notifications", W},
      {"notification", "batch", json::object(), "notifications", M},
      {"notification", "cancel", {{"notifications", 5}}, "notifications", W},
      {"notification", "remove_active", json::object(), "notifications", M},
      {"notification", "create_channel", json::object(), "id", M},
      {"notification", "register_action_types", json::object(), "types", M},
      {"shell", "open", {{"path", 5}}, "path", W},
      {"shell", "open", json::object(), "path", M},
      {"shell", "open", {{"path", "https://example.com/"}, {"with", 5}}, "with", W},
      {"global-shortcut", "register", {{"shortcuts", 5}}, "shortcuts", W},
      {"global-shortcut", "register", {{"shortcut", 5}}, "shortcut", W},
      {"global-shortcut", "unregister", {{"shortcuts", {5}}}, "shortcuts", W},
      {"global-shortcut", "register", json::object(), "shortcuts", M},
      {"app", "register_listener", {{"event", 5}, {"handler", 1}}, "event", W},
      {"app", "register_listener", {{"event", "e"}, {"handler", "x"}}, "handler", W},
      {"app", "register_listener", {{"handler", 1}}, "event", M},
      {"app", "remove_listener", {{"event", "e"}, {"channelId", "x"}}, "channelId", W},
      {"app", "remove_listener", {{"event", "e"}}, "channelId", M},
      {"event", "listen", {{"event", 5}, {"handler", 1}}, "event", W},
      {"event", "listen", {{"handler", 1}}, "event", M},
      {"event", "listen", {{"event", "e"}, {"handler", -1}}, "handler", W},
      {"event", "listen", {{"event", "e"}, {"target", 5}, {"handler", 1}}, "target", W},
      {"event", "unlisten", {{"event", "e"}, {"eventId", "x"}}, "eventId", W},
      {"event", "unlisten", {{"event", "e"}}, "eventId", M},
      {"event", "emit_to", {{"event", "e"}, {"target", 5}}, "target", W},
      {"path", "join", {{"paths", "a"}}, "paths", W},
      {"path", "resolve", {{"paths", {"a", 5}}}, "paths", W},
      {"path", "join", json::object(), "paths", M},
      {"path", "resolve_directory", {{"directory", "x"}}, "directory", W},
      {"path", "resolve_directory", json::object(), "directory", M},
      {"path", "resolve_directory", {{"directory", 1}, {"path", 5}}, "path", W},
      {"path", "basename", {{"path", "a"}, {"ext", 5}}, "ext", W},
      {"image", "new", {{"rgba", 5}, {"width", 1}, {"height", 1}}, "rgba", W},
      {"image", "new", {{"rgba", {1, 2, 3, 4}}, {"width", "x"}, {"height", 1}}, "width", W},
      {"image", "new", {{"rgba", {1, 2, 3, 4}}, {"width", 1}}, "height", M},
      {"image", "new", json::object(), "rgba", M},
      {"image", "from_bytes", {{"bytes", "x"}}, "bytes", W},
      {"image", "from_bytes", json::object(), "bytes", M},
      {"image", "from_path", {{"path", 5}}, "path", W},
      {"menu", "new", {{"kind", 5}}, "kind", W},
      {"menu", "new", json::object(), "kind", M},
      {"menu", "new", {{"kind", "Menu"}, {"options", 5}}, "options", W},
      {"tray", "new", {{"options", 5}}, "options", W},
      {"tray", "new", {{"options", "tray"}}, "options", W},
      {"tray", "new", {{"options", {{"id", 5}}}}, "id", W},
      {"tray", "new", {{"options", {{"title", 5}}}}, "title", W},
      {"tray", "new", {{"options", {{"tooltip", 5}}}}, "tooltip", W},
      {"tray", "new", {{"options", {{"tempDirPath", 5}}}}, "tempDirPath", W},
      {"tray", "new", {{"options", {{"menuOnLeftClick", "x"}}}}, "menuOnLeftClick", W},
      {"tray", "get_by_id", {{"id", 5}}, "id", W},
      {"tray", "remove_by_id", json::object(), "id", M},
  };
  // Commands on a path, or on a resource of their own.
  for (const char* command :
       {"copy_file", "create", "exists", "lstat", "mkdir", "open", "read_dir", "read_file", "read_text_file",
        "read_text_file_lines", "remove", "rename", "size", "stat", "truncate", "write_file", "write_text_file"}) {
    // The first key each fs path command reads: copy_file reads fromPath, rename reads oldPath,
    // and every other command reads path.
    const char* key = std::string_view(command) == "copy_file" ? "fromPath"
                      : std::string_view(command) == "rename"  ? "oldPath"
                                                               : "path";
    // Two rows per command: a number where the key's value belongs, and an empty object for the
    // missing case.
    out.push_back({"fs", command, {{key, 5}}, key, W});
    out.push_back({"fs", command, json::object(), key, M});
  }
  // A single string for paths is refused as a wrong type.
  out.push_back({"fs", "watch", {{"paths", "/tmp"}}, "paths", W});
  out.push_back({"fs", "watch", json::object(), "paths", M});
  // Commands on an open resource take rid; the string "x" stands for the wrong type there.
  for (const char* command : {"fstat", "ftruncate", "read", "read_text_file_lines_next", "seek", "unwatch", "write"}) {
    out.push_back({"fs", command, {{"rid", "x"}}, "rid", W});
    out.push_back({"fs", command, json::object(), "rid", M});
  }
  // A rid of -1 is refused as a wrong type, so these rids must be non-negative numbers.
  for (const char* command : {"fetch_send", "fetch_read_body", "fetch_cancel", "fetch_cancel_body"}) {
    out.push_back({"http", command, {{"rid", -1}}, "rid", W});
    out.push_back({"http", command, json::object(), "rid", M});
  }
  for (const char* command : {"basename", "dirname", "extname", "is_absolute", "normalize"}) {
    out.push_back({"path", command, {{"path", 5}}, "path", W});
    out.push_back({"path", command, json::object(), "path", M});
  }
  for (const char* command : {"rgba", "size"}) {
    out.push_back({"image", command, {{"rid", "x"}}, "rid", W});
    out.push_back({"image", command, json::object(), "rid", M});
  }
  // Three rows per menu command: a bad rid with a valid kind, a bad kind with rid 1, and no rid
  // with kind present, so each fault is the only one in its row.
  for (const char* command : {"append", "prepend", "insert", "remove", "remove_at", "items", "get", "popup",
                              "set_as_app_menu", "set_as_window_menu", "text", "set_text", "is_enabled", "set_enabled",
                              "set_accelerator", "is_checked", "set_checked", "set_icon"}) {
    out.push_back({"menu", command, {{"rid", "x"}, {"kind", "Menu"}}, "rid", W});
    // rid 1 has the valid type, so only kind is at fault in this row.
    out.push_back({"menu", command, {{"rid", 1}, {"kind", 5}}, "kind", W});
    out.push_back({"menu", command, {{"kind", "Menu"}}, "rid", M});
  }
  for (const char* command :
       {"set_icon", "set_icon_with_as_template", "set_menu", "set_title", "set_tooltip", "set_visible",
        "set_temp_dir_path", "set_icon_as_template", "set_show_menu_on_left_click"}) {
    out.push_back({"tray", command, {{"rid", "x"}}, "rid", W});
    out.push_back({"tray", command, json::object(), "rid", M});
  }
  // Window commands get only a wrong-typed label row; none of them has a Missing row.
  for (const char* command : {"title",
                              "inner_size",
                              "outer_size",
                              "inner_position",
                              "outer_position",
                              "scale_factor",
                              "is_fullscreen",
                              "is_minimized",
                              "is_maximized",
                              "is_focused",
                              "is_decorated",
                              "is_resizable",
                              "is_maximizable",
                              "is_minimizable",
                              "is_closable",
                              "is_visible",
                              "is_enabled",
                              "is_always_on_top",
                              "theme",
                              "current_monitor",
                              "primary_monitor",
                              "available_monitors",
                              "cursor_position",
                              "set_title",
                              "internal_toggle_maximize",
                              "monitor_from_point"})
    out.push_back({"window", command, {{"label", 5}}, "label", W});
  // The same label check for the web view commands.
  for (const char* command : {"webview_position", "webview_size", "internal_toggle_devtools"})
    out.push_back({"webview", command, {{"label", 5}}, "label", W});
  out.push_back({"resources", "close", {{"rid", "x"}}, "rid", W});
  out.push_back({"resources", "close", json::object(), "rid", M});
  return out;
}

// One Core and AppHandle serve every row; each row gets its own plugin and its own sink, so counts
// never carry over.
TEST(PluginArgs, AWrongTypeOrAMissingKeyIsRefusedWithItsName) {
  auto core = std::make_shared<rt::detail::Core>();
  rt::AppHandle app(core);
  for (const Case& c : cases()) {
    // For example "fs|stat {"path":5}", shown in any failure message of this row.
    const std::string what = std::string(c.plugin) + "|" + c.command + " " + c.args.dump();
    SCOPED_TRACE(what);
    auto plugin = make(c.plugin);
    ASSERT_NE(plugin, nullptr);
    auto sink = std::make_shared<Recorder>();
    rt::Invocation inv;
    // The invocation carries the full "plugin:<name>|<command>" string, while handle() is given
    // only the bare command name.
    inv.command = std::string("plugin:") + c.plugin + "|" + c.command;
    inv.args = c.args;
    // Labels and origin are filled in, so a refusal can come only from the arguments.
    inv.window_label = "main";
    inv.webview_label = "main";
    inv.origin = "varnu://localhost";
    // The responder reports to the sink, which records how many replies came, whether the last one
    // resolved, and its text.
    inv.responder = rt::Responder(sink);
    // A true return only means the plugin took the command; the reply itself is checked through
    // the sink.
    ASSERT_TRUE(plugin->handle(app, c.command, inv, nullptr)) << "a known command";
    // Refused at once, on this thread: nothing was started for a call whose arguments are wrong.
    ASSERT_EQ(sink->replies, 1);
    EXPECT_FALSE(sink->resolved) << sink->text;
    // For example "invalid args `path` for command `stat`: ", which must open the text; rfind with
    // position 0 can only match at the start, so a result of 0 means the text starts with it.
    const std::string named = std::string("invalid args `") + c.key + "` for command `" + c.command + "`: ";
    EXPECT_EQ(sink->text.rfind(named, 0), 0u) << sink->text;
    // Checked both ways: a Missing row must say "missing required key", and a WrongType row must
    // not.
    const bool says_missing = sink->text.find("missing required key") != std::string::npos;
    EXPECT_EQ(says_missing, c.fault == Fault::Missing) << sink->text;
  }
}

}  // namespace
