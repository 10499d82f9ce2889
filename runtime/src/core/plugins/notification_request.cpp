/*
 * Decodes the page's notification options into a NotificationRequest, turns one into the argument
 * tuple of the desktop Notify call, and pulls the page's ids out of cancel or remove calls.
 * decode_notification's result feeds notify_parameters, while notification_ids stands apart; no
 * state is shared between them.
 */
#include "notification_request.hpp"

#include "runtime/args.hpp"

namespace rt::plugins {

Result<NotificationRequest> decode_notification(const nlohmann::json& options, std::string_view command) {
  if (!options.is_object())
    return Error{
        invalid_args("options", command, std::string("invalid type: ") + options.type_name() + ", expected an object")};
  Args a(options, command);
  NotificationRequest request;
  auto title = a.string("title");
  if (!title) return Error{title.error()};
  request.title = title.value();
  auto body = a.optional_string("body");
  auto large = a.optional_string("largeBody");
  auto icon = a.optional_string("icon");
  auto sound = a.optional_string("sound");
  // All four optional strings are read before any is checked, so the first failure in the order
  // body, largeBody, icon, sound is the one reported.
  for (const auto* r : {&body, &large, &icon, &sound})
    if (!*r) return Error{r->error()};
  // largeBody wins over body: {body: "a", largeBody: "b"} gives "b", and neither gives "".
  request.body = large.value().value_or(body.value().value_or(""));
  request.icon = icon.value().value_or("");
  request.sound = sound.value();
  // A null silent counts as absent and keeps the default false.
  if (options.contains("silent") && !options.at("silent").is_null()) {
    if (!options.at("silent").is_boolean()) return Error{invalid_args("silent", command, "expected a boolean")};
    request.silent = options.at("silent").get<bool>();
  }
  if (options.contains("id") && !options.at("id").is_null()) {
    if (!options.at("id").is_number_integer()) return Error{invalid_args("id", command, "expected an integer")};
    request.id = options.at("id").get<std::int64_t>();
  }
  return request;
}

GVariant* notify_parameters(const NotificationRequest& request, const std::string& app_name, std::uint32_t replaces) {
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  // A sound name is sent only when not silent, and silent adds suppress-sound instead, so the two
  // hints never appear together.
  if (request.sound && !request.silent)
    g_variant_builder_add(&hints, "{sv}", "sound-name", g_variant_new_string(request.sound->c_str()));
  if (request.silent) g_variant_builder_add(&hints, "{sv}", "suppress-sound", g_variant_new_boolean(TRUE));
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  // The action list stays empty, and the last -1 asks the service for its default expiry.
  return g_variant_new("(susssasa{sv}i)", app_name.c_str(), replaces, request.icon.c_str(), request.title.c_str(),
                       request.body.c_str(), &actions, &hints, -1);
}

Result<std::vector<std::int64_t>> notification_ids(const nlohmann::json& args, std::string_view command) {
  if (!args.contains("notifications") || args.at("notifications").is_null())
    return Error{missing_key("notifications", command)};
  const auto& list = args.at("notifications");
  if (!list.is_array()) return Error{invalid_args("notifications", command, "expected a sequence")};
  std::vector<std::int64_t> ids;
  for (const auto& v : list) {
    // Each entry may be a bare integer or an object with an id: [3, {"id": 4}] gives [3, 4], while
    // an object without an id fails as not an integer.
    const nlohmann::json& id = v.is_object() && v.contains("id") ? v.at("id") : v;
    if (!id.is_number_integer())
      return Error{invalid_args("notifications", command, "expected notification ids, got " + v.dump())};
    ids.push_back(id.get<std::int64_t>());
  }
  return ids;
}

}  // namespace rt::plugins
