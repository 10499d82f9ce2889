/*
 * Decides which local files the asset protocol may serve. AssetScope resolves "$VAR/glob" patterns
 * through a BaseFolderResolver into base folders and matches paths below them with
 * path_glob_match. decide_asset_request decodes a request path and judges its canonical form
 * against a scope and an optional deny scope. open_checked_asset then repeats that judgement on
 * the opened descriptor, so the file served is the one that was judged.
 */
#include "asset_protocol_scope.hpp"

#include <climits>
#include <cstdlib>
#include <memory>

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rt {

namespace {

struct GFreeDeleter {
  void operator()(char* p) const { g_free(p); }
};

std::optional<std::string> special_dir(GUserDirectory which) {
  const char* dir = g_get_user_special_dir(which);
  // An unset or disabled user folder resolves to nullopt, so AssetScope rejects any pattern that
  // names it.
  if (!dir || !*dir || special_dir_disabled(dir, g_get_home_dir())) return std::nullopt;
  return std::string(dir);
}

}  // namespace

bool special_dir_disabled(std::string_view dir, std::string_view home) {
  auto folder = normalize_absolute(dir);
  auto home_folder = normalize_absolute(home);
  // A relative folder is always disabled; when home is not absolute, only "/" is disabled.
  if (!folder) return true;
  if (!home_folder) return *folder == "/";
  // Compare the real folders too: a symlink to home is home.
  for (const auto& a : {std::optional<std::string>(*folder), canonical_existing(*folder)}) {
    for (const auto& h : {std::optional<std::string>(*home_folder), canonical_existing(*home_folder)}) {
      if (!a || !h) continue;
      // A folder is disabled when it is home, is "/", or is an ancestor of home. For example,
      // "/home" against home "/home/u" matches because "/home/u" starts with "/home/". "/" needs
      // its own test because "/" + "/" is not a prefix of anything.
      if (*a == *h || *a == "/" || h->starts_with(*a + "/")) return true;
    }
  }
  return false;
}

BaseFolderResolver xdg_base_folders(std::string identifier) {
  return [identifier = std::move(identifier)](std::string_view name) -> std::optional<std::string> {
    if (name == "APPDATA") {
      // Without an identifier there is no app data folder, so "$APPDATA" patterns are rejected.
      if (identifier.empty()) return std::nullopt;
      return std::string(g_get_user_data_dir()) + "/" + identifier;
    }
    if (name == "DOWNLOAD") return special_dir(G_USER_DIRECTORY_DOWNLOAD);
    if (name == "DOCUMENT") return special_dir(G_USER_DIRECTORY_DOCUMENTS);
    if (name == "DESKTOP") return special_dir(G_USER_DIRECTORY_DESKTOP);
    if (name == "PICTURE") return special_dir(G_USER_DIRECTORY_PICTURES);
    if (name == "HOME") return std::string(g_get_home_dir());
    return std::nullopt;
  };
}

std::optional<std::string> normalize_absolute(std::string_view path) {
  if (path.empty() || path.front() != '/') return std::nullopt;
  std::vector<std::string_view> parts;
  size_t i = 0;
  while (i < path.size()) {
    while (i < path.size() && path[i] == '/') ++i;
    size_t end = path.find('/', i);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(i, end - i);
    i = end;
    // Example: "/a/./b//../c" keeps "a", pushes and then pops "b", and keeps "c", giving "/a/c";
    // "/.." gives "/".
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string out;
  for (auto part : parts) {
    out += '/';
    out += part;
  }
  return out.empty() ? std::string("/") : out;
}

std::optional<std::string> canonical_existing(const std::string& path) {
  // realpath with a null buffer allocates its result, which std::free releases; it fails for a
  // path that does not exist.
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return std::nullopt;
  return std::string(resolved.get());
}

bool path_glob_match(std::string_view pattern, std::string_view text) {
  // Table over suffixes: row i says which text suffixes pattern[i:] matches. O(pattern * text), no recursion.
  const size_t P = pattern.size(), T = text.size();
  std::vector<char> next(T + 1, 0), row(T + 1, 0);
  next[T] = 1;  // empty pattern matches empty text
  std::vector<std::vector<char>> rows(P + 1);
  rows[P] = next;
  for (size_t i = P; i-- > 0;) {
    const bool globstar = pattern[i] == '*' && i + 1 < P && pattern[i + 1] == '*';
    const std::vector<char>& after = rows[globstar ? i + 2 : i + 1];
    row.assign(T + 1, 0);
    for (size_t j = T + 1; j-- > 0;) {
      char c = pattern[i];
      if (globstar) {
        // Either "**" matches nothing here, or it takes text[j] ("/" included) and continues from
        // j + 1. j runs downwards, so row[j + 1] is already final.
        row[j] = after[j] || (j < T && row[j + 1]);
      } else if (c == '*') {
        // Example: "*.png" matches "a.png" but not "x/a.png", because a single "*" stops at "/".
        row[j] = after[j] || (j < T && text[j] != '/' && row[j + 1]);
      } else if (c == '?') {
        row[j] = j < T && text[j] != '/' && after[j + 1];
      } else {
        row[j] = j < T && text[j] == c && after[j + 1];
      }
    }
    rows[i] = row;
  }
  return rows[0][0] != 0;
}

AssetScope::AssetScope(const std::vector<std::string>& patterns, const BaseFolderResolver& resolve) {
  for (const auto& pattern : patterns) {
    if (pattern.size() < 2 || pattern.front() != '$') {
      rejected_.push_back(pattern);
      continue;
    }
    size_t slash = pattern.find('/');
    // The name runs from after "$" to the first "/". "$DOWNLOAD" with no slash has an empty tail,
    // which grants only the folder itself.
    std::string_view name =
        std::string_view(pattern).substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    std::string tail = slash == std::string::npos ? std::string() : pattern.substr(slash + 1);
    auto folder = resolve(name);
    auto base = folder ? normalize_absolute(*folder) : std::nullopt;
    // A tail may not climb out of its folder.
    bool climbs =
        tail == ".." || tail.starts_with("../") || tail.find("/../") != std::string::npos || tail.ends_with("/..");
    // A base of "/" would take in the whole filesystem, so it is rejected as well.
    if (!base || *base == "/" || climbs) {
      rejected_.push_back(pattern);
      continue;
    }
    Entry entry{{*base}, tail};
    // Adding the canonical form lets a base reached through a symlink match the canonical paths
    // that allows() receives.
    if (auto canonical = canonical_existing(*base); canonical && *canonical != *base && *canonical != "/")
      entry.bases.push_back(*canonical);
    entries_.push_back(std::move(entry));
  }
}

bool AssetScope::allows(std::string_view path) const {
  for (const auto& entry : entries_) {
    for (const auto& base : entry.bases) {
      if (entry.tail.empty()) {
        if (path == base) return true;
        continue;
      }
      // The folder must be a whole leading component run: "/home/u/Downloads-evil" is not below "/home/u/Downloads".
      if (path.size() <= base.size() + 1 || !path.starts_with(base) || path[base.size()] != '/') continue;
      // Example: for base "/home/u/Downloads", path "/home/u/Downloads/a/b.png" is matched as
      // "a/b.png" against tails such as "**".
      if (path_glob_match(entry.tail, path.substr(base.size() + 1))) return true;
    }
  }
  return false;
}

const std::vector<std::string>& web_engine_data_patterns() {
  // Built once, on the first call. Like any pattern, these grant or deny nothing unless "$APPDATA"
  // resolves.
  static const std::vector<std::string> patterns = {
      "$APPDATA/cookies.sqlite*",
      "$APPDATA/localstorage/**",
      "$APPDATA/databases/**",
      "$APPDATA/storage/**",
      "$APPDATA/mediakeys/**",
      "$APPDATA/serviceworkers/**",
      "$APPDATA/itp/**",
      "$APPDATA/hsts/**",
      "$APPDATA/deviceidhashsalts/**",
      "$APPDATA/resourceloadstatistics/**",
      "$APPDATA/webview/**",
  };
  return patterns;
}

AssetDecision decide_asset_request(const AssetScope& scope, std::string_view encoded_request_path,
                                   const AssetScope* deny) {
  // A path passes only if the scope allows it and the deny scope, when given, does not; deny wins.
  auto allows = [&](std::string_view p) { return scope.allows(p) && !(deny && deny->allows(p)); };
  AssetDecision decision;
  std::string encoded(encoded_request_path);
  // NULL for invalid escapes and for an encoded NUL; an encoded "/" is expected (the whole path is one component).
  std::unique_ptr<char, GFreeDeleter> decoded(g_uri_unescape_string(encoded.c_str(), nullptr));
  // The default kind is BadRequest, so an undecodable path (and, below, a non-absolute one) gets
  // 400.
  if (!decoded) return decision;
  std::string path(decoded.get());
  // "asset://localhost/%2Fhome%2F..." has the request path "/%2Fhome..." which decodes to "//home/...".
  if (path.starts_with("//")) path.erase(0, 1);
  decision.path = path;
  auto normal = normalize_absolute(path);
  if (!normal) return decision;
  // An existing path is judged by its canonical form, so ".." and symlinks are resolved before the
  // scope sees it; a missing path can only be judged lexically.
  auto canonical = canonical_existing(path);
  if (!canonical) {
    // Missing: say "not found" only inside the scope, so the answer reveals nothing about other folders.
    decision.kind = allows(*normal) ? AssetDecision::Kind::NotFound : AssetDecision::Kind::Forbidden;
    return decision;
  }
  if (!allows(*canonical)) {
    decision.kind = AssetDecision::Kind::Forbidden;
    return decision;
  }
  struct stat info {};
  if (stat(canonical->c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    decision.kind = AssetDecision::Kind::NotFound;
    return decision;
  }
  decision.kind = AssetDecision::Kind::Serve;
  // The canonical path is what gets opened; if its last component is later swapped for a symlink,
  // O_NOFOLLOW makes that open fail.
  decision.path = *canonical;
  return decision;
}

OpenedAsset open_checked_asset(const AssetScope& scope, const std::string& path, const AssetScope* deny) {
  OpenedAsset out;
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  // A failed open, including one refused by O_NOFOLLOW, keeps the default NotFound with fd -1.
  if (fd < 0) return out;
  auto refuse = [&](AssetDecision::Kind kind) {
    close(fd);
    out.kind = kind;
    return out;
  };
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return refuse(AssetDecision::Kind::NotFound);
  if (info.st_nlink != 1) return refuse(AssetDecision::Kind::Forbidden);
  // Where the open file really is, whatever was swapped along the way since the check.
  auto real = canonical_existing("/proc/self/fd/" + std::to_string(fd));
  if (!real || !scope.allows(*real) || (deny && deny->allows(*real))) return refuse(AssetDecision::Kind::Forbidden);
  int flags = fcntl(fd, F_GETFL);
  // O_NONBLOCK only guards the open itself; it is cleared here so that later reads of the served
  // file block normally.
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return refuse(AssetDecision::Kind::NotFound);
  out.kind = AssetDecision::Kind::Serve;
  out.fd = fd;
  out.size = static_cast<std::uint64_t>(info.st_size);
  return out;
}

}  // namespace rt
