// A notification the page asks for, decoded and turned into the arguments of the desktop notification service's
// Notify call (org.freedesktop.Notifications). No toolkit needed, so the mapping is tested alone.
#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "runtime/result.hpp"

namespace rt::plugins {

struct NotificationRequest {
  std::optional<std::int64_t> id;  // the page's own id: showing the same id again replaces the shown one
  std::string title;
  std::string body;
  std::string icon;
  std::optional<std::string> sound;
  bool silent = false;
};

// {title, body?, largeBody?, icon?, id?, sound?, silent?, ...}; other keys of other platforms are accepted and unused.
Result<NotificationRequest> decode_notification(const nlohmann::json& options, std::string_view command);

// The (susssasa{sv}i) tuple of Notify, floating. `replaces` is the service's id of the notification to replace (0:
// none).
GVariant* notify_parameters(const NotificationRequest& request, const std::string& app_name, std::uint32_t replaces);

// The page ids in cancel {notifications: [id, ...]} or remove_active {notifications: [{id}, ...]}.
Result<std::vector<std::int64_t>> notification_ids(const nlohmann::json& args, std::string_view command);

}  // namespace rt::plugins
