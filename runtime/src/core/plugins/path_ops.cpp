/*
 * Lexical POSIX path handling for plugin:path: split breaks a path into its non-empty components,
 * normalize rebuilds them, join and resolve build on normalize, and basename, dirname and extname
 * read the last component. Nothing checks the file system for the path itself; base_directory maps
 * the page's folder numbers onto GLib's user folders and XDG variables, giving nullopt where a
 * folder is unknown.
 */
#include "path_ops.hpp"

#include <glib.h>

namespace rt::plugins::path_ops {

namespace {

std::vector<std::string_view> split(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t i = 0;
  while (i < path.size()) {
    size_t end = path.find('/', i);
    if (end == std::string_view::npos) end = path.size();
    // Empty pieces from repeated or trailing slashes are skipped, so "a//b/" gives ["a", "b"] and
    // "/" gives none.
    if (end > i) parts.push_back(path.substr(i, end - i));
    i = end + 1;
  }
  return parts;
}

// The last component, ignoring trailing slashes; "" when there is none ("/", "").
std::string_view last_component(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  if (path == "/" || path.empty()) return {};
  auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::optional<std::string> special(GUserDirectory which) {
  const char* dir = g_get_user_special_dir(which);
  if (!dir || !*dir) return std::nullopt;
  return std::string(dir);
}

}  // namespace

std::string normalize(std::string_view path) {
  const bool absolute = is_absolute(path);
  std::vector<std::string_view> out;
  for (auto part : split(path)) {
    if (part == ".") continue;
    // ".." removes a real component; with nothing to remove it is dropped in an absolute path
    // ("/.." -> "/") and kept in a relative one, as it is after another kept "..": "../a/../.."
    // traces to [".."], [".., a"], [".."], ["..", ".."], giving "../..".
    if (part == "..") {
      if (!out.empty() && out.back() != "..")
        out.pop_back();
      else if (!absolute)
        out.push_back(part);
      continue;
    }
    out.push_back(part);
  }
  std::string text = absolute ? "/" : "";
  for (size_t i = 0; i < out.size(); ++i) {
    if (i) text += '/';
    text += out[i];
  }
  // An empty relative result, as from "a/..", becomes ".".
  return text.empty() ? "." : text;
}

std::string join(const std::vector<std::string>& parts) {
  std::string joined;
  for (const auto& part : parts) {
    if (part.empty()) continue;
    // An absolute part discards everything joined so far: ["a", "/b", "c"] gives "/b/c"; empty
    // parts are skipped.
    if (is_absolute(part) || joined.empty())
      joined = part;
    else
      joined += "/" + part;
  }
  return normalize(joined);
}

std::string resolve(std::string_view cwd, const std::vector<std::string>& parts) {
  // cwd goes first so relative parts land under it while an absolute part still replaces it.
  std::vector<std::string> all{std::string(cwd)};
  all.insert(all.end(), parts.begin(), parts.end());
  return join(all);
}

Result<std::string> basename(std::string_view path, std::optional<std::string_view> ext) {
  std::string_view name = last_component(path);
  if (name.empty() || name == "..") return Error{"Couldn't get the basename"};
  // The suffix is removed only if a character remains: basename("a.txt", ".txt") is "a", but with
  // ext "a.txt" the name stays "a.txt".
  if (ext && !ext->empty() && name.size() > ext->size() && name.ends_with(*ext)) name.remove_suffix(ext->size());
  return std::string(name);
}

Result<std::string> dirname(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  if (path.empty() || path == "/") return Error{"Couldn't get the parent directory"};
  auto slash = path.rfind('/');
  // A path without a slash has "." as its parent: "a" gives ".".
  if (slash == std::string_view::npos) return std::string(".");
  std::string_view parent = path.substr(0, slash);
  while (parent.size() > 1 && parent.back() == '/') parent.remove_suffix(1);
  return parent.empty() ? std::string("/") : std::string(parent);
}

Result<std::string> extname(std::string_view path) {
  std::string_view name = last_component(path);
  auto dot = name.rfind('.');
  // A leading dot names a hidden file, not an extension, so ".bashrc" fails; "a.tar.gz" gives "gz"
  // and "a." gives "".
  if (name.empty() || name == ".." || dot == std::string_view::npos || dot == 0)
    return Error{"Couldn't get the extension of the file"};
  return std::string(name.substr(dot + 1));
}

bool is_absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

std::optional<std::string> base_directory(unsigned number, const FolderContext& context) {
  const std::string data = g_get_user_data_dir();
  const std::string config = g_get_user_config_dir();
  const std::string cache = g_get_user_cache_dir();
  // The app folders need an identifier: without one, cases 13 to 17 give nullopt.
  auto app = [&](const std::string& base) -> std::optional<std::string> {
    if (context.identifier.empty()) return std::nullopt;
    return base + "/" + context.identifier;
  };
  switch (number) {
    case 1: return special(G_USER_DIRECTORY_MUSIC);
    case 2: return cache;
    case 3: return config;
    case 4: return data;
    case 5: return data;
    case 6: return special(G_USER_DIRECTORY_DOCUMENTS);
    case 7: return special(G_USER_DIRECTORY_DOWNLOAD);
    case 8: return special(G_USER_DIRECTORY_PICTURES);
    case 9: return special(G_USER_DIRECTORY_PUBLIC_SHARE);
    case 10: return special(G_USER_DIRECTORY_VIDEOS);
    case 11: return context.exe_dir.empty() ? std::nullopt : std::optional<std::string>(context.exe_dir);
    case 12: return std::string(g_get_tmp_dir());
    case 13: return app(config);
    case 14: return app(data);
    case 15: return app(data);
    case 16: return app(cache);
    case 17: {
      auto dir = app(data);
      return dir ? std::optional<std::string>(*dir + "/logs") : std::nullopt;
    }
    case 18: return special(G_USER_DIRECTORY_DESKTOP);
    case 19: {
      const char* bin = g_getenv("XDG_BIN_HOME");
      // A relative XDG_BIN_HOME is ignored in favour of ~/.local/bin, while a missing or relative
      // XDG_RUNTIME_DIR below has no fallback.
      if (bin && g_path_is_absolute(bin)) return std::string(bin);
      return std::string(g_get_home_dir()) + "/.local/bin";
    }
    case 20: return data + "/fonts";
    case 21: return std::string(g_get_home_dir());
    case 22: {
      const char* runtime = g_getenv("XDG_RUNTIME_DIR");
      if (runtime && g_path_is_absolute(runtime)) return std::string(runtime);
      return std::nullopt;
    }
    case 23: return special(G_USER_DIRECTORY_TEMPLATES);
    default: return std::nullopt;
  }
}

}  // namespace rt::plugins::path_ops
