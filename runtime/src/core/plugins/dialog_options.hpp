// What the page asks of a dialog, decoded and checked before any window is made.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "runtime/result.hpp"

namespace rt::plugins {

enum class MessageKind { Info, Warning, Error };
enum class ButtonRole { Ok, Cancel, Yes, No };

struct DialogButton {
  ButtonRole role;
  std::string label;
};

struct MessageOptions {
  std::string message;
  std::optional<std::string> title;
  MessageKind kind = MessageKind::Info;
  std::vector<DialogButton> buttons;  // in the order shown; never empty
};

// {message, title?, kind?: "info"|"warning"|"error", buttons?: "Ok"|"OkCancel"|"YesNo"|"YesNoCancel"
//  | {ok?, cancel?, yes?, no?} (custom labels), okButtonLabel?, cancelButtonLabel?}
Result<MessageOptions> decode_message_options(const nlohmann::json& args, std::string_view command);

// The answer when the dialog is dismissed without a button (Escape, the window's close button): the most cautious
// button it shows (cancel, else no, else ok).
const DialogButton& dismiss_button(const MessageOptions& options);

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot; "*" for any
};

struct FileDialogOptions {
  std::optional<std::string> title;
  std::optional<std::string> default_path;
  std::vector<FileFilter> filters;
  bool multiple = false;
  bool directory = false;
  bool can_create_directories = true;
};

// The options object of open and save: args.options when present, else the arguments themselves.
Result<FileDialogOptions> decode_file_options(const nlohmann::json& args, std::string_view command);

// A glob pattern that matches the extension whatever its case ("png" -> "*.[pP][nN][gG]"); "*" matches all.
std::string extension_pattern(const std::string& extension);

}  // namespace rt::plugins
