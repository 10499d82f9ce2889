/*
 * Turns a register or unregister call's arguments into parsed shortcuts paired with the text the
 * page wrote, and builds the payload sent when one fires; the text is kept so the payload names
 * the shortcut as registered.
 */
#include "shortcut_request.hpp"

#include "runtime/args.hpp"

namespace rt::plugins {

Result<std::vector<std::pair<std::string, Shortcut>>> shortcuts_arg(const nlohmann::json& args,
                                                                    std::string_view command) {
  Args a(args, command);
  std::vector<std::string> texts;
  // A non-null shortcuts list takes precedence; shortcut is read only when the list is absent or
  // null.
  if (args.is_object() && args.contains("shortcuts") && !args.at("shortcuts").is_null()) {
    auto list = a.strings("shortcuts");
    if (!list) return Error{list.error()};
    texts = std::move(list.value());
  } else {
    // One shortcut may come alone as `shortcut`; a wrong type there says so, an absent one names the list.
    auto one = a.string("shortcut");
    if (!one && args.is_object() && args.contains("shortcut") && !args.at("shortcut").is_null())
      return Error{one.error()};
    if (!one) return Error{missing_key("shortcuts", command)};
    texts.push_back(one.value());
  }
  if (texts.empty()) return Error{invalid_args("shortcuts", command, "no shortcut given")};
  std::vector<std::pair<std::string, Shortcut>> out;
  for (const auto& text : texts) {
    auto parsed = Shortcut::parse(text);
    if (!parsed) return Error{invalid_args("shortcuts", command, parsed.error())};
    // Duplicates are compared after parsing, so two spellings of one shortcut clash, and the error
    // names the earlier text.
    for (const auto& [seen, shortcut] : out)
      if (shortcut == parsed.value())
        return Error{invalid_args("shortcuts", command, "\"" + text + "\" is the same shortcut as \"" + seen + "\"")};
    out.emplace_back(text, parsed.value());
  }
  return out;
}

nlohmann::json shortcut_event_payload(const std::string& text, const ShortcutEvent& event) {
  return nlohmann::json{
      {"shortcut", text}, {"id", event.id}, {"state", event.state == ShortcutState::Pressed ? "Pressed" : "Released"}};
}

}  // namespace rt::plugins
