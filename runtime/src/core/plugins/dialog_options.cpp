/*
 * Turns the page's JSON for message and file dialogs into checked option structs, failing with an
 * invalid_args message on the first bad field. Message options go through decode_buttons, which
 * fixes the button roles and their order and then settles each label. dismiss_button later picks
 * the answer for a dialog closed without a button. File options are read from a nested options
 * object or from the arguments themselves, and extension_pattern turns each filter extension into
 * a glob that ignores case.
 */
#include "dialog_options.hpp"

#include <cctype>

#include "runtime/args.hpp"

namespace rt::plugins {

namespace {

const char* default_label(ButtonRole role) {
  switch (role) {
    case ButtonRole::Ok: return "Ok";
    case ButtonRole::Cancel: return "Cancel";
    case ButtonRole::Yes: return "Yes";
    case ButtonRole::No: return "No";
  }
  // This line is reached only for a value outside the four listed roles.
  return "Ok";
}

// With no buttons key, or with null, the dialog has a single Ok button. The presets list cautious
// buttons first, so "YesNoCancel" gives Cancel, No, Yes.
Result<std::vector<DialogButton>> decode_buttons(const nlohmann::json& args, std::string_view command) {
  std::vector<ButtonRole> roles = {ButtonRole::Ok};
  std::vector<std::pair<ButtonRole, std::string>> custom;
  if (args.contains("buttons") && !args.at("buttons").is_null()) {
    const auto& b = args.at("buttons");
    if (b.is_string()) {
      const auto preset = b.get<std::string>();
      if (preset == "Ok")
        roles = {ButtonRole::Ok};
      else if (preset == "OkCancel")
        roles = {ButtonRole::Cancel, ButtonRole::Ok};
      else if (preset == "YesNo")
        roles = {ButtonRole::No, ButtonRole::Yes};
      else if (preset == "YesNoCancel")
        roles = {ButtonRole::Cancel, ButtonRole::No, ButtonRole::Yes};
      else
        return Error{invalid_args("buttons", command,
                                  "unknown variant `" + preset +
                                      "`, expected one of `Ok`, `OkCancel`, `YesNo`, "
                                      "`YesNoCancel`")};
    } else if (b.is_object()) {
      // The Ok default is dropped, so an object names exactly the buttons it gives. {} and an
      // object holding only nulls are refused below.
      roles.clear();
      // Shown cautious first, as GTK dialogs order them.
      const std::pair<const char*, ButtonRole> keys[] = {
          {"cancel", ButtonRole::Cancel}, {"no", ButtonRole::No}, {"yes", ButtonRole::Yes}, {"ok", ButtonRole::Ok}};
      for (const auto& [key, role] : keys) {
        if (!b.contains(key) || b.at(key).is_null()) continue;
        if (!b.at(key).is_string())
          return Error{invalid_args("buttons", command, std::string("the label of `") + key + "` is not a string")};
        roles.push_back(role);
        custom.emplace_back(role, b.at(key).get<std::string>());
      }
      if (roles.empty()) return Error{invalid_args("buttons", command, "no button given")};
    } else {
      return Error{invalid_args("buttons", command,
                                std::string("invalid type: ") + b.type_name() + ", expected a string or an object")};
    }
  }
  // The two label keys are read after the roles are fixed. They override both default and custom
  // labels, but only for a role already present, so okButtonLabel with the "YesNo" preset changes
  // nothing.
  Args a(args, command);
  auto ok_label = a.optional_string("okButtonLabel");
  auto cancel_label = a.optional_string("cancelButtonLabel");
  if (!ok_label) return Error{ok_label.error()};
  if (!cancel_label) return Error{cancel_label.error()};

  std::vector<DialogButton> out;
  for (ButtonRole role : roles) {
    std::string label = default_label(role);
    for (const auto& [r, text] : custom)
      if (r == role) label = text;
    // Example: buttons {"ok": "Go", "cancel": "Back"} with okButtonLabel "Save" gives Cancel
    // "Back", then Ok "Save".
    if (role == ButtonRole::Ok && ok_label.value()) label = *ok_label.value();
    if (role == ButtonRole::Cancel && cancel_label.value()) label = *cancel_label.value();
    out.push_back({role, label});
  }
  return out;
}

}  // namespace

Result<MessageOptions> decode_message_options(const nlohmann::json& args, std::string_view command) {
  Args a(args, command);
  MessageOptions options;
  auto message = a.string("message");
  if (!message) return Error{message.error()};
  options.message = message.value();
  auto title = a.optional_string("title");
  if (!title) return Error{title.error()};
  options.title = title.value();
  auto kind = a.optional_string("kind");
  if (!kind) return Error{kind.error()};
  // A missing kind keeps the Info default. The match is exact and case-sensitive, so "Info" is
  // refused.
  if (kind.value()) {
    const std::string& k = *kind.value();
    if (k == "info")
      options.kind = MessageKind::Info;
    else if (k == "warning")
      options.kind = MessageKind::Warning;
    else if (k == "error")
      options.kind = MessageKind::Error;
    else
      return Error{
          invalid_args("kind", command, "unknown variant `" + k + "`, expected one of `info`, `warning`, `error`")};
  }
  auto buttons = decode_buttons(args, command);
  if (!buttons) return Error{buttons.error()};
  options.buttons = std::move(buttons.value());
  return options;
}

// Roles are searched in order of caution, not in button order: "YesNo" answers No and "Ok" answers
// Ok. The final front() needs a non-empty button list, and decode_buttons always returns at least
// one button.
const DialogButton& dismiss_button(const MessageOptions& options) {
  for (ButtonRole role : {ButtonRole::Cancel, ButtonRole::No, ButtonRole::Ok, ButtonRole::Yes})
    for (const auto& b : options.buttons)
      if (b.role == role) return b;
  return options.buttons.front();
}

Result<FileDialogOptions> decode_file_options(const nlohmann::json& args, std::string_view command) {
  // A missing or null options key falls back to the arguments themselves. A present options that
  // is not an object is refused on the next line, before o is read.
  const nlohmann::json& o = args.contains("options") && args.at("options").is_object() ? args.at("options") : args;
  if (args.contains("options") && !args.at("options").is_null() && !args.at("options").is_object())
    return Error{invalid_args("options", command,
                              std::string("invalid type: ") + args.at("options").type_name() + ", expected an object")};
  Args a(o, command);
  FileDialogOptions options;
  auto title = a.optional_string("title");
  if (!title) return Error{title.error()};
  options.title = title.value();
  auto path = a.optional_string("defaultPath");
  if (!path) return Error{path.error()};
  options.default_path = path.value();
  // A flag that is absent or null keeps its default, so can_create_directories stays true unless
  // the page sends false.
  for (auto [key, field] : {std::pair<const char*, bool*>{"multiple", &options.multiple},
                            {"directory", &options.directory},
                            {"canCreateDirectories", &options.can_create_directories}}) {
    auto v = a.optional_bool(key);
    if (!v) return Error{v.error()};
    if (v.value()) *field = *v.value();
  }
  if (o.contains("filters") && !o.at("filters").is_null()) {
    const auto& filters = o.at("filters");
    if (!filters.is_array()) return Error{invalid_args("filters", command, "expected a sequence of filters")};
    for (const auto& f : filters) {
      if (!f.is_object()) return Error{invalid_args("filters", command, "expected a filter object {name, extensions}")};
      Args fa(f, command);
      auto name = fa.string("name");
      auto exts = fa.strings("extensions");
      // The message from the filter's own Args is wrapped a second time, so the text names filters
      // twice.
      if (!name) return Error{invalid_args("filters", command, name.error())};
      if (!exts) return Error{invalid_args("filters", command, exts.error())};
      FileFilter filter{name.value(), {}};
      for (auto ext : exts.value()) {
        // One leading dot is stripped, so ".png" becomes "png". "." ends up empty and "a/b" holds
        // a slash, and both are refused. "*" passes through unchanged.
        if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
        if (ext.empty() || ext.find('/') != std::string::npos)
          return Error{invalid_args("filters", command, "invalid extension \"" + ext + "\"")};
        filter.extensions.push_back(ext);
      }
      options.filters.push_back(std::move(filter));
    }
  }
  return options;
}

// Letters become a bracket pair of both cases, and the glob characters [ ] * ? are bracketed so
// they match literally. For example, "tar.gz" gives "*.[tT][aA][rR].[gG][zZ]" and "a?" gives
// "*.[aA][?]". Only the whole string "*" is kept as a wildcard.
std::string extension_pattern(const std::string& extension) {
  if (extension == "*") return "*";
  std::string out = "*.";
  // Reading each byte as unsigned char keeps bytes above 127 valid input for isalpha, tolower and
  // toupper.
  for (unsigned char c : extension) {
    if (std::isalpha(c)) {
      out += '[';
      out += static_cast<char>(std::tolower(c));
      out += static_cast<char>(std::toupper(c));
      out += ']';
    } else if (c == '[' || c == ']' || c == '*' || c == '?') {
      out += '[';
      out += static_cast<char>(c);
      out += ']';
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace rt::plugins
