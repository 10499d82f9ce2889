// POSIX path operations of plugin:path, as pure functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/result.hpp"

namespace rt::plugins::path_ops {

// Lexical: collapses "//", "." and ".." ("/.." stays "/"; leading ".." of a relative path stay); "" -> ".".
std::string normalize(std::string_view path);
// Appends each part in turn (an absolute part starts over), then normalises.
std::string join(const std::vector<std::string>& parts);
// join() starting from `cwd`.
std::string resolve(std::string_view cwd, const std::vector<std::string>& parts);
Result<std::string> basename(std::string_view path, std::optional<std::string_view> ext);
Result<std::string> dirname(std::string_view path);
Result<std::string> extname(std::string_view path);
bool is_absolute(std::string_view path);

// The base folders of resolve_directory, by their number in the page's enumeration (1 = Audio ... 23 = Template).
// nullopt for an unknown number or a folder this system does not have.
struct FolderContext {
  std::string identifier;  // names the app folders
  std::string exe_dir;     // folder of the running program (resources live there)
};
std::optional<std::string> base_directory(unsigned number, const FolderContext& context);

}  // namespace rt::plugins::path_ops
