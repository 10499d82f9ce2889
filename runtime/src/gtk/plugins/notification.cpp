// plugin:notification: desktop notifications through the session bus's notification service (Notify and
// CloseNotification of org.freedesktop.Notifications).
//
// One convention for what Linux has no counterpart of: permission is always granted (is_permission_granted answers
// true; request_permission, permission_state and check_permissions answer "granted"); queries of facilities the
// service lacks (channels, scheduled or pending notifications, the list of active ones) answer an empty list; and
// commands that would change such a facility (create_channel, delete_channel, register_action_types,
// register_listener) check their arguments and answer null without effect. cancel and remove_active close the
// notifications this process showed under the given ids; unknown ids are skipped. A notification the service does
// not take is an error, never a silent success.
#include <map>
#include <memory>

#include "command_table.hpp"
#include "notification_request.hpp"
#include "runtime/app.hpp"
#include "runtime/args.hpp"
#include "runtime/plugins.hpp"

namespace rt::plugins {

namespace {

constexpr const char* kBusName = "org.freedesktop.Notifications";
constexpr const char* kObjectPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
constexpr int kCallTimeoutMs = 5000;

// The service's ids of the notifications shown for page ids. Main thread only.
using ShownIds = std::map<std::int64_t, std::uint32_t>;

struct NotifyCall {
  std::vector<NotificationRequest> queue;  // sent one after the other; the first failure ends the call
  std::string app_name;
  std::shared_ptr<ShownIds> shown;
  Responder responder;
};

void send_next(std::unique_ptr<NotifyCall> call);

void on_notified(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<NotifyCall> call(static_cast<NotifyCall*>(data));
  g_autoptr(GError) error = nullptr;
  g_autoptr(GVariant) reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (reply == nullptr) {
    refuse(call->responder, std::string("failed to show the notification: ") + error->message);
    return;
  }
  guint32 server_id = 0;
  g_variant_get(reply, "(u)", &server_id);
  if (call->queue.front().id) (*call->shown)[*call->queue.front().id] = server_id;
  call->queue.erase(call->queue.begin());
  send_next(std::move(call));
}

void send_next(std::unique_ptr<NotifyCall> call) {
  if (call->queue.empty()) {
    call->responder.resolve(nullptr);
    return;
  }
  g_autoptr(GError) error = nullptr;
  g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    refuse(call->responder, std::string("failed to show the notification: ") + error->message);
    return;
  }
  const NotificationRequest& next = call->queue.front();
  std::uint32_t replaces = 0;
  if (next.id) {
    auto it = call->shown->find(*next.id);
    if (it != call->shown->end()) replaces = it->second;
  }
  GVariant* params = notify_parameters(next, call->app_name, replaces);
  g_dbus_connection_call(bus, kBusName, kObjectPath, kInterface, "Notify", params, G_VARIANT_TYPE("(u)"),
                         G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, on_notified, call.release());
}

void close_notifications(const std::vector<std::uint32_t>& server_ids) {
  if (server_ids.empty()) return;
  g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus == nullptr) return;
  for (std::uint32_t id : server_ids)
    g_dbus_connection_call(bus, kBusName, kObjectPath, kInterface, "CloseNotification", g_variant_new("(u)", id),
                           nullptr, G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr, nullptr);
}

class NotificationPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "notification"; }

  bool handle(AppHandle& app, std::string_view command, Invocation& invocation, const AclScope*) override;

  // The commands, run from the table below.
  // notify, show, batch.
  bool notify(AppHandle& app, const std::string& cmd, Invocation& invocation, const char*) {
    const auto& args = invocation.args;
    std::vector<NotificationRequest> queue;
    if (cmd == "batch") {
      if (!args.contains("notifications") || args.at("notifications").is_null())
        return refuse(invocation, missing_key("notifications", cmd));
      if (!args.at("notifications").is_array())
        return refuse(invocation, invalid_args("notifications", cmd, "expected a sequence"));
      for (const auto& options : args.at("notifications")) {
        auto request = decode_notification(options, cmd);
        if (!request) return refuse(invocation, request.error());
        queue.push_back(std::move(request.value()));
      }
    } else {
      if (!args.contains("options") || args.at("options").is_null())
        return refuse(invocation, missing_key("options", cmd));
      auto request = decode_notification(args.at("options"), cmd);
      if (!request) return refuse(invocation, request.error());
      queue.push_back(std::move(request.value()));
    }
    auto call = std::make_unique<NotifyCall>(
        NotifyCall{std::move(queue), app.config().product_name, shown_, std::move(invocation.responder)});
    send_next(std::move(call));
    return true;
  }

  // cancel, remove_active.
  bool cancel(AppHandle&, const std::string& cmd, Invocation& invocation, const char*) {
    auto ids = notification_ids(invocation.args, cmd);
    if (!ids) return refuse(invocation, ids.error());
    std::vector<std::uint32_t> server_ids;
    for (auto id : ids.value()) {
      auto it = shown_->find(id);
      if (it == shown_->end()) continue;
      server_ids.push_back(it->second);
      shown_->erase(it);
    }
    close_notifications(server_ids);
    invocation.responder.resolve(nullptr);
    return true;
  }

  bool granted(AppHandle&, const std::string&, Invocation& invocation, const char*) {
    invocation.responder.resolve(true);
    return true;
  }

  bool permission_state(AppHandle&, const std::string&, Invocation& invocation, const char*) {
    invocation.responder.resolve("granted");
    return true;
  }

  bool empty_list(AppHandle&, const std::string&, Invocation& invocation, const char*) {
    invocation.responder.resolve(ordered_json::array());
    return true;
  }

  // Channel and action settings: no effect on this desktop, but the required key is checked.
  bool accept(AppHandle&, const std::string& cmd, Invocation& invocation, const char* key) {
    const auto& args = invocation.args;
    // create_channel carries its fields at the top level or under `channel`; the others at the top level.
    const bool present = (args.contains(key) && !args.at(key).is_null()) ||
                         (cmd == "create_channel" && args.contains("channel") && args.at("channel").is_object());
    if (!present) return refuse(invocation, missing_key(key, cmd));
    invocation.responder.resolve(nullptr);
    return true;
  }

 private:
  std::shared_ptr<ShownIds> shown_ = std::make_shared<ShownIds>();
};

struct NotificationCommand {
  std::string_view name;
  bool (NotificationPlugin::*run)(AppHandle& app, const std::string& cmd, Invocation& invocation, const char* key);
  const char* key;  // the argument a settings-only command must carry
};

const CommandTable<NotificationCommand> kNotificationCommands{
    {"notify", &NotificationPlugin::notify, nullptr},
    {"show", &NotificationPlugin::notify, nullptr},
    {"batch", &NotificationPlugin::notify, nullptr},
    {"cancel", &NotificationPlugin::cancel, nullptr},
    {"remove_active", &NotificationPlugin::cancel, nullptr},
    {"is_permission_granted", &NotificationPlugin::granted, nullptr},
    {"request_permission", &NotificationPlugin::permission_state, nullptr},
    {"permission_state", &NotificationPlugin::permission_state, nullptr},
    {"check_permissions", &NotificationPlugin::permission_state, nullptr},
    {"get_pending", &NotificationPlugin::empty_list, nullptr},
    {"get_active", &NotificationPlugin::empty_list, nullptr},
    {"list_channels", &NotificationPlugin::empty_list, nullptr},
    {"create_channel", &NotificationPlugin::accept, "id"},
    {"delete_channel", &NotificationPlugin::accept, "id"},
    {"register_action_types", &NotificationPlugin::accept, "types"},
    {"register_listener", &NotificationPlugin::accept, "event"},
};

bool NotificationPlugin::handle(AppHandle& app, std::string_view command, Invocation& invocation, const AclScope*) {
  const NotificationCommand* entry = kNotificationCommands.find(command);
  if (entry == nullptr) return false;
  return (this->*entry->run)(app, std::string(command), invocation, entry->key);
}

}  // namespace

std::unique_ptr<Plugin> notification() { return std::make_unique<NotificationPlugin>(); }

}  // namespace rt::plugins
